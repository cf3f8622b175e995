/*
 * Drives TALEdit boxes with real key, mouse, clipboard and drop events on a shown form and checks
 * what the user and the calling code would notice. Each test builds its own Screen, so focus,
 * colours and handlers do not carry over; the clipboard is shared, and the test that pastes fills
 * it first. The tests cover where Enter takes the focus, what entering and leaving do to colour
 * and selection, how key handlers change that, and how line breaks are kept out. Signal counts are
 * running totals within a test, so a new step in the middle shifts the later ones.
 */
#include "shell/ALEdit.h"
#include "shell/TSForm.h"

#include <QClipboard>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A screen with three boxes (the middle one read-only) and a default button.
struct Screen {
    TSForm form;
    // Creation order is the tab order: a, b, c, then ok. The form is the parent of all four and
    // deletes them.
    TALEdit* a = new TALEdit(&form);
    TALEdit* b = new TALEdit(&form);
    TALEdit* c = new TALEdit(&form);
    QPushButton* ok = new QPushButton(QStringLiteral("OK"), &form);
    int okClicks = 0;

    Screen()
    {
        a->setObjectName(QStringLiteral("accCode"));
        b->setObjectName(QStringLiteral("accName"));
        c->setObjectName(QStringLiteral("searchKey"));
        b->setReadOnly(true);
        b->setColor(Qt::lightGray);
        a->setGeometry(10, 10, 100, 24);
        b->setGeometry(10, 40, 100, 24);
        c->setGeometry(10, 70, 100, 24);
        ok->setGeometry(10, 100, 100, 24);
        // As the default button, it would count any Enter that slipped past a box.
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, [this] { ++okClicks; });
        form.resize(200, 140);
        form.show();
        QApplication::setActiveWindow(&form);
        // Focus checks need an active window. A QVERIFY here would only return from the
        // constructor and let the test run on, so qFatal ends the run.
        if (!QTest::qWaitForWindowActive(&form)) qFatal("window not active");
    }
};

} // namespace

class ALEditTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void enterWalksTheTabOrder()
    {
        Screen s;
        s.a->setFocus();
        QTest::keyClick(s.a, Qt::Key_Return);
        // A read-only box is still a stop for Enter as long as it has its tab stop.
        QVERIFY(s.b->hasFocus());
        QCOMPARE(s.a->text(), QString());
        QTest::keyClick(s.b, Qt::Key_Enter);
        QVERIFY(s.c->hasFocus());
        QTest::keyClick(s.c, Qt::Key_Return);
        QVERIFY(s.ok->hasFocus());
        // Enter in a box never presses the dialog's default button.
        QCOMPARE(s.okClicks, 0);
        // No tab stop: Enter passes it by.
        s.b->setTabStop(false);
        s.a->setFocus();
        QTest::keyClick(s.a, Qt::Key_Return);
        QVERIFY(s.c->hasFocus());
    }

    void focusColourAndSelection()
    {
        Screen s;
        // Focus starts on another box, so moving to a later is a real entry that sends its signal.
        s.c->setFocus();
        s.a->setText(QStringLiteral("1101"));
        s.a->setColor(Qt::white);
        QSignalSpy entered(s.a, &TALEdit::entered);
        QSignalSpy exitedB(s.b, &TALEdit::exited);
        QSignalSpy enteredB(s.b, &TALEdit::entered);
        s.a->setFocus(Qt::OtherFocusReason);
        QCOMPARE(entered.count(), 1);
        QCOMPARE(s.a->selectedText(), QStringLiteral("1101"));
        QCOMPARE(s.a->color(), QColor(237, 240, 125));
        QVERIFY(s.a->isFocusedState());
        // An exit handler that changes the colour is undone.
        QObject::connect(s.a, &TALEdit::exited, s.a, [&] { s.a->setColor(Qt::red); });
        // The handler paints the box red on leaving, yet white is back afterwards: the colour is
        // restored after exited has been sent.
        s.b->setFocus();
        QCOMPARE(s.a->color(), QColor(Qt::white));
        QVERIFY(!s.a->isFocusedState());
        // The read-only box is left alone.
        QCOMPARE(s.b->color(), QColor(Qt::lightGray));
        QVERIFY(!s.b->hasSelectedText());
        // Moves on so that b has been both entered and left; being read-only, it reports neither.
        s.c->setFocus();
        QCOMPARE(enteredB.count(), 0);
        QCOMPARE(exitedB.count(), 0);
    }

    void keyHandlers()
    {
        Screen s;
        // Only a key-down handler: Enter is swallowed and the focus stays.
        int downs = 0;
        s.a->setOnKeyDown([&](TALEdit*, int&, Qt::KeyboardModifiers) { ++downs; });
        s.a->setFocus();
        QTest::keyClick(s.a, Qt::Key_Return);
        QVERIFY(s.a->hasFocus());
        QCOMPARE(downs, 1);

        // A key-press handler sees Enter as character 13; the box neither swallows it nor moves.
        QList<QChar> seen;
        // The handler gets the key by reference: a null character drops it, another character
        // takes its place.
        s.c->setOnKeyPress([&](TALEdit*, QChar& key) {
            seen << key;
            if (key == QLatin1Char('x'))
                key = QChar(); // swallowed
            else if (key == QLatin1Char('a'))
                key = QLatin1Char('b'); // replaced
        });
        s.c->setFocus();
        QTest::keyClicks(s.c, QStringLiteral("xa1"));
        QTest::keyClick(s.c, Qt::Key_Return);
        QVERIFY(s.c->hasFocus());
        QCOMPARE(s.c->text(), QStringLiteral("b1"));
        // The list holds the keys as they arrived, before the handler changed them: x was dropped
        // and a became b, which leaves "b1" in the box.
        QCOMPARE(seen, QList<QChar>({QLatin1Char('x'), QLatin1Char('a'), QLatin1Char('1'), QChar(13)}));
        QCOMPARE(s.okClicks, 0);
    }

    void noLineBreakEverEnters()
    {
        Screen s;
        QSignalSpy changed(s.a, &TALEdit::changed);
        QGuiApplication::clipboard()->setText(QStringLiteral("a\r\nb"));
        s.a->setFocus();
        QTest::keyClick(s.a, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(s.a->text(), QStringLiteral("ab"));
        // Pasting also rewrites the clipboard's own text without the line break.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ab"));
        QCOMPARE(changed.count(), 1);

        // Assignment by code: cleaned, and no change signal.
        s.a->setText(QStringLiteral("x\ny\r"));
        QCOMPARE(s.a->text(), QStringLiteral("xy"));
        // QLineEdit's setText is not virtual, so a call through the base class goes straight to
        // it; the text must come out clean on this path too.
        static_cast<QLineEdit*>(s.a)->setText(QStringLiteral("p\nq"));
        QCOMPARE(s.a->text(), QStringLiteral("pq"));
        QCOMPARE(changed.count(), 1);

        // Typing raises it.
        s.a->clear();
        QTest::keyClicks(s.a, QStringLiteral("12"));
        // One from the paste and one for each typed digit; clear() adds none.
        QCOMPARE(changed.count(), 3);

        // Inserted by code or dropped: cleaned as well.
        s.a->insert(QStringLiteral("3\n4"));
        QCOMPARE(s.a->text(), QStringLiteral("1234"));
        QMimeData dropped;
        dropped.setText(QStringLiteral("5\r\n6"));
        // A point near the right edge lies past the text, so the drop lands at the end: "1234"
        // becomes "123456".
        const QPoint at(s.a->width() - 2, 5);
        QDragEnterEvent enter(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(s.a, &enter);
        QDropEvent drop(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(s.a, &drop);
        QCOMPARE(s.a->text(), QStringLiteral("123456"));
        QCOMPARE(changed.count(), 5); // the insert and the drop are edits of the text
        s.a->setText(QStringLiteral("1234"));

        // A clipboard without text is left alone and pastes nothing.
        auto* mime = new QMimeData;
        mime->setImageData(QImage(2, 2, QImage::Format_RGB32));
        // The clipboard takes ownership of mime, so the test must not delete it.
        QGuiApplication::clipboard()->setMimeData(mime);
        QTest::keyClick(s.a, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(s.a->text(), QStringLiteral("1234"));
        // The image is still there, so the paste did not replace it with empty text.
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasImage());
    }

    void upperCaseAndDoubleClick()
    {
        Screen s;
        s.c->setCharCase(TALEdit::ecUpperCase);
        s.c->setFocus();
        QTest::keyClicks(s.c, QStringLiteral("ab1"));
        QCOMPARE(s.c->text(), QStringLiteral("AB1"));

        QSignalSpy dbl(s.b, &TALEdit::doubleClicked);
        QTest::mouseDClick(s.b, Qt::LeftButton);
        QCOMPARE(dbl.count(), 1);
        // Once the box is right-aligned, a double click no longer sends the signal, and the count
        // stays at 1.
        s.b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QTest::mouseDClick(s.b, Qt::LeftButton);
        QCOMPARE(dbl.count(), 1);
    }
};

QTEST_MAIN(ALEditTest)
#include "tst_ALEdit.moc"
