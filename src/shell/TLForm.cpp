#include "shell/TLForm.h"

#include "platform/XlsReader.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// A control whose text the translation table carries, with the way to read and set it.
struct Caption {
    QString (*get)(QWidget*);
    void (*set)(QWidget*, const QString&);
};

const Caption* captionOf(QWidget* w)
{
    static const Caption label{[](QWidget* w) { return static_cast<QLabel*>(w)->text(); },
                               [](QWidget* w, const QString& s) { static_cast<QLabel*>(w)->setText(s); }};
    static const Caption button{[](QWidget* w) { return static_cast<QAbstractButton*>(w)->text(); },
                                [](QWidget* w, const QString& s) { static_cast<QAbstractButton*>(w)->setText(s); }};
    static const Caption group{[](QWidget* w) { return static_cast<QGroupBox*>(w)->title(); },
                               [](QWidget* w, const QString& s) { static_cast<QGroupBox*>(w)->setTitle(s); }};
    static const Caption memo{[](QWidget* w) { return static_cast<QTextEdit*>(w)->toPlainText(); },
                              [](QWidget* w, const QString& s) { static_cast<QTextEdit*>(w)->setPlainText(s); }};
    static const Caption plainMemo{
        [](QWidget* w) { return static_cast<QPlainTextEdit*>(w)->toPlainText(); },
        [](QWidget* w, const QString& s) { static_cast<QPlainTextEdit*>(w)->setPlainText(s); }};
    if (qobject_cast<QLabel*>(w)) return &label;
    if (qobject_cast<QAbstractButton*>(w)) return &button;
    if (qobject_cast<QGroupBox*>(w)) return &group;
    if (qobject_cast<QTextEdit*>(w)) return &memo;
    if (qobject_cast<QPlainTextEdit*>(w)) return &plainMemo;
    return nullptr;
}

} // namespace

TLForm::TLForm(QWidget* owner) : TSForm(owner)
{
    setWindowTitle(QStringLiteral("LForm"));
    m_languageFolder = QStringLiteral("lang");
}

void TLForm::showEvent(QShowEvent* e)
{
    if (!m_translated) TranslateForm();
    TSForm::showEvent(e);
}

void TLForm::TranslateForm()
{
    m_translated = true;
    m_translationError.clear();
    const QString className = QString::fromLatin1(metaObject()->className());
    const QDir folder(QDir::current().absoluteFilePath(m_languageFolder));
    const QString byName = folder.filePath(objectName() + QStringLiteral(".xls"));
    const QString byClass = folder.filePath(className + QStringLiteral(".xls"));
    if (!objectName().isEmpty() && byName != byClass && QFileInfo::exists(byName) && !QFileInfo::exists(byClass))
        QFile::rename(byName, byClass); // a failed rename changes nothing
    m_translationPath = m_languageFolder + QStringLiteral("/") + className + QStringLiteral(".xls");

    m_table = {m_table.first()};
    if (!QFileInfo::exists(byClass)) return;
    XlsReader book;
    if (!book.open(byClass, &m_translationError)) return; // the screen keeps its designed captions

    const int rows = book.rowCount(0);
    // Rows from 1 on whose Name column matches; the first one wins.
    auto findRow = [&](auto&& matches) -> int {
        for (int r = 1; r < rows; ++r)
            if (matches(book.text(0, r, 1))) return r;
        return -1;
    };

    const QString title = windowTitle();
    QStringList formRow{QStringLiteral("Form"), className, title, title};
    const int fr = findRow([&](const QString& n) { return n == className || QStringLiteral("T") + n == className; });
    if (fr >= 0) {
        formRow[3] = book.text(0, fr, 3);
        setWindowTitle(book.text(0, fr, 2));
    }
    m_table.append(formRow);

    const QList<QWidget*> widgets = findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
        const Caption* c = captionOf(w);
        if (!c) continue;
        const QString text = c->get(w);
        QStringList row{QString::fromLatin1(w->metaObject()->className()), name, text, text};
        const int r = findRow([&](const QString& n) { return n == name; });
        if (r >= 0) {
            c->set(w, book.text(0, r, 3));
            row[3] = c->get(w);
            c->set(w, book.text(0, r, 2));
        }
        m_table.append(row);
    }
    for (int r = 1; r < rows; ++r)
        if (book.text(0, r, 0) == QLatin1String("STRING"))
            m_table.append({book.text(0, r, 0), book.text(0, r, 1), book.text(0, r, 2), book.text(0, r, 3)});
}
