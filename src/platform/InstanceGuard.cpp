#include "platform/InstanceGuard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace lumora {

namespace {
const QByteArray kShowMessage = "WMShowTrayForm\n";

QString instanceKey(const QString& name)
{
    // The name may hold any character a folder name can; a hash keeps the
    // lock and socket names short and safe.
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("lumora-") + QString::fromLatin1(digest.toHex().left(32));
}
} // namespace

QString companyNameFromDir(const QString& workingDir)
{
    QString path = QDir::cleanPath(QDir::fromNativeSeparators(workingDir));
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString last = slash >= 0 ? path.mid(slash + 1) : path;
    return last.isEmpty() ? QStringLiteral("Lumora") : last;
}

QString InstanceGuard::defaultRuntimeDir()
{
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!xdg.isEmpty() && QDir(xdg).exists()) return xdg;
    // A folder of the user's own (Qt makes one under the temporary folder), so
    // that two users' copies of the same company name never meet.
    const QString own = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!own.isEmpty() && QDir().mkpath(own)) return own;
    return QDir::tempPath();
}

InstanceGuard::InstanceGuard(const QString& name, const QString& runtimeDir, QObject* parent)
    : QObject(parent), name_(name)
{
    const QString dir = runtimeDir.isEmpty() ? defaultRuntimeDir() : runtimeDir;
    const QString key = instanceKey(name);
    lockPath_ = QDir(dir).filePath(key + QStringLiteral(".lock"));
    serverName_ = QDir(dir).filePath(key + QStringLiteral(".sock"));
}

InstanceGuard::~InstanceGuard()
{
    if (server_) server_->close();
    if (lock_) lock_->unlock();
}

bool InstanceGuard::tryAcquire()
{
    if (lock_ && lock_->isLocked()) return true;
    lock_ = std::make_unique<QLockFile>(lockPath_);
    // A lock left by a copy that died is taken over at once (QLockFile checks
    // whether its owner still runs).
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(0)) {
        lock_.reset();
        return false;
    }
    // We own the name now: any socket file left behind is stale.
    QLocalServer::removeServer(serverName_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &InstanceGuard::acceptConnections);
    // Without a listening server the guard still holds the lock; a second
    // start then only fails to raise this window.
    server_->listen(serverName_);
    return true;
}

void InstanceGuard::acceptConnections()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            const QByteArray data = socket->readAll();
            if (data.contains(kShowMessage.trimmed())) Q_EMIT showRequested();
            socket->disconnectFromServer();
        });
    }
}

bool InstanceGuard::notifyRunningCopy(int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName_);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(kShowMessage);
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
    return sent;
}

} // namespace lumora
