# The page document, the page canvas and the renderer (pages drawn to a painter or a PDF file): no widgets.
add_library(lumora_platform_pages STATIC
  PageDocument.h PageDocument.cpp
  PageRenderer.h PageRenderer.cpp
  PageCanvas.h PageCanvas.cpp)
target_include_directories(lumora_platform_pages PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(lumora_platform_pages PUBLIC Qt6::Gui lumora_platform_table lumora_platform_files)

# The preview widget and the printers (sent through Qt; the spooler asked whether it takes the job).
add_library(lumora_platform_print STATIC
  PagePreviewWidget.h PagePreviewWidget.cpp
  Printers.h Printers.cpp)
target_include_directories(lumora_platform_print PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(lumora_platform_print PUBLIC Qt6::Widgets Qt6::PrintSupport lumora_platform_pages PRIVATE Cups::Cups)
