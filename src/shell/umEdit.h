#pragma once
// Spare edit controls of the program's control package (no screen places them) and the
// number-text conversions they use:
//   TumEdit        an edit aligned by `alignment` while it has no focus (left while typing), with
//                  its own background when disabled;
//   TumValidEdit   accepts typed characters only from validChars (backspace always);
//   TumNumberEdit  a number typed in decimal, hex or binary, kept within 0..maxValue;
//   TumIPEdit      four octet fields (TumIPMaskEdit) forming an IPv4 address.

#include <QLineEdit>
#include <QWidget>

// Upper-case hex digits of the 32-bit value, no leading zeros: 0 -> "0", 255 -> "FF", -1 -> "FFFFFFFF".
QString DecToHex(int value);
// "" -> 0; the digits 0-9 and A-F (a-f alike); the result wraps to 32 bits like the value it came from.
int HexToDec(const QString& text);
// Binary digits of the 32-bit value, no leading zeros: 5 -> "101".
QString DecToBin(int value);
// "" -> 0; every "1" counts 2^position from the right, any other character 0.
int BinToDec(const QString& text);

class TumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TumEdit(QWidget* parent = nullptr);
    Qt::Alignment alignmentWhenIdle() const { return m_alignment; }
    void setAlignmentWhenIdle(Qt::Alignment a);
    QColor colorDisabled() const { return m_colorDisabled; }
    void setColorDisabled(const QColor& c);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    Qt::Alignment m_alignment = Qt::AlignLeft;
    QColor m_colorDisabled;
};

class TumValidEdit : public TumEdit {
    Q_OBJECT
public:
    explicit TumValidEdit(QWidget* parent = nullptr) : TumEdit(parent) {}
    QString validChars;
    bool validateChars = true;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

class TumNumberEdit : public TumEdit {
    Q_OBJECT
public:
    enum Kind { neDec, neHex, neBin };
    explicit TumNumberEdit(QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    void setKind(Kind k);
    int maxValue() const { return m_maxValue; } // 0: no limit
    void setMaxValue(int v);
    int value() const { return m_value; }
    void setValue(int v); // clamped to 0..maxValue, written in the kind

    QString textOf(int v) const;

Q_SIGNALS:
    void changed();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void textWasChanged(const QString& t);
    bool allowedChar(QChar c) const;
    Kind m_kind = neDec;
    int m_maxValue = 0;
    int m_value = 0;
    QString m_lastText = QStringLiteral("0");
    int m_lastCursor = 0;
    bool m_restoring = false;
};

class TumIPEdit;

class TumIPMaskEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TumIPMaskEdit(TumIPEdit* owner);

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

class TumIPEdit : public QWidget {
    Q_OBJECT
public:
    explicit TumIPEdit(QWidget* parent = nullptr);

    int IP(int i) const { return m_ip[i - 1]; } // i = 1..4
    void setIP(int i, int octet);
    // IP1 in the low byte, IP4 in the high byte.
    qint32 IPLong() const;
    void setIPLong(qint32 v);
    QString text() const { return m_text; }
    // A dotted address ("192.168.1.2"); a text that is no address gives 0.0.0.0.
    void setText(const QString& t);
    TumIPMaskEdit* field(int i) const { return m_fields[i - 1]; }

Q_SIGNALS:
    void changed();

protected:
    void focusInEvent(QFocusEvent* e) override;

private:
    friend class TumIPMaskEdit;
    void fieldsChanged();
    void rebuild();
    int m_ip[4] = {0, 0, 0, 0};
    QString m_text = QStringLiteral("0.0.0.0");
    TumIPMaskEdit* m_fields[4] = {nullptr, nullptr, nullptr, nullptr};
    bool m_updating = false;
};
