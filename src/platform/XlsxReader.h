#pragma once
// Reading an Office Open XML workbook (.xlsx) into a Workbook through orcus: every sheet in order
// with its name, texts, numbers (with their number format), dates (numbers whose format shows a
// date or time), booleans, and the cached results of formulas. A damaged or foreign file gives
// false and a reason; nothing escapes as an exception.

#include <QString>

class Workbook;

bool readXlsxWorkbook(const QString& path, Workbook& out, QString* error = nullptr);
