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

#include "ledger/vouchers/ColumnWidths.h"
#include "platform/ReportGrid.h"
#include "platform/ReportTable.h"
#include "reports/BalanceSheet.h"
#include "reports/PeriodEnds.h"
#include "reports/ReportTexts.h"
#include "shell/TSForm.h"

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

class DateField;
class QAction;
class FlowRow;
class QLabel;
class QPushButton;

namespace lumora::reportFrame {

// The widths of a screen's type id (ColumnWidth rows, created with the defaults when there are none).
QVector<int> loadWidths(int type, const QVector<int>& defaults);
// Stores the grid's widths once when the screen closes (the ledger's one helper).
using ::storeWidthsOnClose;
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
// The parts every report screen is built from, made in the order the screen asks for them (the order
// of the screen's children is its tab order).
class ScreenBuilder {
public:
    // Names the screen, gives it its caption, maximises it in 細明體 16 px and loads its message table.
    ScreenBuilder(TSForm* screen, const QString& name, const QString& caption, const MessageList& messages);
    DateField* date(const char* name);
    QPushButton* button(const char* name, const QString& caption = QString()) const;
    // The grid; with a width type its stored widths are written back when the screen closes.
    ReportGrid* grid(int lastTextCol, bool highlightRows, std::optional<int> widthType = std::nullopt) const;
    // frameActions, the print action disabled until a report stands.
    FrameActions actions(QPushButton* printButton, QPushButton* closeButton, QPushButton* helpButton,
                         const QString& helpTopic, const std::function<void()>& print) const;
    QLabel* label(const char* name, const QString& text) const;
    // A sheet's grid: no caption row in sight, the stored widths of the type on an empty table.
    ReportGrid* sheetGrid(int widthType, const QVector<int>& defaultWidths) const;
    // The year, month and day buttons of a comparison.
    void comparisons(QPushButton* year, QPushButton* month, QPushButton* day,
                     const std::function<void(PeriodEnds::Kind)>& build) const;
    // The dates' row: "<fromWord> from <toWord> to"; without a from date only the second pair. Each word with its
    // date, and each part added, moves onto a further line where the window is too narrow for the row.
    FlowRow* dateRow(const QString& fromWord, DateField* from, const QString& toWord, DateField* to) const;
    // The screen's layout: the top row, the grid taking the room, and a row of buttons when given (each button
    // whole, on a further line where the window is too narrow for them all).
    void lay(FlowRow* top, ReportGrid* grid, const QList<QPushButton*>& bottom = {}) const;

private:
    TSForm* m_screen;
};

// A sheet screen (the balance sheet, the profit and loss statement): a sheet of accounts as at a date or
// over a period, built on "查詢"; the year, month and day comparisons, the analysis charts, the account
// enquiry from a leaf account's row and print (F11). The screen derives from it and says what its
// buttons do; the controls are named as the screens' layouts name them.
class SheetScreen : public TSForm {
    Q_OBJECT
public:
    // What sets one sheet screen apart.
    struct Layout {
        QString name, caption;
        MessageList messages;
        QString fromWord, toWord; // the date boxes' words; without a from word, one date and no fromDate
        QString hint;             // Label3
        QString analyseCaption, yearCaption, monthCaption, dayCaption;
        bool analyseFirst = false;    // the analyse button before the comparisons' (tab order and button row)
        bool closeBeforeHelp = false; // BitBtn1 before helpButton in the tab order
        QString helpTopic;
        int widthType = 0;
        QVector<int> defaultWidths;
    };
    SheetScreen(QWidget* owner, const Layout& layout);

    // The plain sheet of the date boxes ("查詢").
    void queryButtonClick();
    virtual void BuildComparison(PeriodEnds::Kind kind) = 0;
    virtual void gridDblClick() = 0;
    virtual void analyseButtonClick() = 0;
    // Prints the shown table under the caption and dateLine.
    void printActionExecute();

    DateField *fromDate = nullptr, *toDate = nullptr;
    QPushButton *queryButton = nullptr, *analyseButton = nullptr, *yearButton = nullptr, *monthButton = nullptr,
                *dayButton = nullptr, *printButton = nullptr, *helpButton = nullptr, *BitBtn1 = nullptr;
    QLabel* Label3 = nullptr;
    ReportGrid* grid = nullptr;
    QAction *printAction = nullptr, *closeAction = nullptr;
    QString dateLine; // the printout's third header line

protected:
    // Builds and shows the plain sheet with its own caption and date line.
    virtual void showReport() = 0;
    // Shows a built sheet: the caption row in sight when it has one, its leaf accounts kept for the
    // double click, print enabled.
    void showSheet(const Sheet& sheet);
    std::vector<int> m_leafCodes; // a shown row's leaf account, 0 for none
};

// When a report found no account with a code its layout needs: says so (reportKeys::MissingAccount) and gives true.
bool refusedMissingAccount(TSForm* screen, int missingCode);
// A comparison's questions: how many periods (`countKey`, "請輸入<word>數: ", 2 proposed; CountError when it
// is no whole number or above PeriodEnds::maxCount) and, for more than one, the last day (`dayKey`,
// `proposal` asked only then; DateError when it does not read). None when cancelled or refused; a count
// of 1 or less comes back without a day: the plain report.
struct PeriodAnswer {
    int count = 1;
    QDate last;
};
std::optional<PeriodAnswer> askPeriods(TSForm* screen, const QString& word, const QString& countKey,
                                       const QString& dayKey, const std::function<QDate()>& proposal);

} // namespace lumora::reportFrame
