lumora_test(tst_ReportTemplate BOTH_LOCALES SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_ReportTemplate.cpp LIBS lumora_output_template lumora_test_support)
if(TARGET lumora_output)
  lumora_test(tst_TemplateScreens BOTH_LOCALES SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_TemplateScreens.cpp LIBS lumora_output lumora_test_support)
endif()
