/*
 * Turns a typed amount and a date into the texts that cheques and receipts carry. readChequeAmount
 * is the gate: it refuses what cannot be written out and yields a ChequeAmount, whose numbers feed
 * the English words while the Chinese words and the figure take their decimals from its
 * decimalText. The resulting words are then split or wrapped and measured to see whether they fit
 * the lines available. The date part reduces a date to day, month and year texts.
 */
#include "cheques/ChequeTexts.h"

#include <QFontMetrics>
#include <QImage>
#include <QTextLayout>
#include <QTimeZone>

#include "cheques/NumberConvert.h"
#include "core/Amounts.h"
#include "platform/PageDocument.h"

namespace lumora::cheques {

// The order is an index table: 0 to 8 are the digits one to nine, 9 to 11 the units ten, hundred
// and thousand, 12 the dollar and 13 the closing word. mstring must keep the same order; the two
// differ only in the digit three.
QString ustring() { return QStringLiteral("壹貳叁肆伍陸柒捌玖拾佰仟圓整"); }
QString mstring() { return QStringLiteral("壹貳參肆伍陸柒捌玖拾佰仟圓整"); }

namespace {
QString capitals(bool manYear) { return manYear ? mstring() : ustring(); }

QString wordsOf(qint64 n)
{
    TNumberToText t;
    t.SetNumber(n);
    return t.Text().toUpper();
}

void replaceFirst(QString& s, const QString& from, const QString& to)
{
    const int at = s.indexOf(from);
    if (at >= 0) s.replace(at, from.size(), to);
}
} // namespace

// Gives nothing for blank, unreadable or negative input and for a fraction finer than a cent.
// Callers can therefore count on a whole part made of digits and on cents from 0 to 99.
std::optional<ChequeAmount> readChequeAmount(const QString& typed)
{
    QString text;
    try {
        if (typed.trimmed().isEmpty() || !tryTypedAmount(typed.trimmed())) return std::nullopt;
        text = reformatAmountText(typed.trimmed());
    } catch (const ConversionError&) {
        return std::nullopt;
    }
    if (text.startsWith(u'-')) return std::nullopt;
    const int dot = text.indexOf(u'.');
    const QString wholeText = dot < 0 ? text : text.left(dot);
    const QString fraction = dot < 0 ? QString() : text.mid(dot + 1);
    if (wholeText.isEmpty()) return std::nullopt;
    for (QChar c : wholeText + fraction)
        if (!c.isDigit()) return std::nullopt;
    // Zeros after the second decimal are harmless, so 12.500 passes while 12.505 is refused.
    for (int i = 2; i < fraction.size(); ++i)
        if (fraction[i] != u'0') return std::nullopt;
    ChequeAmount a;
    a.whole = wholeText.toLongLong();
    // A single decimal is padded on the right: the 5 of 12.5 means 50 cents, not 5.
    a.cents = fraction.isEmpty() ? 0 : QString(fraction.left(2)).leftJustified(2, u'0').toInt();
    a.decimalText = text;
    return a;
}

QString chineseDigit(int n, bool manYear) { return n >= 1 && n <= 9 ? QString(capitals(manYear)[n - 1]) : QString(); }

// Writes up to four digits as one group. A zero in the first three places leaves a space as a
// marker, which chineseCapitals later turns into a zero word or drops; a zero in the last place
// leaves nothing. 305 is padded to 0305 and gives " 叁佰 伍". A group of zeros is empty.
QString chineseGroup(const QString& digits, bool manYear)
{
    if (digits.toLongLong() == 0) return {};
    const QString d = digits.rightJustified(4, u'0');
    const QString c = capitals(manYear);
    QString out;
    const QChar units[] = {c[11], c[10], c[9]}; // 仟, 佰, 拾
    for (int i = 0; i < 3; ++i)
        out += d[i] == u'0' ? QStringLiteral(" ") : chineseDigit(d[i].digitValue(), manYear) + units[i];
    out += chineseDigit(d[3].digitValue(), manYear);
    return out;
}

// Builds the words from groups of four digits, lowest first, then resolves the spaces left by
// chineseGroup. 10305.60 gives "   壹萬 叁佰 伍" from its groups, and after trimming, adding the
// dollars and cents and filling the gaps, 壹萬零叁佰零伍圓陸角整.
QString chineseCapitals(const ChequeAmount& amount, bool manYear)
{
    const QString c = capitals(manYear);
    QString cents;
    const int dot = amount.decimalText.indexOf(u'.');
    const QString t = dot < 0 ? QString() : amount.decimalText.mid(dot + 1, 2);
    if (!t.isEmpty()) {
        if (t[0] != u'0') cents = chineseDigit(t[0].digitValue(), manYear) + QStringLiteral("角");
        if (t.size() > 1 && t[1] != u'0') cents += chineseDigit(t[1].digitValue(), manYear) + QStringLiteral("仙");
    }
    QString s = QString::number(amount.whole);
    QString w;
    const QString groupUnits[] = {QString(), QStringLiteral("萬"), QStringLiteral("億")};
    for (int i = 0; i < 3 && !s.isEmpty(); ++i) {
        const QString g = chineseGroup(s.right(4), manYear);
        // An empty group also loses its unit, so 100000000 reads 壹億 with no 萬 after it.
        if (!g.isEmpty()) w = g + groupUnits[i] + w;
        s.chop(qMin<qsizetype>(4, s.size()));
    }
    if (w.isEmpty()) w = QStringLiteral("零");
    // Trimming before the dollar word is added drops the markers of leading and trailing zeros:
    // 1000 ends in two spaces and must read 壹仟圓整.
    const QString l = w.trimmed() + c[12] + cents + c[13];
    QString filled;
    for (int i = 0; i < l.size(); ++i) {
        if (l[i] != u' ')
            filled += l[i];
        else if (i + 1 < l.size() && l[i + 1] != u' ')
            filled += QStringLiteral("零");
    }
    // Zeros at the end of a higher group now stand as 零 before its unit: 10000000 has become 壹仟零萬
    // and must read 壹仟萬.
    filled.replace(QStringLiteral("零萬"), QStringLiteral("萬"));
    filled.replace(QStringLiteral("零億"), QStringLiteral("億"));
    return filled;
}

// Puts AND after each HUNDRED that has words behind it, then takes it out again where a larger
// unit follows directly.
QString englishChequeWords(const ChequeAmount& amount)
{
    QString t = wordsOf(amount.whole);
    QString p;
    const QString ht = QStringLiteral("HUNDRED THOUSAND");
    int at = t.indexOf(ht);
    // The first HUNDRED THOUSAND with words behind it is handled as one unit, so the AND lands
    // after THOUSAND: ONE HUNDRED THOUSAND FIVE becomes ONE HUNDRED THOUSAND AND FIVE. The extra 1
    // skips the space.
    if (at >= 0 && at + ht.size() < t.size()) {
        p = t.left(at + ht.size()) + QStringLiteral(" AND ");
        t = t.mid(at + ht.size() + 1);
    }
    const QString h = QStringLiteral("HUNDRED");
    while ((at = t.indexOf(h)) >= 0 && at + h.size() < t.size()) {
        p += t.left(at + h.size()) + QStringLiteral(" AND ");
        t = t.mid(at + h.size() + 1);
    }
    t = p + t;
    // The loop also splits a HUNDRED from its own unit, as in ONE HUNDRED AND MILLION; these put
    // it back together, one occurrence of each.
    replaceFirst(t, QStringLiteral("HUNDRED AND THOUSAND"), QStringLiteral("HUNDRED THOUSAND"));
    replaceFirst(t, QStringLiteral("HUNDRED AND MILLION"), QStringLiteral("HUNDRED MILLION"));
    replaceFirst(t, QStringLiteral("HUNDRED AND BILLION"), QStringLiteral("HUNDRED BILLION"));
    if (amount.cents != 0)
        t += (amount.cents == 1 ? QStringLiteral(" AND CENT ") : QStringLiteral(" AND CENTS ")) +
             wordsOf(amount.cents) + QStringLiteral(" ONLY");
    else
        t += QStringLiteral(" ONLY");
    return t;
}

QString chequeFigure(const ChequeAmount& amount, bool addStar)
{
    const int dot = amount.decimalText.indexOf(u'.');
    // A zero amount is a bare 0 whatever decimals were typed; otherwise the decimals are shown as
    // they stand in decimalText.
    QString f = amount.whole == 0 && amount.cents == 0 ? QStringLiteral("0")
                                                       : groupThousands(QString::number(amount.whole)) +
                                                             (dot < 0 ? QString() : amount.decimalText.mid(dot));
    return addStar ? QStringLiteral("**") + f + QStringLiteral("**") : f;
}

// Unlike englishChequeWords, adds no AND within the dollars. The place of the cent word depends on
// the ending: TWO THOUSAND AND CENTS FIFTY ONLY, but TWELVE AND FIFTY CENTS ONLY.
QString AmountInEnglishWords(const ChequeAmount& amount)
{
    const QString words = wordsOf(amount.whole);
    if (amount.cents == 0) return words + QStringLiteral(" ONLY");
    const QString cents = wordsOf(amount.cents);
    if (words.endsWith(QStringLiteral("THOUSAND")))
        return words + (amount.cents == 1 ? QStringLiteral(" AND CENT ") : QStringLiteral(" AND CENTS ")) + cents +
               QStringLiteral(" ONLY");
    return words + QStringLiteral(" AND ") + cents +
           (amount.cents == 1 ? QStringLiteral(" CENT ONLY") : QStringLiteral(" CENTS ONLY"));
}

// Breaks at the last space that leaves at most separateLen characters on the first line, but never
// so that ONLY stands alone. TEN THOUSAND ONLY at 12 could break after THOUSAND, but is split into
// TEN and THOUSAND ONLY. Without a usable space the text stays whole; the second line's length is
// not limited here, which is what receiptWordsFit is for.
ReceiptLines splitReceiptWords(const QString& text, int separateLen)
{
    if (text.size() <= separateLen) return {text, {}};
    for (int p = qMin<qsizetype>(separateLen + 1, text.size()); p >= 1; --p) {
        if (text[p - 1] != u' ') continue;
        const QString rest = text.mid(p);
        if (rest == QStringLiteral("ONLY")) continue;
        return {text.left(p - 1), rest};
    }
    return {text, {}};
}

bool receiptWordsFit(const ReceiptLines& lines, const QFont& font, double firstLeftMm, double secondLeftMm,
                     double pageWidthMm)
{
    auto fits = [&](const QString& line, double leftMm) {
        return line.isEmpty() || leftMm + PageDocument::textWidthMm(line, font) <= pageWidthMm;
    };
    return fits(lines.first, firstLeftMm) && fits(lines.second, secondLeftMm);
}

QStringList wrapWords(const QString& words, const QFont& font, int width)
{
    // Measured as the paper measures, at 96 pixels to the inch whatever the screen's resolution: the
    // lines checked here are the lines printed.
    static const QImage paper = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(3780);
        i.setDotsPerMeterY(3780);
        return i;
    }();
    QTextLayout layout(words, PageDocument::paperFont(font), &paper);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A width of at least 1 is forced, so a zero or negative width still yields lines.
        line.setLineWidth(qMax(1, width));
        lines << words.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

AmountLines twoLines(const QString& words, const QFont& font, int width)
{
    const QStringList lines = wrapWords(words, font, width);
    // Words that need no break are returned untouched. With three or more lines the first two are
    // still returned, but the last value is false to say that the words did not fit.
    if (lines.size() < 2) return {words, {}, true};
    return {lines[0], lines[1], lines.size() == 2};
}

// ---- dates

tavixDateTime::tavixDateTime(const QDateTime& local)
{
    // An invalid time leaves the stamp at its initial value.
    if (local.isValid()) stamp_ = local.toSecsSinceEpoch();
}

QDateTime tavixDateTime::local() const
{
    // Stamps below 1 read as midnight of 1 January 1970 in local time, not as an earlier moment.
    return stamp_ < 1 ? QDateTime(QDate(1970, 1, 1), QTime(0, 0)) : QDateTime::fromSecsSinceEpoch(stamp_);
}
int tavixDateTime::day() const { return local().date().day(); }
int tavixDateTime::month() const { return local().date().month(); }
int tavixDateTime::year() const { return local().date().year(); }
int tavixDateTime::hour() const { return local().time().hour(); }
int tavixDateTime::minute() const { return local().time().minute(); }
int tavixDateTime::second() const { return local().time().second(); }
QDateTime tavixDateTime::toDateTime() const { return local(); }

QString tavixDateTime::monthName() const
{
    // A fixed table keeps the names English whatever the system's language.
    static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const int m = month();
    return m >= 1 && m <= 12 ? QString::fromLatin1(names[m - 1]) : QString();
}

ChequeDateTexts chequeDateTexts(const QDate& date, bool englishMonth, bool manYear)
{
    const tavixDateTime d(date);
    // Day and month carry no leading zero. The manYear count starts from 1911, so 2024 prints as
    // 113.
    return {QString::number(d.day()), englishMonth ? d.monthName() : QString::number(d.month()),
            QString::number(manYear ? d.year() - 1911 : d.year())};
}

} // namespace lumora::cheques
