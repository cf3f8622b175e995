lumora_test(tst_GridReport BOTH_LOCALES SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_GridReport.cpp LIBS lumora_output_report)
if(TARGET lumora_output)
  lumora_test(tst_PreviewForms BOTH_LOCALES SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_PreviewForms.cpp LIBS lumora_output)
endif()
