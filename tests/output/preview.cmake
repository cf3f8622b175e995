lumora_test(test_grid_report SOURCES ${CMAKE_CURRENT_LIST_DIR}/GridReportTest.cpp LIBS lumora_output_report)
if(TARGET lumora_output)
  lumora_test(test_preview_forms SOURCES ${CMAKE_CURRENT_LIST_DIR}/PreviewFormsTest.cpp LIBS lumora_output)
endif()
