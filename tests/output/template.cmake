lumora_test(test_template_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/TemplateFileTest.cpp LIBS lumora_output_template)
