// The party document screens driven by keys from the main window: each list opens on its key, a
// document is typed in (party look-up, the grid's walk, F4), the insert loop carries the date, a
// document reopens for a change in its mode and is deleted; the printed fallback page and the
// hand-off to a recording cheque printer; the template road; the lists' filters, prints and
// deletion refusals; typed documents that Esc or the close box never drop unasked, Enter on the question
// saving them; every key typed after a click on a cell or Enter counted at a person's pace and at full
// speed, an input method's text too, and F4 on empty lines refused in words; offered amounts clicked and
// typed over, a search key left by a click.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <memory>

#include "DrawnTexts.h"
#include "GridEditor.h"
#include "PageChecks.h"
#include "PartyFixture.h"
#include "TestMainWindow.h"
#include "WhenModal.h"
#include "RecordBuilders.h"
#include "output/TPrintPreviewForm.h"
#include "output/TPrintPreviewUForm.h"
#include "output/TReportDesignerForm.h"
#include "output/TemplateScreens.h"
#include "parties/PartyBalanceCheck.h"
#include "parties/PartyPosting.h"
#include "parties/TPartyDocumentForm.h"
#include "parties/TPartyDocumentListForm.h"
#include "platform/PageRenderer.h"
#include "platform/StringGrid.h"
#include "shell/ALEdit.h"
#include "shell/DateField.h"
#include "core/Core.h"
#include "app/TMainForm.h"
#include "YesNoAnswer.h"

Q_DECLARE_METATYPE(PartyDocumentKind)

namespace {
void press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* window = w->window();
    QApplication::setActiveWindow(window);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key(key), mods);
}

// Every text on the pages: text items and table cells.
QStringList pageTexts(const PageDocument& doc)
{
    QStringList out;
    for (int p = 0; p < doc.pageCount(); ++p) {
        for (const PageItem* item : doc.page(p).itemsOf(PageItem::Text)) out << item->text;
        for (const PageItem* item : doc.page(p).itemsOf(PageItem::Table))
            for (const auto& row : item->table.rows)
                for (const PageTableCell& c : row) out << c.text;
    }
    return out;
}

void typeText(QWidget* w, const QString& text)
{
    for (QChar ch : text) QTest::keyClick(w, ch.toLatin1());
}

// Party P1 (大興) picked by its id with Enter, then the code cell of line 1 open for typing.
void pickPartyAndOpenLine1(TPartyDocumentForm* form)
{
    form->partyId->setFocus();
    typeText(form->partyId, QStringLiteral("P1"));
    QTest::keyClick(form->partyId, Qt::Key_Return);
    QCOMPARE(form->partyName->text(), QStringLiteral("大興"));
    form->grid->setFocus();
    form->grid->setCurrentCell(1, 0);
    form->grid->edit(form->grid->currentIndex());
}

// A new entry form of the kind numbered `number`, shown and active, party P1 picked by its id and Enter;
// none when the focus did not then go to the description.
std::unique_ptr<TPartyDocumentForm> shownWithParty(PartyDocumentKind kind, int number)
{
    std::unique_ptr<TPartyDocumentForm> form(makePartyDocumentForm(kind, nullptr));
    form->FillAccountTabs();
    form->id->setText(QString::number(number));
    form->show();
    QApplication::setActiveWindow(form.get());
    if (!QTest::qWaitForWindowActive(form.get())) return nullptr;
    form->partyId->setFocus();
    typeText(form->partyId, QStringLiteral("P1"));
    QTest::keyClick(form->partyId, Qt::Key_Return);
    if (QApplication::focusWidget() != form->description) return nullptr;
    return form;
}

// The document's pages as a PDF, read back.
QString pdfOf(const PageDocument& doc, const QString& path)
{
    QString error;
    if (!PageRenderer::writePdf(doc, path, &error)) return QStringLiteral("PDF failed: ") + error;
    return pdfText(path);
}

// A stored document of the kind: one line of `amount` on `code`, numbered `number`.
oid_t storeDocument(PartyDocumentKind kind, const QString& partyId, int number, const tavixTDateTime& when,
                    const QString& code, const QString& amount, const QString& description = QString())
{
    PartyDocumentDraft d;
    d.kind = kind;
    d.idText = QString::number(number);
    d.when = when;
    d.partyId = partyId;
    d.description = description;
    d.rows.resize(2);
    d.rows[1] = {code, QString(), QString(), amount};
    const PartyPostResult r = PartyPosting::save(d);
    if (!r.stored()) qWarning("document not stored");
    return r.link;
}

// Party P1's invoice of `amount` (voucher 1) for a settlement of kind `t` to go against: a payable for a
// payment, a receivable for a receipt.
oid_t storeInvoiceToSettle(const PartyDocumentTraits& t, const QString& amount)
{
    const PartyDocumentKind invoice =
        t.party == PartyKind::Supplier ? PartyDocumentKind::Payable : PartyDocumentKind::Receivable;
    return storeDocument(invoice, QStringLiteral("P1"), 1, tavixTDateTime(2024, 1, 1, 9, 0, 0),
                         QStringLiteral("3100"), amount);
}

// Party P1 (大興) of the kind's party, with an invoice of 500 for a settlement to go against, committed; then
// a new entry form of the kind, shown with P1 picked (shownWithParty), and the number it takes.
std::unique_ptr<TPartyDocumentForm> shownForNewDocument(PartyDocumentKind kind, int& number)
{
    const PartyDocumentTraits& t = PartyDocumentTraits::of(kind);
    PartyFixture::addParty(t.party, 0, QStringLiteral("P1"), QStringLiteral("大興"));
    if (t.settlement && !storeInvoiceToSettle(t, QStringLiteral("500"))) return nullptr;
    db.commit();
    number = t.settlement ? 2 : 1;
    return shownWithParty(kind, number);
}

// Each kind with an account its lines are typed on.
struct KindAndCode {
    PartyDocumentKind kind;
    const char* name;
    const char* code;
};
const KindAndCode kindsAndCodes[] = {{PartyDocumentKind::Payable, "payable", "6100"},
                                     {PartyDocumentKind::Receivable, "receivable", "4100"},
                                     {PartyDocumentKind::Payment, "payment", "1210"},
                                     {PartyDocumentKind::Receipt, "receipt", "1210"}};

// The grid's column as texts, rows 1 on.
QStringList column(const TStringGrid& grid, int col)
{
    QStringList out;
    for (int r = 1; r < grid.rowCount(); ++r) out << grid.cell(col, r);
    return out;
}

// Types a text into the current grid cell's editor and presses Enter.
void typeCell(TStringGrid* grid, const QString& text)
{
    QLineEdit* editor = cellEditor(grid);
    QWidget* target = editor ? static_cast<QWidget*>(editor) : grid;
    if (editor) editor->selectAll();
    typeText(target, text);
    QTest::keyClick(cellEditor(grid) ? static_cast<QWidget*>(cellEditor(grid)) : grid, Qt::Key_Return);
}
} // namespace

class tst_PartyDocumentScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each list from its key: one document typed in, the loop's next form with the next number and
    // the same date, Esc; the list shows it; the balance moved; F4 deletes it again.
    void enterAndDeleteByKeys_data()
    {
        QTest::addColumn<PartyDocumentKind>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("code");
        QTest::newRow("receivables Ctrl+B") << PartyDocumentKind::Receivable << int(Qt::Key_B) << "應收列表"
                                            << "4100";
        QTest::newRow("receipts Ctrl+R") << PartyDocumentKind::Receipt << int(Qt::Key_R) << "收款列表"
                                         << "1210";
        QTest::newRow("payables Ctrl+A") << PartyDocumentKind::Payable << int(Qt::Key_A) << "應付列表"
                                         << "6100";
        QTest::newRow("payments Ctrl+P") << PartyDocumentKind::Payment << int(Qt::Key_P) << "付款列表"
                                         << "1210";
    }
    void enterAndDeleteByKeys()
    {
        QFETCH(PartyDocumentKind, kind);
        QFETCH(int, key);
        QFETCH(QString, title);
        QFETCH(QString, code);
        PartyFixture f;
        const PartyDocumentTraits& t = PartyDocumentTraits::of(kind);
        const oid_t party = PartyFixture::addParty(t.party, 0, QStringLiteral("P1"), QStringLiteral("大興"));
        if (t.settlement) {
            // The opening 500 as an invoice (voucher 1), so that the books agree.
            PartyDocumentDraft opening;
            opening.kind = t.party == PartyKind::Supplier ? PartyDocumentKind::Payable : PartyDocumentKind::Receivable;
            opening.idText = QStringLiteral("1");
            opening.when = tavixTDateTime(2024, 1, 1, 9, 0, 0);
            opening.partyId = QStringLiteral("P1");
            opening.rows.resize(2);
            opening.rows[1] = {QStringLiteral("3100"), QString(), QString(), QStringLiteral("500")};
            QVERIFY(PartyPosting::save(opening).stored());
        }
        db.commit();
        TMainForm main(nullptr, companyWindowOptions(f.dir.path()));
        QVERIFY(showActive(main));

        QString seenTitle, nextNumber, listed;
        QDate carried;
        int forms = 0;
        std::function<void(TPartyDocumentForm*)> enter = [&](TPartyDocumentForm* form) {
            ++forms;
            if (forms == 2) { // the loop's next form
                nextNumber = form->id->text();
                carried = form->transDate->date();
                press(form, Qt::Key_Escape);
                return;
            }
            watchModal<TPartyDocumentForm>(enter);
            form->transDate->setDate(QDate(2024, 6, 3));
            pickPartyAndOpenLine1(form);
            typeCell(form->grid, code);      // code -> description
            typeCell(form->grid, QString()); // description -> amount (a settlement suggests 500.00)
            QCOMPARE(form->grid->cell(3, 1), t.settlement ? QStringLiteral("500.00") : QString());
            QVERIFY(cellEditor(form->grid));
            typeCell(form->grid, QStringLiteral("100+50"));
            QCOMPARE(form->grid->cell(3, 1), QStringLiteral("150.00"));
            QCOMPARE(form->totalDebit->text(), QStringLiteral("150.00"));
            press(form, Qt::Key_F4);
        };
        watchModal<TPartyDocumentListForm>([&](TPartyDocumentListForm* list) {
            seenTitle = list->windowTitle();
            list->transDate->setDate(QDate(2024, 1, 1));
            watchModal<TPartyDocumentForm>(enter);
            press(list, Qt::Key_F2);
            listed = list->grid->cell(1, 1) + QLatin1Char('|') + list->grid->cell(list->grid->colCount() - 1, 1);
            list->grid->setCurrentCell(1, 1);
            list->grid->selectRow(1);
            f.dialogs.answer(true);
            press(list, Qt::Key_F4);
            press(list, Qt::Key_Escape);
        });
        f.dialogs.responder = nullptr;
        QTest::keyClick(&main, Qt::Key(key), Qt::ControlModifier);
        main.hide();

        QCOMPARE(seenTitle, title);
        QCOMPARE(forms, 2);
        const int number = t.settlement ? 2 : 1;
        QCOMPARE(nextNumber, QString::number(number + 1));
        QCOMPARE(carried, QDate(2024, 6, 3));
        QCOMPARE(listed, QString::number(number) + QStringLiteral("|150.00"));
        QVERIFY(f.dialogs.texts().last().endsWith(QString::number(number) + QStringLiteral("' 嗎?")));
        // Deleted: the balance is back and the books agree.
        QCOMPARE(PartyFixture::party(t.party, party).amount, t.settlement ? 500.0 : 0.0);
        QCOMPARE(voucherCount(), t.settlement ? 1 : 0);
        QVERIFY2(PartyBalanceCheck::problems().isEmpty(), qPrintable(PartyBalanceCheck::problems().join('\n')));
    }

    // A direct payment reopens in direct mode with its asset account; a change to against the
    // balance is saved from the form.
    void directPaymentReopens()
    {
        PartyFixture f;
        const oid_t s = PartyFixture::addParty(PartyKind::Supplier, 0, QStringLiteral("P1"), QStringLiteral("大興"));
        PartyDocumentDraft d;
        d.kind = PartyDocumentKind::Payment;
        d.idText = QStringLiteral("5");
        d.when = tavixTDateTime(2024, 6, 3, 9, 0, 0);
        d.partyId = QStringLiteral("P1");
        d.rows.resize(3);
        d.rows[1] = {QStringLiteral("6100"), QString(), QString(), QStringLiteral("80")};
        d.direct = true;
        d.assetAccount = accountByCode(1222).getOid();
        QVERIFY(PartyPosting::save(d).stored());
        db.commit();
        TPayListForm list;
        list.transDate->setDate(QDate(2024, 1, 1));
        list.Search();
        QCOMPARE(list.grid->rowCount(), 2);
        list.grid->setCurrentCell(1, 1);
        bool checked = false;
        QString asset;
        expectModal<TPartyDocumentForm>([&](TPartyDocumentForm* form) {
            checked = form->direct->isChecked() && form->directPanel->isVisible();
            asset = form->assetCat->currentText();
            QCOMPARE(form->grid->cell(3, 1), QStringLiteral("80.00"));
            form->against->click();
            form->YesActionExecute();
        });
        list.updateActionExecute();
        QVERIFY(checked);
        QCOMPARE(asset, QStringLiteral("1222 銀行支票"));
        QCOMPARE(PartyFixture::party(PartyKind::Supplier, s).amount, -80.0);
        QVERIFY(PartyBalanceCheck::problems().isEmpty());
    }

    // The cheque button: disabled with no printer; a registered printer gets the payee and the total.
    void handOffs()
    {
        PartyFixture f;
        PartyFixture::addParty(PartyKind::Supplier, 0, QStringLiteral("P1"), QStringLiteral("大興"));
        {
            TPayForm form;
            QVERIFY(!form.chequeAction->isEnabled());
            QVERIFY(!form.chequeButton->isEnabled());
        }
        ChequeHandOff got;
        lumora::ScreenFactory::instance().registerExtension(lumora::extensions::PayCheque, [&got](QWidget* w) {
            got = ::chequeHandOff(*qobject_cast<TPartyDocumentForm*>(w));
        });
        TPayForm form;
        form.FillAccountTabs();
        QVERIFY(form.chequeAction->isEnabled());
        form.partyName->setText(QStringLiteral("大興"));
        form.description->setText(QStringLiteral("六月"));
        form.grid->setCell(0, 1, QStringLiteral("1210"));
        form.grid->setCell(3, 1, QStringLiteral("1,234.50"));
        form.CalculateTotals();
        form.chequeActionExecute();
        lumora::ScreenFactory::instance().unregisterExtension(lumora::extensions::PayCheque);
        QCOMPARE(got.amount, QStringLiteral("1234.50"));
        QCOMPARE(got.payee, QStringLiteral("大興"));
        QCOMPARE(got.description, QStringLiteral("六月"));

        TReceiveForm receipt;
        QVERIFY(!receipt.receiptButton->isEnabled());
        receipt.grid->setCell(1, 1, QStringLiteral("銀行"));
        receipt.grid->setCell(2, 1, QStringLiteral("CHQ 12"));
        receipt.grid->setCell(3, 1, QStringLiteral("1,234.50"));
        receipt.transDate->setDate(QDate(2024, 6, 3));
        const ReceiptHandOff r = receiptHandOff(receipt);
        QCOMPARE(r.amount, QStringLiteral("1234.5"));
        QCOMPARE(r.bank, QStringLiteral("銀行"));
        QCOMPARE(r.cheque, QStringLiteral("CHQ 12"));
        QCOMPARE(r.date, QStringLiteral("2024/06/03"));
    }

    // Without a template the document prints on the grid printer: the five lines, then the grid;
    // landscape only above 700 px.
    void printsTheFallbackPage()
    {
        PartyFixture f;
        TPayableForm form;
        form.FillAccountTabs();
        form.id->setText(QStringLiteral("12"));
        form.partyId->setText(QStringLiteral("P1"));
        form.partyName->setText(QStringLiteral("大興"));
        form.account->setText(QStringLiteral("2230 應付款項"));
        form.grid->setCell(0, 1, QStringLiteral("6100"));
        form.grid->setCell(1, 1, QStringLiteral("租金"));
        form.grid->setCell(3, 1, QStringLiteral("150.00"));
        QStringList texts;
        bool landscape = true;
        expectModal<TPrintPreviewForm>([&](TPrintPreviewForm* preview) {
            texts = pageTexts(preview->document());
            landscape = preview->GmPreview1->orientation() == QPageLayout::Landscape;
            preview->reject();
        });
        form.printActionExecute();
        QVERIFY(!landscape); // 80 + 200 + 290 + 90 = 660
        const QString all = texts.join(QLatin1Char('\n'));
        QVERIFY2(all.contains(QStringLiteral("傳票編號: 12")), qPrintable(all));
        QVERIFY(all.contains(QStringLiteral("供應商編號: P1   供應商名稱: 大興")));
        QVERIFY(all.contains(QStringLiteral("應付帳戶: 2230 應付款項   總額: 150.00")));
        QVERIFY(all.contains(QStringLiteral("租金")));
        form.grid->setColWidth(2, 331); // 701
        expectModal<TPrintPreviewForm>([&](TPrintPreviewForm* preview) {
            landscape = preview->GmPreview1->orientation() == QPageLayout::Landscape;
            preview->reject();
        });
        form.printActionExecute();
        QVERIFY(landscape);
    }
    // The fallback page read back as PDF: the five lines above the grid.
    void fallbackPageAsPdf()
    {
        PartyFixture f;
        setCompanyNameText(QStringLiteral("測試公司"));
        TReceiveForm form;
        form.FillAccountTabs();
        form.id->setText(QStringLiteral("31"));
        form.transDate->setDate(QDate(2024, 6, 3));
        form.partyId->setText(QStringLiteral("C7"));
        form.partyName->setText(QStringLiteral("永利"));
        form.remark->setText(QStringLiteral("六月收款"));
        form.description->setText(QStringLiteral("貨款"));
        form.grid->setCell(0, 1, QStringLiteral("1210"));
        form.grid->setCell(1, 1, QStringLiteral("現金"));
        form.grid->setCell(3, 1, QStringLiteral("1,200.00"));
        form.direct->click(); // direct mode: the asset account's line
        QVERIFY(form.assetCat->count() > 0);
        const QString asset = form.assetCat->currentText();
        QString text;
        expectModal<TPrintPreviewForm>([&](TPrintPreviewForm* preview) {
            text = pdfOf(preview->document(), f.dir.filePath(QStringLiteral("receipt.pdf")));
            preview->reject();
        });
        form.printActionExecute();
        for (const QString& part :
             {QStringLiteral("測試公司"), QStringLiteral("收款"), QStringLiteral("31"), QStringLiteral("C7"),
              QStringLiteral("永利"), QStringLiteral("六月收款"), QStringLiteral("貨款"), QStringLiteral("收款帳戶"),
              asset.section(QLatin1Char(' '), 1), QStringLiteral("1,200.00"), QStringLiteral("現金")})
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" not in:\n") + text));
        // The lines come in their order, above the grid.
        QVERIFY(text.indexOf(QStringLiteral("31")) < text.indexOf(QStringLiteral("永利")));
        QVERIFY(text.indexOf(QStringLiteral("六月收款")) < text.indexOf(QStringLiteral("收款帳戶")));
        QVERIFY(text.indexOf(QStringLiteral("收款帳戶")) < text.indexOf(QStringLiteral("現金")));
    }

    // Every kind's page dates the document as the program does, whatever the locale: typed with
    // single digits, printed yyyy/MM/dd.
    void fallbackPageDate_data()
    {
        QTest::addColumn<PartyDocumentKind>("kind");
        QTest::addColumn<QString>("code");
        QTest::newRow("payable") << PartyDocumentKind::Payable << "6100";
        QTest::newRow("receivable") << PartyDocumentKind::Receivable << "4100";
        QTest::newRow("payment") << PartyDocumentKind::Payment << "2230";
        QTest::newRow("receipt") << PartyDocumentKind::Receipt << "1210";
    }
    void fallbackPageDate()
    {
        QFETCH(PartyDocumentKind, kind);
        QFETCH(QString, code);
        PartyFixture f;
        TPartyDocumentForm form(kind, nullptr);
        form.FillAccountTabs();
        form.id->setText(QStringLiteral("8"));
        form.transDate->clear();
        QTest::keyClicks(form.transDate, QStringLiteral("2025/3/7"));
        form.grid->setCell(0, 1, code);
        form.grid->setCell(3, 1, QStringLiteral("150.00"));
        QString text;
        expectModal<TPrintPreviewForm>([&](TPrintPreviewForm* preview) {
            text = pdfOf(preview->document(), f.dir.filePath(QStringLiteral("page.pdf")));
            preview->reject();
        });
        form.printActionExecute();
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("日期: +2025/03/07\\s"))), qPrintable(text));
    }

    // The template road: Ctrl+Alt+F designs fr/TPayableForm.fr3 on the form's fields; F11 then prints
    // through it only the rows with a code, one after another, and the fields by name.
    void templatePrintRoad()
    {
        PartyFixture f;
        TPayableForm form;
        form.FillAccountTabs();
        form.id->setText(QStringLiteral("12"));
        form.remark->setText(QStringLiteral("月底進貨"));
        form.grid->setCell(0, 1, QStringLiteral("6100"));
        form.grid->setCell(2, 1, QStringLiteral("第一行"));
        form.grid->setCell(3, 1, QStringLiteral("100.00"));
        form.grid->setCell(2, 2, QStringLiteral("無科目")); // no code: not printed
        form.grid->setCell(0, 3, QStringLiteral("5100"));
        form.grid->setCell(2, 3, QStringLiteral("第三行"));
        form.grid->setCell(3, 3, QStringLiteral("50.00"));
        const QString path = dataFolderPath(QStringLiteral("fr/TPayableForm.fr3"));
        QVERIFY(!TemplateScreens::templateExists(form));

        expectModal<TReportDesignerForm>(
            [&](TReportDesignerForm* d) {
                QCOMPARE(d->path(), path);
                d->memoAction->trigger();
                watchModal<TemplateTextDialog>([](TemplateTextDialog* t) {
                    QTest::keyClicks(t->textEdit, QStringLiteral("[remark] [debit]"));
                    t->accept();
                });
                d->editMemoText(d->selection().first());
                d->saveAction->trigger();
                d->reject();
            },
            30000);
        form.frAction->trigger();
        QVERIFY(TemplateScreens::templateExists(form));

        QString text, templateName;
        expectModal<TPrintPreviewUForm>([&](TPrintPreviewUForm* p) {
            templateName = p->templateFileName();
            text = pdfOf(p->document(), f.dir.filePath(QStringLiteral("payable.pdf")));
            p->reject();
        });
        form.printAction->trigger();
        QCOMPARE(templateName, path);
        QVERIFY2(text.contains(QStringLiteral("月底進貨 150.00")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("6100")) && text.contains(QStringLiteral("5100")));
        QVERIFY(text.contains(QStringLiteral("第三行")));
        QVERIFY(!text.contains(QStringLiteral("無科目")));
        QVERIFY(f.dialogs.asked.isEmpty());
    }

    // A list's print read back: title, rows and the amount column; the receivables list's 摘要
    // (the balancing line's description) widens it to landscape.
    void listPrints_data()
    {
        QTest::addColumn<PartyDocumentKind>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("payables") << PartyDocumentKind::Payable << "6100" << false;      // 691 px
        QTest::newRow("receivables") << PartyDocumentKind::Receivable << "4100" << true; // 871 px
    }
    void listPrints()
    {
        QFETCH(PartyDocumentKind, kind);
        QFETCH(QString, code);
        QFETCH(bool, landscape);
        PartyFixture f;
        setCompanyNameText(QStringLiteral("測試公司"));
        const PartyDocumentTraits& t = PartyDocumentTraits::of(kind);
        PartyFixture::addParty(t.party, 0, QStringLiteral("P1"), QStringLiteral("大興"));
        storeDocument(kind, QStringLiteral("P1"), 7, tavixTDateTime(2024, 6, 3, 9, 0, 0), code,
                      QStringLiteral("1234.5"), QStringLiteral("六月貨款"));
        db.commit();
        std::unique_ptr<TPartyDocumentListForm> list(kind == PartyDocumentKind::Payable
                                                         ? static_cast<TPartyDocumentListForm*>(new TPayableListForm)
                                                         : new TReceivableListForm);
        list->transDate->setDate(QDate(2024, 1, 1));
        list->Search();
        QCOMPARE(list->grid->rowCount(), 2);
        const bool receivables = kind == PartyDocumentKind::Receivable;
        QCOMPARE(list->grid->cell(6, 0), receivables ? QStringLiteral("摘要") : QStringLiteral("應付金額"));
        if (receivables) QCOMPARE(list->grid->cell(6, 1), QStringLiteral("六月貨款"));
        QCOMPARE(list->grid->cell(list->grid->colCount() - 1, 1), QStringLiteral("1,234.50"));
        QString text;
        bool wide = !landscape;
        expectModal<TPrintPreviewUForm>([&](TPrintPreviewUForm* p) {
            wide = p->GmPreview1->orientation() == QPageLayout::Landscape;
            text = pdfOf(p->document(), f.dir.filePath(QStringLiteral("list.pdf")));
            p->reject();
        });
        list->printActionExecute();
        QCOMPARE(wide, landscape);
        for (const QString& part : {QStringLiteral("測試公司"), QString::fromUtf8(t.listCaption),
                                    QStringLiteral("大興"), QStringLiteral("1,234.50")})
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" not in:\n") + text));
        QCOMPARE(text.contains(QStringLiteral("六月貨款")), receivables);
    }

    // The receivables list at the default widths: every title, the date and an amount past a million read whole.
    void listTitlesAndFiguresWhole()
    {
        PartyFixture f;
        PartyFixture::addParty(PartyKind::Customer, 0, QStringLiteral("P1"), QStringLiteral("大興"));
        storeDocument(PartyDocumentKind::Receivable, QStringLiteral("P1"), 7, tavixTDateTime(2024, 6, 3, 9, 0, 0),
                      QStringLiteral("4100"), QStringLiteral("1234567.5"), QStringLiteral("六月貨款"));
        db.commit();
        TReceivableListForm list;
        list.transDate->setDate(QDate(2024, 1, 1));
        list.Search();
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(list.grid->cell(7, 1), QStringLiteral("1,234,567.50"));
        for (int c = 1; c < list.grid->colCount(); ++c)
            for (int r : {0, 1}) {
                if (r == 1 && c != 4 && c != 7) continue;
                const ShownCell shown = shownCell(list.grid, list.grid->model()->index(r, c));
                QVERIFY2(shown.whole && shown.text == list.grid->cell(c, r), qPrintable(shown.text));
            }
    }

    // A party id with an apostrophe typed into the list's filter is matched as typed.
    void partyIdWithApostrophe()
    {
        PartyFixture f;
        PartyFixture::addParty(PartyKind::Supplier, 0, QStringLiteral("O'NEIL"), QStringLiteral("歐尼爾"));
        PartyFixture::addParty(PartyKind::Supplier, 0, QStringLiteral("O"), QStringLiteral("大興"));
        storeDocument(PartyDocumentKind::Payable, QStringLiteral("O'NEIL"), 1, tavixTDateTime(2024, 6, 3, 9, 0, 0),
                      QStringLiteral("6100"), QStringLiteral("10"));
        storeDocument(PartyDocumentKind::Payable, QStringLiteral("O"), 2, tavixTDateTime(2024, 6, 4, 9, 0, 0),
                      QStringLiteral("6100"), QStringLiteral("20"));
        db.commit();
        TPayableListForm list;
        list.transDate->setDate(QDate(2024, 1, 1));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.Search();
        QCOMPARE(column(*list.grid, 1), (QStringList{"1", "2"}));
        list.partyId->setFocus();
        QTest::keyClicks(list.partyId, QStringLiteral("o'neil"));
        QTest::keyClick(list.partyId, Qt::Key_Return);
        QCOMPARE(list.partyId->text(), QStringLiteral("O'NEIL"));
        QCOMPARE(column(*list.grid, 1), QStringList{"1"});
        QCOMPARE(column(*list.grid, 3), QStringList{"歐尼爾"});
        QVERIFY(f.dialogs.asked.isEmpty());
        list.reject();
    }

    // F4 on each list: nothing selected, a closed document, a voucher of another type, and No are
    // refused with the list's words and change nothing; Yes deletes.
    void deletionRefusals_data()
    {
        QTest::addColumn<PartyDocumentKind>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("otherType");
        QTest::addColumn<QString>("question");
        QTest::newRow("payments") << PartyDocumentKind::Payment << "1210"
                                  << "這不是付款帳, 不能在此刪除."
                                  << "刪除 '";
        QTest::newRow("receipts") << PartyDocumentKind::Receipt << "1210"
                                  << "這不是收款帳, 不能在此刪除."
                                  << "刪除傳票編號 '";
        QTest::newRow("payables") << PartyDocumentKind::Payable << "6100"
                                  << ""
                                  << "刪除傳票編號 '";
        QTest::newRow("receivables") << PartyDocumentKind::Receivable << "4100"
                                     << ""
                                     << "刪除傳票編號 '";
    }
    void deletionRefusals()
    {
        QFETCH(PartyDocumentKind, kind);
        QFETCH(QString, code);
        QFETCH(QString, otherType);
        QFETCH(QString, question);
        PartyFixture f;
        const PartyDocumentTraits& t = PartyDocumentTraits::of(kind);
        const oid_t party = PartyFixture::addParty(t.party, 0, QStringLiteral("P1"), QStringLiteral("大興"));
        storeDocument(kind, QStringLiteral("P1"), 5, tavixTDateTime(2024, 6, 3, 9, 0, 0), code, QStringLiteral("80"));
        storeDocument(kind, QStringLiteral("P1"), 6, tavixTDateTime(2024, 6, 12, 9, 0, 0), code, QStringLiteral("20"));
        storeClosing(tavixTDateTime(2024, 6, 3, 9, 0, 0)); // exactly document 5's stamp
        db.commit();
        const double balance = PartyFixture::party(t.party, party).amount;
        std::unique_ptr<TPartyDocumentListForm> list(new TPartyDocumentListForm(kind, nullptr));
        list->transDate->setDate(QDate(2024, 1, 1));
        list->Search();
        QCOMPARE(column(*list->grid, 1), (QStringList{"5", "6"}));

        const auto selectRow = [&](int row) {
            list->grid->clearSelection();
            list->grid->setCurrentCell(row, 1);
            list->grid->selectRow(row);
        };
        const auto refusedWith = [&](const QString& words) {
            const int before = f.dialogs.asked.size();
            list->deleteActionExecute();
            const bool said = f.dialogs.asked.size() == before + 1 && f.dialogs.texts().last() == words;
            if (!said) qWarning() << "said:" << f.dialogs.texts();
            return said;
        };
        // Nothing selected.
        list->grid->clearSelection();
        list->grid->setCurrentCell(-1, -1);
        QVERIFY(refusedWith(QStringLiteral("沒有選擇資料.")));
        // Closed: at exactly the closing's stamp.
        selectRow(1);
        QVERIFY(refusedWith(QStringLiteral("這傳票已年結, 不能刪除.")));
        // No.
        selectRow(2);
        f.dialogs.answer(false);
        QVERIFY(refusedWith(question + QStringLiteral("6' 嗎?")));
        // Another type (a settlement's list shows the link whatever its voucher's type).
        if (!otherType.isEmpty()) {
            dbStatement(QStringLiteral("UPDATE GeneralLedger SET type = 1 WHERE id = 6")).execute();
            db.commit();
            QVERIFY(refusedWith(otherType));
            dbStatement(QStringLiteral("UPDATE GeneralLedger SET type = %1 WHERE id = 6").arg(t.type)).execute();
            db.commit();
        }
        QCOMPARE(column(*list->grid, 1), (QStringList{"5", "6"}));
        QCOMPARE(voucherCount(), 2);
        QCOMPARE(PartyFixture::party(t.party, party).amount, balance);
        // Yes.
        selectRow(2);
        f.dialogs.answer(true);
        list->deleteActionExecute();
        QCOMPARE(column(*list->grid, 1), QStringList{"5"});
        QCOMPARE(voucherCount(), 1);
        QVERIFY2(PartyBalanceCheck::problems().isEmpty(), qPrintable(PartyBalanceCheck::problems().join('\n')));
    }

    // Each kind's form, opened by its list for a new document or a change, then closed by Esc or the
    // close box: an empty form and an unchanged document close unasked; typed lines, a remark or a
    // changed line ask "<caption>尚未儲存, 儲存嗎?"; no closes with nothing stored, yes stores the
    // document as typed (a new one closes without a fresh form after it), a refused save keeps the form.
    void typedDocumentAskedBeforeClosing_data()
    {
        QTest::addColumn<PartyDocumentKind>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("typed"); // lines, remark, empty, unchanged, changed
        QTest::addColumn<bool>("closeBox");
        QTest::addColumn<int>("answer"); // -1 not asked, 0 no, 1 yes
        const struct {
            const char* name;
            const char* typed;
            bool closeBox;
            int answer;
        } cases[] = {{"lines, Esc, no", "lines", false, 0},        {"lines, close box, yes", "lines", true, 1},
                     {"remark only, Esc, yes", "remark", false, 1}, {"empty, close box", "empty", true, -1},
                     {"unchanged, Esc", "unchanged", false, -1},     {"changed, Esc, yes", "changed", false, 1},
                     {"changed, close box, no", "changed", true, 0}};
        for (const auto& k : kindsAndCodes)
            for (const auto& c : cases)
                QTest::addRow("%s: %s", k.name, c.name) << k.kind << QString::fromLatin1(k.code)
                                                        << QString::fromLatin1(c.typed) << c.closeBox << c.answer;
    }
    void typedDocumentAskedBeforeClosing()
    {
        QFETCH(PartyDocumentKind, kind);
        QFETCH(QString, code);
        QFETCH(QString, typed);
        QFETCH(bool, closeBox);
        QFETCH(int, answer);
        PartyFixture f;
        const PartyDocumentTraits& t = PartyDocumentTraits::of(kind);
        const oid_t party = PartyFixture::addParty(t.party, 0, QStringLiteral("P1"), QStringLiteral("大興"));
        // A balance of 5,000 from an invoice (voucher 1): a settlement goes against it.
        if (t.settlement) QVERIFY(storeInvoiceToSettle(t, QStringLiteral("5000")));
        const bool change = typed == QLatin1String("unchanged") || typed == QLatin1String("changed");
        const int number = t.settlement ? 2 : 1;
        if (change)
            QVERIFY(storeDocument(kind, QStringLiteral("P1"), number, tavixTDateTime(2024, 6, 3, 9, 0, 0), code,
                                  QStringLiteral("300"), QStringLiteral("June")));
        db.commit();
        const int vouchersBefore = voucherCount();
        const double balanceBefore = PartyFixture::party(t.party, party).amount;

        TPartyDocumentListForm list(kind, nullptr);
        list.transDate->setDate(QDate(2024, 1, 1));
        list.Search();
        int forms = 0;
        bool closed = false, keptTyped = false, yesFirst = false;
        QStringList asked;
        watchModal<TPartyDocumentForm>([&](TPartyDocumentForm* form) {
            ++forms;
            if (typed == QLatin1String("lines") || typed == QLatin1String("remark")) {
                form->remark->setFocus();
                typeText(form->remark, QStringLiteral("Invoice 7"));
            }
            if (typed == QLatin1String("lines")) {
                pickPartyAndOpenLine1(form);
                typeCell(form->grid, code);                      // code -> description
                typeCell(form->grid, QStringLiteral("June"));    // description -> amount
                typeCell(form->grid, QStringLiteral("1,000+250.50")); // summed: 1,250.50, next line
                QCOMPARE(form->grid->cell(3, 1), QStringLiteral("1,250.50"));
            }
            if (change) {
                form->grid->setFocus();
                form->grid->setCurrentCell(1, 3);
                form->grid->edit(form->grid->currentIndex());
                if (typed == QLatin1String("changed")) {
                    if (QLineEdit* editor = cellEditor(form->grid)) editor->selectAll();
                    typeText(cellEditor(form->grid), QStringLiteral("1,250.50")); // left in its editor
                }
            }
            if (answer >= 0) f.dialogs.answer(answer == 1);
            const int before = f.dialogs.asked.size();
            if (closeBox)
                form->close();
            else
                press(form, Qt::Key_Escape);
            closed = !form->isVisible();
            asked = f.dialogs.texts().mid(before);
            yesFirst = f.dialogs.asked.size() > before && f.dialogs.asked.at(before).flag;
            if (!closed) { // refused: what was typed stays; no leaves it
                keptTyped = form->remark->text() == QStringLiteral("Invoice 7");
                f.dialogs.answer(false);
                press(form, Qt::Key_Escape);
                QVERIFY(!form->isVisible());
            }
        });
        if (change) {
            list.grid->setCurrentCell(1, 1);
            list.updateActionExecute();
        } else {
            list.insertActionExecute();
        }
        QCOMPARE(forms, 1); // a document stored by the question opens no fresh form after it

        const QString question = QString::fromUtf8(t.caption) + QStringLiteral("尚未儲存, 儲存嗎?");
        const bool refused = typed == QLatin1String("remark");
        QCOMPARE(closed, !refused);
        if (answer >= 0) QVERIFY(yesFirst); // the focus on 是: Enter saves
        if (answer < 0)
            QCOMPARE(asked, QStringList());
        else if (refused)
            QCOMPARE(asked, (QStringList{question, QStringLiteral("所有行數的借貸數值不可相等於 0.")}));
        else
            QCOMPARE(asked, QStringList{question});
        if (refused) QVERIFY(keptTyped);

        db.rollback(); // nothing uncommitted counts
        const bool stored = answer == 1 && !refused;
        QCOMPARE(voucherCount(), vouchersBefore + (stored && !change ? 1 : 0));
        const double moved = stored ? (change ? 1250.5 - 300 : 1250.5) : 0;
        const double balance = PartyFixture::party(t.party, party).amount;
        QCOMPARE(qAbs(balance - balanceBefore), moved);
        QVERIFY2(PartyBalanceCheck::problems().isEmpty(), qPrintable(PartyBalanceCheck::problems().join('\n')));
        if (!stored && !change) return;
        const auto v = storedVoucher(number);
        QVERIFY(v.found);
        QCOMPARE(std::get<0>(v.lines[0]), code.toInt());
        QCOMPARE(std::get<1>(v.lines[0]), change ? QString() : QStringLiteral("June"));
        QCOMPARE(qAbs(std::get<2>(v.lines[0])), stored ? 1250.5 : 300.0);
        if (stored && !change) QCOMPARE(v.header.remark, QStringLiteral("Invoice 7"));
        if (stored && change) QCOMPARE(list.grid->cell(list.grid->colCount() - 1, 1), QStringLiteral("1,250.50"));
    }

    void enterOnTheQuestionSaves_data()
    {
        QTest::addColumn<PartyDocumentKind>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("how"); // YesNoAnswer::How
        for (const auto& k : kindsAndCodes)
            QTest::addRow("%s, Enter", k.name) << k.kind << QString::fromLatin1(k.code) << int(YesNoAnswer::Enter);
        QTest::newRow("payable, Esc") << PartyDocumentKind::Payable << "6100" << int(YesNoAnswer::Escape);
    }

    // Each kind's new document typed with keys, then Esc: the program's own yes/no dialog asks
    // "<caption>尚未儲存, 儲存嗎?" with the focus on 是. Enter stores the document as typed and the form
    // closes; Esc closes it with nothing stored.
    void enterOnTheQuestionSaves()
    {
        QFETCH(PartyDocumentKind, kind);
        QFETCH(QString, code);
        QFETCH(int, how);
        PartyFixture f;
        ModalDialogs real;
        const ScopedService<DialogService> useReal(&real);
        const PartyDocumentTraits& t = PartyDocumentTraits::of(kind);
        const oid_t party = PartyFixture::addParty(t.party, 0, QStringLiteral("P1"), QStringLiteral("大興"));
        if (t.settlement) QVERIFY(storeInvoiceToSettle(t, QStringLiteral("5000")));
        db.commit();
        const int number = t.settlement ? 2 : 1;
        const double balanceBefore = PartyFixture::party(t.party, party).amount;
        const std::unique_ptr<TPartyDocumentForm> form = shownWithParty(kind, number);
        QVERIFY(form);
        QTest::keyClick(form->description, Qt::Key_Return); // -> line 1's code
        for (const QString& typed : {code, QStringLiteral("June"), QStringLiteral("1,250.50")}) {
            QVERIFY(typePaced(form.get(), typed, 0, 0)); // code, description, amount, then the next line
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        YesNoAnswer question;
        answerYesNo(question, YesNoAnswer::How(how));
        press(form.get(), Qt::Key_Escape);
        QCOMPARE(question.asked, QString::fromUtf8(t.caption) + QStringLiteral("尚未儲存, 儲存嗎?"));
        QCOMPARE(question.focused, QStringLiteral("YesButton"));
        QVERIFY(!form->isVisible());
        db.rollback(); // nothing uncommitted counts
        const bool stored = how == YesNoAnswer::Enter;
        QCOMPARE(qAbs(PartyFixture::party(t.party, party).amount - balanceBefore), stored ? 1250.5 : 0.0);
        const auto v = storedVoucher(number);
        QCOMPARE(v.found, stored);
        if (!stored) return;
        const auto typed = std::find_if(v.lines.cbegin(), v.lines.cend(),
                                        [&](const auto& line) { return std::get<0>(line) == code.toInt(); });
        QVERIFY(typed != v.lines.cend());
        QCOMPARE(std::get<1>(*typed), QStringLiteral("June"));
        QCOMPARE(qAbs(std::get<2>(*typed)), 1250.5);
        QVERIFY2(PartyBalanceCheck::problems().isEmpty(), qPrintable(PartyBalanceCheck::problems().join('\n')));
    }

    void totalWholeWhenNarrowed_data()
    {
        QTest::addColumn<PartyDocumentKind>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("window");
        for (const auto& k : kindsAndCodes)
            for (const auto& [screen, window] : {std::pair{QSize(1024, 768), QSize(560, 740)},
                                                 std::pair{QSize(1280, 800), QSize(600, 770)},
                                                 std::pair{QSize(1024, 768), QSize(330, 740)}})
                QTest::addRow("%s, %d px of %dx%d", k.name, window.width(), screen.width(), screen.height())
                    << k.kind << QString::fromLatin1(k.code) << screen << window;
    }

    // Each kind's form made narrower than its controls ask for, as a window manager makes it (two windows side
    // by side; a window as narrow as a list's), a line typed there: the document's total reads whole beside
    // its caption; at the widths two windows side by side leave, so does the party's balance owed in its box,
    // no other control over it. Back at the screen's width, the total stands where it stood.
    void totalWholeWhenNarrowed()
    {
        QFETCH(PartyDocumentKind, kind);
        QFETCH(QString, code);
        QFETCH(QSize, screen);
        QFETCH(QSize, window);
        PartyFixture f;
        const PartyDocumentTraits& t = PartyDocumentTraits::of(kind);
        PartyFixture::addParty(t.party, 0, QStringLiteral("P1"), QStringLiteral("大興"), 1385117.63);
        db.commit();
        const std::unique_ptr<TPartyDocumentForm> form = shownWithParty(kind, 1);
        QVERIFY(form);
        QVERIFY(sizeAsWindowManager(form.get(), screen));
        const QPoint at = form->totalDebit->pos();
        const auto cut = [&] {
            QCoreApplication::processEvents(); // the window laid out again, as it is before a person sees it
            QStringList faults{figureNotWhole(form->totalDebit, QStringLiteral("總計:"))};
            if (form->width() < 560) return faults.join(QString()).trimmed();
            const TALEdit* box = form->amount;
            const QRect inWindow(box->mapTo(form.get(), QPoint(0, 0)), box->size());
            QStringList over;
            for (const QWidget* w : box->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (w != box && w->isVisible() && w->geometry().intersects(box->geometry())) over << w->objectName();
            if (!form->rect().contains(inWindow) || !over.isEmpty() ||
                box->fontMetrics().horizontalAdvance(box->text()) > box->width() - 8)
                faults << QStringLiteral("amount \"%1\" in a box %2 wide at %3 of a window %4 wide, under %5")
                              .arg(box->text())
                              .arg(box->width())
                              .arg(inWindow.x())
                              .arg(form->width())
                              .arg(over.join(QLatin1Char(',')));
            return faults.join(QString()).trimmed();
        };
        QVERIFY(!form->amount->text().isEmpty());
        QCOMPARE(cut(), QString());

        QVERIFY(sizeAsWindowManager(form.get(), window));
        QTest::keyClick(form->description, Qt::Key_Return); // -> line 1's code
        for (const QString& typed : {code, QStringLiteral("June"), QStringLiteral("101,385,117.63")}) {
            QVERIFY(typePaced(form.get(), typed, 0, 0)); // code, description, amount, then the next line
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(form->totalDebit->text(), QStringLiteral("101,385,117.63"));
        QCOMPARE(cut(), QString());

        QVERIFY(sizeAsWindowManager(form.get(), screen));
        QCOMPARE(cut(), QString());
        QCOMPARE(form->totalDebit->pos().y(), at.y());
    }

    // Line 1's account typed right after the grid was reached, as a person types (the first key 100 to
    // 300 ms after a click, 110 ms a key) and at full speed, however the code cell was reached: a click on
    // it while it is the current cell, a click on it from another cell of the line, Enter from the
    // description. No key is lost: the line is stored on the account typed. A document whose lines are
    // all empty is refused at F4 in the voucher form's words, and nothing is stored.
    void everyTypedKeyCounts_data()
    {
        QTest::addColumn<PartyDocumentKind>("kind");
        QTest::addColumn<QString>("reach"); // current, other, enter
        QTest::addColumn<int>("wait");      // ms from the click (or Enter) to the first key
        QTest::addColumn<int>("gap");       // ms between keys
        QTest::addColumn<QString>("code");  // typed; empty: nothing typed
        const struct {
            PartyDocumentKind kind;
            const char* name;
        } kinds[] = {{PartyDocumentKind::Payable, "payable"},
                     {PartyDocumentKind::Receivable, "receivable"},
                     {PartyDocumentKind::Payment, "payment"},
                     {PartyDocumentKind::Receipt, "receipt"}};
        const struct {
            const char* name;
            const char* reach;
            int wait, gap;
            const char* code;
        } cases[] = {{"click on the current cell, 120 ms, a person's pace", "current", 120, 110, "6700"},
                     {"click on the current cell, 300 ms, a person's pace", "current", 300, 110, "6700"},
                     {"click on the current cell, full speed", "current", 0, 0, "6700"},
                     {"click from another cell, 150 ms, a person's pace", "other", 150, 110, "6700"},
                     {"click from another cell, full speed", "other", 0, 0, "6700"},
                     {"Enter from the description, full speed", "enter", 0, 0, "6700"},
                     {"click on the current cell, nothing typed", "current", 0, 0, ""}};
        for (const auto& k : kinds)
            for (const auto& c : cases)
                QTest::addRow("%s: %s", k.name, c.name) << k.kind << QString::fromLatin1(c.reach) << c.wait
                                                        << c.gap << QString::fromLatin1(c.code);
    }
    void everyTypedKeyCounts()
    {
        QFETCH(PartyDocumentKind, kind);
        QFETCH(QString, reach);
        QFETCH(int, wait);
        QFETCH(int, gap);
        QFETCH(QString, code);
        PartyFixture f;
        int number = 0;
        const std::unique_ptr<TPartyDocumentForm> form = shownForNewDocument(kind, number);
        QVERIFY(form);
        const int vouchersBefore = voucherCount();
        QCOMPARE(form->grid->currentIndex(), form->grid->model()->index(1, pcCode));

        if (reach == QLatin1String("other")) {
            clickCell(form->grid, 1, pcDesc);
            waitPastDoubleClick();
        }
        if (reach == QLatin1String("enter"))
            QTest::keyClick(form->description, Qt::Key_Return);
        else
            clickCell(form->grid, 1, pcCode);
        QVERIFY(typePaced(form.get(), code, wait, gap));
        if (!code.isEmpty()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // code -> description
            QCOMPARE(form->grid->cell(pcCode, 1), code);
            QCOMPARE(form->grid->cell(pcName, 1), QStringLiteral("管理費"));
            typeCell(form->grid, QString());           // description -> amount
            typeCell(form->grid, QStringLiteral("10")); // -> the next line
        }
        press(form.get(), Qt::Key_F4);

        db.rollback(); // nothing uncommitted counts
        if (code.isEmpty()) {
            QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("所有行數的借貸數值不可相等於 0.")});
            QVERIFY(form->isVisible());
            QCOMPARE(voucherCount(), vouchersBefore);
            return;
        }
        QCOMPARE(f.dialogs.texts(), QStringList());
        QVERIFY(!form->isVisible());
        const auto v = storedVoucher(number);
        QVERIFY(v.found);
        QCOMPARE(v.lines.size(), 2);
        QCOMPARE(std::get<0>(v.lines[0]), code.toInt());
        QCOMPARE(qAbs(std::get<2>(v.lines[0])), 10.0);
    }

    // Line 1's code typed at a person's pace (150 ms a key) on each kind's form and left by Enter or by a
    // click on the line's amount: a code no tab holds, a text no search key holds, is refused in words, the
    // code as typed with the cursor on it, never filled from the row the tabs showed; F4 says the same and
    // stores nothing; typed again, the line is stored on the account typed.
    void typedCodeRefused_data()
    {
        QTest::addColumn<PartyDocumentKind>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("click");
        for (const auto& k : kindsAndCodes) {
            QTest::addRow("%s: 9999, Enter", k.name) << k.kind << "9999" << false;
            QTest::addRow("%s: x1, left by a click", k.name) << k.kind << "x1" << true;
        }
    }
    void typedCodeRefused()
    {
        QFETCH(PartyDocumentKind, kind);
        QFETCH(QString, typed);
        QFETCH(bool, click);
        PartyFixture f;
        int number = 0;
        const std::unique_ptr<TPartyDocumentForm> form = shownForNewDocument(kind, number);
        QVERIFY(form);
        const int vouchersBefore = voucherCount();
        QTest::keyClick(form->description, Qt::Key_Return);
        QVERIFY(typePaced(form.get(), typed, 0, 150));
        if (click)
            clickCell(form->grid, 1, pcAmount);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        const QString refusal = QStringLiteral("帳戶編號 ") + typed + QStringLiteral(" 不存在.");
        QTRY_COMPARE(f.dialogs.texts(), QStringList{refusal});
        QCOMPARE((QStringList{form->grid->cell(pcCode, 1), form->grid->cell(pcName, 1)}), (QStringList{typed, ""}));
        QCOMPARE(form->grid->currentIndex(), form->grid->model()->index(1, pcCode));
        QVERIFY(cellEditor(form->grid));
        press(form.get(), Qt::Key_F4);
        QCOMPARE(f.dialogs.texts(), (QStringList{refusal, refusal}));
        QVERIFY(form->isVisible());
        db.rollback();
        QCOMPARE(voucherCount(), vouchersBefore);
        cellEditor(form->grid)->selectAll();
        QVERIFY(typePaced(form.get(), QStringLiteral("6700"), 0, 150));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // code -> description
        QCOMPARE(form->grid->cell(pcName, 1), QStringLiteral("管理費"));
        typeCell(form->grid, QString());            // description -> amount
        typeCell(form->grid, QStringLiteral("10")); // -> the next line
        press(form.get(), Qt::Key_F4);
        QVERIFY2(!form->isVisible(), qPrintable(f.dialogs.texts().join(QLatin1Char('|'))));
        db.rollback();
        const auto v = storedVoucher(number);
        QVERIFY(v.found);
        QCOMPARE(std::get<0>(v.lines[0]), 6700);
        QCOMPARE(qAbs(std::get<2>(v.lines[0])), 10.0);
    }

    void entryWithTheMouse_data()
    {
        QTest::addColumn<PartyDocumentKind>("kind");
        QTest::addColumn<QString>("entry"); // offered: the amounts offered clicked; searchKey: a search key left by a click
        QTest::addColumn<qreal>("across");  // where in the cell the click lands (0 its left edge)
        QTest::addColumn<int>("wait");      // ms from the click to the first key
        for (const auto& [kind, name] : {std::pair{PartyDocumentKind::Payment, "payment"},
                                         std::pair{PartyDocumentKind::Receipt, "receipt"}}) {
            for (const int wait : {0, 200, 500})
                QTest::addRow("%s: offered amounts clicked, %d ms", name, wait) << kind << "offered" << 0.5 << wait;
            QTest::addRow("%s: offered amounts clicked near their end", name) << kind << "offered" << 0.9 << 200;
            QTest::addRow("%s: a search key left by a click", name) << kind << "searchKey" << 0.5 << 200;
            for (const int wait : {0, 500})
                QTest::addRow("%s: a search key left by a click on the description, %d ms", name, wait)
                    << kind << "searchKeyDescription" << 0.5 << wait;
        }
    }

    // Against a balance of 150, as a person enters it with the mouse: a click on an amount the walk offers
    // (the balance, then the remainder), its text selected, leaves it selected, so the amount typed replaces
    // it; an account's search key left by a click on the amount is looked up as Enter looks it up; one left
    // by a click on the description offers the remark there, and the description typed replaces it. What is
    // typed is what is stored, in the document, its voucher and the party's balance.
    void entryWithTheMouse()
    {
        QFETCH(PartyDocumentKind, kind);
        QFETCH(QString, entry);
        QFETCH(qreal, across);
        QFETCH(int, wait);
        PartyFixture f;
        const PartyDocumentTraits& t = PartyDocumentTraits::of(kind);
        const oid_t party = PartyFixture::addParty(t.party, 0, QStringLiteral("P1"), QStringLiteral("大興"));
        QVERIFY(storeInvoiceToSettle(t, QStringLiteral("150")));
        dbStatement(QStringLiteral("UPDATE AccCat SET searchKey = 'CASH' WHERE accCode = 1210")).execute();
        db.commit();
        const std::unique_ptr<TPartyDocumentForm> form = shownWithParty(kind, 2);
        QVERIFY(form);
        QTest::keyClick(form->description, Qt::Key_Return); // -> line 1's code
        QList<double> typed;
        if (entry == QLatin1String("offered")) {
            for (const auto& [line, offered, amount] :
                 {std::tuple{1, "150.00", "100"}, std::tuple{2, "50.00", "30"}}) {
                QVERIFY(typePaced(form.get(), QStringLiteral("1210"), 0, 0));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // -> description
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // -> amount, offered
                QCOMPARE(form->grid->currentIndex(), form->grid->model()->index(line, pcAmount));
                QCOMPARE(cellEditor(form->grid)->selectedText(), QString::fromLatin1(offered));
                clickCell(form->grid, line, pcAmount, across);
                QVERIFY(typePaced(form.get(), QString::fromLatin1(amount), wait, 110));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                typed << QString::fromLatin1(amount).toDouble();
            }
        } else if (entry == QLatin1String("searchKeyDescription")) {
            // The remark offered as line 1's description, selected: what is typed replaces it.
            form->remark->setText(QStringLiteral("T8"));
            QVERIFY(typePaced(form.get(), QStringLiteral("CASH"), 0, 150));
            clickCell(form->grid, 1, pcDesc);
            QVERIFY(typePaced(form.get(), QStringLiteral("x"), wait, 150));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // -> amount
            QCOMPARE(form->grid->cell(pcDesc, 1), QStringLiteral("x"));
            QVERIFY(typePaced(form.get(), QStringLiteral("100"), 0, 0));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            typed << 100;
        } else {
            QVERIFY(typePaced(form.get(), QStringLiteral("CASH"), 0, 0));
            clickCell(form->grid, 1, pcAmount);
            QVERIFY(typePaced(form.get(), QStringLiteral("100"), wait, 110));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(form->grid->cell(pcCode, 1), QStringLiteral("1210"));
            QCOMPARE(form->grid->cell(pcName, 1), QStringLiteral("現金"));
            typed << 100;
        }
        press(form.get(), Qt::Key_F4);
        QCOMPARE(f.dialogs.texts(), QStringList());
        db.rollback();
        QVERIFY(!form->isVisible());
        double sum = 0;
        for (const double a : typed) sum += a;
        QCOMPARE(PartyFixture::party(t.party, party).amount, 150 - sum);
        const auto v = storedVoucher(2);
        QVERIFY(v.found);
        double cash = 0;
        for (const auto& [code, description, amount] : v.lines) {
            if (code != 1210) continue;
            cash += qAbs(amount);
            if (entry == QLatin1String("searchKeyDescription")) QCOMPARE(description, QStringLiteral("x"));
        }
        QCOMPARE(cash, sum);
        QVERIFY2(PartyBalanceCheck::problems().isEmpty(), qPrintable(PartyBalanceCheck::problems().join('\n')));
    }

    // A description typed through an input method right after a click on the description cell while it is
    // the current cell goes into the cell whole.
    void inputMethodTextCounts()
    {
        PartyFixture f;
        PartyFixture::addParty(PartyKind::Supplier, 0, QStringLiteral("P1"), QStringLiteral("大興"));
        db.commit();
        const std::unique_ptr<TPartyDocumentForm> form = shownWithParty(PartyDocumentKind::Payable, 1);
        QVERIFY(form);
        clickCell(form->grid, 1, pcDesc);
        waitPastDoubleClick();
        QVERIFY(!cellEditor(form->grid));
        clickCell(form->grid, 1, pcDesc); // the current cell: its editor waits out the double-click interval
        QInputMethodEvent typed;
        typed.setCommitString(QStringLiteral("六月租金"));
        QApplication::sendEvent(QApplication::focusWidget(), &typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(form->grid->cell(pcDesc, 1), QStringLiteral("六月租金"));
    }
};

QTEST_MAIN(tst_PartyDocumentScreens)
#include "tst_PartyDocumentScreens.moc"
