#pragma once
// A SANE configuration of its own for a test: SANE_CONFIG_DIR points at a temporary folder whose
// dll.conf names only SANE's "test" backend (or nothing), so scans never reach the machine's
// scanners. The test backend gives one device, "test:0"; `options` are test.conf lines.

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

class SaneTestConfig {
public:
    // withTest false: an empty dll.conf (no backend, so no scanner).
    explicit SaneTestConfig(const QStringList& options = {}, bool withTest = true)
    {
        write(QStringLiteral("dll.conf"), withTest ? QStringList{QStringLiteral("test")} : QStringList{});
        QStringList conf{QStringLiteral("number_of_devices 1"), QStringLiteral("resolution 50.0")};
        conf << options;
        write(QStringLiteral("test.conf"), conf);
        m_old = qgetenv("SANE_CONFIG_DIR");
        m_had = qEnvironmentVariableIsSet("SANE_CONFIG_DIR");
        qputenv("SANE_CONFIG_DIR", m_dir.path().toLocal8Bit());
    }
    ~SaneTestConfig()
    {
        if (m_had)
            qputenv("SANE_CONFIG_DIR", m_old);
        else
            qunsetenv("SANE_CONFIG_DIR");
    }
    static QStringList colour()
    {
        return {QStringLiteral("mode Color"), QStringLiteral("test-picture \"Color pattern\"")};
    }
    static QStringList jammed()
    {
        return colour() << QStringLiteral("enable-test-options true")
                        << QStringLiteral("read-status-code \"SANE_STATUS_JAMMED\"");
    }

private:
    void write(const QString& name, const QStringList& lines)
    {
        QFile f(m_dir.filePath(name));
        if (f.open(QIODevice::WriteOnly)) f.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    }
    QTemporaryDir m_dir;
    QByteArray m_old;
    bool m_had = false;
};
