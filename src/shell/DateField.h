#pragma once
// DateField: the date box of every screen. The user types the date as it is shown
// ("2026/11/02"), with single-digit parts ("2026/1/2"), with "-" or "." between the parts, or as
// eight digits ("20261102"). Typing is free text: a separator never jumps over a part and nothing
// is filled in for the user. A click into the box leaves the date it shows selected, so the date typed
// next replaces it; a key typed into a box already full goes in too, and the text is then checked as
// any other (no key is dropped unseen).
//   - A date that does not exist (month 13, 30 February, 29 February of a common year, day 0, an
//     empty box) is refused when the box is left and whenever the screen asks (`checkDate`): the
//     screen's message is shown, the focus returns to the box, and the text stays as typed. The box
//     never puts another date in its place.
//   - A valid date is shown again as "yyyy/MM/dd" when the box is left.
//   - Up and Down change the part under the cursor (year, month or day) of a valid date; the day is
//     kept inside the month. Alt+Down or F4, or the button at the right, opens a calendar.
//   - The box keeps a time of day with the date, as a date picker does: `setDateTime` stores it and
//     `dateTime` gives the typed date at that time. Typing changes only the date.
//   - Enter moves to the next control (it is a TALEdit).

#include "shell/ALEdit.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <optional>

class QCalendarWidget;
class QToolButton;

class DateField : public TALEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget* parent = nullptr);

    // The date typed, or an invalid QDate when the text is not a date.
    QDate date() const;
    bool hasValidDate() const { return date().isValid(); }
    void setDate(const QDate& d);
    // The typed date at the kept time of day (invalid when the text is not a date).
    QDateTime dateTime() const;
    void setDateTime(const QDateTime& dt);
    QTime time() const { return m_time; }

    // The message shown when the text is not a date; the screen sets it from its message table.
    void setInvalidMessage(const QString& text) { m_invalidMessage = text; }
    QString invalidMessage() const { return m_invalidMessage; }

    // True when the text is a date. Otherwise shows the message, puts the focus back on the box
    // (when it is visible) and returns false. Screens call it before they store or search.
    bool checkDate();

    // Reads a typed date: "yyyy/M/d" with "/", "-" or "." between the parts, or "yyyyMMdd".
    // Surrounding blanks are allowed; anything else, or a date that does not exist, gives nothing.
    static std::optional<QDate> parse(const QString& text);
    static QString format(const QDate& d);

    // Opens the calendar below the box (also Alt+Down, F4 and the button).
    void showCalendar();
    QCalendarWidget* calendar() const { return m_calendar; }

Q_SIGNALS:
    // The date changed: by typing (once it is a date), the arrow keys, the calendar or code.
    void dateChanged(const QDate& date);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void stepPart(int delta);
    void afterLeaving(int complaintsWhenLeft);
    QTime m_time{0, 0};
    QString m_invalidMessage;
    int m_complaints = 0;
    QDate m_lastReported;
    QWidget* m_popup = nullptr;
    QToolButton* m_button = nullptr;
    QCalendarWidget* m_calendar = nullptr;
};
