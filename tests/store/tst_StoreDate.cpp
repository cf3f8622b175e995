// The record date type and the string keepers.
#include <QtTest>

#include "store/Store.h"

namespace {
// Comparing whole milliseconds keeps the last bits of the double stamp out of the results.
qint64 msOf(const tavixTDateTime& d) { return tavixTDateTime::toMilliseconds(d.stamp); }
// Works out the expected value without the date type under test: the days since 1899-12-30 times
// 86400000, plus the time of day. 1900-01-01 at midnight gives 2 * 86400000 = 172800000.
qint64 msAt(int y, int mo, int d, int h, int mi, int s, int ms)
{
    return (QDate(y, mo, d).toJulianDay() - QDate(1899, 12, 30).toJulianDay()) * 86400000LL +
           ((h * 60LL + mi) * 60 + s) * 1000 + ms;
}
} // namespace

// The slots share no state: each builds its own dates and buffers, so they can run alone or in
// another order.
class TestStoreDate : public QObject {
    Q_OBJECT
private slots:
    void sixPartConstructor_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("second");
        QTest::addColumn<qint64>("expected");
        // The minute 23:59 stands for the end of the day. Whatever second is passed, the stamp
        // becomes 23:59:59.999, while one second earlier, at 23:58:59, nothing is altered.
        QTest::newRow("23:59:00 is the day's end") << 23 << 59 << 0 << msAt(2023, 6, 12, 23, 59, 59, 999);
        QTest::newRow("23:59:30 is the day's end") << 23 << 59 << 30 << msAt(2023, 6, 12, 23, 59, 59, 999);
        QTest::newRow("23:58:59 keeps its second") << 23 << 58 << 59 << msAt(2023, 6, 12, 23, 58, 59, 0);
        QTest::newRow("midnight") << 0 << 0 << 0 << msAt(2023, 6, 12, 0, 0, 0, 0);
    }
    void sixPartConstructor()
    {
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(int, second);
        QFETCH(qint64, expected);
        QCOMPARE(msOf(tavixTDateTime(2023, 6, 12, hour, minute, second)), expected);
    }

    void invalidPartsRaise_data()
    {
        QTest::addColumn<QList<int>>("parts");
        // Each row spoils one part and leaves the others valid, so the exception can come only
        // from that part. The day rows also need the month's length and the leap year, not just a
        // limit of 31.
        QTest::newRow("month 13") << QList<int>{2023, 13, 1, 0, 0, 0};
        QTest::newRow("31 June") << QList<int>{2023, 6, 31, 0, 0, 0};
        QTest::newRow("29 Feb 2023") << QList<int>{2023, 2, 29, 0, 0, 0};
        QTest::newRow("hour 24") << QList<int>{2023, 6, 1, 24, 0, 0};
        QTest::newRow("minute 60") << QList<int>{2023, 6, 1, 10, 60, 0};
        QTest::newRow("second 60") << QList<int>{2023, 6, 1, 10, 0, 60};
    }
    void invalidPartsRaise()
    {
        QFETCH(QList<int>, parts);
        QVERIFY_THROWS_EXCEPTION(tavixDateError,
                                 tavixTDateTime(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]));
    }

    void setTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("expected"); // time of day in ms when ok
        // Follows the constructor's rule for 23:59: 86400000 - 1 = 86399999, the last millisecond
        // of the day.
        QTest::newRow("23:59") << "23:59" << true << qint64(86399999);
        QTest::newRow("00:00") << "00:00" << true << qint64(0);
        // A one-digit minute is accepted, giving 723 minutes or 43380000 ms, but a one-digit hour
        // such as 9:30 is among the refused texts below.
        QTest::newRow("12:3") << "12:3" << true << qint64((12 * 60 + 3) * 60000);
        QTest::newRow("09:05") << "09:05" << true << qint64((9 * 60 + 5) * 60000);
        for (const char* bad : {"9:30", "12", "24:00", "12:60", "ab:cd", "", " 9:30", "+1:00", "0x:10", "12:"})
            QTest::newRow(bad[0] ? bad : "empty") << QString::fromLatin1(bad) << false << qint64(0);
    }
    void setTime()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, expected);
        // Starts at 08:15:30 so that an accepted text must replace the whole time of day, seconds
        // included, and not add to it.
        tavixTDateTime d(2023, 6, 12, 8, 15, 30);
        // A refused text must return false and leave the date as it was, so a caller can go on
        // using the old value.
        const double before = d.stamp;
        QCOMPARE(d.setTime(text), ok);
        if (ok)
            QCOMPARE(msOf(d), msAt(2023, 6, 12, 0, 0, 0, 0) + expected);
        else
            QCOMPARE(d.stamp, before);
    }

    void textFormsAndParts()
    {
        QCOMPARE(tavixTDateTime(2023, 6, 12, 0, 0, 0).asYearMonthDayText(), QStringLiteral("2023/06/12"));
        QCOMPARE(tavixTDateTime(2023, 6, 12, 9, 5, 30).asHourMinuteText(), QStringLiteral("09:05"));
        QCOMPARE(tavixTDateTime(2023, 6, 12, 23, 59, 0).asHourMinuteText(), QStringLiteral("23:59"));
        QCOMPARE(tavixTDateTime(2023, 6, 11, 0, 0, 0).dayOfWeek(), 1); // a Sunday
        // Saturday is 7 and Sunday 1, unlike QDate, which counts from Monday as 1.
        QCOMPARE(tavixTDateTime(2023, 6, 17, 0, 0, 0).dayOfWeek(), 7);
        QCOMPARE(tavixTDateTime(2023, 1, 1, 0, 0, 0).dayOfYear(), 1);
        // The time of day takes part in the day number: 18:00 on 1 January is 1.75, which rounds
        // to 2.
        QCOMPARE(tavixTDateTime(2023, 1, 1, 18, 0, 0).dayOfYear(), 2);
        const tavixTDateTime end(2023, 6, 12, 23, 59, 0);
        QCOMPARE(end.year(), 2023);
        QCOMPARE(end.month(), 6);
        QCOMPARE(end.day(), 12);
        QCOMPARE(end.hour(), 23);
        QCOMPARE(end.minute(), 59);
        // The second was passed as 0. The parts are read from the stamp, which the 23:59 rule
        // moved to 59.999 seconds.
        QCOMPARE(end.second(), 59);
        QCOMPARE(end.millisecond(), 999);
        QCOMPARE(tavixTDateTime(0.0).asYearMonthDayText(), QStringLiteral("1899/12/30"));
        // A difference is counted in days, so one day and twelve hours give 1.5. Subtracting a
        // plain number below moves the date back by that many days.
        QCOMPARE(tavixTDateTime(2023, 6, 12, 12, 0, 0) - tavixTDateTime(2023, 6, 11, 0, 0, 0), 1.5);
        const tavixTDateTime monthBack = end - 30.0;
        QCOMPARE(monthBack.asYearMonthDayText(), QStringLiteral("2023/05/13"));
        QVERIFY(end > 0.0 && end != 0.0 && tavixTDateTime() == 0.0);
        QCOMPARE(end.asDateTime(), QDateTime(QDate(2023, 6, 12), QTime(23, 59, 59, 999)));
        QCOMPARE(tavixTDateTime(QDateTime(QDate(2023, 6, 12), QTime(23, 59, 59, 999))).stamp, end.stamp);
    }

    void clock()
    {
        const tavixTDateTime today = tavixTDateTime::currentDate();
        // A day has 86400000 ms, so a remainder of 0 means that the current date carries no time
        // of day.
        QCOMPARE(msOf(today) % 86400000, 0);
        QCOMPARE(today.asDate(), QDate::currentDate());
        const qint64 diff = tavixTDateTime::now().asDateTime().msecsTo(QDateTime::currentDateTime());
        QVERIFY(qAbs(diff) < 2000);
    }

    void secondsCountingDate()
    {
        QVERIFY(!dbDateTime().isValid());
        const dbDateTime now = dbDateTime::current();
        // The clock is read twice, so a second may pass between the reads.
        QVERIFY(qAbs(qint64(now.getStamp()) - QDateTime::currentSecsSinceEpoch()) < 2);
        // This type counts seconds from 1970 in UTC, so its numbers can't be mixed with stamps,
        // which count days from 1899-12-30.
        QCOMPARE(dbDateTime(0).asDateTime().toUTC(), QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));
        QCOMPARE(tavixTDateTime(2023, 6, 2, 23, 59, 0).asShortDateText(), QStringLiteral("2023/06/02"));
        // Written digit by digit: the same text as the date's own formatter, at the edges too.
        for (const QDate d : {QDate(1899, 12, 30), QDate(1900, 1, 1), QDate(2024, 2, 29), QDate(2026, 12, 31),
                              QDate(9999, 12, 31), QDate(10000, 1, 1)})
            QCOMPARE(tavixTDateTime(d).asShortDateText(), d.toString(QStringLiteral("yyyy/MM/dd")));
    }

    void subtractSeconds()
    {
        tavixTDateTime d(2023, 6, 12, 23, 59, 0);
        d.subtractSeconds(1);
        QCOMPARE(msOf(d), msAt(2023, 6, 12, 23, 59, 58, 999));
        // A negative count adds time. From 23:59:58.999 two steps of one second reach 23:59:59.999
        // and then 00:00:00.999 of the next day.
        d.subtractSeconds(-1);
        d.subtractSeconds(-1);
        QCOMPARE(msOf(d), msAt(2023, 6, 13, 0, 0, 0, 999));
        // A full minute is refused in either direction.
        QVERIFY_THROWS_EXCEPTION(tavixDateError, d.subtractSeconds(60));
        QVERIFY_THROWS_EXCEPTION(tavixDateError, d.subtractSeconds(-60));
        // One millisecond after a day's end is exactly the next day's start.
        tavixTDateTime closing(2023, 3, 31, 23, 59, 0);
        tavixTDateTime next = closing;
        next.addMilliseconds(1);
        QCOMPARE(next.stamp, tavixTDateTime(2023, 4, 1, 0, 0, 0).stamp);
    }

    void narrowBuffer()
    {
        tavixBuffer b;
        const char* e1 = b.add("");
        const char* e2 = b.add(static_cast<const char*>(nullptr));
        // Empty and null text give one shared pointer, the same even from another buffer, so they
        // take no room in a block.
        tavixBuffer other;
        QVERIFY(e1 && *e1 == 0);
        QCOMPARE(e1, e2);
        QCOMPARE(other.add(""), e1);

        // These lengths sit on either side of the limit. With the end mark, 510 needs 511 places
        // and fits under 512, while 511 needs 512 and opens a new block of 511 + 1026 = 1537.
        const QByteArray t510(510, 'a'), t511(511, 'b');
        const char* a = b.add(t510.constData());
        QCOMPARE(a, b.first->data); // fits the first block: 0 + 510 + 1 < 512
        const char* c = b.add(t511.constData());
        QVERIFY(b.current != b.first);
        QCOMPARE(b.current->size, 511 + 1026);
        QCOMPARE(c, b.current->data);
        QCOMPARE(QByteArray(a), t510); // earlier copies survive later adds
        QCOMPARE(QByteArray(c), t511);

        const QByteArray huge(100000, 'z'); // longer than any block
        QCOMPARE(QByteArray(b.add(huge.constData())), huge);
        QCOMPARE(QByteArray(b.add(QStringLiteral("名稱"))), QStringLiteral("名稱").toUtf8());

        // After a reset the next text is written at the start of the first block again, so
        // pointers handed out earlier must no longer be used.
        b.reset();
        QCOMPARE(b.add("x"), b.first->data);
    }

    void wideBuffer()
    {
        tavixWBuffer w;
        // Unlike the narrow keeper, this one answers null text with a null pointer.
        QVERIFY(w.add(QString()) == nullptr);
        QVERIFY(w.add(static_cast<const char16_t*>(nullptr)) == nullptr);
        // The limit counts 16-bit units and not bytes: 510 of them still fit the first block.
        const QString a(510, QChar(0x540D)), c(511, QLatin1Char('b'));
        const char16_t* pa = w.add(a);
        QCOMPARE(pa, w.first->data);
        const char16_t* pc = w.add(c);
        QCOMPARE(w.current->size, 511 + 1026);
        QCOMPARE(QString::fromUtf16(pa), a);
        QCOMPARE(QString::fromUtf16(pc), c);
        w.reset();
        QCOMPARE(w.add(QStringLiteral("x")), w.first->data);
    }
};

QTEST_GUILESS_MAIN(TestStoreDate)
#include "tst_StoreDate.moc"
