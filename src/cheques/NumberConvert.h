#pragma once
// NumberConvert: numbers in words and in Roman numerals.
//
// TNumberToText spells a number in lower-case words separated by `Separator`, with no hyphens, no
// commas and no linking words (101 gives "one hundred one"); the cheque and receipt texts add their
// own capitals and linking words. The English tables (US and British) are built in; nlCustom keeps
// whatever tables are current, which callers may edit through names()/orders(). Serbian words are
// not offered.

#include <QString>
#include <QVector>
#include <QtGlobal>

namespace lumora {

enum TNumberLanguage { nlEnglishUS, nlEnglishBritish, nlCustom };
enum TGender { gMasculine, gFeminine, rNeuter };

struct TNumberName {
    qint32 value = 0;
    QString word;
    QString feminineWord;
};

// Forms of a scale word: A after a multiplier 1 that is not spoken, B after a spoken multiplier whose
// last digit is 1, C after one ending in 2, 3 or 4, D otherwise and for last two digits 5 to 20.
struct TNumberOrder {
    qint32 power = 0;
    TGender gender = gMasculine;
    QString formA, formB, formC, formD;
};

using TNumberNames = QVector<TNumberName>;
using TNumberOrders = QVector<TNumberOrder>;

class TNumberToText {
public:
    TNumberToText();
    virtual ~TNumberToText() = default;

    TNumberLanguage Language() const { return language_; }
    virtual void SetLanguage(TNumberLanguage language);

    long double Number() const { return number_; }
    // Refuses a value that is not a number or whose whole part lies beyond ±(2^63 - 1)
    // (std::out_of_range); the number is then unchanged.
    void SetNumber(long double number);

    // The words of Number. Throws std::runtime_error when an order to be spoken has no form.
    QString Text() const;
    // Always throws std::logic_error "TNumberToText.SetText() Unsupported feature."
    [[noreturn]] void SetText(const QString& text);

    QString Separator = " ";
    bool IgnoreOne = false;
    QString DecimalSeparator;
    QString MinusName;

    TNumberNames& names() { return names_; }
    TNumberOrders& orders() { return orders_; }

private:
    QString wholeWords(quint64 n, TGender gender, bool ignoreOne) const;
    void join(QString& into, const QString& piece) const;

    TNumberLanguage language_ = nlEnglishUS;
    long double number_ = 0;
    TNumberNames names_;
    TNumberOrders orders_;
};

class TNumberToRoman {
public:
    quint32 Number = 0;
    QString RomanNumber() const;
    // Always throws std::logic_error "TNumberToRoman.SetRomanNumber() Unsupported feature."
    [[noreturn]] void SetRomanNumber(const QString& text);
};

// n in Roman numerals; 0 gives "", 4000 gives "MMMM" (no upper limit).
QString CardToRoman(quint32 n);
// n without its trailing zero digits; 0 stays 0.
quint64 TrimRightZeros(quint64 n);

} // namespace lumora
