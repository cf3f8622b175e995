#pragma once
// One running copy per company name.
//
// The first copy takes a lock file named after the company in the user's
// runtime folder and listens on a local socket of the same name. A later copy
// that finds the lock held tells the running copy to show its window and ends.

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

namespace lumora {

// The company name of a working directory: its last path component, or
// "Lumora" when the directory is the root.
QString companyNameFromDir(const QString& workingDir);

class InstanceGuard : public QObject {
    Q_OBJECT
public:
    // runtimeDir: where the lock and socket live; empty means the user's
    // runtime folder (XDG_RUNTIME_DIR, else a private folder Qt keeps for the
    // user under the temporary folder).
    explicit InstanceGuard(const QString& name, const QString& runtimeDir = {}, QObject* parent = nullptr);
    ~InstanceGuard() override;

    // True when this process is the first copy for the name: the lock is held
    // and the local server listens until the guard is destroyed.
    bool tryAcquire();

    // Asks the running copy to bring its window to the front. True when the
    // message was delivered. A second copy ends with exit code 0 either way.
    bool notifyRunningCopy(int timeoutMs = 2000);

    QString lockPath() const { return lockPath_; }

    static QString defaultRuntimeDir();

Q_SIGNALS:
    // Emitted in the running copy when another start asked it to show itself.
    void showRequested();

private:
    void acceptConnections();

    QString name_;
    QString lockPath_;
    QString serverName_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

} // namespace lumora
