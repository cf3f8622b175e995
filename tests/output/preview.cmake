lumora_test(test_grid_report SOURCES ${CMAKE_CURRENT_LIST_DIR}/GridReportTest.cpp LIBS lumora_output_report)
