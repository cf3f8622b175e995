add_executable(bench_backup ${CMAKE_CURRENT_LIST_DIR}/bench_backup.cpp)
target_link_libraries(bench_backup PRIVATE lumora_shell_backup_rules lumora_ledger_accounts_rules
  PkgConfig::SQLITE3 PkgConfig::ZLIB benchmark::benchmark)
