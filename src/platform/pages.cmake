# The page document, its renderer, the page canvas, the preview widget and the printers.
add_library(lumora_platform_pages STATIC
  PageDocument.h PageDocument.cpp
  PageRenderer.h PageRenderer.cpp
  PageCanvas.h PageCanvas.cpp
  PagePreviewWidget.h PagePreviewWidget.cpp
  Printers.h Printers.cpp)
target_include_directories(lumora_platform_pages PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(lumora_platform_pages PUBLIC Qt6::Widgets Qt6::PrintSupport lumora_platform_table)
target_link_libraries(lumora_platform INTERFACE lumora_platform_pages)
