# Reading .xls workbooks (BIFF5/BIFF8 in an OLE2 compound file) through freexl.
add_library(lumora_platform_xls STATIC XlsReader.h XlsReader.cpp)
target_include_directories(lumora_platform_xls PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(lumora_platform_xls PUBLIC Qt6::Core PRIVATE PkgConfig::FREEXL)
