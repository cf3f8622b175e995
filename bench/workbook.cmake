add_executable(bench_workbook ${CMAKE_CURRENT_LIST_DIR}/bench_workbook.cpp)
target_include_directories(bench_workbook PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
target_compile_options(bench_workbook PRIVATE -Wno-missing-field-initializers)
target_link_libraries(bench_workbook PRIVATE lumora_platform_workbook PkgConfig::ZLIB benchmark::benchmark)
