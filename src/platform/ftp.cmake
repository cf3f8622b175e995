# FTP downloads through libcurl, on a worker thread.
add_library(lumora_platform_ftp STATIC ${CMAKE_CURRENT_LIST_DIR}/FtpDownload.h ${CMAKE_CURRENT_LIST_DIR}/FtpDownload.cpp)
target_include_directories(lumora_platform_ftp PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(lumora_platform_ftp PUBLIC Qt6::Core lumora_platform_files PRIVATE PkgConfig::CURL)
