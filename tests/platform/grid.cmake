lumora_test(tst_StringGrid SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_StringGrid.cpp LIBS lumora_platform_grid)
lumora_test(tst_ReportGrid SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ReportGrid.cpp LIBS lumora_platform_grid)
