#pragma once
// Reading an Office Open XML workbook (.xlsx) into a Workbook: every sheet in the workbook's order
// with its name, and every cell encoding the format allows, whichever program wrote the file:
// numbers with or without t="n" (dates when their number format shows a date, in the 1900 or 1904
// system), shared strings (rich-text runs joined), inline strings, formula results (t="str" and
// cached values), booleans, ISO dates (t="d") and error values (t="e", kept as Error cells). Rows
// and cells may come in any order and without their r attribute. The zip archive is read here, each
// part unpacked (zlib) as a stream under QXmlStreamReader, within the limits of Workbook.h. A
// damaged, foreign or oversized file gives false and a reason; nothing escapes as an exception.

#include <QString>

class Workbook;
struct WorkbookReading;

bool readXlsxWorkbook(const QString& path, Workbook& out, const WorkbookReading& reading, QString* error = nullptr);
