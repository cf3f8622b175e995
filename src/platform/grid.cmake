add_library(lumora_platform_grid STATIC StringGrid.h StringGrid.cpp)
target_include_directories(lumora_platform_grid PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(lumora_platform_grid PUBLIC Qt6::Widgets)
target_link_libraries(lumora_platform INTERFACE lumora_platform_grid)
