# Workbooks: .xlsx written through libxlsxwriter, .xlsx read through orcus, .xls through the BIFF
# reader; the in-memory Workbook model chooses the reader by the file's content.
# The spreadsheet-model package names an include folder that Debian does not ship; leave out the
# folders that do not exist so the imported target stays usable.
get_target_property(_orcus_includes PkgConfig::ORCUS INTERFACE_INCLUDE_DIRECTORIES)
set(_orcus_existing)
foreach(_dir IN LISTS _orcus_includes)
  if(EXISTS "${_dir}")
    list(APPEND _orcus_existing "${_dir}")
  endif()
endforeach()
set_target_properties(PkgConfig::ORCUS PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_orcus_existing}")

add_library(lumora_platform_workbook STATIC
  ${CMAKE_CURRENT_LIST_DIR}/AtomicFile.h ${CMAKE_CURRENT_LIST_DIR}/AtomicFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Workbook.h ${CMAKE_CURRENT_LIST_DIR}/Workbook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XlsxWriter.h ${CMAKE_CURRENT_LIST_DIR}/XlsxWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XlsxReader.h ${CMAKE_CURRENT_LIST_DIR}/XlsxReader.cpp)
target_include_directories(lumora_platform_workbook PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(lumora_platform_workbook PUBLIC Qt6::Core lumora_platform_xls
  PRIVATE PkgConfig::XLSXWRITER PkgConfig::ORCUS)
target_link_libraries(lumora_platform INTERFACE lumora_platform_workbook)
