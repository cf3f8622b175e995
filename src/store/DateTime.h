#pragma once
// tavixTDateTime: the date type of record fields. One real `stamp`: days since 1899-12-30 00:00 local
// time, the fraction being the time of day (0.5 = 12:00). Values are built with millisecond-exact
// arithmetic; a time of 23:59 always means 23:59:59.999, so a day's end bound includes its last minute.
//
// The query builders put "<field>.stamp <op> <date>" into a query, with the date bound by the address of
// its stamp: the date must stay alive until the select has run. The date stands on the left and the field
// on the right, so `d >= "transDate"` selects the records whose transDate is at or before d.

#include <stdexcept>

#include <QDate>
#include <QDateTime>
#include <QString>

#include "store/Query.h"
#include "store/Types.h"

// Raised for parts that do not form a date or time (month 13, hour 24, ...).
class tavixDateError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

class tavixTDateTime {
public:
    real8 stamp = 0.0;

    tavixTDateTime() = default;
    tavixTDateTime(double value) : stamp(value) {}
    explicit tavixTDateTime(const QDateTime& dt); // a date picker's value (local time)
    explicit tavixTDateTime(const QDate& d);      // that day at 00:00
    // Year, month, day, hour, minute, second. Hour 23 with minute 59 gives 23:59:59.999 whatever the
    // second; any other time gives hh:mm:ss.000. Raises tavixDateError for parts that are no date/time.
    tavixTDateTime(int year, int month, int day, int hour, int minute, int second);

    static tavixTDateTime now();         // the current local date and time
    static tavixTDateTime currentDate(); // today at 00:00

    // Keeps the date and sets the time of day from "HH:MM" (fewer digits after the colon are read as
    // they are: "12:3" is 12:03). False, stamp unchanged, unless the third character is ':' and both parts
    // are decimal numbers forming a time. "23:59" gives 23:59:59.999.
    bool setTime(const QString& text);
    bool setTime(const char* text) { return setTime(QString::fromUtf8(text)); }

    double assign(double value)
    {
        stamp = value;
        return stamp;
    }
    double assign(const QDateTime& dt);
    QDateTime asDateTime() const; // local time, millisecond exact
    QDate asDate() const;
    operator double() const { return stamp; }

    bool operator>(const tavixTDateTime& o) const { return stamp > o.stamp; }
    bool operator<(const tavixTDateTime& o) const { return !(stamp >= o.stamp); }
    bool operator>=(const tavixTDateTime& o) const { return stamp >= o.stamp; }
    bool operator<=(const tavixTDateTime& o) const { return stamp <= o.stamp; }
    bool operator==(const tavixTDateTime& o) const { return stamp == o.stamp; }
    bool operator!=(const tavixTDateTime& o) const { return stamp != o.stamp; }
    double operator-(const tavixTDateTime& o) const { return stamp - o.stamp; }
    double operator+(const tavixTDateTime& o) const { return stamp + o.stamp; }
    // Against a day count (write 0.0, not 0: a bare 0 also reads as a field name).
    double operator-(double days) const { return stamp - days; }
    double operator+(double days) const { return stamp + days; }
    bool operator>(double v) const { return stamp > v; }
    bool operator<(double v) const { return stamp < v; }
    bool operator>=(double v) const { return stamp >= v; }
    bool operator<=(double v) const { return stamp <= v; }
    bool operator==(double v) const { return stamp == v; }
    bool operator!=(double v) const { return stamp != v; }

    // Moves the stamp n seconds earlier (n > 0) or -n seconds later (n <= 0); |n| must be below 60.
    void subtractSeconds(int n);
    // Moves the stamp by whole days / milliseconds (exact).
    void addDays(int days);
    void addMilliseconds(qint64 ms);

    int year() const;
    int month() const;
    int day() const;
    int dayOfYear() const; // stamp - 1 January of its year + 1, rounded half to even
    int dayOfWeek() const; // 1 = Sunday .. 7 = Saturday
    int hour() const;
    int minute() const;
    int second() const;
    int millisecond() const;

    QString asYearMonthDayText() const; // 2023/06/12
    QString asHourMinuteText() const;   // 09:05
    QString asShortDateText() const;    // the short date, yyyy/MM/dd

    // Query builders (mirrored: the date is on the left). A date variable is bound by address (read when
    // the select runs); a temporary date is copied, since it is gone by then.
    dbQueryExpression operator>=(const char* field) const&; // field.stamp <= date
    dbQueryExpression operator>(const char* field) const&;  // field.stamp <  date
    dbQueryExpression operator<(const char* field) const&;  // field.stamp >  date
    dbQueryExpression operator<=(const char* field) const&; // field.stamp >= date
    dbQueryExpression operator>=(const char* field) &&;
    dbQueryExpression operator>(const char* field) &&;
    dbQueryExpression operator<(const char* field) &&;
    dbQueryExpression operator<=(const char* field) &&;
    static dbQueryExpression ascent(const char* field);  // field.stamp        (after "order by")
    static dbQueryExpression descent(const char* field); // field.stamp desc   (after "order by")
    static dbQueryExpression ascentCopy(const char* field) { return ascent(field); }
    static dbQueryExpression descentCopy(const char* field) { return descent(field); }

    // Millisecond arithmetic used throughout: the stamp as whole milliseconds since 1899-12-30 and back.
    static qint64 toMilliseconds(double stamp);
    static double fromMilliseconds(qint64 ms);
    static double fromDate(const QDate& d); // that day at 00:00
};

// field.stamp between from and till (both included); a date variable is bound by address, a temporary
// date is copied.
dbQueryExpression between(const char* field, const tavixTDateTime& from, const tavixTDateTime& till);
dbQueryExpression between(const char* field, tavixTDateTime&& from, const tavixTDateTime& till);
dbQueryExpression between(const char* field, const tavixTDateTime& from, tavixTDateTime&& till);
dbQueryExpression between(const char* field, tavixTDateTime&& from, tavixTDateTime&& till);

// A count of seconds since 1970-01-01 00:00 UTC; -1 means unset.
class dbDateTime {
public:
    int4 stamp = -1;
    dbDateTime() = default;
    explicit dbDateTime(int4 seconds) : stamp(seconds) {}
    static dbDateTime current();
    bool isValid() const { return stamp != -1; }
    int4 getStamp() const { return stamp; }
    QDateTime asDateTime() const; // local time
};
