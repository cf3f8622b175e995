/*
 * Shows the common descriptions in a grid and turns the buttons into DescriptionList calls. An
 * edit takes the selected row, reads its record number from column 0, changes the list, then
 * reloads the whole grid, because row numbers may have shifted. The reload clears the selection,
 * so the handlers that keep one set it again by row number. LoadDescriptions ends with a commit,
 * which also covers the change made just before it. Row 0 is the caption row, so a row below 1
 * counts as no choice.
 */
#include "ledger/vouchers/TGLDescriptionForm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <set>

#include "ledger/vouchers/DescriptionList.h"
#include "platform/StringGrid.h"
#include "shell/Dialogs.h"
#include "shell/Fonts.h"
#include "store/Store.h"

using lumora::DescriptionList;

namespace {
// Default texts by key, so that message() needs nothing but the key. The two delete entries are
// only beginnings, which deleteDescriptionClick completes.
const struct {
    QLatin1String key;
    const char* text;
} messages[] = {
    {descriptionKeys::ColId, "ID"},
    {descriptionKeys::ColText, "摘要"},
    {descriptionKeys::DeleteMany, "刪除"},
    {descriptionKeys::DeleteOne, "刪除摘要 '"},
    {descriptionKeys::AskText, "請輸入摘要:"},
};
} // namespace

// A key that is not in the table gives an empty string without asking MessageText.
QString TGLDescriptionForm::message(QLatin1String key)
{
    for (const auto& m : messages)
        if (m.key == key) return MessageText(key, QString::fromUtf8(m.text));
    return {};
}

TGLDescriptionForm::TGLDescriptionForm(QWidget* owner) : TSForm(owner)
{
    setObjectName(QStringLiteral("GLDescriptionForm"));
    setWindowTitle(QStringLiteral("傳票常用摘要 "));
    setPreferredSize(QSize(1024, 738));
    setFont(screenFont(QStringLiteral("細明體"), 16));
    // The results are dropped; the loop just passes each key with its default through MessageText
    // once while the form is built.
    for (const auto& m : messages) message(m.key);

    grid = new TStringGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this] { YesButtonClick(); });

    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](QPushButton*& b, const char* name, const char* text,
                                  void (TGLDescriptionForm::*handler)()) {
        b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    button(insertDescription, "insertDescription", "加入摘要", &TGLDescriptionForm::insertDescriptionClick);
    button(updateDescription, "updateDescription", "更改摘要", &TGLDescriptionForm::updateDescriptionClick);
    button(deleteDescription, "deleteDescription", "刪除摘要", &TGLDescriptionForm::deleteDescriptionClick);
    button(moveUp, "moveUp", "移上摘要", &TGLDescriptionForm::moveUpClick);
    button(moveDown, "moveDown", "移下摘要", &TGLDescriptionForm::moveDownClick);
    button(YesButton, "YesButton", "選擇", &TGLDescriptionForm::YesButtonClick);
    closeAction = addKeyAction(QStringLiteral("closeAction"), QStringLiteral("關閉 Esc"), QKeySequence(Qt::Key_Escape),
                               [this] { closeActionExecute(); });
    NoButton = new QPushButton(this);
    NoButton->setObjectName(QStringLiteral("NoButton"));
    bindButton(NoButton, closeAction);
    buttons->addWidget(NoButton);
    allAction = addKeyAction(QStringLiteral("allAction"), QStringLiteral("全選"), QKeySequence(Qt::CTRL | Qt::Key_A),
                             [this] { allActionExecute(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(grid);
    auto* bottom = new QLabel(QStringLiteral("按 CTRL+A 全選"), this);
    bottom->setObjectName(QStringLiteral("Panel2"));
    layout->addWidget(bottom);

    // Comes last because it fills the grid created above.
    guard([this] { LoadDescriptions(); });
}

void TGLDescriptionForm::LoadDescriptions()
{
    grid->clearSelection();
    grid->setColCount(2);
    grid->setRowCount(1);
    // The caption row is fixed again at the end only if a description follows it; with an empty
    // list the count stays 0.
    grid->setFixedRows(0);
    grid->setCell(0, 0, message(descriptionKeys::ColId));
    grid->setCell(1, 0, message(descriptionKeys::ColText));
    // One pixel keeps the record number out of sight while rowRecord can still read it from the
    // cell.
    grid->setColWidth(0, 1);
    grid->setColWidth(1, 600);
    for (const DescriptionList::Entry& e : DescriptionList::entries()) {
        // The old row count is the index of the new row: with only the caption present it is 1,
        // the first description's row.
        const int row = grid->rowCount();
        grid->setRowCount(row + 1);
        grid->setCell(0, row, QString::number(e.oid));
        grid->setCell(1, row, e.text);
    }
    if (grid->rowCount() > 1) grid->setFixedRows(1);
    db.commit();
}

int TGLDescriptionForm::topRow() const { return grid->selectionTopRow(); }

int TGLDescriptionForm::selectedRowCount() const
{
    // An extended selection can consist of several ranges, and the set counts a shared row once:
    // ranges 2 to 4 and 4 to 5 give 4 rows.
    std::set<int> rows;
    for (const QTableWidgetSelectionRange& r : grid->selectedRanges())
        for (int row = r.topRow(); row <= r.bottomRow(); ++row) rows.insert(row);
    return int(rows.size());
}

void TGLDescriptionForm::selectRow(int row)
{
    // Row 0 or less clears the selection, so callers may pass a computed row without checking for
    // an empty list.
    if (row < 1)
        grid->clearSelection();
    else
        grid->selectWholeRow(row, 1);
}

QString TGLDescriptionForm::chosenDescription() const
{
    const int top = topRow();
    return top > 0 ? grid->cell(1, top) : QString();
}

// Text that is not a number converts to 0, so pass only description rows, from 1 on.
oid_t TGLDescriptionForm::rowRecord(int row) const { return oid_t(grid->cell(0, row).toULongLong()); }

void TGLDescriptionForm::YesButtonClick()
{
    // Double-clicks arrive here too; on the caption row or without a selection the form stays
    // open.
    if (topRow() > 0) accept();
}

void TGLDescriptionForm::insertDescriptionClick()
{
    guard([this] {
        QString text;
        if (!inputWideText(message(descriptionKeys::AskText), text, this)) return;
        DescriptionList::append(text);
        LoadDescriptions();
        selectRow(grid->rowCount() - 1);
    });
}

void TGLDescriptionForm::updateDescriptionClick()
{
    guard([this] {
        const int top = topRow();
        if (top < 1) return;
        // The prompt starts with the present text and edits this copy, so cancelling leaves the
        // record as it was.
        QString text = grid->cell(1, top);
        if (!inputWideText(message(descriptionKeys::AskText), text, this)) return;
        DescriptionList::change(rowRecord(top), text);
        LoadDescriptions();
        selectRow(top);
    });
}

void TGLDescriptionForm::deleteDescriptionClick()
{
    guard([this] {
        const int top = topRow();
        if (top < 1) return;
        std::set<int> rows;
        // Starting at 1 or later keeps the caption row from being treated as a description.
        for (const QTableWidgetSelectionRange& r : grid->selectedRanges())
            for (int row = qMax(1, r.topRow()); row <= r.bottomRow(); ++row) rows.insert(row);
        // One row is named by its text, as in 刪除摘要 'X' ?, while three rows are only counted, as in
        // 刪除3個摘要嗎?
        const QString question =
            rows.size() == 1
                ? message(descriptionKeys::DeleteOne) + grid->cell(1, top) + QStringLiteral("' ?")
                : message(descriptionKeys::DeleteMany) + QString::number(rows.size()) + QStringLiteral("個摘要嗎?");
        if (!askYesNo(question, this)) return;
        // The record numbers are collected before the reload, after which the same rows may hold
        // other descriptions.
        std::vector<oid_t> oids;
        for (const int row : rows) oids.push_back(rowRecord(row));
        DescriptionList::remove(oids);
        LoadDescriptions();
    });
}

void TGLDescriptionForm::moveUpClick()
{
    guard([this] {
        const int top = topRow();
        // Row 1 is the first description and has only the caption above it, so moving up starts at
        // row 2.
        if (top < 2) return;
        DescriptionList::exchange(rowRecord(top), rowRecord(top - 1));
        LoadDescriptions();
        // The selection follows the moved description, so repeated presses carry it further. With
        // several rows selected, only the top one moves.
        selectRow(top - 1);
    });
}

void TGLDescriptionForm::moveDownClick()
{
    guard([this] {
        const int top = topRow();
        // The last description is in row rowCount - 1: with 4 rows, row 2 can still move down but
        // row 3 cannot.
        if (top < 1 || top >= grid->rowCount() - 1) return;
        DescriptionList::exchange(rowRecord(top), rowRecord(top + 1));
        LoadDescriptions();
        selectRow(top + 1);
    });
}

void TGLDescriptionForm::allActionExecute()
{
    grid->clearSelection();
    // With the caption alone the range below would run from row 1 to row 0.
    if (grid->rowCount() < 2) return;
    grid->setRangeSelected(QTableWidgetSelectionRange(1, 0, grid->rowCount() - 1, grid->colCount() - 1), true);
}

// Leaves without a choice; edits made earlier in the form were already committed by the reloads.
void TGLDescriptionForm::closeActionExecute() { reject(); }
