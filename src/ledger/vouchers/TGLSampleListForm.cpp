/*
 * Lists the voucher samples in a grid where one can be found, renamed, deleted or chosen. The
 * sample number in column 0 ties a row to its record, and the handlers pass it on to
 * VoucherSamples. After a rename or delete, LoadSamples rebuilds the rows and commits, which
 * covers the change as well. The caption row 0 is never a valid choice. Column widths are handled
 * apart from the samples: they are applied once in the constructor and kept under their own type
 * number.
 */
#include "ledger/vouchers/TGLSampleListForm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "ledger/vouchers/ColumnWidths.h"
#include "ledger/vouchers/VoucherSamples.h"
#include "platform/StringGrid.h"
#include "shell/ALEdit.h"
#include "core/Amounts.h"
#include "shell/Dialogs.h"
#include "shell/Fonts.h"

using lumora::VoucherSamples;

namespace {
// Loading and saving the widths must use the same number, or the form would not find its own
// widths again.
constexpr int kWidthType = 6;
// One width for each of the five columns; the constructor's loop indexes this list with 0 to 4, so
// a new column needs an entry here too.
const QVector<int> kDefaultWidths{1, 200, 200, 100, 100};
} // namespace

TGLSampleListForm::TGLSampleListForm(QWidget* owner) : TSForm(owner)
{
    setObjectName(QStringLiteral("GLSampleListForm"));
    setWindowTitle(QStringLiteral("範本"));
    setPreferredSize(QSize(1024, 738));
    setFont(screenFont(QStringLiteral("細明體"), 16));
    const QString captions[5] = {QStringLiteral("ID"), QStringLiteral("名稱"), QStringLiteral("備註"),
                                 QStringLiteral("數目"), QStringLiteral("金額")};

    grid = new TStringGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->setColCount(5);
    grid->setRowCount(1);
    for (int c = 0; c < 5; ++c) {
        // Caption keys count from 1 while columns count from 0: column 0 asks for key "1" with the
        // default "ID".
        grid->setCell(c, 0, MessageText(QString::number(c + 1), captions[c]));
        grid->setColWidth(c, kDefaultWidths[c]);
    }
    grid->setColAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    grid->setColAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
    grid->setFigureColumn(3);
    grid->setFigureColumn(4);
    connect(grid, &QTableWidget::cellDoubleClicked, this, [this] { YesButtonClick(); });

    auto* bottom = new QHBoxLayout;
    auto button = [this, bottom](QPushButton*& b, const char* name, const char* text,
                                 void (TGLSampleListForm::*handler)()) {
        b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        // Keeps Enter in the dialog from pressing this button by itself, which matters most for
        // the delete button.
        b->setAutoDefault(false);
        bottom->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    button(deleteCustomer, "deleteCustomer", "刪除範本", &TGLSampleListForm::deleteCustomerClick);
    button(updateButton, "updateButton", "更改名稱", &TGLSampleListForm::updateButtonClick);
    auto* note = new QLabel(QStringLiteral("註: 範本根據名稱排序, 如果想更改顯示位置, 可在名稱前加數字."), this);
    note->setWordWrap(true);
    bottom->addWidget(note, 1);
    auto* searchBox = new QVBoxLayout;
    searchBox->addWidget(new QLabel(QStringLiteral("名稱尋找"), this));
    searchKey = new TALEdit(this);
    searchKey->setObjectName(QStringLiteral("searchKey"));
    searchKey->setCharCase(TALEdit::ecUpperCase);
    // The form sees the edit's keys first, so that eventFilter can turn Enter into a search.
    searchKey->installEventFilter(this);
    searchBox->addWidget(searchKey);
    bottom->addLayout(searchBox);
    button(YesButton, "YesButton", "選擇", &TGLSampleListForm::YesButtonClick);
    closeAction = addKeyAction(QStringLiteral("closeAction"), QStringLiteral("關閉 Esc"), QKeySequence(Qt::Key_Escape),
                               [this] { closeActionExecute(); });
    NoButton = new QPushButton(this);
    NoButton->setObjectName(QStringLiteral("NoButton"));
    NoButton->setAutoDefault(false);
    bindButton(NoButton, closeAction);
    bottom->addWidget(NoButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid, 1);
    layout->addLayout(bottom);

    guard([this] {
        const QVector<int> widths = loadColumnWidths(kWidthType, kDefaultWidths, true);
        // Both limits are needed: a shorter list leaves the remaining columns at their defaults,
        // and a longer one must not reach past the fifth column.
        for (int c = 0; c < widths.size() && c < 5; ++c) grid->setColWidth(c, widths[c]);
        LoadSamples();
    });
    storeWidthsOnClose(this, kWidthType, *grid);
}

void TGLSampleListForm::LoadSamples()
{
    grid->clearSelection();
    // Cutting the grid back to the caption row drops the old samples but keeps the captions, which
    // only the constructor writes.
    grid->setRowCount(1);
    for (const lumora::SampleListRow& s : VoucherSamples::list()) {
        const int row = grid->rowCount();
        grid->setRowCount(row + 1);
        grid->setCell(0, row, QString::number(s.id));
        grid->setCell(1, row, s.name);
        grid->setCell(2, row, s.remark);
        grid->setCell(3, row, QString::number(s.lines));
        grid->setCell(4, row, formatAmount(s.debit, false, -1));
    }
    grid->setFixedRows(1);
    db.commit();
}

int TGLSampleListForm::topRow() const { return grid->selectionTopRow(); }

oid_t TGLSampleListForm::chosenSample() const
{
    const int top = topRow();
    // 0 stands for no sample, so callers can test the result without looking at the selection.
    return top > 0 ? oid_t(grid->cell(0, top).toULongLong()) : 0;
}

void TGLSampleListForm::selectRow(int row)
{
    if (row < 1)
        grid->clearSelection();
    else
        grid->selectWholeRow(row, 1);
}

void TGLSampleListForm::YesButtonClick()
{
    // Without a selected sample the form stays open, so after OK chosenSample has a row to read.
    if (topRow() > 0) accept();
}

void TGLSampleListForm::deleteCustomerClick()
{
    guard([this] {
        const int top = topRow();
        if (top < 1) return;
        if (!askYesNo(MessageText(sampleListKeys::DeleteOne, QStringLiteral("刪除範本 '")) + grid->cell(1, top) +
                          QStringLiteral("' 嗎?"),
                      this))
            return;
        // The number is read from the grid, so this has to happen before LoadSamples rebuilds the
        // rows.
        VoucherSamples::remove(chosenSample());
        LoadSamples();
    });
}

void TGLSampleListForm::updateButtonClick()
{
    guard([this] {
        const int top = topRow();
        if (top < 1) return;
        // The list is sorted by name, so a rename can move the sample to another row. Its number
        // is remembered here and looked up after the reload: sample 12 may leave row 3 and be
        // selected again in row 1.
        const oid_t id = chosenSample();
        QString name = grid->cell(1, top);
        if (!inputWideText(MessageText(sampleListKeys::AskName, QStringLiteral("請輸入範本名稱:")), name, this)) return;
        VoucherSamples::rename(id, name);
        LoadSamples();
        for (int r = 1; r < grid->rowCount(); ++r)
            if (oid_t(grid->cell(0, r).toULongLong()) == id) selectRow(r);
    });
}

void TGLSampleListForm::searchKeyKeyPress()
{
    // Both sides are upper-cased, so case does not matter and any part of the name matches: "ab"
    // finds "Lab fee". The search starts at the top each time, so repeating it selects the same
    // first match. Without a match the selection stays.
    const QString text = searchKey->text().toUpper();
    if (text.isEmpty()) return;
    for (int r = 1; r < grid->rowCount(); ++r) {
        if (!grid->cell(1, r).toUpper().contains(text)) continue;
        selectRow(r);
        // Samples start at row 1 but the scroll bar at 0, so row 1 scrolls to 0 and row 5 to 4.
        grid->verticalScrollBar()->setValue(r - 1);
        return;
    }
}

void TGLSampleListForm::closeActionExecute() { reject(); }

void TGLSampleListForm::FormClose() { commitColumnWidths(kWidthType, *grid); }

bool TGLSampleListForm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == searchKey && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Return is the main key and Enter the one on the keypad; both start the search.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            searchKeyKeyPress();
            // Reporting the key as handled stops it here, so the dialog does not act on Enter as
            // well.
            return true;
        }
    }
    return TSForm::eventFilter(watched, e);
}
