/*
 * Line edits that refuse unsuitable keys before Qt inserts them, together with the number
 * conversions they rely on. In the number edit the text comes first: setValue and setKind only
 * write text, and the textChanged handler parses it into the value or puts the last accepted text
 * back. The IP edit keeps four octets and mirrors them in four fields. A flag marks its own writes
 * to those fields, so only edits made in the fields themselves emit changed().
 */
#include "shell/umEdit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStringList>

QString DecToHex(int value) { return QString::number(quint32(value), 16).toUpper(); }

int HexToDec(const QString& text)
{
    quint32 sum = 0;
    for (QChar c : text) {
        const ushort u = c.toUpper().unicode();
        // Upper-casing first lets one offset serve both letter cases: '7' is 55 - 48 = 7 and 'A'
        // is 65 - 55 = 10, so "1F" gives 1 * 16 + 15 = 31.
        const quint32 digit = u <= '9' ? quint32(u - 48) : quint32(u - 55);
        sum = sum * 16 + digit;
    }
    // The cast restores negative values: "FFFFFFFF" gives -1, which DecToHex writes as the same
    // text.
    return qint32(sum);
}

QString DecToBin(int value) { return QString::number(quint32(value), 2); }

int BinToDec(const QString& text)
{
    quint32 sum = 0;
    // "101" runs through 1, 2 and 5.
    for (QChar c : text) sum = sum * 2 + (c == u'1' ? 1 : 0);
    return qint32(sum);
}

// ---- TumEdit --------------------------------------------------------------------------------

TumEdit::TumEdit(QWidget* parent)
    : QLineEdit(parent), m_colorDisabled(palette().color(QPalette::Active, QPalette::Base))
{}

void TumEdit::setAlignmentWhenIdle(Qt::Alignment a)
{
    m_alignment = a;
    // With the focus the text stays left-aligned; focusOutEvent applies the stored alignment
    // later.
    if (!hasFocus()) setAlignment(a);
}

void TumEdit::setColorDisabled(const QColor& c)
{
    m_colorDisabled = c;
    QPalette p = palette();
    // Only the Disabled group changes, so the enabled edit keeps its background.
    p.setColor(QPalette::Disabled, QPalette::Base, c);
    setPalette(p);
}

void TumEdit::focusInEvent(QFocusEvent* e)
{
    setAlignment(Qt::AlignLeft);
    QLineEdit::focusInEvent(e);
}

void TumEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    setAlignment(m_alignment);
}

// ---- TumValidEdit ---------------------------------------------------------------------------

void TumValidEdit::keyPressEvent(QKeyEvent* e)
{
    const QString t = e->text();
    // Backspace and other control keys carry no printable text and pass. With validChars empty,
    // every printable character is refused.
    if (validateChars && t.size() == 1 && t[0].isPrint() && !validChars.contains(t[0])) {
        e->accept();
        return;
    }
    TumEdit::keyPressEvent(e);
}

// ---- TumNumberEdit --------------------------------------------------------------------------

TumNumberEdit::TumNumberEdit(QWidget* parent) : TumEdit(parent)
{
    // Written before the connection below, so construction emits no changed(); the members already
    // start at the matching 0 and "0".
    QLineEdit::setText(QStringLiteral("0"));
    connect(this, &QLineEdit::textChanged, this, &TumNumberEdit::textWasChanged);
}

QString TumNumberEdit::textOf(int v) const
{
    switch (m_kind) {
    case neHex: return DecToHex(v);
    case neBin: return DecToBin(v);
    default: return QString::number(v);
    }
}

bool TumNumberEdit::allowedChar(QChar c) const
{
    static const QString dec = QStringLiteral("0123456789");
    static const QString hex = QStringLiteral("0123456789abcdefABCDEF");
    static const QString bin = QStringLiteral("01");
    return (m_kind == neHex ? hex : m_kind == neBin ? bin : dec).contains(c);
}

void TumNumberEdit::setKind(Kind k)
{
    // The kind has to change before the text, since textOf and the handler that parses the new
    // text both read it: 255 turns from "255" into "FF" and is read back as hex.
    m_kind = k;
    setText(textOf(m_value));
}

void TumNumberEdit::setMaxValue(int v)
{
    m_maxValue = v;
    // Lowering the limit below the value pulls the value down with it; a limit of 0 leaves it
    // alone.
    if (v != 0 && m_value > v) setValue(v);
}

void TumNumberEdit::setValue(int v)
{
    if (v < 0) v = 0;
    if (m_maxValue != 0 && v > m_maxValue) v = m_maxValue;
    // m_value is not set here: setText emits textChanged, and textWasChanged stores the parsed
    // value. A text equal to the present one emits nothing.
    setText(textOf(v));
}

void TumNumberEdit::keyPressEvent(QKeyEvent* e)
{
    // Text and cursor are noted before the key takes effect, so that textWasChanged can return to
    // them if the result is refused.
    m_lastText = text();
    m_lastCursor = cursorPosition();
    const QString t = e->text();
    if (t.size() == 1 && t[0].isPrint() && !allowedChar(t[0])) {
        e->accept();
        return;
    }
    TumEdit::keyPressEvent(e);
}

void TumNumberEdit::textWasChanged(const QString& t)
{
    // The setText in restore enters this handler again; without the flag changed() would be
    // emitted twice.
    if (m_restoring) return;
    auto restore = [this] {
        m_restoring = true;
        setText(m_lastText);
        setCursorPosition(qMin(m_lastCursor, int(m_lastText.size())));
        deselect();
        m_restoring = false;
    };
    bool taken = true;
    int v = 0;
    // An empty text is accepted and counts as 0, so the field can be cleared before typing.
    if (!t.isEmpty()) {
        if (m_kind == neDec) {
            bool ok = false;
            // Decimal text above 2147483647 fails here and is put back.
            v = t.toInt(&ok);
            taken = ok;
        } else {
            v = m_kind == neHex ? HexToDec(t) : BinToDec(t);
        }
        if (taken && m_maxValue != 0) {
            const QString maxText = textOf(m_maxValue);
            const QString upper = t.toUpper();
            // The length test catches what wrapping hides. With a limit of 255 in hex, "100000001"
            // wraps to 1 and is in range, but its nine digits exceed the two of "FF". Extra
            // leading zeros are refused the same way.
            taken = v >= 0 && v <= m_maxValue &&
                    (upper.size() < maxText.size() || (upper.size() == maxText.size() && upper <= maxText));
        }
    }
    if (taken) {
        m_value = v;
        m_lastText = t;
    } else {
        restore();
    }
    // Emitted after a refused text too, with the value unchanged.
    Q_EMIT changed();
}

// ---- TumIPEdit ------------------------------------------------------------------------------

TumIPMaskEdit::TumIPMaskEdit(TumIPEdit* owner) : QLineEdit(owner)
{
    setMaxLength(3);
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    connect(this, &QLineEdit::textChanged, owner, [owner] { owner->fieldsChanged(); });
}

void TumIPMaskEdit::keyPressEvent(QKeyEvent* e)
{
    const QString t = e->text();
    if (t.size() == 1 && t[0].isPrint()) {
        if (!t[0].isDigit()) {
            e->accept();
            return;
        }
        QString next = text();
        next.insert(cursorPosition(), t);
        // A typed digit replaces the selection, so the check must use the text as it will be after
        // that.
        if (hasSelectedText())
            next = text().left(selectionStart()) + t + text().mid(selectionStart() + selectedText().size());
        // After "25" a 5 gives 255 and passes, while a 6 gives 256 and is dropped.
        if (next.toInt() >= 256) {
            e->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

TumIPEdit::TumIPEdit(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    m_updating = true; // the fields are not all there yet
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);
    for (int i = 0; i < 4; ++i) {
        m_fields[i] = new TumIPMaskEdit(this);
        m_fields[i]->setText(QStringLiteral("0"));
        row->addWidget(m_fields[i]);
        if (i < 3) row->addWidget(new QLabel(QStringLiteral("."), this));
    }
    m_updating = false;
    resize(96, 21);
}

void TumIPEdit::setIP(int i, int octet)
{
    if (i < 1 || i > 4 || m_ip[i - 1] == octet) return;
    m_ip[i - 1] = octet & 0xFF;
    // Keeps fieldsChanged from answering this write, so a value set by the program emits no
    // changed().
    m_updating = true;
    m_fields[i - 1]->setText(QString::number(m_ip[i - 1]));
    if (m_fields[i - 1]->hasFocus()) m_fields[i - 1]->end(false);
    m_updating = false;
    rebuild();
}

qint32 TumIPEdit::IPLong() const
{
    return qint32(quint32(m_ip[0]) | quint32(m_ip[1]) << 8 | quint32(m_ip[2]) << 16 | quint32(m_ip[3]) << 24);
}

void TumIPEdit::setIPLong(qint32 v)
{
    const quint32 u = quint32(v);
    m_updating = true;
    for (int i = 0; i < 4; ++i) {
        m_ip[i] = int((u >> (8 * i)) & 0xFF);
        m_fields[i]->setText(QString::number(m_ip[i]));
    }
    m_updating = false;
    rebuild();
}

void TumIPEdit::setText(const QString& t)
{
    const QStringList parts = t.trimmed().split(QLatin1Char('.'));
    qint32 v = 0;
    bool ok = parts.size() == 4;
    quint32 u = 0;
    for (int i = 0; ok && i < 4; ++i) {
        bool okPart = false;
        const uint octet = parts[i].toUInt(&okPart);
        // The first bad part ends the loop, and v then stays 0 whatever u has gathered.
        ok = okPart && octet < 256;
        u |= quint32(octet) << (8 * i);
    }
    if (ok) v = qint32(u);
    setIPLong(v);
}

void TumIPEdit::rebuild()
{
    m_text = QStringLiteral("%1.%2.%3.%4").arg(m_ip[0]).arg(m_ip[1]).arg(m_ip[2]).arg(m_ip[3]);
}

void TumIPEdit::fieldsChanged()
{
    if (m_updating) return;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int v = m_fields[i]->text().toInt(&ok);
        // An emptied or out-of-range field keeps its previous octet, so text() remains a full
        // address while the user retypes one.
        if (ok && v >= 0 && v < 256) m_ip[i] = v;
    }
    rebuild();
    Q_EMIT changed();
}

void TumIPEdit::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    // The container has nothing to type into, so it passes the focus to the first octet.
    if (isEnabled()) m_fields[0]->setFocus();
}
