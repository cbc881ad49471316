# kvcanvas.exe: draws one sequence on a real window with GdiCanvas and in
# memory with MemoryCanvas, reads the window back and compares (test_canvas.sh).
add_executable(kvcanvas
  ${CMAKE_SOURCE_DIR}/tests/wine/helpers/canvas_compare.cpp
  ${CMAKE_SOURCE_DIR}/saver/graphics/win32/GdiCanvas.cpp)
target_include_directories(kvcanvas PRIVATE ${CMAKE_SOURCE_DIR})
target_link_options(kvcanvas PRIVATE ${KV_STATIC_LINK} -municode)
target_link_libraries(kvcanvas PRIVATE kv_core gdi32 user32)
