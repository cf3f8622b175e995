#pragma once
// Writing a Workbook as an Office Open XML workbook (.xlsx) through libxlsxwriter: texts as shared
// strings, numbers and dates as numbers with their number format, booleans, bold cells, column
// widths in pixels. The file is replaced atomically (see AtomicFile.h).

#include <QString>

class Workbook;

bool writeXlsxWorkbook(const Workbook& book, const QString& path, QString* error = nullptr);
