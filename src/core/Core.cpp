/*
 * Holds the process-wide data folder, company name and current clock in file-level variables
 * behind plain accessors, with no locking.
 */
#include "core/Core.h"

#include <QDir>

namespace {

QString g_dataFolder;
QString g_companyName;

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

SystemClock g_systemClock;
Clock* g_clock = &g_systemClock;

} // namespace

QString dataFolder()
{
    if (g_dataFolder.isEmpty()) return QDir::current().absoluteFilePath(QStringLiteral("db"));
    return g_dataFolder;
}

void setDataFolder(const QString& folder)
{
    QString f = QDir::cleanPath(folder);
    g_dataFolder = f;
}

QString dataFolderPath(const QString& relative)
{
    // Backslashes are turned into slashes first, since cleanPath treats them as separators only on
    // Windows.
    return QDir::cleanPath(dataFolder() + QLatin1Char('/') +
                           QString(relative).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

QString companyNameText() { return g_companyName; }
void setCompanyNameText(const QString& name) { g_companyName = name; }

Clock& Clock::current() { return *g_clock; }
Clock* Clock::install(Clock* clock)
{
    // The displaced clock goes back to the caller for reinstalling; neither is owned here, so an
    // installed clock must outlive its use.
    Clock* previous = g_clock;
    g_clock = clock ? clock : &g_systemClock;
    return previous;
}
