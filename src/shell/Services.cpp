#include "shell/Services.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

#include "shell/Dialogs.h"
#include "store/Store.h"

namespace {

class SystemDesktop : public DesktopService {
public:
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

class DialogFileChooser : public FileChooser {
public:
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, dir, filter);
    }
    QString saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override
    {
        // The program asks its own question once it knows the name it will really write.
        return QFileDialog::getSaveFileName(parent, caption, dir, filter, nullptr, QFileDialog::DontConfirmOverwrite);
    }
    QString folder(QWidget* parent, const QString& caption, const QString& dir) override
    {
        return QFileDialog::getExistingDirectory(parent, caption, dir);
    }
};

// Drops what is uncommitted and closes the books, then ends without running anything else.
class ProcessEnd : public ProgramEnd {
public:
    void end(int code) override
    {
        if (db.isOpen()) db.close();
        std::fflush(nullptr);
        std::_Exit(code);
    }
};

SystemDesktop g_systemDesktop;
ProcessEnd g_processEnd;
ProgramEnd* g_programEnd = &g_processEnd;
DesktopService* g_desktop = &g_systemDesktop;
DialogFileChooser g_dialogChooser;
FileChooser* g_chooser = &g_dialogChooser;

template <class T, class D> T* swapIn(T*& slot, T* next, D* fallback)
{
    T* previous = slot;
    slot = next ? next : fallback;
    return previous;
}

} // namespace

DesktopService& DesktopService::current() { return *g_desktop; }
DesktopService* DesktopService::install(DesktopService* s)
{
    return swapIn<DesktopService>(g_desktop, s, &g_systemDesktop);
}

QStringList RecordingDesktop::openedFiles() const
{
    QStringList files;
    for (const QUrl& u : opened)
        if (u.isLocalFile()) files << u.toLocalFile();
    return files;
}

QString FileChooser::saveTarget(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                                const std::function<QString(const QString&)>& replace,
                                const std::function<QString(const QString&)>& written)
{
    const QString chosen = saveFileName(parent, caption, dir, filter);
    if (chosen.isEmpty()) return QString();
    const QString path = written ? written(chosen) : chosen;
    // A folder of that name is not replaced: writing there fails with its own reason.
    const QFileInfo there(path);
    if (there.exists() && !there.isDir() && !askYesNo(replace(path), parent)) return QString();
    return path;
}

std::function<QString(const QString&)> replaceQuestion(const QString& words)
{
    return [words](const QString& path) { return words + QLatin1Char('\n') + QDir::toNativeSeparators(path); };
}

QString withDefaultExtension(const QString& chosen, const QString& extension)
{
    return QFileInfo(chosen).suffix().isEmpty() ? chosen + QLatin1Char('.') + extension : chosen;
}

FileChooser& FileChooser::current() { return *g_chooser; }
FileChooser* FileChooser::install(FileChooser* c) { return swapIn<FileChooser>(g_chooser, c, &g_dialogChooser); }

ProgramEnd& ProgramEnd::current() { return *g_programEnd; }
ProgramEnd* ProgramEnd::install(ProgramEnd* s) { return swapIn<ProgramEnd>(g_programEnd, s, &g_processEnd); }
