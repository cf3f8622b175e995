#pragma once
// Amount texts: numbers shown with thousands separators and the ledger's number of decimal
// places, and read back from edit boxes and grid cells. The decimal point is "." and the
// thousands separator ",", whatever the locale.
//
// Parsing is strict: an optional sign, digits with an optional "." and an optional exponent,
// blanks allowed around. "inf", "nan", hex ("0x1F"), a second "." or any other character is a
// conversion error, and so is a number too large for a double. The throwing functions raise
// ConversionError (callers catch it around user input); the try... variants return nothing.
//
// A value that rounds to zero is shown without a minus sign ("0.00", never "-0.00").

#include <QString>
#include <QtGlobal>
#include <optional>
#include <stdexcept>

// The ledger's number of decimal places: -1 until start-up copies it from the ledger settings;
// the ledger settings screen writes it when it stores them. Read by the functions below.
extern int decimalPlaces;

// A text that is not a number where a number is required. What the user reads for it comes from
// failureMessage (shell/Failures.h); what() is for logs.
class ConversionError : public std::runtime_error {
public:
    enum Kind { Number, Amount, Integer, AmountTooLarge }; // what was asked for; or an amount past the limit
    explicit ConversionError(const QString& text, Kind kind = Number);
    QString text() const { return m_text; }
    Kind kind() const { return m_kind; }

private:
    QString m_text;
    Kind m_kind;
};

// x with thousands separators: "0" inside ±0.0001, "NAN" beyond ±1e14 and for a value that is
// not a number. twoDecimals: up to two decimals (see formatTwoDecimals), re-formatted with the
// decimals setting when there are any; otherwise formatDecimals(x, d). Callers pass (x, false, -1).
QString formatAmount(double x, bool twoDecimals = false, int d = -1);
// x with d decimals (-1: the decimals setting, 2 while unset), no separators. 0, 1 and 2 decimals
// round half up and always show d decimals; 3, 4 and 6 cut off further digits and show no
// decimals for a whole number; any other d gives "0". "0" inside ±0.000001; "Nan" for a value
// that is not a finite number.
QString formatDecimals(double x, int d = -1);
// x with up to two decimals, hundredths rounded half up, none for a whole number; "0" inside
// ±0.0001; "Nan" for a value that is not a finite number.
QString formatTwoDecimals(double x);
// "," between groups of three characters counted from the right.
QString groupThousands(const QString& s);
// A number text (sign allowed, separators allowed) re-formatted with the decimals setting and
// grouped. Throws ConversionError.
QString groupThousandsText(const QString& s);
// An amount text re-formatted with the decimals setting, no separators. Throws ConversionError
// (also for the empty text).
QString reformatAmountText(const QString& s);
// An amount text (separators allowed; the empty text is 0) as a number. Throws ConversionError.
double amountTextToNumber(const QString& s);
std::optional<double> tryAmountTextToNumber(const QString& s);

// The amount rule of everything a person types or a sheet hands in as an amount: an amount text as
// amountTextToNumber reads it whose value, rounded to the ledger's decimals, lies within
// ±maxTypedAmount (so its cents stay exact and a cheque can write it out). Throws ConversionError:
// Amount for a text that is no number, AmountTooLarge for one past the limit.
inline constexpr double maxTypedAmount = 999'999'999'999.99;
double typedAmount(const QString& s);
std::optional<double> tryTypedAmount(const QString& s);
// A cell's "+"-joined parts (an empty part counts 0), each a typed amount, summed; the sum is held
// to the same limit. Throws ConversionError as typedAmount, naming the whole text (as the save that
// reads the cell later names it).
double typedAmountSum(const QString& s);
// A plain number text (no separators) as a finite double; the strict rules above.
double textToFloat(const QString& s);
std::optional<double> tryTextToFloat(const QString& s);
// A whole number text (sign allowed, blanks around) as a 32-bit int; a value out of range,
// hex or any other character is a conversion error, never a wrapped value.
int textToInt(const QString& s);
std::optional<int> tryTextToInt(const QString& s);
// Equality of two amounts: with more than 2 decimal places within 0.0001 either way; otherwise
// a lies between b - 1e-7 and b + 1e-6 (both excluded).
bool amountsEqual(double a, double b);
// Ledger units: an amount as a whole number of the ledger's smallest unit (hundredths with 2 decimals,
// d = -1: the decimals setting, 2 while unset). The amount is read at 15 significant digits, all a
// double holds reliably, so binary noise goes (0.1 + 0.2 is 0.3, 1.005 is 1.005), then rounded half
// away from zero to d decimals (0 to 9). None for a value that is not finite or beyond 1e18 units.
std::optional<qint64> toLedgerUnits(double x, int d = -1);
double fromLedgerUnits(qint64 units, int d = -1);
// x rounded to the ledger's decimals as above: the double nearest that decimal (0.1 + 0.2 gives
// exactly 0.3). A value that has no ledger units is returned as it is.
double roundToLedger(double x, int d = -1);
// The general text of a whole number: digits without a decimal point ("1E20" style beyond 1e15).
QString wholeNumberText(double g);
