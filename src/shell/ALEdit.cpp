/*
 * An edit box that keeps line breaks out of its text and lets the screen's handlers see keys
 * before the box acts on them. Typed and dropped text is cleaned by the validator, pasted text
 * first on the clipboard, and assigned text in setText(), with the textChanged connection as a
 * last net. A key goes to onKeyDown, then to onKeyPress if it stands for a character, and then to
 * QLineEdit. Focus entry and exit form a pair through m_focused and m_savedColor.
 */
#include "shell/ALEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QValidator>

namespace {

QString withoutBreaks(QString s)
{
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    return s;
}

// Applied by QLineEdit to everything the user types, pastes or drops: no line breaks, the box's
// character case.
class CleanTextValidator : public QValidator {
public:
    explicit CleanTextValidator(TALEdit* edit) : QValidator(edit), m_edit(edit) {}
    State validate(QString& input, int& pos) const override
    {
        // Input is repaired and never refused. For "ab\ncd" with the cursor at 4, the part before
        // it cleans to "abc", so the cursor moves to 3.
        const QString cleaned = m_edit->cleanText(input);
        if (cleaned != input) {
            // The cursor stays after what was inserted, less the characters removed before it.
            pos = int(m_edit->cleanText(input.left(pos)).size());
            input = cleaned;
            // Changing case can change the length, as "ß" becomes "SS", so the position is held
            // within the text.
            pos = qBound(0, pos, int(input.size()));
        }
        return Acceptable;
    }

private:
    TALEdit* m_edit;
};

QChar keyChar(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(13);
    case Qt::Key_Backspace: return QChar(8);
    case Qt::Key_Escape: return QChar(27);
    default: break;
    }
    const QString t = e->text();
    // Arrows, function keys and control characters give a null QChar, which makes keyPressEvent()
    // pass over onKeyPress.
    if (t.size() == 1 && t[0].isPrint()) return t[0];
    return QChar();
}

} // namespace

TALEdit::TALEdit(QWidget* parent) : QLineEdit(parent)
{
    setFrame(true);
    setLayoutDirection(Qt::LeftToRight);
    m_validator = new CleanTextValidator(this);
    setValidator(m_validator);
    connect(this, &QLineEdit::textEdited, this, [this] { Q_EMIT changed(); });
    // Whatever road a text takes into the box (QLineEdit's own setter included), no line break stays.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) {
        // m_cleaning is set while setText() assigns, so the signal raised by that assignment does
        // not start another cleaning.
        if (m_cleaning || (!t.contains(QLatin1Char('\r')) && !t.contains(QLatin1Char('\n')))) return;
        setText(t);
    });
}

QString TALEdit::cleanText(QString s) const
{
    s = withoutBreaks(std::move(s));
    if (m_charCase == ecUpperCase)
        s = s.toUpper();
    else if (m_charCase == ecLowerCase)
        s = s.toLower();
    return s;
}

QColor TALEdit::color() const { return palette().color(QPalette::Base); }

void TALEdit::setColor(const QColor& c)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, c);
    setPalette(p);
}

void TALEdit::setCharCase(CharCase c)
{
    m_charCase = c;
    // Going back to ecNormal leaves the text alone, since the case it was typed in is no longer
    // known.
    if (c != ecNormal) setText(text());
}

void TALEdit::setPasswordChar(QChar c) { setEchoMode(c.isNull() ? Normal : Password); }

void TALEdit::setTabStop(bool on) { setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus); }

void TALEdit::setText(const QString& text)
{
    const QString cleaned = cleanText(text);
    // Assigning the text already there is skipped, because QLineEdit::setText would move the
    // cursor to the end and clear the undo history.
    if (cleaned == QLineEdit::text() && cleaned == text) return;
    m_cleaning = true;
    QLineEdit::setText(cleaned);
    m_cleaning = false;
}

void TALEdit::pasteClean()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* mime = clipboard->mimeData();
    if (mime && mime->hasText()) {
        // Put back as plain text only, so the paste below cannot pick another format.
        clipboard->setText(withoutBreaks(mime->text()));
    }
    if (!isReadOnly()) paste();
}

void TALEdit::moveToNextControl() { focusNextChild(); }

void TALEdit::keyPressEvent(QKeyEvent* e)
{
    int key = e->key();
    if (m_onKeyDown) {
        // The handler gets a copy of the key code. Only 0 has an effect; any other change is
        // ignored, as the code below reads the event itself.
        m_onKeyDown(this, key, e->modifiers());
        if (key == 0) {
            e->accept();
            return;
        }
    }
    // Handled ahead of onKeyPress, so that handler does not see the paste shortcut.
    if (e->matches(QKeySequence::Paste)) {
        pasteClean();
        e->accept();
        return;
    }
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    const QChar ch = keyChar(e);
    if (!ch.isNull() && m_onKeyPress) {
        QChar k = ch;
        m_onKeyPress(this, k);
        if (k.isNull()) {
            e->accept();
            return;
        }
        // A replaced character is inserted directly and the original key goes no further: if the
        // handler turns "." into ",", only the comma arrives. A replacement that cannot be printed
        // inserts nothing.
        if (k != ch) {
            if (k.isPrint() && !isReadOnly()) insert(QString(k));
            e->accept();
            return;
        }
        QLineEdit::keyPressEvent(e);
        if (enter) e->accept(); // the box wants Enter: no default button is pressed
        return;
    }
    // Enter gets here only without an onKeyPress handler, because keyChar() always gives it a
    // character.
    if (enter) {
        e->accept();
        if (!m_onKeyDown) moveToNextControl();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TALEdit::keyReleaseEvent(QKeyEvent* e)
{
    if (m_onKeyUp) {
        int key = e->key();
        m_onKeyUp(this, key, e->modifiers());
        if (key == 0) {
            e->accept();
            return;
        }
    }
    QLineEdit::keyReleaseEvent(e);
}

void TALEdit::focusInEvent(QFocusEvent* e)
{
    if (isReadOnly()) {
        QWidget::focusInEvent(e);
        return;
    }
    m_focused = true;
    QLineEdit::focusInEvent(e);
    Q_EMIT entered();
    // Selecting comes after entered(), so text set by a handler of that signal is selected too.
    // The colour is also saved after it, so a colour set there is the one restored on leaving.
    selectAll();
    m_savedColor = color();
    setColor(m_colorOnFocus);
    Q_EMIT painted();
}

void TALEdit::focusOutEvent(QFocusEvent* e)
{
    if (isReadOnly()) {
        QWidget::focusOutEvent(e);
        return;
    }
    QLineEdit::focusOutEvent(e);
    Q_EMIT exited();
    // A box that was read-only when it gained the focus has no colour saved for this visit, so its
    // present one is kept.
    if (m_focused) setColor(m_savedColor);
    m_focused = false;
    Q_EMIT painted();
}

void TALEdit::resizeEvent(QResizeEvent* e)
{
    QLineEdit::resizeEvent(e);
    Q_EMIT painted();
}

void TALEdit::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (isReadOnly() && (alignment() & Qt::AlignRight)) {
        e->accept();
        return;
    }
    QLineEdit::mouseDoubleClickEvent(e);
    Q_EMIT doubleClicked();
}

void TALEdit::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* menu = createStandardContextMenu();
    for (QAction* a : menu->actions()) {
        if (a->objectName() == QLatin1String("edit-paste")) {
            // The menu's own paste connection is removed first; otherwise one click would paste
            // twice, once without cleaning.
            disconnect(a, &QAction::triggered, nullptr, nullptr);
            connect(a, &QAction::triggered, this, &TALEdit::pasteClean);
        }
    }
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
    e->accept();
}
