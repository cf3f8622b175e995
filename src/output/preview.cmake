# The built-in report layouts (no widgets of the shell needed).
add_library(lumora_output_report STATIC GridReport.h GridReport.cpp)
target_include_directories(lumora_output_report PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(lumora_output_report PUBLIC lumora_platform_pages)

# The report preview, the list-print column setup and the page-based grid printer.
if(TARGET lumora_shell AND EXISTS ${CMAKE_CURRENT_LIST_DIR}/TPrintPreviewForm.cpp)
  add_library(lumora_output STATIC
    PrintRoads.h PrintRoads.cpp
    TPrintPreviewUForm.h TPrintPreviewUForm.cpp
    ControlKinds.h ControlKinds.cpp
    TemplateScreens.h TemplateScreens.cpp
    TReportDesignerForm.h TReportDesignerForm.cpp
    TGLListPrintForm.h TGLListPrintForm.cpp
    TPrintPreviewForm.h TPrintPreviewForm.cpp)
  target_include_directories(lumora_output PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(lumora_output PUBLIC lumora_output_template lumora_output_report lumora_shell lumora_output_export lumora_store
    lumora_platform_grid lumora_platform_print)
endif()
