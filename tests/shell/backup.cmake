lumora_test(tst_BackupFile SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_BackupFile.cpp LIBS lumora_shell_backup_rules PkgConfig::ZLIB)
