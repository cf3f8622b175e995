/*
 * Holds one workbook in memory and turns the callers' column and row numbers, counted from 1, into
 * the 0-based indexes of Workbook. The constructor connects, tries to load fileName and otherwise
 * starts a one-sheet workbook, so the object can be read or filled at once. Cell access goes
 * through m_activeSheet and gives an empty value, or changes nothing, when there is no sheet or a
 * number is below 1. SaveAs leaves the workbook open, so more cells can be set and saved
 * afterwards.
 */
#include "output/TTavExcel.h"

#include "output/GridExport.h"

#include <QFileInfo>

TTavExcel::TTavExcel(const QString& name) : TTavExcel(name, WorkbookReading()) {}

TTavExcel::TTavExcel(const QString& name, const WorkbookReading& reading) : m_reading(reading)
{
    connected = false;
    opened = false;
    fileName = name;
    Connect();
    OpenWorkbook();
    SelectSheet(1);
}

TTavExcel::~TTavExcel() { Disconnect(); }

void TTavExcel::Connect() { connected = true; }

void TTavExcel::SetVisible(bool) {}

void TTavExcel::OpenWorkbook()
{
    if (!connected) return;
    // Unsaved cells are gone from here on, even when the load below fails.
    CloseWorkbook();
    m_openError.clear();
    Workbook book;
    QString error;
    if (!fileName.isEmpty() && book.load(fileName, &error, m_reading)) {
        // The file is read into a local workbook and moved in only on success, so a half-read file
        // never reaches m_book.
        m_book = std::move(book);
        m_activeSheet = 0;
        opened = true;
        return;
    }
    // A missing file is the normal start of an export; anything else is worth telling.
    if (!fileName.isEmpty() && QFileInfo::exists(fileName)) m_openError = error;
    // This also clears fileName, so a second OpenWorkbook no longer tries the same file;
    // m_openError is left alone and still tells the reason.
    NewWorkbook();
}

void TTavExcel::NewWorkbook()
{
    m_book = Workbook::withOneSheet();
    m_activeSheet = 0;
    opened = true;
    fileName.clear();
}

void TTavExcel::CloseWorkbook()
{
    m_book = Workbook();
    m_activeSheet = 0;
    opened = false;
}

bool TTavExcel::SaveAs(const QString& name)
{
    m_lastError.clear();
    m_savedPath.clear();
    if (!opened) {
        m_lastError = QStringLiteral("沒有開啟的活頁簿");
        return false;
    }
    const QString target = gridExportTargetPath(name);
    if (!m_book.save(target, &m_lastError)) return false;
    m_savedPath = target;
    return true;
}

void TTavExcel::SelectSheet(int n)
{
    if (!opened) return;
    if (n >= 1 && n <= m_book.sheets.size()) m_activeSheet = n - 1;
}

const WorkbookSheet& TTavExcel::Sheet() const
{
    // Static, so that the returned reference stays valid after the call.
    static const WorkbookSheet none;
    const WorkbookSheet* s = activeSheet();
    return s ? *s : none;
}

const WorkbookSheet* TTavExcel::activeSheet() const
{
    if (!opened || m_activeSheet < 0 || m_activeSheet >= m_book.sheets.size()) return nullptr;
    return &m_book.sheets[m_activeSheet];
}

QVariant TTavExcel::GetCell(int col, int row) const
{
    const WorkbookSheet* sheet = activeSheet();
    if (!sheet || col < 1 || row < 1) return QVariant();
    return sheet->cell(col - 1, row - 1).toVariant();
}

QString TTavExcel::GetCellText(int col, int row) const
{
    const WorkbookSheet* sheet = activeSheet();
    if (!sheet || col < 1 || row < 1) return QString();
    return sheet->text(col - 1, row - 1);
}

void TTavExcel::SetCell(int col, int row, const QVariant& value)
{
    if (!opened || col < 1 || row < 1 || m_activeSheet >= m_book.sheets.size()) return;
    m_book.sheets[m_activeSheet].setCell(col - 1, row - 1, WorkbookCell::fromVariant(value));
}

void TTavExcel::Disconnect()
{
    // A second call does nothing, so the destructor may follow an explicit Disconnect.
    if (!connected) return;
    CloseWorkbook();
    connected = false;
}

int TTavExcel::SheetCount() const { return opened ? int(m_book.sheets.size()) : 0; }

QStringList TTavExcel::SheetNames() const { return opened ? m_book.sheetNames() : QStringList(); }

int TTavExcel::UsedRows() const
{
    const WorkbookSheet* sheet = activeSheet();
    return sheet ? sheet->rowCount() : 0;
}

int TTavExcel::UsedCols() const
{
    const WorkbookSheet* sheet = activeSheet();
    return sheet ? sheet->colCount() : 0;
}
