lumora_test(tst_Pages SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_Pages.cpp LIBS lumora_platform_print lumora_platform_grid)
