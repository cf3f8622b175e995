# A blocking TCP client (POSIX sockets) and the Big5 texts of the wire.
add_library(lumora_platform_net STATIC BlockingSocket.h BlockingSocket.cpp Big5Text.h Big5Text.cpp)
target_include_directories(lumora_platform_net PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(lumora_platform_net PUBLIC Qt6::Core)
