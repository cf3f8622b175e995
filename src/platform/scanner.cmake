# Scanning through SANE, loaded at run time (the headers come from libsane-dev; nothing links it).
add_library(lumora_platform_scanner STATIC Scanner.h Scanner.cpp)
target_include_directories(lumora_platform_scanner PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(lumora_platform_scanner PUBLIC Qt6::Gui)
target_link_libraries(lumora_platform INTERFACE lumora_platform_scanner)
