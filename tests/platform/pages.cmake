lumora_test(tst_Pages BOTH_LOCALES SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_Pages.cpp LIBS lumora_platform_print lumora_platform_grid)
