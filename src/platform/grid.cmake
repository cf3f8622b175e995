# The screens' string grid, the report table view over a table model, and the conversions between
# a grid and a report table; the columns widened to their titles and figures; the cell delegate that
# shows a figure too wide for a column narrowed by hand as "###"; the rows and columns that stay in view
# while the rest scrolls.
add_library(lumora_platform_grid STATIC StringGrid.h StringGrid.cpp ReportGrid.h ReportGrid.cpp GridCells.h GridCells.cpp
            ColumnFit.h ColumnFit.cpp FrozenPanes.h FrozenPanes.cpp)
target_include_directories(lumora_platform_grid PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(lumora_platform_grid PUBLIC Qt6::Widgets lumora_platform_table)
