#pragma once
// The line grid of a screen with a keyboard walk (the voucher form, the quick cash book, the party
// document forms): Tab and Enter go to the screen's walk, in the grid and in its cell editor; the
// editor's typing is reported as it happens; Esc and the function keys in the editor reach the
// screen's actions; the editor's text is put into its cell and the editor closed on request, and an
// editor opens on the current cell (never on the caption row or a column that is only shown). A key typed
// into the grid is never lost: a character (a key or an input method's text) opens the current cell's
// editor and goes into it, whatever the speed and however the cell was reached. A click on a value the
// editor opened with, its text selected, leaves it selected (typing replaces it); a click that closes the
// editor's edit menu or the screen's line menu takes the keyboard to the cell clicked (ClickRules).
// A typed account code is looked up however its cell is left: by the walk's Tab and Enter, otherwise
// through the codeLeft hook; an offer that look-up fills into the cell whose editor the click opened comes
// selected, as after Enter. A code the look-up refuses is said in the screen's words and the cursor goes
// back to it, its editor open with the text as typed; a code the walk did not take stays typed, so leaving
// it by a click looks it up again.
// The screen says what it does through hooks.

#include <QSet>
#include <QStringList>
#include <functional>

#include "platform/GridCells.h"
#include "platform/StringGrid.h"

class QAction;
class QLineEdit;
class QMenu;
class TSForm;

namespace lumora {

class WalkGrid : public TStringGrid {
public:
    struct Hooks {
        std::function<void(int key)> walkKey;                                // Tab, Enter
        std::function<void(int col, int row, const QString& text)> editText; // the editor's typing
        std::function<void(const QModelIndex& current, const QModelIndex& previous)> currentChanged;
        std::function<void(int row)> mousePressed; // the row under the press
        // The account code typed into row's code cell left other than by Tab or Enter (a click on another
        // cell, the editor committed for a save): the screen looks it up as its walk would, and returns its
        // refusal in its own words ("" when the code was taken).
        std::function<QString(int row)> codeLeft;
    };

    explicit WalkGrid(QWidget* parent);

    Hooks hooks;
    // Columns the editor never opens on (names, balances).
    QSet<int> shownOnly;
    // Editors of this column and the ones after it align right (amounts).
    int firstAmountColumn = 1 << 20;
    // Modifiers with which Tab or Enter is not the walk's.
    Qt::KeyboardModifiers notWalk = Qt::ControlModifier | Qt::AltModifier;
    // Focus coming in selects the first line when nothing is current and opens its editor.
    bool openOnFocus = false;

    // The entry layout: `cols` columns, a caption row and `rows` - 1 lines, cells edited on a double or
    // second click and on typing, one cell selected at a time, columns resized by hand.
    void setUpLines(int cols, int rows);
    bool isWalkKey(const QKeyEvent* k) const;
    bool editing() const { return state() == QAbstractItemView::EditingState; }
    // While the editor's text is put into its cell: no editor opens and the screen may skip its work.
    bool holding() const { return m_hold; }
    // Opens the editor of the current cell.
    void openEditor();
    // The open editor's text into its cell, then the editor closed without writing again; a code typed
    // and not looked up since is looked up (the codeLeft hook) unless the screen is about to name the
    // row's account itself (`lookUpTypedCode` false: a double click on an account tab). False when that
    // code was refused: said, and the cursor back on it (a save stops there).
    bool commitAndClose(bool lookUpTypedCode = true);
    // The open editor's text into its cell and the editor closed, a code typed there left to be looked up
    // when its cell is left or the screen saves (the screen asks whether it holds typed work, or closes).
    void commitTyped();
    // The screen's line menu, opened by a right click on the grid after `beforePopup`.
    void setLineMenu(QMenu* menu, const std::function<void()>& beforePopup = {});

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    // Whether an editor may open on the cell: a line's cell, not one only shown, while nothing is held.
    bool opensEditorOn(const QModelIndex& i) const;
    // A character typed (a key or an input method's text) opens the current cell's editor at once and goes
    // into it; false when no editor opens there.
    bool openEditorWith(QEvent* e);
    // Tab or Enter to the screen's walk, which looks up a code being typed itself.
    void runWalk(int key);
    // The code typed and not looked up since, looked up; false when refused: the cursor goes back to it and
    // the refusal is said, at once or (`now` false: inside the grid's change of its current cell) once the
    // click that left it is over.
    bool lookUpCodeLeft(bool now);
    // The cell editor open now, if any.
    QLineEdit* openLine() const;

    friend class WalkGridDelegate;
    bool m_hold = false;
    int m_typedCodeRow = 0; // the row whose code was typed into and not looked up since
};

// The walk grid's cell editor: a frameless line edit whose typing reaches the grid's editText hook
// and whose Tab and Enter reach its walkKey hook. A screen that paints its cells derives from it.
class WalkGridDelegate : public GridCellDelegate {
public:
    explicit WalkGridDelegate(WalkGrid* grid);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    WalkGrid* m_grid;
};

// A key on the line grid: Tab and Enter run, under the screen's guard, the editor's text put into its cell
// and then the screen's walk; any other key is left alone (false).
bool runWalkKey(TSForm& screen, WalkGrid& grid, int key, const std::function<void()>& walk);

// The typed lines of an entry grid, for telling whether a screen holds typed work: per row from 1 with
// text in one of `columns` (not the names, which follow the codes), those cells joined; empty rows
// count for nothing.
QStringList typedLines(const TStringGrid& grid, std::initializer_list<int> columns);
// Before a screen's save (F4, or yes to the question on closing): line 1 without an account code holds
// nothing the save would store, and the save would say nothing; this says why ("所有行數的借貸數值不可相等於
// 0.", through `text` when given) and returns true.
bool saidNothingToStore(TSForm& screen, const TStringGrid& grid,
                        const std::function<QString(const QString&, const QString&)>& text = {});

// The save (`YesAction` "儲存 F4"), close (`NoAction` "關閉 Esc") and print (`printAction` "列印 F11", its
// work under the screen's guard) actions of a screen that enters lines.
struct EntryActions {
    QAction *save = nullptr, *close = nullptr, *print = nullptr;
};
EntryActions addEntryActions(TSForm& screen, const std::function<void()>& save, const std::function<void()>& close,
                             const std::function<void()>& print);

} // namespace lumora
