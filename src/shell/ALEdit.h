#pragma once
// TALEdit: the edit box the screens place for typed data (codes, names, amounts, search keys).
//   - Enter moves the focus to the next tab-stop control (after the last, to the first), unless
//     the box has a key handler: with an onKeyPress handler only that handler sees the key (it
//     receives QChar(13); setting the key to QChar() swallows it); with only an onKeyDown handler
//     Enter is swallowed and the focus stays. Enter never presses a dialog's default button.
//   - Entering the box selects its whole text and paints it in colorOnFocus; leaving restores the
//     colour it had (an `exited` handler that changes the colour is undone).
//   - A read-only box takes no part in focus changes: no colour, no selection, no entered/exited.
//   - No line break ever enters the text: typed, pasted (the clipboard is cleaned too), dropped or
//     assigned by code (setText).
//   - `changed` is raised for the user's edits only (typing, cut, paste, drop, undo), never for
//     setText.
//   - Alignment through QLineEdit::setAlignment; a read-only right-aligned box ignores
//     double-clicks.

#include <QColor>
#include <QLineEdit>
#include <functional>

class QValidator;

class TALEdit : public QLineEdit {
    Q_OBJECT
public:
    enum CharCase { ecNormal, ecUpperCase, ecLowerCase };
    // key: the typed character; Enter is QChar(13), Backspace QChar(8), Esc QChar(27).
    using KeyPressHandler = std::function<void(TALEdit* sender, QChar& key)>;
    // key: the Qt key code; setting it to 0 swallows the key.
    using KeyHandler = std::function<void(TALEdit* sender, int& key, Qt::KeyboardModifiers modifiers)>;

    explicit TALEdit(QWidget* parent = nullptr);

    // Background while the box has the focus (default red 237, green 240, blue 125).
    QColor colorOnFocus() const { return m_colorOnFocus; }
    void setColorOnFocus(const QColor& c) { m_colorOnFocus = c; }
    // The box's own background colour.
    QColor color() const;
    void setColor(const QColor& c);
    // Kept with the box for the screen's use; not drawn.
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& c) { m_borderColor = c; }
    QString customProperty() const { return m_customProperty; }
    void setCustomProperty(const QString& s) { m_customProperty = s; }

    CharCase charCase() const { return m_charCase; }
    void setCharCase(CharCase c);
    // A non-null character masks the text (password entry); QChar() shows it again.
    void setPasswordChar(QChar c);
    QChar passwordChar() const { return echoMode() == Password ? QChar(u'*') : QChar(); }
    // Whether Tab and Enter stop at the box (a click still focuses it).
    void setTabStop(bool on);
    bool tabStop() const { return focusPolicy() & Qt::TabFocus; }

    // Assigns the text with every carriage return and line feed removed (and the character case
    // applied). Raises no `changed`.
    void setText(const QString& text);

    void setOnKeyPress(KeyPressHandler h) { m_onKeyPress = std::move(h); }
    void setOnKeyDown(KeyHandler h) { m_onKeyDown = std::move(h); }
    void setOnKeyUp(KeyHandler h) { m_onKeyUp = std::move(h); }

    // Whether the box is in its focused state (false for read-only boxes).
    bool isFocusedState() const { return m_focused; }

    // The text without line breaks and with the character case applied.
    QString cleanText(QString s) const;

public Q_SLOTS:
    // Cleans the clipboard's text of line breaks (leaving it as plain text only), then pastes.
    void pasteClean();

Q_SIGNALS:
    void changed();
    void entered();
    void exited();
    void doubleClicked();
    // After a resize, a focus entry and a focus exit.
    void painted();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void moveToNextControl();
    QColor m_colorOnFocus{237, 240, 125};
    QColor m_borderColor{Qt::black};
    QColor m_savedColor{Qt::white};
    QString m_customProperty;
    CharCase m_charCase = ecNormal;
    bool m_focused = false;
    bool m_cleaning = false;
    KeyPressHandler m_onKeyPress;
    KeyHandler m_onKeyDown;
    KeyHandler m_onKeyUp;
    QValidator* m_validator = nullptr;
};
