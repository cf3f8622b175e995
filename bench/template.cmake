add_executable(bench_template ${CMAKE_CURRENT_LIST_DIR}/bench_template.cpp)
target_link_libraries(bench_template PRIVATE lumora_output_template benchmark::benchmark)
