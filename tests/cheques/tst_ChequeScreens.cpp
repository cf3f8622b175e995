// The cheque screens and the receipt screen, driven through their actions, keys and mouse: the
// designer (centimetres to pixels, snapping drags, nudging keys, several labels at once, messages,
// templates that outlive a cancel), cheque printing to PDF read back with its boxes and on a printer
// (the number moves on only when the page was taken), the receipt page, and the two hand-offs.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "CompanyFixture.h"
#include "PageChecks.h"
#include "PrivateSpooler.h"
#include "WhenModal.h"
#include "cheques/ChequeTexts.h"
#include "cheques/StoredFont.h"
#include "cheques/TChequeHKPrintForm.h"
#include "cheques/TChequeHKSetupForm.h"
#include "cheques/TPaymentReceiptForm.h"
#include "output/TPrintPreviewUForm.h"
#include "parties/TPartyDocumentForm.h"
#include "platform/Printers.h"
#include "platform/StringGrid.h"
#include "shell/ALEdit.h"
#include "shell/DateField.h"
#include "shell/FontChooser.h"
#include "shell/Services.h"

using namespace lumora::cheques;

namespace {

// Installs a printer service for a scope.
struct UsePrinters {
    explicit UsePrinters(PrinterService* s) { setPrinters(s); }
    // Clears the service instead of putting back an earlier one, so two of these must not be
    // nested. The service is held by pointer and has to outlive this object.
    ~UsePrinters() { setPrinters(nullptr); }
};

// The printers, the file chooser and the desktop a print answers, for a scope.
struct PrintServices {
    explicit PrintServices(QStringList names = {}, QString defaultName = {})
        : printers(std::move(names), std::move(defaultName))
    {}
    // Each service stands before the member that installs it: members are built from top to bottom
    // and destroyed in reverse, so a service is uninstalled before it goes away. The tests unpack
    // this struct by structured binding, which needs a name for each of the six members in this
    // order; a new member breaks those lines.
    RecordingPrinters printers;
    UsePrinters use{&printers};
    ScriptedFileChooser files;
    ScopedService<FileChooser> useFiles{&files};
    RecordingDesktop desktop;
    ScopedService<DesktopService> useDesktop{&desktop};
};

// Takes the layout by value, so a test can go on changing its own copy and store it again. The
// number is set after fromLayout, which does not carry it over from the layout. The commit keeps
// the row through the rollbacks the tests do later.
oid_t storeFormat(ChequeLayout l, qint32 chequeNo)
{
    ChequeHKSetup r;
    fromLayout(l, r);
    r.chequeNo = chequeNo;
    const oid_t oid = insert(r).getOid();
    db.commit();
    return oid;
}

// The 匯豐 format printing on the spooler's queue "Office" in English words, its next number 5.
oid_t storeOfficeFormat()
{
    ChequeLayout l = newChequeLayout();
    l.name = QStringLiteral("匯豐");
    l.printerName = QStringLiteral("Office");
    // With no index to fall back on, only the name "Office" can lead to the printer.
    l.printer = -1;
    l.chineseDollar = false;
    return storeFormat(l, 5);
}

qint32 storedChequeNo(oid_t oid)
{
    // A new cursor and select on each call read the table as it is now. Called after
    // db.rollback(), the function therefore shows what was really committed. The record must
    // exist, since the result of at() is used unchecked.
    dbCursor<ChequeHKSetup> c;
    c.select();
    return c.at(dbReference<ChequeHKSetup>(oid))->chequeNo;
}

int templateCount()
{
    dbCursor<ChequeHKTemplate> c;
    return c.select();
}

QStringList pageTexts(const PageDocument& doc)
{
    // Reads the first page only, so the document must have one.
    QStringList out;
    for (const PageItem* i : doc.page(0).itemsOf(PageItem::Text)) out << i->text;
    return out;
}

void typeInto(QWidget* box, const QString& text)
{
    // The cast is unchecked: the box passed in must be a QLineEdit. Selecting everything first
    // makes the typed text replace the old, and Return hands the value to the screen, which
    // setText alone would not do.
    auto* e = static_cast<QLineEdit*>(box);
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
}

// pt from the page's corner of a pixel of the panel, past the 10 mm margin.
double pointsOf(int pixel) { return 10.0 * 72.0 / 25.4 + pixel * 0.75; }

} // namespace

// Each test builds its own company and stores the formats it needs. Handlers for modal windows and
// answers to questions are queued before the action that opens them, because the action does not
// return until the window has closed. A db.rollback() ahead of a check drops whatever the screen
// left uncommitted, so the check sees committed rows only.
class ChequeScreensTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // ---- the designer

    void designerPlacesByKeysAndMouse()
    {
        // The clock is fixed because the sample cheque shows today's date: the day label must read
        // 5.
        CompanyFixture company({.now = QDateTime(QDate(2023, 6, 5), QTime(9, 0)), .scriptedDialogs = true});
        TChequeHKSetupForm d;
        d.show();
        // Keyboard focus settles only in an active window, and the steps below depend on it.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // The designed sample: 壹佰貳拾叁圓, today's date, the cross text.
        QCOMPARE(d.panel->label("dollar1")->text(), QStringLiteral("壹佰貳拾叁圓"));
        QCOMPARE(d.panel->label("day")->text(), QStringLiteral("5"));
        QCOMPARE(d.panel->label("bearer")->text(), QStringLiteral("XXXXXX"));
        QLabel* payee = d.panel->label("payee");
        // A click on a label makes it the selection and names it in the list; the position boxes
        // then act on that selection.
        QTest::mouseClick(payee, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(d.FormDesigner1->selection(), QList<QLabel*>{payee});
        QCOMPARE(d.data->currentText(), QStringLiteral("PAYEE"));
        typeInto(d.left, QStringLiteral("2.12"));
        QCOMPARE(payee->x(), 80); // 2.12 x 37.7952756 = 80.13
        QCOMPARE(d.left->selectedText(), QStringLiteral("2.12"));
        // A drag snaps to the 8-pixel grid.
        QLabel* dollar1 = d.panel->label("dollar1");
        // Mouse points are relative to the label. The press at (5, 5) is where the label is held,
        // so only the 13 and 21 pixels added to it count as the drag.
        QTest::mousePress(dollar1, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(dollar1, QPoint(5 + 13, 5 + 21));
        QTest::mouseRelease(dollar1, Qt::LeftButton, {}, QPoint(5 + 13, 5 + 21));
        QCOMPARE(dollar1->pos(), QPoint(96, 160)); // 80 + 13 -> 96, 136 + 21 -> 160
        // The ruler's hair line follows the left edge of the dragged label, and the box turns the
        // pixels back into centimetres: 96 / 37.7952756 = 2.54.
        QCOMPARE(d.panel->rulers[0]->hairLine(), 96);
        QCOMPARE(d.left->text(), QStringLiteral("2.54"));
        // Arrows nudge one pixel; Shift+arrows widen or narrow.
        QTest::keyClick(d.panel->Panel1, Qt::Key_Right);
        QTest::keyClick(d.panel->Panel1, Qt::Key_Up);
        QCOMPARE(dollar1->pos(), QPoint(97, 159));
        const int w = dollar1->width();
        QTest::keyClick(d.panel->Panel1, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(dollar1->width(), w + 1);
        // The grab handle at the right edge sizes, on the grid.
        QTest::mousePress(dollar1, Qt::LeftButton, {}, QPoint(dollar1->width() - 2, 5));
        QTest::mouseMove(dollar1, QPoint(dollar1->width() + 30, 5));
        QTest::mouseRelease(dollar1, Qt::LeftButton, {}, QPoint(dollar1->width() + 30, 5));
        QCOMPARE((dollar1->x() + dollar1->width()) % 8, 0);
        QCOMPARE(dollar1->pos(), QPoint(97, 159));
        // Two labels: one top, one font; the chooser starts from the one selected last.
        QLabel* day = d.panel->label("day");
        QLabel* month = d.panel->label("month");
        // A plain click replaces the selection, and Shift adds to it with the newest label first.
        // That order decides which label's font the chooser starts from.
        QTest::mouseClick(day, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseClick(month, Qt::LeftButton, Qt::ShiftModifier, QPoint(2, 2));
        QCOMPARE(d.FormDesigner1->selection(), (QList<QLabel*>{month, day}));
        // One centimetre is 37.795 pixels, cut to 37, and goes to both selected labels.
        typeInto(d.top, QStringLiteral("1"));
        QCOMPARE(day->y(), 37);
        QCOMPARE(month->y(), 37);
        ScriptedFontChooser fonts;
        ScopedService<FontChooser> useFonts(&fonts);
        QFont chosen(QStringLiteral("細明體"));
        chosen.setPixelSize(30);
        chosen.setBold(true);
        // The answer must be waiting before F5 opens the chooser. Two labels are selected, yet the
        // chooser is asked once and its one choice goes to both.
        fonts.answers << FontChooser::Choice{chosen, QColor(0, 0, 255)};
        QTest::keyClick(&d, Qt::Key_F5);
        QCOMPARE(fonts.asked.size(), 1);
        QCOMPARE(fonts.asked[0].font.family(), QStringLiteral("MS Sans Serif"));
        for (QLabel* l : {day, month}) {
            // The chosen pixel size 30 is stored as a character height, hence -30, bold as 700,
            // and blue in the high byte of the colour.
            const LogFont f = *readLogFont(d.panel->fontBytes(l));
            QCOMPARE(f.faceName, QStringLiteral("細明體"));
            QCOMPARE(f.height, -30);
            QCOMPARE(f.weight, 700);
            QCOMPARE(d.panel->fontColor(l), qint32(0xFF0000));
        }
        // A width typed for a label that sizes itself changes nothing.
        QLabel* amount = d.panel->label("amount");
        QTest::mouseClick(amount, Qt::LeftButton, {}, QPoint(2, 2));
        const int amountWidth = amount->width();
        typeInto(d.width, QStringLiteral("5"));
        QCOMPARE(amount->width(), amountWidth);
        // A place beyond 16 bits is refused, never wrapped.
        typeInto(d.left, QStringLiteral("900"));
        QCOMPARE(amount->x(), 488);
    }

    void designerOptionsAndMessages()
    {
        CompanyFixture company({.scriptedDialogs = true});
        TChequeHKSetupForm d;
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QVERIFY(d.translationPath().endsWith(QStringLiteral("lang/TChequeHKSetupForm.xls")));
        // F3: the labels on the preview's page, moved by the margins.
        d.leftMargin->setText(QStringLiteral("10"));
        QStringList previewed;
        QRectF previewBox;
        // The handler runs while the preview is open and copies texts and box into locals, because
        // they are compared after the window has closed. It must end in reject(), or the trigger
        // below would not return.
        expectModal<TPrintPreviewUForm>([&](TPrintPreviewUForm* p) {
            QVERIFY(!p->exportButton->isVisible());
            previewed = pageTexts(p->document());
            for (const PageItem* i : p->document().page(0).itemsOf(PageItem::Text))
                if (i->text == QLatin1String("A/C PAYEE ONLY")) previewBox = i->rectMm;
            p->reject();
        });
        d.previewAction->trigger();
        QVERIFY2(previewed.contains(QStringLiteral("壹佰貳拾叁圓")), qPrintable(previewed.join('|')));
        QVERIFY(previewed.contains(QStringLiteral("A/C PAYEE ONLY")));
        // Where F11 prints it: 10 mm margin, 240 px + trunc(10 x 3.7795) = 277 px.
        QVERIFY2(qAbs(previewBox.left() - (10 + 277 * 25.4 / 96)) < 0.3,
                 qPrintable(QString::number(previewBox.left())));
        QVERIFY2(qAbs(previewBox.top() - (10 + 40 * 25.4 / 96)) < 0.3, qPrintable(QString::number(previewBox.top())));
        d.leftMargin->setText(QStringLiteral("0"));
        // Turning to vertical asks whether to change the margins. Yes fills in 125 and 60; going
        // back to horizontal must ask nothing, so the count of questions stays at 1.
        company.dialogs.answer(true);
        d.verticalOrient->click();
        QCOMPARE(d.leftMargin->text(), QStringLiteral("125"));
        QCOMPARE(d.topMargin->text(), QStringLiteral("60"));
        d.horizontalOrient->click(); // asks nothing
        QCOMPARE(company.dialogs.texts(ScriptedDialogs::Kind::YesNo).size(), 1);
        d.leftMargin->setText(QStringLiteral("0"));
        // No declines only the new margins. The orientation still changes, which is why the layout
        // read at the end of this test is vertical.
        company.dialogs.answer(false);
        d.verticalOrient->click();
        QCOMPARE(d.leftMargin->text(), QStringLiteral("0"));
        QCOMPARE(company.dialogs.texts(ScriptedDialogs::Kind::YesNo).last(),
                 QStringLiteral("直向列印需要改動列印左距和列印頂距, 自動更改預設值嗎?"));

        struct Case {
            QString left, top, name, message;
        };
        // Each case has a single fault: a text that is no number, a number too large, two decimal
        // points, a name of blanks only. The message must name the right field, the window must
        // stay open and the box must keep what was typed.
        for (const Case& c :
             {Case{"abc", "0", "A", "列印左距輸入錯誤."}, Case{"9999999999", "0", "A", "列印左距輸入錯誤."},
              Case{"0", "1..2", "A", "列印頂距輸入錯誤."}, Case{"0", "0", "  ", "必須輸入名稱."}}) {
            d.leftMargin->setText(c.left);
            d.topMargin->setText(c.top);
            d.name->setText(c.name);
            d.saveAction->trigger();
            QVERIFY(d.isVisible());
            QCOMPARE(company.dialogs.texts(ScriptedDialogs::Kind::Info).last(), c.message);
            QCOMPARE(d.leftMargin->text(), c.left);
        }
        d.topMargin->setText(QStringLiteral("0"));
        d.name->setText(QStringLiteral("中銀"));
        d.chineseDollar->click();
        d.saveAction->trigger();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        ChequeLayout l = newChequeLayout();
        // GetLayout fills a layout the caller already has. The cheque number is not edited in the
        // designer, so 77 must come through untouched.
        l.chequeNo = 77;
        QVERIFY(d.GetLayout(l));
        QCOMPARE(l.chequeNo, 77);
        QCOMPARE(l.name, QStringLiteral("中銀"));
        QVERIFY(l.vertical);
        // No label was moved or given another font, so places, widths and font bytes must equal
        // those of a new layout.
        QCOMPARE(l.payee.left, 80);
        QCOMPARE(l.dollar1Width, 401);
        QCOMPARE(l.payee.font, newChequeLayout().payee.font);
    }

    void templatesOutliveACancel()
    {
        CompanyFixture company({.scriptedDialogs = true});
        // The number 10 is checked again after the designer is cancelled.
        const oid_t format = storeFormat(
            [] {
                auto l = newChequeLayout();
                l.name = "匯豐";
                return l;
            }(),
            10);
        TChequeHKPrintForm form;
        expectModal<TChequeHKSetupForm>([&](TChequeHKSetupForm* d) {
            QCOMPARE(d->name->text(), QStringLiteral("匯豐"));
            d->name->setText(QStringLiteral("B 範本"));
            // Saving a template asks for confirmation, and each answer is used up by one question,
            // so one is queued for every step.
            company.dialogs.answer(true);
            d->saveTemplateAction->trigger();
            d->name->setText(QStringLiteral("A 範本"));
            company.dialogs.answer(true);
            d->saveTemplateAction->trigger();
            QCOMPARE(d->setupTemplate->count(), 2);
            // The list is sorted by name: the template saved second, A, comes first and is the
            // chosen one.
            QCOMPARE(d->setupTemplate->currentText(), QStringLiteral("A 範本"));
            // Rename to sort elsewhere: still chosen.
            company.dialogs.answer(true, QStringLiteral("C 範本"));
            d->updateBtn->click();
            QCOMPARE(d->setupTemplate->itemText(1), QStringLiteral("C 範本"));
            QCOMPARE(d->setupTemplate->currentIndex(), 1);
            company.dialogs.answer(true);
            d->deleteTemplateAction->trigger();
            // After the delete no template is chosen, rather than the next in line.
            QCOMPARE(d->setupTemplate->count(), 1);
            QCOMPARE(d->setupTemplate->currentIndex(), -1);
            // Leaves without saving, so the format itself must not change.
            d->exitActionExecute();
        });
        form.EditBtn->click();
        // The templates were committed one by one inside the designer. After the rollback just B
        // is left: C, once A, was deleted, and cancelling the designer brought nothing back.
        db.rollback();
        QCOMPARE(templateCount(), 1);
        QCOMPARE(storedChequeNo(format), 10);
        dbCursor<ChequeHKTemplate> t;
        t.select();
        QCOMPARE(t->name, QStringLiteral("B 範本"));
    }

    void addAndChangeFormats()
    {
        CompanyFixture company({.scriptedDialogs = true});
        RecordingPrinters printers({QStringLiteral("HP")}, QStringLiteral("HP"));
        UsePrinters use(&printers);
        TChequeHKPrintForm form;
        QCOMPARE(form.bank->count(), 0);
        // Registered before the click on AddBtn, which opens the designer and comes back only when
        // it has closed.
        expectModal<TChequeHKSetupForm>([&](TChequeHKSetupForm* d) {
            d->name->setText(QStringLiteral("恒生"));
            d->saveActionExecute();
        });
        form.AddBtn->click();
        QCOMPARE(form.bank->count(), 1);
        // The next cheque number of a new format starts at 1.
        QCOMPARE(form.chequeNo->text(), QStringLiteral("1"));
        // Each entry of the bank list carries the object id of its format, which the test uses to
        // find the stored record.
        const oid_t oid = oid_t(form.bank->currentData().toLongLong());
        {
            dbCursor<ChequeHKSetup> c;
            c.select();
            ChequeHKSetup* r = c.at(dbReference<ChequeHKSetup>(oid));
            QCOMPARE(r->name, QStringLiteral("恒生"));
            // The format was never given a printer; it took the service's default.
            QCOMPARE(r->printerName, QStringLiteral("HP"));
            QCOMPARE(r->dollar1Width, 401);
        }
        db.rollback(); // added and committed
        QCOMPARE(storedChequeNo(oid), 1);
        // Changes the number behind the screen's back, through a cursor opened for update: select,
        // move to the record, change it, update, commit. bankChange then makes the form read the
        // record again before it is edited.
        dbCursor<ChequeHKSetup> u(dbCursorForUpdate);
        u.select();
        u.at(dbReference<ChequeHKSetup>(oid))->chequeNo = 1005;
        u.update();
        db.commit();
        form.bankChange();
        expectModal<TChequeHKSetupForm>([&](TChequeHKSetupForm* d) {
            d->name->setText(QStringLiteral("恒生 2"));
            d->saveActionExecute();
        });
        form.EditBtn->click();
        QCOMPARE(form.bank->currentText(), QStringLiteral("恒生 2"));
        QCOMPARE(storedChequeNo(oid), 1005); // kept on change
        // Deleting asks first. The rollback after it shows that the delete was committed too.
        company.dialogs.answer(true);
        form.DelBtn->click();
        QCOMPARE(form.bank->count(), 0);
        db.rollback();
        dbCursor<ChequeHKSetup> none;
        QCOMPARE(none.select(), 0);
    }

    // ---- printing

    void chequeToPdfAtItsPlaces()
    {
        CompanyFixture company({.now = QDateTime(QDate(2023, 6, 5), QTime(9, 0)), .scriptedDialogs = true});
        PrintServices services({QStringLiteral("HP")}, QStringLiteral("HP"));
        auto& [printers, use, files, useFiles, desktop, useDesktop] = services;
        ChequeLayout l = newChequeLayout();
        l.name = QStringLiteral("匯豐");
        // PDF is not one of the service's printers. As a format's printer name it sends the cheque
        // to a file whose path comes from the file chooser.
        l.printerName = QStringLiteral("PDF");
        l.leftMargin = 5.3f; // trunc(20.03) = 20 px
        const oid_t oid = storeFormat(l, 1005);
        const QString path = company.folder() + QStringLiteral("/cheque.pdf");
        files.answers << path;
        TChequeHKPrintForm form;
        // The arguments are the description, the payee and the amount.
        form.setHandOff(QStringLiteral("六月"), QStringLiteral("大興"), QStringLiteral("1254.50"));
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // F11 prints, closes the form with OK and moves the stored number from 1005 to 1006.
        QTest::keyClick(&form, Qt::Key_F11);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(storedChequeNo(oid), 1006);
        db.rollback();
        QCOMPARE(storedChequeNo(oid), 1006); // committed
        const PdfWords words = pdfWords(path);
        QCOMPARE(words.pages.size(), 1);
        QVERIFY(words.pages[0].height() > words.pages[0].width()); // portrait
        // Looks a text up in the PDF and compares its corner with the layout's place, adding the
        // 20 pixel left margin; the top margin is 0. For the payee, left 80 gives 100 pixels x
        // 0.75 + 28.35 = 103.35 pt. A failed check in here returns from the lambda only, so the
        // texts after it are still tried.
        auto at = [&](const QString& text, int left, int top) {
            const PdfWord w = words.find(text);
            QVERIFY2(!w.text.isEmpty(), qPrintable(text));
            QVERIFY2(qAbs(w.box.left() - pointsOf(left + 20)) <= 1.0,
                     qPrintable(QStringLiteral("%1 x %2").arg(text).arg(w.box.left())));
            QVERIFY2(qAbs(w.box.top() - pointsOf(top)) <= 3.0,
                     qPrintable(QStringLiteral("%1 y %2").arg(text).arg(w.box.top())));
        };
        at(QStringLiteral("壹仟貳佰伍拾肆圓伍角整"), 80, 136);
        at(QStringLiteral("1,254.50"), 488, 128);
        // Day, month and year come from the fixed clock and have a place each, all at the same
        // height.
        at(QStringLiteral("5"), 472, 48);
        at(QStringLiteral("6"), 512, 48);
        at(QStringLiteral("2023"), 552, 48);
        at(QStringLiteral("大興"), 80, 96);
        at(QStringLiteral("XXXXXX"), 496, 96);
    }

    void printerRoadAndOptions()
    {
        CompanyFixture company({.scriptedDialogs = true});
        RecordingPrinters printers({QStringLiteral("HP"), QStringLiteral("Canon")}, QStringLiteral("HP"));
        UsePrinters use(&printers);
        ChequeLayout l = newChequeLayout();
        l.name = QStringLiteral("匯豐");
        // Index 0 is HP, so a job on Canon can only have come from the name.
        l.printer = 0;
        l.printerName = QStringLiteral("Canon"); // the name wins over the index
        l.vertical = true;
        l.chineseDollar = false;
        const oid_t oid = storeFormat(l, 7);
        TChequeHKPrintForm form;
        form.setHandOff(QString(), QStringLiteral("Chan"), QStringLiteral("120000"));
        // Both options are switched off, and the checks below expect the texts they stand for to
        // be gone from the page.
        form.printPayeeOnly->setChecked(false);
        form.printBearer->setChecked(false);
        form.printActionExecute();
        QCOMPARE(printers.jobs.size(), 1);
        QCOMPARE(printers.jobs[0].printer, QStringLiteral("Canon"));
        // A vertical format is printed on a landscape page.
        QCOMPARE(printers.jobs[0].setup.orientation, QPageLayout::Landscape);
        // The recorder keeps bare pages; one is copied into a new document because pageTexts reads
        // documents.
        PageDocument doc;
        doc.addPage();
        doc.page(0) = printers.jobs[0].pages[0];
        const QStringList texts = pageTexts(doc);
        QVERIFY(texts.contains(QStringLiteral("ONE HUNDRED AND TWENTY THOUSAND ONLY")));
        QVERIFY(!texts.contains(QStringLiteral("XXXXXX")));
        QVERIFY(!texts.contains(QStringLiteral("A/C PAYEE ONLY")));
        // With both options off the page has no line items either.
        QVERIFY(doc.page(0).itemsOf(PageItem::Line).isEmpty());
        QCOMPARE(storedChequeNo(oid), 8);
    }

    // Each row spoils one thing in a cheque that would otherwise print. The last column is the
    // message expected, and an empty one means that no text is checked.
    void refusalsConsumeNoNumber_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("printerName");
        QTest::addColumn<int>("dollar1Width");
        QTest::addColumn<QString>("message");
        QTest::newRow("amount no number") << "abc"
                                          << "5"
                                          << "HP" << 401 << "金額錯誤.";
        QTest::newRow("amount emptied") << ""
                                        << "5"
                                        << "HP" << 401 << "金額錯誤.";
        // One above the largest whole amount accepted: 999999999999.99 in a later row gets past
        // this check and fails on its width instead.
        QTest::newRow("past the limit") << "1000000000000"
                                        << "5"
                                        << "HP" << 401 << "金額錯誤.";
        QTest::newRow("cheque number 0") << "10"
                                         << "0"
                                         << "HP" << 401 << "支票號碼錯誤.";
        // 2147483647 is the largest 32-bit number, so there is no next number to store after
        // printing.
        QTest::newRow("cheque number at the top") << "10"
                                                  << "2147483647"
                                                  << "HP" << 401 << "支票號碼錯誤.";
        // Epson is not in the printer list, and the format has no index, so the message can only
        // give the stored name.
        QTest::newRow("printer gone") << "10"
                                      << "5"
                                      << "Epson" << 401 << "這個支票格式的印表機已不存在: Epson";
        // At 60 pixels the first line holds so little that the long words would need a third line.
        QTest::newRow("a third line") << "999999999999.99"
                                      << "5"
                                      << "HP" << 60
                                      << "金額文字超出支票格式的寬度, 請在支票格式設定中加闊, 或以手寫支票.";
        QTest::newRow("no printer chosen") << "10"
                                           << "5"
                                           << ""
                                           << 401 << "這個支票格式沒有選擇印表機, 請在支票格式設定中選擇印表機或PDF.";
        // This printer is listed, so the job gets as far as the print service and is turned down
        // there.
        QTest::newRow("printer refuses") << "10"
                                         << "5"
                                         << "Missing" << 401
                                         << "列印失敗: Missing: 列印服務沒有接受列印工作, 沒有印出任何頁.";
        // No answer is queued for the file chooser, which counts as a cancel: nothing is printed
        // and no message text is required.
        QTest::newRow("file chooser cancelled") << "10"
                                                << "5"
                                                << "PDF" << 401 << "";
    }
    void refusalsConsumeNoNumber()
    {
        QFETCH(QString, amount);
        QFETCH(QString, number);
        QFETCH(QString, printerName);
        QFETCH(int, dollar1Width);
        QFETCH(QString, message);
        CompanyFixture company({.scriptedDialogs = true});
        RecordingPrinters printers({QStringLiteral("HP"), QStringLiteral("Missing")}, QStringLiteral("HP"));
        printers.refusing.insert(QStringLiteral("Missing"), PrintStatus::Failed);
        UsePrinters use(&printers);
        ScriptedFileChooser files;
        ScopedService<FileChooser> useFiles(&files);
        ChequeLayout l = newChequeLayout();
        l.name = QStringLiteral("匯豐");
        l.printerName = printerName;
        l.printer = -1;
        l.dollar1Width = dollar1Width;
        const oid_t oid = storeFormat(l, 5);
        TChequeHKPrintForm form;
        form.setHandOff(QString(), QStringLiteral("Chan"), QStringLiteral("10"));
        // The hand-off was valid; these two lines replace it without any key event, so printing
        // has to read the boxes itself and not rely on what was built before.
        form.chequeAmount->setText(amount);
        form.chequeNo->setText(number);
        form.printActionExecute();
        // Whatever the reason, four things must hold: no job was recorded, the form did not close
        // with OK, the stored number is still 5, and the number box shows what was typed.
        QVERIFY(printers.jobs.isEmpty());
        QVERIFY(form.result() != QDialog::Accepted);
        QCOMPARE(storedChequeNo(oid), 5);
        QCOMPARE(form.chequeNo->text(), number);
        // value(0) gives an empty string when no message was shown, so a silent refusal fails the
        // comparison instead of reading past the list.
        if (!message.isEmpty()) QCOMPARE(company.dialogs.texts(ScriptedDialogs::Kind::Info).value(0), message);
        if (printerName.isEmpty() || printerName == QLatin1String("Missing")) // the print road says why
            QCOMPARE(company.dialogs.texts(ScriptedDialogs::Kind::Info).size(), 1);
    }

    // A cheque printed to a queue of a real spooler that refuses jobs: the screen names the printer and
    // the cause, stays open, and the number stays; once the queue takes jobs again the cheque reaches
    // the spooler and the number moves on.
    void spoolerRefusalKeepsTheNumber()
    {
        PrivateSpooler spooler;
        // Skipped, not failed, on a machine without a spooler. When one is installed but does not
        // run, the next line fails with its reason.
        if (!spooler.installed()) QSKIP("no print spooler on this machine: refusalsConsumeNoNumber alone");
        QVERIFY2(spooler.running(), qPrintable(spooler.why()));
        CompanyFixture company({.scriptedDialogs = true});
        const oid_t oid = storeOfficeFormat();
        // Done before the form opens; the queue is still listed, so the form finds its printer and
        // the refusal comes only when the job is sent.
        QVERIFY(spooler.reject());
        TChequeHKPrintForm form;
        form.setHandOff(QString(), QStringLiteral("Chan"), QStringLiteral("10"));
        QCOMPARE(form.printer->currentText(), QStringLiteral("Office"));
        form.printActionExecute();
        // The whole list is compared, so a second message about the same failure would be caught.
        QCOMPARE(company.dialogs.texts(ScriptedDialogs::Kind::Info),
                 QStringList{QStringLiteral("列印失敗: Office: 印表機目前不接受列印工作, 沒有印出任何頁.")});
        QVERIFY(form.result() != QDialog::Accepted);
        QCOMPARE(storedChequeNo(oid), 5);
        QCOMPARE(form.chequeNo->text(), QStringLiteral("5"));
        QVERIFY(spooler.documents().isEmpty());

        // The same form prints again without being reopened: a refusal must leave it ready for
        // another try. The count of messages stays at 1, so the success adds none.
        QVERIFY(spooler.accept());
        form.printActionExecute();
        QCOMPARE(company.dialogs.texts(ScriptedDialogs::Kind::Info).size(), 1);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(storedChequeNo(oid), 6);
        QCOMPARE(spooler.documents().size(), 1);
        QVERIFY(pdfText(spooler.documents().value(0)).contains(QStringLiteral("TEN ONLY")));

        // With the print service stopped the format's printer is not listed: the cause is the service.
        spooler.end();
        // The first form has closed with OK, so a new one is needed. It takes the name Office from
        // the stored format, and its message is the second one recorded.
        TChequeHKPrintForm later;
        later.setHandOff(QString(), QStringLiteral("Chan"), QStringLiteral("10"));
        later.printActionExecute();
        QCOMPARE(company.dialogs.texts(ScriptedDialogs::Kind::Info).value(1),
                 QStringLiteral("列印失敗: Office: 系統的列印服務沒有執行, 沒有送出列印工作."));
        QCOMPARE(storedChequeNo(oid), 6);
        QCOMPARE(later.chequeNo->text(), QStringLiteral("6"));
    }

    // Paused printers and no default printer: a cheque goes to its format's printer, waits in that
    // queue and the screen says so naming the printer; the spooler took it, so the number moves on.
    // The format setup's printer list offers the first printer listed, and the receipt prints there.
    void stoppedPrinterTakesTheCheque()
    {
        PrivateSpooler spooler({QStringLiteral("Office"), QStringLiteral("Laser")}, PrivateSpooler::Default::None);
        if (!spooler.installed()) QSKIP("no print spooler on this machine");
        QVERIFY2(spooler.running(), qPrintable(spooler.why()));
        // A stopped printer still accepts jobs and holds them, unlike the rejecting queue in the
        // test before, so the cheque counts as handed over.
        QVERIFY(spooler.stopPrinter(QStringLiteral("Office")) && spooler.stopPrinter(QStringLiteral("Laser")));
        CompanyFixture company({.scriptedDialogs = true});
        const QString waits = QStringLiteral("列印工作已送出, 在已停止的印表機佇列中等候, 印表機恢復後才會印出: ");
        {
            // This designer is opened on a new layout. There is no default printer, so the first
            // name in the list is offered.
            TChequeHKSetupForm setup;
            setup.show();
            QVERIFY(QTest::qWaitForWindowActive(&setup));
            QCOMPARE(setup.printer->currentText(), QStringLiteral("Laser")); // the printers listed by name
        }
        const oid_t oid = storeOfficeFormat();
        TChequeHKPrintForm form;
        form.setHandOff(QString(), QStringLiteral("Chan"), QStringLiteral("10"));
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(&form, Qt::Key_F11);
        QCOMPARE(company.dialogs.texts(ScriptedDialogs::Kind::Info), QStringList{waits + QStringLiteral("Office")});
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // The spooler has the job, so the number is used even though no paper has come out yet.
        QCOMPARE(storedChequeNo(oid), 6);
        // The spooler numbers jobs across its queues: this one is Office-1, and the receipt
        // further down becomes Laser-2.
        QCOMPARE(spooler.waitingJobs(QStringLiteral("Office")), QStringList{QStringLiteral("Office-1")});
        QVERIFY(pdfText(spooler.documents().value(0)).contains(QStringLiteral("TEN ONLY")));

        TPaymentReceiptForm r;
        r.show();
        QVERIFY(QTest::qWaitForWindowActive(&r));
        r.setHandOff(QStringLiteral("陳大文"), QStringLiteral("2024/06/03"), QStringLiteral("匯豐"),
                     QStringLiteral("CHQ 12"), QStringLiteral("1234.56"), QStringLiteral("六月貨款"));
        QTest::keyClick(&r, Qt::Key_F11);
        QCOMPARE(company.dialogs.texts(ScriptedDialogs::Kind::Info).value(1), waits + QStringLiteral("Laser"));
        QCOMPARE(spooler.waitingJobs(QStringLiteral("Laser")), QStringList{QStringLiteral("Laser-2")});
        QVERIFY(pdfText(spooler.documents().value(1)).contains(QStringLiteral("陳大文")));
    }

    // Words that need a third line are never printed in part: the panel shows the message in their
    // place, F11 says it and prints nothing; the same amount on a wider layout prints whole.
    void wordsPastTheLayoutWidth()
    {
        CompanyFixture company({.now = QDateTime(QDate(2024, 6, 3), QTime(9, 0)), .scriptedDialogs = true});
        PrintServices services({QStringLiteral("HP")}, QStringLiteral("HP"));
        auto& [printers, use, files, useFiles, desktop, useDesktop] = services;
        const QString tooWide = QStringLiteral("金額文字超出支票格式的寬度, 請在支票格式設定中加闊, 或以手寫支票.");
        // One layout is changed and stored twice. The formats differ in name, printer and first
        // line width, 401 against 760, and have their own numbers, 5 and 9.
        ChequeLayout l = newChequeLayout(); // dollar1 401 pixels wide
        l.name = QStringLiteral("匯豐");
        l.printerName = QStringLiteral("HP");
        l.chineseDollar = false;
        const oid_t narrow = storeFormat(l, 5);
        l.name = QStringLiteral("寬");
        l.printerName = QStringLiteral("PDF");
        l.dollar1Width = 760;
        const oid_t wide = storeFormat(l, 9);
        TChequeHKPrintForm form;
        form.setHandOff(QString(), QStringLiteral("Chan"), QStringLiteral("987654321.99"));
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(form.bank->currentText(), QStringLiteral("匯豐"));
        QLabel* d1 = form.panel->label("dollar1");
        QLabel* d2 = form.panel->label("dollar2");
        QVERIFY(form.wordsNote->isVisible());
        QCOMPARE(form.wordsNote->text(), tooWide);
        QVERIFY(d1->text().isEmpty() && d2->text().isEmpty()); // no part of the words on the cheque
        // Only the words are held back; the figure is still shown, since it fits.
        QCOMPARE(form.panel->label("amount")->text(), QStringLiteral("987,654,321.99"));
        QVERIFY(company.dialogs.texts().isEmpty()); // shown on the panel, said on F11
        QTest::keyClick(&form, Qt::Key_F11);
        QVERIFY(printers.jobs.isEmpty());
        QCOMPARE(company.dialogs.texts(ScriptedDialogs::Kind::Info), QStringList{tooWide});
        QVERIFY(form.isVisible());
        QCOMPARE(storedChequeNo(narrow), 5);
        // The words of 987,654,321.99 contain MILLION, so finding it on the page would mean that
        // part of them was drawn.
        for (const PageItem* i : form.chequePage().page(0).itemsOf(PageItem::Text))
            QVERIFY2(!i->text.contains(QStringLiteral("MILLION")), qPrintable(i->text));

        // Typed down to an amount that fits: the words are back, the note gone.
        form.chequeAmount->setFocus();
        form.chequeAmount->selectAll();
        QTest::keyClicks(form.chequeAmount, QStringLiteral("1,254.5"));
        QVERIFY(!form.wordsNote->isVisible());
        // The words are broken between the two labels; joined with a blank they must be complete.
        QCOMPARE(d1->text() + QLatin1Char(' ') + d2->text(),
                 QStringLiteral("ONE THOUSAND TWO HUNDRED AND FIFTY FOUR AND CENTS FIFTY ONLY"));
        QTest::keyClick(&form, Qt::Key_F11);
        QCOMPARE(printers.jobs.size(), 1);
        // Only the format that printed moves on, from 5 to 6.
        QCOMPARE(storedChequeNo(narrow), 6);

        // The same large amount on the wider layout prints whole, its words read back from the PDF.
        TChequeHKPrintForm again;
        again.setHandOff(QString(), QStringLiteral("Chan"), QStringLiteral("987654321.99"));
        // The format is found by its object id, cast to the 64-bit type before the search;
        // bankChange then loads it.
        again.bank->setCurrentIndex(again.bank->findData(qint64(wide)));
        again.bankChange();
        // This form is never shown, so isVisible() would be false in any case. isVisibleTo asks
        // whether the note would show if the form did.
        QVERIFY(!again.wordsNote->isVisibleTo(&again));
        const QString words = englishChequeWords(*readChequeAmount(QStringLiteral("987654321.99")));
        QCOMPARE(again.panel->label("dollar1")->text() + QLatin1Char(' ') + again.panel->label("dollar2")->text(),
                 words);
        const QString path = company.folder() + QStringLiteral("/wide.pdf");
        files.answers << path;
        again.printActionExecute();
        QCOMPARE(again.result(), int(QDialog::Accepted));
        QCOMPARE(storedChequeNo(wide), 10);
        // The words stand on two lines in the PDF. simplified() turns line breaks and runs of
        // blanks into one blank, so they can be compared as one text.
        QString read = pdfText(path).simplified();
        QVERIFY2(read.contains(words), qPrintable(read));
        QVERIFY(read.contains(QStringLiteral("987,654,321.99")));
    }

    void printRebuildsFromTheEdits()
    {
        CompanyFixture company({.scriptedDialogs = true});
        RecordingPrinters printers({QStringLiteral("HP")}, QStringLiteral("HP"));
        UsePrinters use(&printers);
        ChequeLayout l = newChequeLayout();
        l.name = QStringLiteral("匯豐");
        l.printerName = QStringLiteral("HP");
        storeFormat(l, 1);
        TChequeHKPrintForm form;
        form.setHandOff(QString(), QStringLiteral("Chan"), QStringLiteral("10"));
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The starting point: the handed-over amount of 10 is already in words before a key is
        // pressed.
        QCOMPARE(form.panel->label("dollar1")->text(), QStringLiteral("壹拾圓整"));
        // Typed as a person types: each key release rebuilds what reads, silently.
        form.chequeAmount->setFocus();
        form.chequeAmount->selectAll();
        QTest::keyClicks(form.chequeAmount, QStringLiteral("3"));
        QCOMPARE(form.panel->label("dollar1")->text(), QStringLiteral("叁圓整"));
        QCOMPARE(form.panel->label("amount")->text(), QStringLiteral("3.00"));
        // Switches the form of the character for three, from 叁 to 參, and the words on the panel
        // follow at once.
        form.manYear->click();
        QCOMPARE(form.panel->label("dollar1")->text(), QStringLiteral("參圓整"));
        // Empties the box. While typing, an amount that does not read raises no message; only F11
        // complains.
        QTest::keyClick(form.chequeAmount, Qt::Key_Backspace);
        QVERIFY(company.dialogs.texts(ScriptedDialogs::Kind::Info).isEmpty());
        QTest::keyClick(&form, Qt::Key_F11);
        QVERIFY(printers.jobs.isEmpty()); // the emptied amount is refused, never the old one printed
        QCOMPARE(company.dialogs.texts(ScriptedDialogs::Kind::Info).value(0), QStringLiteral("金額錯誤."));
    }

    // ---- the receipt

    void receiptPage()
    {
        CompanyFixture company({.scriptedDialogs = true});
        RecordingPrinters printers({QStringLiteral("HP")}, QStringLiteral("HP"));
        UsePrinters use(&printers);
        {
            // Opening the form on an empty table creates the settings row. The form is gone before
            // the rollback, which would remove the row had it not been committed.
            TPaymentReceiptForm first;
        }
        db.rollback();
        {
            dbCursor<PaymentReceiptSetup> c;
            QCOMPARE(c.select(), 1); // the first row is committed when inserted
        }
        TPaymentReceiptForm r;
        r.show();
        QVERIFY(QTest::qWaitForWindowActive(&r));
        QCOMPARE(r.pageWidth->text(), QStringLiteral("170"));
        r.setHandOff(QStringLiteral("陳大文"), QStringLiteral("2024/06/03"), QStringLiteral("匯豐"),
                     QStringLiteral("CHQ 12"), QStringLiteral("1234.56"), QStringLiteral("六月貨款"));
        // The words break at a word boundary once separateLen is reached. A new setup has 36, and
        // ONE THOUSAND TWO HUNDRED THIRTY FOUR is exactly 36 characters long, so it just fits on
        // the first line.
        QCOMPARE(r.amountText->text(), QStringLiteral("ONE THOUSAND TWO HUNDRED THIRTY FOUR"));
        QCOMPARE(r.amount2->text(), QStringLiteral("AND FIFTY SIX CENTS ONLY"));
        QStringList texts = pageTexts(r.document());
        for (const char* t : {"陳大文", "1,234.56", "ONE THOUSAND TWO HUNDRED THIRTY FOUR", "AND FIFTY SIX CENTS ONLY",
                              "六月貨款", "2024/06/03", "匯豐", "CHQ 12"})
            QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
        // The name is the first text drawn, and the point is in millimetres from the page's
        // corner.
        const PageItem* name = r.document().page(0).itemsOf(PageItem::Text).at(0);
        QCOMPARE(name->rectMm.topLeft(), QPointF(20, 30));
        QCOMPARE(name->color, QColor(Qt::black)); // window text prints black
        // 1.999: the figure and the words say the same rounded amount.
        typeInto(r.amount, QStringLiteral("1.999"));
        QCOMPARE(r.amountText->text(), QStringLiteral("TWO ONLY"));
        QVERIFY(pageTexts(r.document()).contains(QStringLiteral("2.00")));
        // separateLen 15 and a top of 0.
        r.separateLen->setText(QStringLiteral("15"));
        // A top of 0 takes the field off the receipt, as the check for the name below shows.
        r.nameRow.top->setText(QStringLiteral("0"));
        typeInto(r.amount, QStringLiteral("1234.56"));
        QCOMPARE(r.amountText->text(), QStringLiteral("ONE THOUSAND"));
        texts = pageTexts(r.document());
        QVERIFY(!texts.contains(QStringLiteral("陳大文")));
        QVERIFY(texts.contains(QStringLiteral("TWO HUNDRED THIRTY FOUR AND FIFTY SIX CENTS ONLY")));
        // Refusals keep the preview and say why.
        const int items = r.document().page(0).items.size();
        // Too narrow, too high, a place beyond 16 bits and a negative amount. Each box gets its
        // old text back before the next case, so one fault is tested at a time and the print at
        // the end starts from good values.
        for (const auto& [box, text, message] :
             {std::tuple{r.pageWidth, "5", "紙張大小錯誤."}, std::tuple{r.pageHeight, "2001", "紙張大小錯誤."},
              std::tuple{r.dateRow.left, "40000", "位置輸入錯誤."}, std::tuple{r.amount, "-5", "金額錯誤."}}) {
            const QString kept = box->text();
            box->setText(QString::fromLatin1(text));
            QVERIFY(!r.refreshClick());
            QCOMPARE(company.dialogs.texts(ScriptedDialogs::Kind::Info).last(), QString::fromUtf8(message));
            // A refused refresh leaves the earlier page in place, counted here by its items.
            QCOMPARE(r.document().page(0).items.size(), items);
            box->setText(kept);
        }
        QTest::keyClick(&r, Qt::Key_F11);
        QCOMPARE(printers.jobs.size(), 1);
        QCOMPARE(printers.jobs[0].printer, QStringLiteral("HP"));
        QCOMPARE(printers.jobs[0].setup.paperMm, QSizeF(170, 90));
    }

    // The second words line of 999,999,999.99 runs past the page's edge: the preview says so in the
    // words' place, F11 says it and prints nothing; an amount whose words fit prints whole.
    void receiptWordsPastThePage()
    {
        CompanyFixture company({.scriptedDialogs = true});
        // No printer names are given, so printing would normally end in the offer of a PDF; the
        // test relies on that offer not being made while the words do not fit.
        PrintServices services;
        auto& [none, use, files, useFiles, desktop, useDesktop] = services;
        const QString tooWide =
            QStringLiteral("金額文字超出收據的寬度, 請在設定中更改位置、字型或分行長度, 或以手寫收據.");
        TPaymentReceiptForm r;
        r.show();
        QVERIFY(QTest::qWaitForWindowActive(&r));
        r.setHandOff(QStringLiteral("陳大文"), QStringLiteral("2024/06/03"), QStringLiteral("匯豐"),
                     QStringLiteral("CHQ 12"), QStringLiteral("999999999.99"), QStringLiteral("六月貨款"));
        // The hand-off builds the preview, so the message appears once before any key is pressed.
        QCOMPARE(company.dialogs.texts(ScriptedDialogs::Kind::Info), QStringList{tooWide});
        QVERIFY(!r.wordsFit());
        const QStringList shown = pageTexts(r.document());
        QVERIFY2(shown.contains(tooWide), qPrintable(shown.join('|')));
        QVERIFY(shown.contains(QStringLiteral("999,999,999.99")));
        for (const QString& t : shown) QVERIFY2(!t.contains(QStringLiteral("MILLION")), qPrintable(t));
        // Nothing the preview draws passes the page's right edge.
        const double pageWidth = r.document().setup().pageWidthMm();
        // An item passes when its left edge plus its measured width stays on the page, or when it
        // wraps, since wrapped text continues on further lines.
        for (const PageItem* i : r.document().page(0).itemsOf(PageItem::Text))
            QVERIFY2(i->rectMm.left() + PageDocument::textWidthMm(i->text, i->font) <= pageWidth || i->wrap,
                     qPrintable(i->text));
        QTest::keyClick(&r, Qt::Key_F11);
        // F11 repeats the message, which makes two in all.
        QCOMPARE(company.dialogs.texts(ScriptedDialogs::Kind::Info).size(), 2);
        QCOMPARE(company.dialogs.texts(ScriptedDialogs::Kind::Info).last(), tooWide);
        QVERIFY(company.dialogs.texts(ScriptedDialogs::Kind::YesNo).isEmpty()); // no PDF offered
        QVERIFY(files.answers.isEmpty() && desktop.openedFiles().isEmpty());

        // An amount whose words fit: the page holds them whole and the PDF reads them back.
        typeInto(r.amount, QStringLiteral("12,345,678.9"));
        QVERIFY(r.wordsFit());
        const QString words = r.amountText->text() + QLatin1Char(' ') + r.amount2->text();
        QCOMPARE(words, AmountInEnglishWords(*readChequeAmount(QStringLiteral("12345678.90"))));
        QVERIFY(!pageTexts(r.document()).contains(tooWide));
        const QString path = company.folder() + QStringLiteral("/receipt.pdf");
        files.answers << path;
        // This yes accepts the PDF offered in place of a printer, and the path for the file
        // chooser is queued before it.
        company.dialogs.answer(true);
        QTest::keyClick(&r, Qt::Key_F11);
        const QString pdf = pdfText(path).simplified();
        QVERIFY2(pdf.contains(r.amountText->text()) && pdf.contains(r.amount2->text()), qPrintable(pdf));
        QVERIFY(pdf.contains(QStringLiteral("12,345,678.90")));
    }

    void receiptSaveAndEsc()
    {
        CompanyFixture company({.scriptedDialogs = true});
        PrintServices services;
        auto& [none, use, files, useFiles, desktop, useDesktop] = services;
        {
            TPaymentReceiptForm r;
            r.show();
            QVERIFY(QTest::qWaitForWindowActive(&r));
            r.setHandOff(QStringLiteral("陳大文"), QStringLiteral("2024/06/03"), QString(), QString(),
                         QStringLiteral("1000.5"), QString());
            // Typed through the keyboard, because the check on layoutChanged further down is about
            // edits a user makes.
            r.nameRow.top->setFocus();
            r.nameRow.top->selectAll();
            QTest::keyClicks(r.nameRow.top, QStringLiteral("25"));
            // Set without keys; F10 must still store it, as the form opened at the end shows.
            r.pageWidth->setText(QStringLiteral("200.3"));
            QVERIFY(r.layoutChanged);
            // F10 saves the settings and clears the changed mark, so that Esc would not ask until
            // something changes again.
            QTest::keyClick(&r, Qt::Key_F10);
            QCOMPARE(company.dialogs.texts(ScriptedDialogs::Kind::Info).last(), QStringLiteral("設定已成功儲存."));
            QVERIFY(!r.layoutChanged);
            // No printer: the PDF road is offered.
            const QString path = company.folder() + QStringLiteral("/receipt.pdf");
            files.answers << path;
            company.dialogs.answer(true);
            QTest::keyClick(&r, Qt::Key_F11);
            const QString pdf = pdfText(path);
            // The handed-over 1000.5 has one decimal and reads as fifty cents.
            QVERIFY2(pdf.contains(QStringLiteral("ONE THOUSAND AND CENTS FIFTY ONLY")), qPrintable(pdf));
            // Esc asks only after a change.
            QTest::keyClicks(r.bankRow.left, QStringLiteral("1"));
            company.dialogs.answer(false);
            QTest::keyClick(&r, Qt::Key_Escape);
            QVERIFY(!r.isVisible());
            QCOMPARE(company.dialogs.texts(ScriptedDialogs::Kind::YesNo).last(), QStringLiteral("設定已更改, 儲存嗎?"));
            QVERIFY(company.dialogs.asked.last().flag); // the focus on 是: Enter saves
        }
        db.rollback();
        dbCursor<PaymentReceiptSetup> c;
        QCOMPARE(c.select(), 1);
        // The saved 25 survives both the declined question and the rollback.
        QCOMPARE(c->name.top, int2(25));
        QCOMPARE(c->bank.left, int2(10)); // the change after the save was not kept
        TPaymentReceiptForm again;
        // The width is stored as a float and must still show as the 200.3 that was typed.
        QCOMPARE(again.pageWidth->text(), QStringLiteral("200.3"));
    }

    // A layout changed (a position typed), then the window's close box or Esc: both ask "設定已更改, 儲存嗎?",
    // the focus on 是 (Enter saves); 是 saves the layout ("設定已成功儲存.") and closes, 否 closes keeping the
    // stored layout; an unchanged layout closes unasked. The screen closes with OK however it closes.
    void receiptCloseBoxAsksAsEsc_data()
    {
        // Two columns drive one test body: how the window is closed, and what is answered, where
        // -1 also means that nothing is edited beforehand.
        QTest::addColumn<bool>("closeBox"); // the window's close box, else Esc
        QTest::addColumn<int>("answer");    // -1 nothing changed (not asked), 0 否, 1 是
        QTest::newRow("close box, 是") << true << 1;
        QTest::newRow("close box, 否") << true << 0;
        QTest::newRow("Esc, 是") << false << 1;
        QTest::newRow("Esc, 否") << false << 0;
        QTest::newRow("close box, nothing changed") << true << -1;
    }
    void receiptCloseBoxAsksAsEsc()
    {
        QFETCH(bool, closeBox);
        QFETCH(int, answer);
        CompanyFixture company({.scriptedDialogs = true});
        int2 before = 0;
        {
            TPaymentReceiptForm r;
            r.show();
            QVERIFY(QTest::qWaitForWindowActive(&r));
            // Taken before anything is typed; it is what the row must still hold after no and
            // after an unchanged close.
            before = int2(r.nameRow.top->text().toInt());
            if (answer >= 0) {
                r.nameRow.top->setFocus();
                r.nameRow.top->selectAll();
                QTest::keyClicks(r.nameRow.top, QStringLiteral("37"));
                QVERIFY(r.layoutChanged);
                // Queued only when a change was made, since an unchanged form must close without a
                // question.
                company.dialogs.answer(answer == 1);
            }
            if (closeBox)
                r.close();
            else
                QTest::keyClick(&r, Qt::Key_Escape);
            QVERIFY(!r.isVisible());
            QCOMPARE(r.result(), int(QDialog::Accepted));
            // The exact list of messages, in order: nothing for -1, the question for 0, the
            // question and then the confirmation for 1. The comparison covers every kind of
            // dialog, so an extra one fails too.
            QStringList said;
            if (answer >= 0) said << QStringLiteral("設定已更改, 儲存嗎?");
            if (answer == 1) said << QStringLiteral("設定已成功儲存.");
            QCOMPARE(company.dialogs.texts(), said);
            if (answer >= 0) QVERIFY(company.dialogs.asked.first().flag); // the focus on 是
        }
        db.rollback();
        dbCursor<PaymentReceiptSetup> c;
        QCOMPARE(c.select(), 1);
        // The rollback has dropped anything uncommitted, so 37 is found only if yes really saved
        // it.
        QCOMPARE(c->name.top, answer == 1 ? int2(37) : before);
    }

    // ---- the hand-offs

    void handOffs()
    {
        CompanyFixture company({.scriptedDialogs = true});
        RecordingPrinters printers({QStringLiteral("HP")}, QStringLiteral("HP"));
        UsePrinters use(&printers);
        TPayForm pay;
        pay.FillAccountTabs();
        QVERIFY(pay.chequeAction->isEnabled());
        pay.partyName->setText(QStringLiteral("大興"));
        pay.description->setText(QStringLiteral("六月"));
        // Cells are addressed by column and then row. The amount goes into column 3 of row 1, and
        // CalculateTotals has to run before the cheque is asked for.
        pay.grid->setCell(0, 1, QStringLiteral("1210"));
        pay.grid->setCell(3, 1, QStringLiteral("1,234.50"));
        pay.CalculateTotals();
        // The checks run inside the opened cheque screen. The amount arrives without its comma as
        // 1234.50, and the panel formats it again as 1,234.50. The handler must close the screen,
        // or chequeActionExecute would not return.
        expectModal<TChequeHKPrintForm>([](TChequeHKPrintForm* f) {
            QCOMPARE(f->panel->label("payee")->text(), QStringLiteral("大興"));
            QCOMPARE(f->description->text(), QStringLiteral("六月"));
            QCOMPARE(f->chequeAmount->text(), QStringLiteral("1234.50"));
            QCOMPARE(f->panel->label("amount")->text(), QStringLiteral("1,234.50"));
            f->exitActionExecute();
        });
        pay.chequeActionExecute();

        TReceiveForm receive;
        QVERIFY(receive.receiptButton->isEnabled());
        receive.partyName->setText(QStringLiteral("陳大文"));
        // The bank, the cheque number and the amount come from columns 1 to 3 of the receive grid,
        // the name and the date from fields of the form.
        receive.grid->setCell(1, 1, QStringLiteral("匯豐"));
        receive.grid->setCell(2, 1, QStringLiteral("CHQ 12"));
        receive.grid->setCell(3, 1, QStringLiteral("1,000.01"));
        receive.transDate->setDate(QDate(2024, 6, 3));
        expectModal<TPaymentReceiptForm>([](TPaymentReceiptForm* f) {
            QCOMPARE(f->name->text(), QStringLiteral("陳大文"));
            QCOMPARE(f->date->text(), QStringLiteral("2024/06/03"));
            QCOMPARE(f->cheque->text(), QStringLiteral("CHQ 12"));
            // One cent takes the singular, CENT ONE, where other amounts have CENTS.
            QCOMPARE(f->amountText->text(), QStringLiteral("ONE THOUSAND AND CENT ONE ONLY"));
            f->exitActionExecute();
        });
        receive.receiptButtonClick();
    }
};

QTEST_MAIN(ChequeScreensTest)
#include "tst_ChequeScreens.moc"
