# Scanning through SANE. The scanner helper runs SANE in a process of its own and loads the library at
# run time (the headers come from libsane-dev; nothing links it); it sits beside the program.
add_executable(lumora-scan ScanHelper.cpp)
target_link_libraries(lumora-scan PRIVATE Qt6::Gui)
set_target_properties(lumora-scan PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/src/app)

add_library(lumora_platform_scanner STATIC Scanner.h Scanner.cpp)
target_include_directories(lumora_platform_scanner PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(lumora_platform_scanner PUBLIC Qt6::Gui)
target_compile_definitions(lumora_platform_scanner PRIVATE LUMORA_SCAN_HELPER="$<TARGET_FILE:lumora-scan>")
add_dependencies(lumora_platform_scanner lumora-scan)
