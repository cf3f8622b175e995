#include "shell/DateField.h"

#include "shell/ClickRules.h"
#include "shell/Dialogs.h"
#include "shell/Services.h"
#include "store/DateTime.h"

#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

bool isSeparator(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.'); }

} // namespace

DateField::DateField(QWidget* parent)
    : TALEdit(parent), m_invalidMessage(QStringLiteral("日期格式錯誤, 請以 年/月/日 輸入存在的日期."))
{
    // No length limit: a key typed into a full box goes in and the date is refused in words if it is
    // none, never dropped unseen. A click into the box keeps the date it shows selected, so a date typed
    // after the click replaces it.
    keepOfferedSelection(this);
    setPlaceholderText(QStringLiteral("yyyy/mm/dd"));
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000/00/00")) + 44);
    // The calendar button sits inside the box at its right end, as small as the box is high.
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("calendarButton"));
    m_button->setArrowType(Qt::DownArrow);
    m_button->setAutoRaise(true);
    m_button->setCursor(Qt::ArrowCursor);
    m_button->setFocusPolicy(Qt::NoFocus);
    connect(m_button, &QToolButton::clicked, this, &DateField::showCalendar);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) {
        const auto d = parse(t);
        if (d && *d != m_lastReported) {
            m_lastReported = *d;
            Q_EMIT dateChanged(*d);
        }
    });
}

std::optional<QDate> DateField::parse(const QString& text)
{
    static const QRegularExpression digitsOnly(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    static const QRegularExpression withParts(QStringLiteral("^(\\d{4})[/.\\-](\\d{1,2})[/.\\-](\\d{1,2})$"));
    const QString t = text.trimmed();
    QRegularExpressionMatch m = digitsOnly.match(t);
    if (!m.hasMatch()) m = withParts.match(t);
    if (!m.hasMatch()) return std::nullopt;
    const int y = m.captured(1).toInt();
    const int mo = m.captured(2).toInt();
    const int d = m.captured(3).toInt();
    // Stamps count days from 1899-12-30; an earlier year is a typing slip, not a date of the books.
    if (y < 1899 || !QDate::isValid(y, mo, d)) return std::nullopt;
    return QDate(y, mo, d);
}

QString DateField::format(const QDate& d) { return d.isValid() ? tavixTDateTime(d).asShortDateText() : QString(); }

QDate DateField::date() const
{
    const auto d = parse(text());
    return d ? *d : QDate();
}

void DateField::setDate(const QDate& d) { setText(format(d)); }

QDateTime DateField::dateTime() const
{
    const QDate d = date();
    return d.isValid() ? QDateTime(d, m_time) : QDateTime();
}

void DateField::setDateTime(const QDateTime& dt)
{
    m_time = dt.time();
    setDate(dt.date());
}

bool DateField::checkDate()
{
    const QDate d = date();
    if (d.isValid()) {
        if (text() != format(d)) setText(format(d));
        return true;
    }
    ++m_complaints;
    showInfo(m_invalidMessage, window());
    if (isVisible()) {
        setFocus(Qt::OtherFocusReason);
        selectAll();
    }
    return false;
}

void DateField::focusOutEvent(QFocusEvent* e)
{
    TALEdit::focusOutEvent(e);
    // A calendar, a message or another window taking the focus is not leaving the box.
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason || isReadOnly()) return;
    const QDate d = date();
    if (d.isValid()) {
        if (text() != format(d)) setText(format(d));
        return;
    }
    // Checked once the event that moved the focus is done: a save pressed with the mouse refuses
    // first, and then no second message follows.
    QTimer::singleShot(0, this, [this, c = m_complaints] { afterLeaving(c); });
}

void DateField::afterLeaving(int complaintsWhenLeft)
{
    if (!isVisible() || !window()->isVisible() || !isEnabled() || hasValidDate()) return;
    if (m_complaints == complaintsWhenLeft) {
        checkDate();
    } else if (!hasFocus()) {
        setFocus(Qt::OtherFocusReason);
        selectAll();
    }
}

void DateField::resizeEvent(QResizeEvent* e)
{
    TALEdit::resizeEvent(e);
    const int side = qMax(8, height() - 4);
    m_button->setFixedSize(side, side);
    m_button->move(width() - side - 2, (height() - side) / 2);
    setTextMargins(0, 0, side + 2, 0);
}

void DateField::keyPressEvent(QKeyEvent* e)
{
    const bool alt = e->modifiers() & Qt::AltModifier;
    if (e->key() == Qt::Key_F4 || (alt && e->key() == Qt::Key_Down)) {
        showCalendar();
        return;
    }
    if (!alt && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
        if (!isReadOnly()) stepPart(e->key() == Qt::Key_Up ? 1 : -1);
        return;
    }
    const QString t = e->text();
    const bool command = e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (!command && t.size() == 1 && t[0].isPrint() && !t[0].isDigit() && !isSeparator(t[0]))
        return; // only digits and separators make a date
    TALEdit::keyPressEvent(e);
}

void DateField::stepPart(int delta)
{
    const QDate d = date();
    if (!d.isValid()) return;
    // Which part the cursor is in: before the first separator the year, then the month, then the day.
    const QString t = text().trimmed();
    const int pos = cursorPosition();
    int part = 0;
    if (t.size() == 8 && !isSeparator(t[4])) {
        part = pos <= 4 ? 0 : pos <= 6 ? 1 : 2;
    } else {
        int seps = 0;
        for (int i = 0; i < pos && i < t.size(); ++i)
            if (isSeparator(t[i])) ++seps;
        part = seps;
    }
    const QDate next = part == 0 ? d.addYears(delta) : part == 1 ? d.addMonths(delta) : d.addDays(delta);
    if (!next.isValid() || next.year() < 1899) return;
    setDate(next);
    setCursorPosition(part == 0 ? 4 : part == 1 ? 7 : 10);
    Q_EMIT changed();
}

void DateField::showCalendar()
{
    if (isReadOnly() || !isEnabled()) return;
    if (!m_popup) {
        m_popup = new QWidget(this, Qt::Popup);
        m_popup->setObjectName(QStringLiteral("calendarPopup"));
        keyboardFollowsClosingClick(m_popup);
        auto* layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(1, 1, 1, 1);
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setObjectName(QStringLiteral("calendar"));
        m_calendar->setGridVisible(true);
        layout->addWidget(m_calendar);
        auto take = [this](const QDate& d) {
            m_popup->hide();
            setDate(d);
            Q_EMIT changed();
            setFocus(Qt::PopupFocusReason);
        };
        connect(m_calendar, &QCalendarWidget::clicked, this, take);
        connect(m_calendar, &QCalendarWidget::activated, this, take);
    }
    const QDate d = date();
    m_calendar->setSelectedDate(d.isValid() ? d : Clock::current().today());
    m_popup->adjustSize();
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}
