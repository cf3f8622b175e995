#include "shell/Services.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QTimer>
#include <QTreeView>

#include <cstdio>
#include <cstdlib>

#include "shell/Dialogs.h"
#include "store/Store.h"

namespace {

class SystemDesktop : public DesktopService {
public:
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

// The file dialog's size, type and date columns in the program's own words and forms: Qt writes them
// in the process locale (and "Folder" untranslated), whatever the program speaks.
class ChooserTexts : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    static QString sizeText(qint64 bytes)
    {
        if (bytes < 1024) return QStringLiteral("%1 位元組").arg(bytes);
        static const char* const units[] = {"KB", "MB", "GB", "TB"};
        double size = double(bytes) / 1024;
        int unit = 0;
        while (size >= 1024 && unit < 3) {
            size /= 1024;
            ++unit;
        }
        return QStringLiteral("%1 %2").arg(size, 0, 'f', 2).arg(QLatin1String(units[unit]));
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = static_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || index.column() < 1 || index.column() > 3 || !files)
            return QIdentityProxyModel::data(index, role);
        const QFileInfo info = files->fileInfo(mapToSource(index));
        switch (index.column()) {
        case 1: return info.isDir() ? QString() : sizeText(info.size());
        case 2:
            if (info.isDir()) return QStringLiteral("資料夾");
            return info.suffix().isEmpty() ? QStringLiteral("檔案") : info.suffix().toUpper() + QStringLiteral(" 檔案");
        default: {
            const QDateTime modified = info.lastModified();
            if (!modified.isValid()) return QString();
            const tavixTDateTime when(modified);
            return when.asYearMonthDayText() + QLatin1Char(' ') + when.asHourMinuteText();
        }
        }
    }
};

// The detail columns of the file dialog's list: each at least as wide as what it shows, and where the
// columns together pass the list's right edge, the name column gives up the room it has beyond its
// widest name, so the size, type and date stay in sight. A column the user widened stays so; a name
// column the user resized keeps the user's width.
class ChooserColumns : public QObject {
public:
    explicit ChooserColumns(QTreeView* details) : QObject(details), m_details(details)
    {
        auto* widen = new QTimer(this);
        widen->setSingleShot(true);
        connect(widen, &QTimer::timeout, this, [this] { fit(); });
        // Whatever the folder's model shows anew, and whatever width the list takes, the columns are
        // measured once it has settled.
        const QAbstractItemModel* shown = details->model();
        const auto later = [widen] { widen->start(0); };
        connect(shown, &QAbstractItemModel::rowsInserted, widen, later);
        connect(shown, &QAbstractItemModel::rowsRemoved, widen, later);
        connect(shown, &QAbstractItemModel::dataChanged, widen, later);
        connect(shown, &QAbstractItemModel::layoutChanged, widen, later);
        connect(shown, &QAbstractItemModel::modelReset, widen, later);
        connect(details->header(), &QHeaderView::geometriesChanged, widen, later);
        connect(details->header(), &QHeaderView::sectionResized, this, [this](int section) {
            if (!m_applying && section == 0) m_nameByHand = true;
        });
        later();
    }

private:
    void fit()
    {
        m_applying = true;
        const QAbstractItemView* view = m_details;
        QHeaderView* header = m_details->header();
        int total = 0;
        int names = 0; // what the name column shows (measured once: a large folder has many rows)
        for (int c = 0; c < header->count(); ++c) {
            const int shows = qMax(view->sizeHintForColumn(c), header->sectionSizeHint(c));
            if (c == 0) names = shows;
            if (shows > m_details->columnWidth(c)) m_details->setColumnWidth(c, shows);
            if (!header->isSectionHidden(c)) total += m_details->columnWidth(c);
        }
        const int over = total - m_details->viewport()->width();
        if (over > 0 && !m_nameByHand && header->count() > 0) {
            const int spare = m_details->columnWidth(0) - names;
            if (spare > 0) m_details->setColumnWidth(0, m_details->columnWidth(0) - qMin(spare, over));
        }
        m_applying = false;
    }

    QTreeView* m_details;
    bool m_applying = false;
    bool m_nameByHand = false;
};

// Qt's own file dialog (never the desktop's, which speaks the process locale) with the program's texts,
// its detail columns as ChooserColumns fits them.
QString chooseWith(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                   QFileDialog::FileMode mode, QFileDialog::AcceptMode accept, QFileDialog::Options options = {})
{
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setOptions(options | QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(mode);
    dialog.setAcceptMode(accept);
    dialog.setProxyModel(new ChooserTexts(&dialog));
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) new ChooserColumns(details);
    if (dialog.exec() != QDialog::Accepted) return QString();
    return dialog.selectedFiles().value(0);
}

class DialogFileChooser : public FileChooser {
public:
    QString openFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override
    {
        return chooseWith(parent, caption, dir, filter, QFileDialog::ExistingFile, QFileDialog::AcceptOpen);
    }
    QString saveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) override
    {
        // The program asks its own question once it knows the name it will really write.
        return chooseWith(parent, caption, dir, filter, QFileDialog::AnyFile, QFileDialog::AcceptSave,
                          QFileDialog::DontConfirmOverwrite);
    }
    QString folder(QWidget* parent, const QString& caption, const QString& dir) override
    {
        return chooseWith(parent, caption, dir, QString(), QFileDialog::Directory, QFileDialog::AcceptOpen,
                          QFileDialog::ShowDirsOnly);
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
