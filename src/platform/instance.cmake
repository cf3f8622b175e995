add_library(lumora_platform_instance STATIC InstanceGuard.h InstanceGuard.cpp BooksMark.h BooksMark.cpp)
target_include_directories(lumora_platform_instance PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(lumora_platform_instance PUBLIC lumora_platform_files Qt6::Core Qt6::Network)
