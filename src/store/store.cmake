# The data store: database object, cursors, query dialect, date type and record types over SQLite.
add_library(lumora_store STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Types.h
  ${CMAKE_CURRENT_LIST_DIR}/Reference.h
  ${CMAKE_CURRENT_LIST_DIR}/Query.h
  ${CMAKE_CURRENT_LIST_DIR}/Query.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QueryTranslator.h
  ${CMAKE_CURRENT_LIST_DIR}/QueryTranslator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DateTime.h
  ${CMAKE_CURRENT_LIST_DIR}/DateTime.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Schema.h
  ${CMAKE_CURRENT_LIST_DIR}/Database.h
  ${CMAKE_CURRENT_LIST_DIR}/Database.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileLife.h
  ${CMAKE_CURRENT_LIST_DIR}/FileLife.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Cursor.h
  ${CMAKE_CURRENT_LIST_DIR}/Cursor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Buffer.h
  ${CMAKE_CURRENT_LIST_DIR}/Buffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Records.h
  ${CMAKE_CURRENT_LIST_DIR}/Records.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PartyRecords.h
  ${CMAKE_CURRENT_LIST_DIR}/PartyRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Store.h
  ${CMAKE_CURRENT_LIST_DIR}/LedgerTotals.h
  ${CMAKE_CURRENT_LIST_DIR}/LedgerTotals.cpp
)
target_include_directories(lumora_store PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(lumora_store PUBLIC Qt6::Core PkgConfig::SQLITE3)
