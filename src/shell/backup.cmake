# Backups without widgets: the archive format (TBackupFile), the automatic backups' plan, the
# settings check and the validated restore of a company database.
add_library(lumora_shell_backup_rules STATIC
  ${CMAKE_CURRENT_LIST_DIR}/BackupFile.h ${CMAKE_CURRENT_LIST_DIR}/BackupFile.cpp)
target_include_directories(lumora_shell_backup_rules PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(lumora_shell_backup_rules PUBLIC Qt6::Core lumora_core lumora_store lumora_platform_files
  PRIVATE PkgConfig::ZLIB PkgConfig::SQLITE3)
