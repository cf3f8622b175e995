#pragma once
// A network share of the test's own (share/TestShare.c, a FUSE file system): a server's folder shown at
// a mount point, as sshfs shows a folder of another computer. drop() kills the share's process, so the
// mount answers "not connected" as a share whose connection dropped (the Wi-Fi lost, the server
// stopped); back() mounts the server's folder again at the same place, new files behind the old names.
// Where FUSE cannot mount (no /dev/fuse, no permission), `mounted()` is false and `why()` says why.
// Files are numbered as the server numbers them, or (InodesByPath) by the share itself for their path, as
// sshfs numbers them: a file replaced on the server then keeps its inode number through the share.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class TestShare {
public:
    enum Numbering { ServerInodes, InodesByPath };
    explicit TestShare(Numbering numbering = ServerInodes);
    ~TestShare();
    TestShare(const TestShare&) = delete;
    TestShare& operator=(const TestShare&) = delete;

    bool mounted() const { return m_why.isEmpty(); }
    QString why() const { return m_why; }
    QString server() const { return m_server.path(); }   // the server's own folder, behind the share
    QString mountPoint() const { return m_mount.path(); } // where the program sees it

    // The share drops: its process killed, every file of the mount answers ENOTCONN.
    void drop();
    // The share back at the same place (the dead mount detached first); false when it did not mount.
    bool back();
    // The next write to a write-ahead log cuts the share: after the write reached the server (`kept`),
    // or as it arrives, before it does.
    void cutAtNextLogWrite(bool kept);
    // From now on the share's listing lags behind the server, as sshfs's does for some 20 s: a file
    // removed on the server is still listed as it was last seen, but does not open (ENOENT). False when
    // the share did not say it lags.
    bool lagListing();

private:
    bool start();
    void detach();

    QTemporaryDir m_server;
    QTemporaryDir m_mount;
    QProcess m_process;
    Numbering m_numbering;
    QString m_why;
};
