#pragma once
// What the report screens share: the grid (`ReportGrid`, a view over a ReportTable model, objectName
// "grid") with its drawing rules, the stored column widths, the print road and the third header line.
//
// Drawing: text columns up to lastTextCol 1 px from the left, amounts 5 px from the right, both
// vertically centred; with highlighting, a selected row is filled with the highlight colour and drawn
// in white. The caption row stays in sight while scrolling (the view's header).

#include <QDate>
#include <functional>
#include <optional>

#include "platform/ReportGrid.h"
#include "platform/ReportTable.h"

class TSForm;

class ReportGrid : public TReportGrid {
    Q_OBJECT
public:
    ReportGrid(QWidget* parent, int lastTextCol, bool highlightRows);
    int lastTextCol() const { return m_lastTextCol; }
    void setLastTextCol(int col) { m_lastTextCol = col; }
    // The first selected table row; 0 when none (row 0 is the caption row).
    int selectedRow() const;
    void selectRow(int row);

private:
    int m_lastTextCol;
};

class QAction;
class QPushButton;

namespace lumora::reportFrame {

// The widths of a screen's type id (ColumnWidth rows, created with the defaults when there are none).
QVector<int> loadWidths(int type, const QVector<int>& defaults);
// Stores the grid's current widths into the type's rows.
void storeWidths(int type, const TReportGrid& grid);
// Stores them once when the screen closes.
void storeWidthsOnClose(TSForm* screen, int type, const TReportGrid& grid);
// "<from word><from date> 至 <to date>" in the short date format, without the time of day.
QString dateLine(const QString& fromWord, const QDateTime& from, const QDateTime& to);
// The print road: the preview with the company name, the caption and the date line over the table
// (the rows handed over as they are: no widget items); landscape above 700 px. The preview's export
// keeps the hidden columns when asked.
void print(TSForm* screen, const QString& caption, const QString& dateLine, const ReportTable& table,
           bool exportHiddenColumns = false);
// The table with the grid's current column widths.
ReportTable withWidths(ReportTable table, const TReportGrid& grid);
// A push button of the screen, named (objectName) as the report's layout names it.
QPushButton* namedButton(QWidget* screen, const char* name, const QString& caption);
// The print (F11, `printAction`) and close (Esc, `closeAction`) actions of a report screen, bound to its
// print and close buttons, and the help button bound to the topic's F1 action.
struct FrameActions {
    QAction* print = nullptr;
    QAction* close = nullptr;
};
FrameActions frameActions(TSForm* screen, QPushButton* printButton, QPushButton* closeButton, QPushButton* helpButton,
                          const QString& helpTopic, const std::function<void()>& print,
                          const QString& printCaption = QStringLiteral("列印 F11"));
// When a report found no account with a code its layout needs: says so ("NOACC") and gives true.
bool refusedMissingAccount(TSForm* screen, int missingCode);
// A comparison's questions: how many periods (`countKey`, "請輸入<word>數: ", 2 proposed; "COUNT" when it
// is no whole number or above PeriodEnds::maxCount) and, for more than one, the last day (`dayKey`,
// `proposal` asked only then; "BADDATE" when it does not read). None when cancelled or refused; a count
// of 1 or less comes back without a day: the plain report.
struct PeriodAnswer {
    int count = 1;
    QDate last;
};
std::optional<PeriodAnswer> askPeriods(TSForm* screen, const QString& word, const QString& countKey,
                                       const QString& dayKey, const std::function<QDate()>& proposal);

} // namespace lumora::reportFrame
