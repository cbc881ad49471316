# Every saver/pictures/<number>.png goes into the programs under its number:
# natively as a linked-in table (kv_pictures), on Windows as GRAPHIC
# resources through a generated .rc file (KV_PICTURES_RC).
file(GLOB KV_PICTURE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/saver/pictures/*.png)
if(NOT KV_PICTURE_FILES)
  message(FATAL_ERROR "saver/pictures has no picture: the programs would show nothing")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KV_PICTURE_FILES})

if(WIN32)
  set(KV_PICTURES_RC ${CMAKE_BINARY_DIR}/generated/pictures.rc)
  set(rc "// Generated from saver/pictures by the build; do not edit.\n")
  foreach(f ${KV_PICTURE_FILES})
    get_filename_component(n ${f} NAME_WE)
    string(APPEND rc "${n} GRAPHIC \"${f}\"\n")
  endforeach()
  file(CONFIGURE OUTPUT ${KV_PICTURES_RC} CONTENT "${rc}")
  # The resource compiler reports no dependency on the files it embeds:
  # without this a changed picture would not reach the program.
  set_source_files_properties(${KV_PICTURES_RC} PROPERTIES OBJECT_DEPENDS "${KV_PICTURE_FILES}")
else()
  set(KV_PICTURES_CPP ${CMAKE_BINARY_DIR}/generated/pictures_data.cpp)
  add_custom_command(
    OUTPUT ${KV_PICTURES_CPP}
    COMMAND ${CMAKE_COMMAND} -DOUT=${KV_PICTURES_CPP} -DDIR=${CMAKE_SOURCE_DIR}/saver/pictures
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedPictures.cmake
    DEPENDS ${KV_PICTURE_FILES} ${CMAKE_SOURCE_DIR}/cmake/EmbedPictures.cmake
    COMMENT "Embedding the pictures")
  # Objects, not an archive: the graphics layer below calls into them, so
  # they must be in the program whatever the order of the libraries.
  add_library(kv_pictures OBJECT ${KV_PICTURES_CPP})
endif()
