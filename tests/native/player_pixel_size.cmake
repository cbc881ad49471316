# The player at "Pixel Size" 4 on a 1920x1080 screen writes exactly the
# frames it writes at 2: a size that would leave the show fewer than
# 640 x 480 pixels is lowered. Run by CTest with -DPLAYER=... -DOUT=...
file(REMOVE_RECURSE ${OUT})
foreach(size 4 2)
  execute_process(COMMAND ${PLAYER} --size 1920x1080 --pixel-size ${size} --seed 5 --ticks 2600
                          --frames 1300,2600 --out ${OUT}/size-${size}
                  RESULT_VARIABLE result ERROR_VARIABLE notes)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the player failed at pixel size ${size}: ${result}")
  endif()
  set(notes_${size} "${notes}")
endforeach()
if(NOT notes_4 MATCHES "Pixel Size 4 leaves monitor 1920x1080\\+0\\+0 less than 640x480 show pixels; using 2")
  message(FATAL_ERROR "no note that pixel size 4 was lowered: '${notes_4}'")
endif()
foreach(frame 1300 2600)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/size-4/frame-${frame}.png
                          ${OUT}/size-2/frame-${frame}.png RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "frame ${frame} at pixel size 4 differs from pixel size 2")
  endif()
endforeach()
