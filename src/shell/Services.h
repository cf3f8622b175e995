#pragma once
// What the screens reach outside themselves, behind small interfaces that tests replace:
// the clock, "open with the desktop" and the file choosers. Each has a process-wide current
// instance (the real one by default); install() swaps it and returns the one it replaced, and
// ScopedService puts the old one back at the end of a scope:
//
//     FixedClock clock(QDateTime(QDate(2024, 3, 31), QTime(23, 59)));
//     ScopedService<Clock> useClock(&clock);
//
// The data folder, the company name and the clock are in core/Core.h, which this includes.

#include "core/Core.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QWidget;

// ---- open with the desktop -----------------------------------------------------------------
class DesktopService {
public:
    virtual ~DesktopService() = default;
    // Opens a web or mail address, or a local file (QUrl::fromLocalFile), with the program the
    // desktop chooses. False when nothing could open it.
    virtual bool openUrl(const QUrl& url) = 0;
    bool openFile(const QString& path) { return openUrl(QUrl::fromLocalFile(path)); }

    static DesktopService& current();
    static DesktopService* install(DesktopService* service); // nullptr: QDesktopServices
};

// Records what was opened instead of opening it.
class RecordingDesktop : public DesktopService {
public:
    bool openUrl(const QUrl& url) override
    {
        opened << url;
        return result;
    }
    QList<QUrl> opened;
    bool result = true;
    // The local paths among the opened addresses.
    QStringList openedFiles() const;
};

// ---- file choosers -------------------------------------------------------------------------
class FileChooser {
public:
    virtual ~FileChooser() = default;
    // Each returns the chosen path, or an empty text when the user cancelled.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    virtual QString folder(QWidget* parent, const QString& caption, const QString& dir) = 0;

    // The one road of every save chooser. Asks for a name (the chooser itself asks nothing about a
    // file that exists), makes it the name really written (`written`: a missing extension added,
    // ".xls" written as ".xlsx", ...; none keeps the name) and, when a file of that name exists, asks the one
    // question `replace(path)` with askYesNo. The path to write; empty when cancelled or answered No.
    QString saveTarget(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                       const std::function<QString(const QString& path)>& replace,
                       const std::function<QString(const QString& chosen)>& written = {});

    static FileChooser& current();
    static FileChooser* install(FileChooser* chooser); // nullptr: the QFileDialog choosers
};

// The replace question in a screen's words ("檔案存在, 取代它嗎?") with the file on a line of its own.
std::function<QString(const QString& path)> replaceQuestion(const QString& words);
// A chosen name without an extension with ".<extension>" added; other names as they are.
QString withDefaultExtension(const QString& chosen, const QString& extension);

// Answers from a queue (an empty text when it runs dry, as a cancelled chooser) and records
// every question ("open", "save" or "folder", with caption, dir and filter).
class ScriptedFileChooser : public FileChooser {
public:
    struct Question {
        QString kind;
        QString caption;
        QString dir;
        QString filter;
    };
    QStringList answers;
    QList<Question> asked;

    QString openFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter) override
    {
        return next({QStringLiteral("open"), caption, dir, filter});
    }
    QString saveFileName(QWidget*, const QString& caption, const QString& dir, const QString& filter) override
    {
        return next({QStringLiteral("save"), caption, dir, filter});
    }
    QString folder(QWidget*, const QString& caption, const QString& dir) override
    {
        return next({QStringLiteral("folder"), caption, dir, QString()});
    }

private:
    QString next(const Question& q)
    {
        asked << q;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};

// ---- ending the program at once -------------------------------------------------------------
// Ends the process with a code, without the close question, the backup on exit or a commit (after
// a restore replaced the books under the running program). Tests install a recording one.
class ProgramEnd {
public:
    virtual ~ProgramEnd() = default;
    virtual void end(int code) = 0;

    static ProgramEnd& current();
    static ProgramEnd* install(ProgramEnd* service); // nullptr: the process ends
};

class RecordingProgramEnd : public ProgramEnd {
public:
    void end(int code) override { codes << code; }
    QList<int> codes;
};
