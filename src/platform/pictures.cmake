# Picture files read within the program's memory limit: no widgets.
add_library(lumora_platform_pictures STATIC
  ${CMAKE_CURRENT_LIST_DIR}/PictureFile.h ${CMAKE_CURRENT_LIST_DIR}/PictureFile.cpp)
target_include_directories(lumora_platform_pictures PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(lumora_platform_pictures PUBLIC Qt6::Gui)
