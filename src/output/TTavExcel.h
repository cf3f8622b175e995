#pragma once
// The workbook class of the customer and supplier lists: one workbook in memory, one active sheet,
// cells addressed (column, row) counted from 1, read from an .xlsx or .xls file (chosen by the
// file's content) and saved as .xlsx. It keeps the operations and the states of the spreadsheet
// automation class the lists were written against: not connected; connected with no workbook;
// connected with a workbook open.
//
// Exporting a list: construct with the chosen name, call NewWorkbook() so that nothing of an
// existing file is carried over, SetCell(...), SaveAs(name) — which replaces the file atomically,
// so the old file need not be deleted first — then Disconnect(). Importing: construct with the
// chosen name and read GetCell / GetCellText from row 2 on. A file that is missing gives a new
// empty workbook, as before; a file that exists but cannot be read also gives an empty workbook,
// and openError() tells why, so the caller can show it instead of reporting 0 rows imported.

#include "platform/Workbook.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class TTavExcel {
public:
    explicit TTavExcel(const QString& fileName);
    // Opens fileName reading only what `reading` asks (the first sheets and columns), telling a long
    // read's progress.
    TTavExcel(const QString& fileName, const WorkbookReading& reading);
    ~TTavExcel();
    TTavExcel(const TTavExcel&) = delete;
    TTavExcel& operator=(const TTavExcel&) = delete;

    void Connect();
    void SetVisible(bool visible); // there is no application window; kept for the callers
    void OpenWorkbook();           // opens fileName; on failure a new workbook
    void NewWorkbook();            // one empty sheet "Sheet1"; fileName becomes empty
    void CloseWorkbook();          // drops the workbook without saving
    // Saves the workbook as .xlsx: under `name`, except that a name ending in ".xls" is saved
    // under the same name with ".xlsx" (savedPath() tells which). fileName is not changed.
    // Returns false, keeping any old file, when the save fails (lastError() tells why).
    bool SaveAs(const QString& name);
    void SelectSheet(int n); // 1-based; out of range changes nothing
    // The value of a cell of the active sheet (column, row from 1): QString, double, QDateTime or
    // bool; an empty cell, a cell outside the sheet or no open workbook gives an invalid QVariant
    // (whose text is empty).
    QVariant GetCell(int col, int row) const;
    // The same cell as the text a person sees (see WorkbookCell::toText).
    QString GetCellText(int col, int row) const;
    // Texts become text cells, numbers number cells, QDate/QDateTime date cells, bool booleans;
    // an invalid QVariant or an empty text empties the cell.
    void SetCell(int col, int row, const QVariant& value);
    // The active sheet as read (an empty sheet when no workbook is open), for rules that check a
    // whole sheet before anything is stored.
    const WorkbookSheet& Sheet() const;
    void Disconnect();

    // What the automation class could not tell its callers.
    int SheetCount() const;
    QStringList SheetNames() const;
    int ActiveSheet() const { return opened ? m_activeSheet + 1 : 0; } // 1-based; 0 when none
    int UsedRows() const;                                              // the used range of the active sheet, from A1
    int UsedCols() const;
    QString openError() const { return m_openError; }
    QString lastError() const { return m_lastError; }
    QString savedPath() const { return m_savedPath; }

    bool connected = false;
    bool opened = false;
    QString fileName;

private:
    const WorkbookSheet* activeSheet() const;

    WorkbookReading m_reading;

    Workbook m_book;
    int m_activeSheet = 0;
    QString m_openError;
    QString m_lastError;
    QString m_savedPath;
};
