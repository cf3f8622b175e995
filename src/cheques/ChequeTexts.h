#pragma once
// The texts of a cheque and a payment receipt: the amount read once by one rule, in Chinese financial
// capitals, in English cheque words and receipt words, the figure, the date labels, and the words laid
// onto two lines at a width in a font. No widgets: the screens call these and show what they return.

#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>

namespace lumora::cheques {

// The capitals strings: digits 1-9, 拾, 佰, 仟, 圓, 整. They differ at digit 3 only; mstring goes with
// the Republic of China year.
QString ustring();
QString mstring();

// An amount as the cheque and receipt texts use it: the typed text through reformatAmountText (the
// ledger's decimals, rounded half up), its whole part in 64 bits and its cents from that decimal text.
struct ChequeAmount {
    qint64 whole = 0;
    int cents = 0;
    QString decimalText; // as reformatAmountText gave it: "1254.50", "0", "1010"
};
// Refused (nothing): no typed amount (core/Amounts: no number, past the limit of every typed amount),
// negative, or a fraction of a cent (a third decimal that is not 0).
std::optional<ChequeAmount> readChequeAmount(const QString& typed);

QString chineseDigit(int n, bool manYear);
// One group of up to four digits; blanks stand for zero digits ("0100" gives " 壹佰 ").
QString chineseGroup(const QString& digits, bool manYear);
QString chineseCapitals(const ChequeAmount& amount, bool manYear);
// "ONE HUNDRED AND ONE ONLY", "ZERO AND CENTS FIVE ONLY".
QString englishChequeWords(const ChequeAmount& amount);
// Thousands separators and the decimals as read; "0" for zero; "**" around with addStar.
QString chequeFigure(const ChequeAmount& amount, bool addStar);

// "ONE THOUSAND AND CENTS FIFTY ONLY", "ONE AND ONE CENT ONLY".
QString AmountInEnglishWords(const ChequeAmount& amount);
struct ReceiptLines {
    QString first;
    QString second;
};
// The receipt's split: a first line of at most separateLen characters broken at a blank, never
// leaving "ONLY" alone on the second line.
ReceiptLines splitReceiptWords(const QString& text, int separateLen);
// Whether the receipt's words lie on the paper: each line, drawn from its left edge (millimetres) in
// the words' font as the paper measures it, ends within the page's width.
bool receiptWordsFit(const ReceiptLines& lines, const QFont& font, double firstLeftMm, double secondLeftMm,
                     double pageWidthMm);

// Words wrapped at width pixels (1/96 inch) in font as the paper measures it (at blanks, else between
// characters).
QStringList wrapWords(const QString& words, const QFont& font, int width);
// The cheque's two lines of words; fits is false when the words need a third line.
struct AmountLines {
    QString first, second;
    bool fits = true;
};
AmountLines twoLines(const QString& words, const QFont& font, int width);

// A date as the cheque forms count it: seconds since 1970-01-01 00:00 UTC in 64 bits, -1 unset.
class tavixDateTime {
public:
    tavixDateTime() = default;
    explicit tavixDateTime(const QDateTime& local);
    explicit tavixDateTime(const QDate& date) : tavixDateTime(QDateTime(date, QTime(0, 0))) {}
    qint64 stamp() const { return stamp_; }
    int day() const;
    int month() const;
    int year() const;
    int hour() const;
    int minute() const;
    int second() const;
    QString monthName() const;
    QDateTime toDateTime() const;

private:
    QDateTime local() const;
    qint64 stamp_ = -1;
};

struct ChequeDateTexts {
    QString day, month, year;
};
ChequeDateTexts chequeDateTexts(const QDate& date, bool englishMonth, bool manYear);

} // namespace lumora::cheques
