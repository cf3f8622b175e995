# Report templates without widgets: the .fr3 file and its renderer.
add_library(lumora_output_template STATIC
  ${CMAKE_CURRENT_LIST_DIR}/ReportTemplate.h ${CMAKE_CURRENT_LIST_DIR}/ReportTemplate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TemplateRenderer.h ${CMAKE_CURRENT_LIST_DIR}/TemplateRenderer.cpp)
target_include_directories(lumora_output_template PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(lumora_output_template PUBLIC lumora_output_report lumora_platform_files Qt6::Xml Qt6::Gui)
