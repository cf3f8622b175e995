#include "ledger/vouchers/WalkGrid.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <utility>

#include "ledger/vouchers/VoucherPosting.h"
#include "ledger/vouchers/VoucherRules.h"
#include "shell/ClickRules.h"
#include "shell/Dialogs.h"
#include "shell/TSForm.h"

namespace lumora {

WalkGrid::WalkGrid(QWidget* parent) : TStringGrid(parent) { setItemDelegate(new WalkGridDelegate(this)); }

void WalkGrid::setUpLines(int cols, int rows)
{
    setColCount(cols);
    setRowCount(rows);
    setFixedRows(1);
    setEditable(true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
}

bool WalkGrid::isWalkKey(const QKeyEvent* k) const
{
    return (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
           !(k->modifiers() & notWalk);
}

bool WalkGrid::opensEditorOn(const QModelIndex& i) const
{
    return !m_hold && isVisible() && i.isValid() && i.row() >= 1 && !shownOnly.contains(i.column());
}

void WalkGrid::openEditor()
{
    const QModelIndex i = currentIndex();
    if (opensEditorOn(i) && !editing()) edit(i);
}

bool WalkGrid::commitAndClose(bool lookUpTypedCode)
{
    if (editing()) {
        // Closing the editor gives the grid the focus: no editor opens again for the old text.
        struct Hold {
            bool& flag;
            explicit Hold(bool& f) : flag(f) { flag = true; }
            ~Hold() { flag = false; }
        } hold(m_hold);
        if (QLineEdit* line = openLine()) {
            const QModelIndex i = currentIndex();
            setCell(i.column(), i.row(), line->text());
            closeEditor(line, QAbstractItemDelegate::NoHint);
        }
    }
    if (lookUpTypedCode) return lookUpCodeLeft(true);
    m_typedCodeRow = 0;
    return true;
}

void WalkGrid::commitTyped()
{
    const int typed = m_typedCodeRow;
    commitAndClose(false);
    m_typedCodeRow = typed;
}

QLineEdit* WalkGrid::openLine() const
{
    QLineEdit* line = nullptr;
    for (QLineEdit* e : viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) line = e;
    return line;
}

bool WalkGrid::lookUpCodeLeft(bool now)
{
    const int r = std::exchange(m_typedCodeRow, 0);
    if (r < 1 || r >= rowCount() || !hooks.codeLeft) return true;
    // The click that left the code may have opened the editor of the cell the look-up fills (the line's
    // description): the offer comes selected there, as after Enter, so what is typed next replaces it.
    const QPointer<QLineEdit> line = openLine();
    const QString before = line ? line->text() : QString();
    const QString refused = hooks.codeLeft(r);
    if (refused.isEmpty()) {
        if (line && line == openLine() && line->text() != before) line->selectAll();
        return true;
    }
    // Refused: the code stays typed (left again, it is looked up again) and the cursor goes back to it.
    m_typedCodeRow = r;
    const auto back = [this, r, refused] {
        if (!isVisible() || r >= rowCount()) return;
        if (editing()) commitAndClose(false);
        m_typedCodeRow = r;
        setCurrentCell(r, colCode);
        setFocus();
        openEditor();
        showInfo(refused, window());
    };
    if (now)
        back();
    else
        QTimer::singleShot(0, this, back);
    return false;
}

void WalkGrid::runWalk(int key)
{
    const int row = currentIndex().row();
    const bool onCode = currentIndex().column() == colCode;
    if (onCode && row == m_typedCodeRow) m_typedCodeRow = 0;
    if (hooks.walkKey) hooks.walkKey(key);
    // A code the walk did not take (refused, or a search key of no leaf) stays typed where the cursor stayed.
    if (onCode && currentIndex().column() == colCode && currentIndex().row() == row && !cell(colCode, row).isEmpty())
        m_typedCodeRow = row;
}

bool WalkGrid::event(QEvent* e)
{
    if (e->type() == QEvent::KeyPress && isWalkKey(static_cast<QKeyEvent*>(e))) {
        runWalk(static_cast<QKeyEvent*>(e)->key());
        return true;
    }
    return TStringGrid::event(e);
}

bool WalkGrid::openEditorWith(QEvent* e)
{
    // The view itself refuses a typed character while a click on the current cell waits out the
    // double-click interval before opening the editor, and looks the character up among the column's
    // texts instead: the first keys typed after such a click would be lost and the rest taken for the
    // whole entry. A double click opens the editor at once and ends that wait.
    const QModelIndex i = currentIndex();
    if (editing() || !opensEditorOn(i) || !QAbstractItemView::edit(i, DoubleClicked, nullptr)) return false;
    QWidget* editor = indexWidget(i);
    if (!editor) return false;
    QCoreApplication::sendEvent(editor->focusProxy() ? editor->focusProxy() : editor, e);
    return true;
}

void WalkGrid::keyPressEvent(QKeyEvent* e)
{
    const QString typed = e->text();
    const bool character = !typed.isEmpty() && (typed.front().isPrint() || e->key() == Qt::Key_Backspace) &&
                           !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (!character || !openEditorWith(e)) TStringGrid::keyPressEvent(e);
}

void WalkGrid::inputMethodEvent(QInputMethodEvent* e)
{
    if (e->commitString().isEmpty() || !openEditorWith(e)) TStringGrid::inputMethodEvent(e);
}

void WalkGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    TStringGrid::currentChanged(current, previous);
    // A code being typed left by a click on another cell.
    if (previous.column() == colCode && previous.row() == m_typedCodeRow && current != previous) lookUpCodeLeft(false);
    if (hooks.currentChanged) hooks.currentChanged(current, previous);
}

void WalkGrid::mousePressEvent(QMouseEvent* e)
{
    if (hooks.mousePressed) hooks.mousePressed(rowAt(int(e->position().y())));
    TStringGrid::mousePressEvent(e);
}

void WalkGrid::setLineMenu(QMenu* menu, const std::function<void()>& beforePopup)
{
    keyboardFollowsClosingClick(menu);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, menu, [this, menu, beforePopup](const QPoint& pos) {
        if (beforePopup) beforePopup();
        menu->popup(viewport()->mapToGlobal(pos));
    });
}

void WalkGrid::focusInEvent(QFocusEvent* e)
{
    TStringGrid::focusInEvent(e);
    if (!openOnFocus) return;
    if (!currentIndex().isValid() && rowCount() > 1) setCurrentCell(1, 0);
    openEditor();
}

WalkGridDelegate::WalkGridDelegate(WalkGrid* grid) : GridCellDelegate(grid), m_grid(grid) {}

QWidget* WalkGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    keepOfferedSelection(editor);
    if (index.column() >= m_grid->firstAmountColumn) editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    WalkGrid* grid = m_grid;
    const int col = index.column(), row = index.row();
    QObject::connect(editor, &QLineEdit::textEdited, grid, [grid, col, row](const QString& text) {
        if (col == colCode) grid->m_typedCodeRow = row;
        if (grid->hooks.editText) grid->hooks.editText(col, row, text);
    });
    return editor;
}

bool WalkGridDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Escape || (k->key() >= Qt::Key_F1 && k->key() <= Qt::Key_F35)) return false;
    }
    if (event->type() == QEvent::ContextMenu) {
        // The editor's own edit menu, whose closing click takes the keyboard where it went.
        if (auto* line = qobject_cast<QLineEdit*>(object)) {
            QMenu* menu = line->createStandardContextMenu();
            menu->setAttribute(Qt::WA_DeleteOnClose);
            keyboardFollowsClosingClick(menu);
            menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && m_grid->isWalkKey(static_cast<QKeyEvent*>(event))) {
        m_grid->runWalk(static_cast<QKeyEvent*>(event)->key());
        return true;
    }
    return GridCellDelegate::eventFilter(object, event);
}

bool runWalkKey(TSForm& screen, WalkGrid& grid, int key, const std::function<void()>& walk)
{
    if (key != Qt::Key_Tab && key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    screen.guard([&] {
        grid.commitAndClose();
        walk();
    });
    return true;
}

QStringList typedLines(const TStringGrid& grid, std::initializer_list<int> columns)
{
    QStringList lines;
    for (int r = 1; r < grid.rowCount(); ++r) {
        QStringList cells;
        for (const int c : columns) cells << grid.cell(c, r);
        if (!cells.join(QString()).isEmpty()) lines << cells.join(QChar(0x1f));
    }
    return lines;
}

bool saidNothingToStore(TSForm& screen, const TStringGrid& grid,
                        const std::function<QString(const QString&, const QString&)>& text)
{
    if (grid.rowCount() >= 2 && !grid.cell(colCode, 1).isEmpty()) return false;
    VoucherRefusal none;
    none.key = voucherKeys::NoAmount;
    showInfo(VoucherPosting::message(none, text), &screen);
    return true;
}

EntryActions addEntryActions(TSForm& screen, const std::function<void()>& save, const std::function<void()>& close,
                             const std::function<void()>& print)
{
    EntryActions a;
    a.save = screen.addKeyAction(QStringLiteral("YesAction"), QStringLiteral("儲存 F4"), Qt::Key_F4, save);
    a.close = screen.addKeyAction(QStringLiteral("NoAction"), QStringLiteral("關閉 Esc"), Qt::Key_Escape, close);
    a.print = screen.addKeyAction(QStringLiteral("printAction"), QStringLiteral("列印 F11"), Qt::Key_F11,
                                  [&screen, print] { screen.guard(print); });
    return a;
}

} // namespace lumora
