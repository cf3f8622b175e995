// The date box as a person uses it: typed dates in the forms people type them, impossible dates
// refused on leaving without another date put in their place, the arrow keys and the calendar.

#include <QCalendarWidget>
#include <QDialog>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include "GridEditor.h"
#include "shell/DateField.h"
#include "shell/Dialogs.h"
#include "shell/Services.h"

class DateFieldTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typing_data();
    void typing();
    void leavingAnImpossibleDateKeepsTheFocusAndTheText();
    void arrowKeysStepThePartUnderTheCursor();
    void calendarAndKeptTime();
    void typedAfterAClick();
};

namespace {

// A window with the date box and a second box to move to.
struct Window {
    QDialog dlg;
    DateField* date;
    TALEdit* next;
    Window()
    {
        auto* l = new QVBoxLayout(&dlg);
        date = new DateField(&dlg);
        next = new TALEdit(&dlg);
        l->addWidget(date);
        l->addWidget(next);
        date->setInvalidMessage(QStringLiteral("日期錯誤"));
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        date->setFocus();
    }
    // Types into the box as a person would: select all, type, Tab out.
    void typeAndLeave(const QString& text)
    {
        date->setFocus();
        date->selectAll();
        QTest::keyClick(date, Qt::Key_Backspace);
        QTest::keyClicks(date, text);
        QTest::keyClick(date, Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
};

} // namespace

void DateFieldTest::typing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("stored"); // invalid: refused
    QTest::addColumn<QString>("shown");
    const QDate none;
    QTest::newRow("as shown") << "2026/11/02" << QDate(2026, 11, 2) << "2026/11/02";
    QTest::newRow("single digits") << "2026/1/2" << QDate(2026, 1, 2) << "2026/01/02";
    QTest::newRow("digits only") << "20261102" << QDate(2026, 11, 2) << "2026/11/02";
    QTest::newRow("dashes") << "2026-3-9" << QDate(2026, 3, 9) << "2026/03/09";
    QTest::newRow("leap day") << "2024/02/29" << QDate(2024, 2, 29) << "2024/02/29";
    QTest::newRow("letters are not typed") << "2026a/11x/02" << QDate(2026, 11, 2) << "2026/11/02";
    QTest::newRow("month 13") << "2026/13/45" << none << "2026/13/45";
    QTest::newRow("30 February") << "2026/02/30" << none << "2026/02/30";
    QTest::newRow("29 February, common year") << "2026/02/29" << none << "2026/02/29";
    QTest::newRow("day 0") << "2026/11/0" << none << "2026/11/0";
    QTest::newRow("month 0 in digits") << "20260002" << none << "20260002";
    QTest::newRow("two-digit year") << "26/11/02" << none << "26/11/02";
    QTest::newRow("missing day") << "2026/11" << none << "2026/11";
    QTest::newRow("empty") << "" << none << "";
}

void DateFieldTest::typing()
{
    QFETCH(QString, typed);
    QFETCH(QDate, stored);
    QFETCH(QString, shown);
    ScriptedDialogs dialogs;
    ScopedService<DialogService> use(&dialogs);
    Window w;
    w.date->setDate(QDate(2025, 5, 5));
    w.typeAndLeave(typed);
    QCOMPARE(w.date->text(), shown); // never another date in its place
    QCOMPARE(w.date->date(), stored);
    if (stored.isValid()) {
        QCOMPARE(dialogs.asked.size(), 0);
        QCOMPARE(QApplication::focusWidget(), w.next);
        QVERIFY(w.date->checkDate());
    } else {
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("日期錯誤")});
        QCOMPARE(QApplication::focusWidget(), w.date);
        QVERIFY(!w.date->checkDate());
        QCOMPARE(dialogs.asked.size(), 2);
    }
}

void DateFieldTest::leavingAnImpossibleDateKeepsTheFocusAndTheText()
{
    ScriptedDialogs dialogs;
    ScopedService<DialogService> use(&dialogs);
    Window w;
    w.typeAndLeave(QStringLiteral("2026/02/30"));
    QCOMPARE(dialogs.asked.size(), 1);
    // Leaving again without mending it: said again, and the focus still comes back.
    QTest::keyClick(w.date, Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCOMPARE(dialogs.asked.size(), 2);
    QCOMPARE(QApplication::focusWidget(), w.date);
    // A screen that checks while the box is being left says it once, not twice.
    w.next->setFocus();
    QVERIFY(!w.date->checkDate());
    QCoreApplication::processEvents();
    QCOMPARE(dialogs.asked.size(), 3);
    QCOMPARE(QApplication::focusWidget(), w.date);
    // Mended, it lets the focus go.
    w.typeAndLeave(QStringLiteral("2026/02/28"));
    QCOMPARE(dialogs.asked.size(), 3);
    QCOMPARE(w.date->date(), QDate(2026, 2, 28));
    QCOMPARE(QApplication::focusWidget(), w.next);
}

void DateFieldTest::arrowKeysStepThePartUnderTheCursor()
{
    ScriptedDialogs dialogs;
    ScopedService<DialogService> use(&dialogs);
    Window w;
    QSignalSpy changed(w.date, &DateField::dateChanged);
    w.date->setDate(QDate(2024, 1, 31));
    w.date->setCursorPosition(10);
    QTest::keyClick(w.date, Qt::Key_Up);
    QCOMPARE(w.date->date(), QDate(2024, 2, 1));
    w.date->setCursorPosition(6); // in the month
    QTest::keyClick(w.date, Qt::Key_Down);
    QCOMPARE(w.date->date(), QDate(2024, 1, 1));
    w.date->setDate(QDate(2024, 1, 31));
    w.date->setCursorPosition(6);
    QTest::keyClick(w.date, Qt::Key_Up); // 31 January + one month: the month's last day
    QCOMPARE(w.date->date(), QDate(2024, 2, 29));
    w.date->setCursorPosition(2); // in the year
    QTest::keyClick(w.date, Qt::Key_Up);
    QCOMPARE(w.date->text(), QStringLiteral("2025/02/28"));
    QCOMPARE(changed.size(), 6);
    // An impossible date is not stepped into something else.
    w.date->setText(QStringLiteral("2026/02/30"));
    QTest::keyClick(w.date, Qt::Key_Up);
    QCOMPARE(w.date->text(), QStringLiteral("2026/02/30"));
}

void DateFieldTest::calendarAndKeptTime()
{
    ScriptedDialogs dialogs;
    ScopedService<DialogService> use(&dialogs);
    Window w;
    w.date->setDateTime(QDateTime(QDate(2026, 12, 12), QTime(23, 59, 59, 999)));
    QTest::keyClick(w.date, Qt::Key_Down, Qt::AltModifier);
    QCalendarWidget* cal = w.date->calendar();
    QVERIFY(cal && cal->isVisible());
    QCOMPARE(cal->selectedDate(), QDate(2026, 12, 12));
    QWidget* days = cal->findChild<QWidget*>(QStringLiteral("qt_calendar_calendarview"));
    QVERIFY(days);
    QTest::keyClick(days, Qt::Key_Left); // one day back, Enter takes it
    QTest::keyClick(days, Qt::Key_Return);
    QVERIFY(!cal->isVisible());
    QCOMPARE(w.date->text(), QStringLiteral("2026/12/11"));
    // The button inside the box opens it too, on the date shown.
    auto* button = w.date->findChild<QToolButton*>(QStringLiteral("calendarButton"));
    QVERIFY(button && button->isVisible());
    QVERIFY(w.date->rect().contains(button->geometry()));
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(cal->isVisible());
    QCOMPARE(cal->selectedDate(), QDate(2026, 12, 11));
    QTest::keyClick(days, Qt::Key_Escape);
    QVERIFY(!cal->isVisible());
    QCOMPARE(w.date->text(), QStringLiteral("2026/12/11"));
    // Typing changes the date only; the time of day stays with the box.
    w.typeAndLeave(QStringLiteral("2026/1/5"));
    QCOMPARE(w.date->dateTime(), QDateTime(QDate(2026, 1, 5), QTime(23, 59, 59, 999)));
    QCOMPARE(dialogs.asked.size(), 0);
}

// A click into the box from elsewhere leaves the date it shows selected: the date typed after it replaces
// it. A second click places the caret, and a digit typed into the full box goes in and is refused in words
// on leaving, never dropped. A click outside the open calendar takes the keyboard where it went.
void DateFieldTest::typedAfterAClick()
{
    ScriptedDialogs dialogs;
    ScopedService<DialogService> use(&dialogs);
    Window w;
    w.date->setDate(QDate(2026, 12, 12));
    w.next->setFocus();
    const QPoint inside(w.date->width() / 3, w.date->height() / 2);
    clickAt(w.date, inside);
    QCOMPARE(QApplication::focusWidget(), w.date);
    QCOMPARE(w.date->selectedText(), QStringLiteral("2026/12/12"));
    QVERIFY(typePaced(&w.dlg, QStringLiteral("20261105"), 200, 110));
    QCOMPARE(w.date->date(), QDate(2026, 11, 5));
    waitPastDoubleClick();
    clickAt(w.date, inside);
    QVERIFY(!w.date->hasSelectedText());
    QVERIFY(typePaced(&w.dlg, QStringLiteral("5"), 0, 0));
    QCOMPARE(w.date->text().size(), 9);
    QTest::keyClick(w.date, Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("日期錯誤")});
    QCOMPARE(QApplication::focusWidget(), w.date);

    w.date->setDate(QDate(2026, 12, 12));
    w.date->showCalendar();
    QWidget* popup = QApplication::activePopupWidget();
    QVERIFY(popup);
    popup->move(w.dlg.mapToGlobal(QPoint(w.dlg.width() + 20, 0))); // clear of the other box
    QTest::qWait(100);
    clickAt(w.next, QPoint(w.next->width() / 2, w.next->height() / 2));
    QVERIFY(!QApplication::activePopupWidget());
    QTRY_COMPARE(QApplication::focusWidget(), w.next);
}

QTEST_MAIN(DateFieldTest)
#include "tst_DateField.moc"
