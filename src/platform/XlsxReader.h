#pragma once
// Reading an Office Open XML workbook (.xlsx) into a Workbook: every sheet in the workbook's order
// with its name, and every cell encoding the format allows, whichever program wrote the file:
// numbers with or without t="n" (dates when their number format shows a date, in the 1900 or 1904
// system), shared strings (rich-text runs joined), inline strings, formula results (t="str" and
// cached values), booleans, ISO dates (t="d") and error values (t="e", kept as Error cells). Rows
// and cells may come in any order and without their r attribute. The zip archive is opened by
// orcus, the parts are read with QXmlStreamReader. A damaged or foreign file gives false and a
// reason; nothing escapes as an exception.

#include <QString>

class Workbook;

bool readXlsxWorkbook(const QString& path, Workbook& out, QString* error = nullptr);
