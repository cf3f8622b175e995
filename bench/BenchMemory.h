#pragma once
// The process's memory as the benchmarks report it: the peak resident size (VmHWM) and its reset.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

// A field of /proc/self/status in kB.
inline double statusKb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toDouble();
    return 0;
}

// Starts the peak resident size afresh from the current one.
inline void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}
