lumora_test(test_template_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/TemplateFileTest.cpp LIBS lumora_output_template)
if(TARGET lumora_output)
  lumora_test(test_template_screens SOURCES ${CMAKE_CURRENT_LIST_DIR}/TemplateScreensTest.cpp LIBS lumora_output)
endif()
