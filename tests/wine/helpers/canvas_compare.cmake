# kvcanvas.exe: draws one sequence on a real window with GdiCanvas and in
# memory with MemoryCanvas, reads the window back and compares (test_canvas.sh).
add_executable(kvcanvas ${CMAKE_CURRENT_LIST_DIR}/canvas_compare.cpp)
target_link_options(kvcanvas PRIVATE ${KV_STATIC_LINK} -municode)
target_link_libraries(kvcanvas PRIVATE kv_graphics_win32 kv_test_support)
