/*
 * Converts between a day-count stamp and calendar dates, clock times and display text, and builds
 * query conditions that compare a record field with a date. Arithmetic passes through whole
 * milliseconds: toMilliseconds() rounds the stamp, decode() splits the result into date and time
 * of day, and fromMilliseconds() turns a count back into a stamp. The calendar accessors rest on
 * decode(), so date and time parts agree on which day a stamp falls. The query operators and the
 * between() overloads differ only in whether the date's address or its value is bound, which
 * decides how long the caller's date must live.
 */
#include "store/DateTime.h"

#include <cmath>

#include <QTime>

namespace {
constexpr qint64 msPerDay = 86400000;
constexpr qint64 epochJulianDay = 2415019; // 1899-12-30

// Rounds the quotient towards negative infinity, where C++ division rounds towards zero. Stamps
// before 1899-12-30 need this: -0.25 is -21600000 ms, which gives day -1 and leaves 64800000 ms,
// so 18:00 on 1899-12-29. Plain division would give day 0 and a negative time of day.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

struct Parts {
    QDate date;
    // From 0 to msPerDay - 1, also for negative stamps, because decode() floors the day.
    qint64 msOfDay = 0;
};

Parts decode(double stamp)
{
    // Rounding comes before the split, so a stamp a hair below midnight moves to the next day with
    // time 00:00 instead of showing the old date beside a rounded-up time.
    const qint64 ms = tavixTDateTime::toMilliseconds(stamp);
    const qint64 days = floorDiv(ms, msPerDay);
    return {QDate::fromJulianDay(days + epochJulianDay), ms - days * msPerDay};
}

// Strict decimal digits (no sign, blanks or hex), at most a few of them.
bool parseDigits(const QString& s, int& out)
{
    // Four digits at most keep the value within 9999, so the sum below cannot overflow; whether it
    // forms an hour or a minute is left to the caller.
    if (s.isEmpty() || s.size() > 4) return false;
    int v = 0;
    for (QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
        v = v * 10 + (c.unicode() - '0');
    }
    out = v;
    return true;
}
} // namespace

// Rounds to the nearest millisecond, since most times of day have no exact binary fraction;
// truncating could lose a millisecond on the way back from fromMilliseconds().
qint64 tavixTDateTime::toMilliseconds(double stamp) { return std::llround(stamp * double(msPerDay)); }
double tavixTDateTime::fromMilliseconds(qint64 ms) { return double(ms) / double(msPerDay); }
double tavixTDateTime::fromDate(const QDate& d) { return double(d.toJulianDay() - epochJulianDay); }

tavixTDateTime::tavixTDateTime(const QDateTime& dt) { assign(dt); }

tavixTDateTime::tavixTDateTime(const QDate& d) : stamp(fromDate(d)) {}

tavixTDateTime::tavixTDateTime(int year, int month, int day, int hour, int minute, int second)
{
    const QDate date(year, month, day);
    if (!date.isValid()) throw tavixDateError("invalid date");
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) throw tavixDateError("invalid time");
    qint64 timeMs;
    // This case comes before the check of the seconds, so the seconds are not looked at here.
    if (hour == 23 && minute == 59) {
        timeMs = msPerDay - 1; // the end of the day: 23:59:59.999
    } else {
        if (second < 0 || second > 59) throw tavixDateError("invalid time");
        timeMs = ((qint64(hour) * 60 + minute) * 60 + second) * 1000;
    }
    // Date and time are added as integers and divided once: 2024-03-05 12:00 is 45356 days plus
    // 43200000 ms, which gives 45356.5.
    stamp = fromMilliseconds((date.toJulianDay() - epochJulianDay) * msPerDay + timeMs);
}

double tavixTDateTime::assign(const QDateTime& dt)
{
    // The stamp holds local clock time without a zone, so a value in UTC or another zone is
    // converted before its date and time are read.
    const QDateTime local = dt.toLocalTime();
    stamp = fromMilliseconds((local.date().toJulianDay() - epochJulianDay) * msPerDay +
                             local.time().msecsSinceStartOfDay());
    return stamp;
}

tavixTDateTime tavixTDateTime::now() { return tavixTDateTime(QDateTime::currentDateTime()); }

tavixTDateTime tavixTDateTime::currentDate() { return tavixTDateTime(QDate::currentDate()); }

bool tavixTDateTime::setTime(const QString& text)
{
    // The hour needs two digits: "9:05" is refused because its third character is '0'.
    if (text.size() < 3 || text.at(2) != QLatin1Char(':')) return false;
    int h = 0, m = 0;
    // At most two characters are read after the colon and later ones are ignored; "12:" fails
    // because its minute part is empty.
    if (!parseDigits(text.left(2), h) || !parseDigits(text.mid(3, 2), m)) return false;
    if (h > 23 || m > 59) return false;
    const QDate d = asDate();
    // The constructor raises when the present stamp has no valid date. The assignment happens only
    // after it succeeds, so a failure leaves the stamp as it was.
    try {
        *this = tavixTDateTime(d.year(), d.month(), d.day(), h, m, 0);
    } catch (const tavixDateError&) {
        return false;
    }
    return true;
}

QDateTime tavixTDateTime::asDateTime() const
{
    const Parts p = decode(stamp);
    return QDateTime(p.date, QTime::fromMSecsSinceStartOfDay(int(p.msOfDay)));
}

QDate tavixTDateTime::asDate() const { return decode(stamp).date; }

void tavixTDateTime::subtractSeconds(int n)
{
    if (n >= 60 || n <= -60) throw tavixDateError("invalid time");
    stamp = fromMilliseconds(toMilliseconds(stamp) - qint64(n) * 1000);
}

void tavixTDateTime::addDays(int days) { stamp = fromMilliseconds(toMilliseconds(stamp) + qint64(days) * msPerDay); }

void tavixTDateTime::addMilliseconds(qint64 ms) { stamp = fromMilliseconds(toMilliseconds(stamp) + ms); }

int tavixTDateTime::year() const { return decode(stamp).date.year(); }
int tavixTDateTime::month() const { return decode(stamp).date.month(); }
int tavixTDateTime::day() const { return decode(stamp).date.day(); }
int tavixTDateTime::hour() const { return int(decode(stamp).msOfDay / 3600000); }
int tavixTDateTime::minute() const { return int(decode(stamp).msOfDay / 60000 % 60); }
int tavixTDateTime::second() const { return int(decode(stamp).msOfDay / 1000 % 60); }
int tavixTDateTime::millisecond() const { return int(decode(stamp).msOfDay % 1000); }

int tavixTDateTime::dayOfYear() const
{
    const QDate d = asDate();
    // The time of day takes part in the rounding: 1 January 06:00 gives 1.25 and so 1, while 18:00
    // gives 1.75 and so 2.
    return int(std::nearbyint(stamp - fromDate(QDate(d.year(), 1, 1)) + 1.0));
}

// Qt counts Monday as 1 and Sunday as 7; the remainder turns Sunday into 0, so it becomes 1 and
// Saturday 7.
int tavixTDateTime::dayOfWeek() const { return asDate().dayOfWeek() % 7 + 1; }

QString tavixTDateTime::asYearMonthDayText() const
{
    const QDate d = asDate();
    return QStringLiteral("%1/%2/%3")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

QString tavixTDateTime::asHourMinuteText() const
{
    // Seconds are cut off, not rounded: 09:05:59 shows as 09:05.
    return QStringLiteral("%1:%2").arg(hour(), 2, 10, QLatin1Char('0')).arg(minute(), 2, 10, QLatin1Char('0'));
}

// The short date of a Traditional Chinese desktop, as the date pickers show it: 2024/03/05.
QString tavixTDateTime::asShortDateText() const
{
    // Lists print a date on every row: "yyyy/MM/dd" is written digit by digit rather than through the
    // locale's formatter.
    const QDate d = asDate();
    const int y = d.year();
    // The array below has room for exactly four year digits, so other years and invalid dates go
    // through Qt's formatter.
    if (!d.isValid() || y < 1000 || y > 9999) return d.toString(QStringLiteral("yyyy/MM/dd"));
    const int m = d.month(), day = d.day();
    const QChar text[10] = {QChar(u'0' + y / 1000), QChar(u'0' + y / 100 % 10), QChar(u'0' + y / 10 % 10),
                            QChar(u'0' + y % 10),   QChar(u'/'),               QChar(u'0' + m / 10),
                            QChar(u'0' + m % 10),   QChar(u'/'),               QChar(u'0' + day / 10),
                            QChar(u'0' + day % 10)};
    return QString(text, 10);
}

namespace {
// A date bound by address (a variable, read when the select runs) or copied (a temporary).
void bindDate(dbQueryExpression& e, const tavixTDateTime& d, bool byValue)
{
    if (byValue)
        e.bindRealValue(d.stamp);
    else
        e.bindReal(&d.stamp);
}

// `op` is written from the field's side, so callers pass the operator already mirrored: `d >=
// "transDate"` arrives here as "<=".
dbQueryExpression compare(const char* field, const char* op, const tavixTDateTime& d, bool byValue)
{
    dbQueryExpression e;
    e.text(QString::fromUtf8(field) + QStringLiteral(".stamp ") + QString::fromLatin1(op));
    bindDate(e, d, byValue);
    return e;
}

dbQueryExpression range(const char* field, const tavixTDateTime& from, bool fromByValue, const tavixTDateTime& till,
                        bool tillByValue)
{
    dbQueryExpression e;
    // Text and bound dates are appended in the order the condition reads, so the lower bound has
    // to be bound before the upper one.
    e.text(QString::fromUtf8(field) + QStringLiteral(".stamp between"));
    bindDate(e, from, fromByValue);
    e.text(QStringLiteral("and"));
    bindDate(e, till, tillByValue);
    return e;
}
} // namespace

dbQueryExpression tavixTDateTime::operator>=(const char* field) const& { return compare(field, "<=", *this, false); }
dbQueryExpression tavixTDateTime::operator>(const char* field) const& { return compare(field, "<", *this, false); }
dbQueryExpression tavixTDateTime::operator<(const char* field) const& { return compare(field, ">", *this, false); }
dbQueryExpression tavixTDateTime::operator<=(const char* field) const& { return compare(field, ">=", *this, false); }
// Chosen for temporaries and also for a variable passed through std::move; both are copied into
// the expression.
dbQueryExpression tavixTDateTime::operator>=(const char* field) && { return compare(field, "<=", *this, true); }
dbQueryExpression tavixTDateTime::operator>(const char* field) && { return compare(field, "<", *this, true); }
dbQueryExpression tavixTDateTime::operator<(const char* field) && { return compare(field, ">", *this, true); }
dbQueryExpression tavixTDateTime::operator<=(const char* field) && { return compare(field, ">=", *this, true); }

dbQueryExpression tavixTDateTime::ascent(const char* field)
{
    dbQueryExpression e;
    e.text(QString::fromUtf8(field) + QStringLiteral(".stamp"));
    return e;
}

dbQueryExpression tavixTDateTime::descent(const char* field)
{
    dbQueryExpression e;
    e.text(QString::fromUtf8(field) + QStringLiteral(".stamp desc"));
    return e;
}

dbQueryExpression between(const char* field, const tavixTDateTime& from, const tavixTDateTime& till)
{
    return range(field, from, false, till, false);
}
// Each end is bound by its own kind, so a variable and a temporary can be mixed: here `from` is
// copied while `till` must outlive the select.
dbQueryExpression between(const char* field, tavixTDateTime&& from, const tavixTDateTime& till)
{
    return range(field, from, true, till, false);
}
dbQueryExpression between(const char* field, const tavixTDateTime& from, tavixTDateTime&& till)
{
    return range(field, from, false, till, true);
}
dbQueryExpression between(const char* field, tavixTDateTime&& from, tavixTDateTime&& till)
{
    return range(field, from, true, till, true);
}

dbDateTime dbDateTime::current() { return dbDateTime(int4(QDateTime::currentSecsSinceEpoch())); }

// An unset stamp gets no special treatment: -1 gives one second before 1970-01-01 00:00 UTC, so
// ask isValid() first.
QDateTime dbDateTime::asDateTime() const { return QDateTime::fromSecsSinceEpoch(stamp).toLocalTime(); }
