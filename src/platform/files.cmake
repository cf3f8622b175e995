# Files replaced safely: AtomicFile (temporary name, flushed, renamed over the target), the durable
# rename the backups use, and the program's own temporaries (locked while in use, leftovers removed).
add_library(lumora_platform_files STATIC
  ${CMAKE_CURRENT_LIST_DIR}/AtomicFile.h ${CMAKE_CURRENT_LIST_DIR}/AtomicFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProgramTemporary.h ${CMAKE_CURRENT_LIST_DIR}/ProgramTemporary.cpp)
target_include_directories(lumora_platform_files PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(lumora_platform_files PUBLIC Qt6::Core)
