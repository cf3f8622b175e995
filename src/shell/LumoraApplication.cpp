#include "shell/LumoraApplication.h"

#include "shell/Dialogs.h"
#include "shell/Failures.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <exception>

LumoraApplication::LumoraApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // Qt's own dialogs and buttons (file chooser, print set-up, colour and font choosers, Cancel/OK)
    // speak Traditional Chinese like the rest of the program, whatever the system's locale.
    auto* qt = new QTranslator(this);
    if (qt->load(QStringLiteral("qtbase_zh_TW"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qt);
    else
        std::fprintf(stderr, "lumora: Qt's Traditional Chinese translations (qtbase_zh_TW.qm) are missing\n");
    // Qt's own widgets (the date box's calendar, spin boxes) write months, week days and numbers in
    // the program's Traditional Chinese form too, not in whatever LANG and LC_* name.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan));
}

bool LumoraApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        report(failureMessage(e, failureWordsOf(activeWindow())));
    } catch (...) {
        report(QStringLiteral("發生未知錯誤"));
    }
    return false;
}

void LumoraApplication::report(const QString& text)
{
    ++m_caught;
    std::fprintf(stderr, "lumora: unhandled error: %s\n", text.toLocal8Bit().constData());
    if (m_recovery) {
        try {
            m_recovery();
        } catch (...) {}
    }
    // A failure while the message itself is shown is only logged: no dialog storm.
    if (m_reporting) return;
    m_reporting = true;
    try {
        showInfo(text, activeWindow());
    } catch (...) {}
    m_reporting = false;
}
