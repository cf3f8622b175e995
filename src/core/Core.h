#pragma once
// What rules and screens alike reach outside themselves, without widgets: the data folder, the
// company name and the clock (a process-wide current instance that tests replace), and
// ScopedService, which installs a replacement service for the length of a scope:
//
//     FixedClock clock(QDateTime(QDate(2024, 3, 31), QTime(23, 59)));
//     ScopedService<Clock> useClock(&clock);

#include <QDate>
#include <QDateTime>
#include <QString>

// The data folder: "<working dir>/db", no trailing separator. Help pages, report templates and
// voucher pictures are looked up under it. Set by start-up; until then the current directory's "db".
QString dataFolder();
void setDataFolder(const QString& folder);
// The data folder followed by a relative path ("help/journal.htm").
QString dataFolderPath(const QString& relative);

// The company name shown in the main window and printed as every report's first header line.
QString companyNameText();
void setCompanyNameText(const QString& name);

namespace lumora {
// The data version a new database is stored at and a full upgrade pass ends at; a restore refuses
// a database of a later one.
inline constexpr int kCurrentDataVersion = 23;
} // namespace lumora

// ---- clock --------------------------------------------------------------------------------
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }

    static Clock& current();
    static Clock* install(Clock* clock); // nullptr: the system clock
};

// A clock that stands still until told otherwise.
class FixedClock : public Clock {
public:
    explicit FixedClock(const QDateTime& at) : m_now(at) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime& at) { m_now = at; }

private:
    QDateTime m_now;
};

// Installs a service for the length of a scope.
template <class Service> class ScopedService {
public:
    explicit ScopedService(Service* s) : m_previous(Service::install(s)) {}
    ~ScopedService() { Service::install(m_previous); }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    Service* m_previous;
};
