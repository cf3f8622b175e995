#pragma once
// The offscreen platform's one screen at a size of the test's choosing (1024x768: the smallest screen the
// program is used on), from a configuration file in `dir`; call before the application is created.

#include <QFile>
#include <QTemporaryDir>

inline bool useOffscreenScreen(const QTemporaryDir& dir, int width, int height)
{
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(QStringLiteral(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": %1, "height": %2,
                  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}],
                  "windowFrameMargins": true})")
                   .arg(width)
                   .arg(height)
                   .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    return true;
}

// A test's main on the offscreen platform's one screen of `width` x `height`, the program's application
// around it.
#define LUMORA_TEST_MAIN_ON_SCREEN(TestClass, width, height)                                                \
    int main(int argc, char** argv)                                                                        \
    {                                                                                                      \
        QTemporaryDir dir;                                                                                 \
        if (!useOffscreenScreen(dir, width, height)) return 1;                                             \
        LumoraApplication app(argc, argv);                                                                 \
        TestClass test;                                                                                    \
        QTEST_SET_MAIN_SOURCE_PATH                                                                         \
        return QTest::qExec(&test, argc, argv);                                                            \
    }
