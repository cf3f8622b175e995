# Backups without widgets: the archive format (TBackupFile), the automatic backups' plan, the
# settings check and the validated restore of a company database.
add_library(lumora_shell_backup_rules STATIC
  ${CMAKE_CURRENT_LIST_DIR}/BackupFile.h ${CMAKE_CURRENT_LIST_DIR}/BackupFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BackupPlan.h ${CMAKE_CURRENT_LIST_DIR}/BackupPlan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DatabaseRestore.h ${CMAKE_CURRENT_LIST_DIR}/DatabaseRestore.cpp)
target_include_directories(lumora_shell_backup_rules PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(lumora_shell_backup_rules PUBLIC Qt6::Core lumora_core lumora_store lumora_platform_files
  lumora_platform_pictures lumora_output_template
  PRIVATE PkgConfig::ZLIB PkgConfig::SQLITE3)

# The backup screen and its folder chooser.
add_library(lumora_shell_backup STATIC
  ${CMAKE_CURRENT_LIST_DIR}/TBackupForm.h ${CMAKE_CURRENT_LIST_DIR}/TBackupForm.cpp)
target_include_directories(lumora_shell_backup PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(lumora_shell_backup PUBLIC lumora_shell lumora_shell_backup_rules Qt6::Widgets)
lumora_register_screens(lumora_shell_backup BackupScreen.cpp)

# The remote-support download.
add_library(lumora_shell_support STATIC ${CMAKE_CURRENT_LIST_DIR}/TTeamviewerForm.h ${CMAKE_CURRENT_LIST_DIR}/TTeamviewerForm.cpp)
target_include_directories(lumora_shell_support PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(lumora_shell_support PUBLIC lumora_shell lumora_platform_ftp Qt6::Widgets)
lumora_register_screens(lumora_shell_support SupportScreen.cpp)
