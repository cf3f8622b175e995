// Voucher samples and common descriptions on the voucher form, driven with F5, F6, F8 and F2 as a
// person presses them: stores, replaces (No and Yes), a refused replace that keeps the old lines, a 0
// line, a load into 20 rows, F8 with two and three lines, with nothing chosen and after the chosen
// sample was deleted; the description to the highlighted row with the balancing debit on the selected
// row; and the sample list: order, counts, search, rename, delete, stored widths.

#include <QtTest>

#include "CompanyFixture.h"
#include "RecordBuilders.h"
#include "WhenModal.h"
#include "ledger/vouchers/DescriptionList.h"
#include "ledger/vouchers/TGLDescriptionForm.h"
#include "ledger/vouchers/TGLSampleListForm.h"
#include "ledger/vouchers/TGeneralLedgerForm.h"
#include "ledger/vouchers/VoucherSamples.h"
#include "platform/StringGrid.h"
#include "shell/ALEdit.h"

using namespace lumora;

namespace {

// "code value description" of each stored line of the sample.
QStringList sampleLines(const QString& name)
{
    QStringList out;
    const auto id = VoucherSamples::findByName(name);
    if (!id) return {QStringLiteral("none")};
    const std::optional<StoredSample> sample = VoucherSamples::load(*id);
    for (const SampleLine& l : sample->lines)
        out << QStringLiteral("%1 %2 %3").arg(l.code).arg(l.value).arg(l.description);
    return out;
}

oid_t sampleOf(const QString& name, std::vector<std::pair<int, double>> lines, const QString& remark = QString())
{
    GLSample g;
    g.name = name;
    g.remark = remark;
    const auto ref = insert(g);
    for (const auto& [code, value] : lines) {
        VoucherSample v;
        v.accCat = accountByCode(code);
        v.value = value;
        v.description = QStringLiteral("d%1").arg(code);
        v.glSample = ref;
        insert(v);
    }
    db.commit();
    return ref.getOid();
}

struct ShownForm {
    TGeneralLedgerForm form;
    ShownForm()
    {
        form.FillAccountTabs();
        form.id->setText(QStringLiteral("5"));
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }
    ~ShownForm() { form.reject(); }
    void press(Qt::Key key) { QTest::keyClick(&form, key); }
    QStringList row(int r) const
    {
        QStringList out;
        for (int c = 0; c < 5; ++c) out << form.grid->cell(c, r);
        return out;
    }
};

void chooseSample(int row)
{
    expectModal<TGLSampleListForm>([row](TGLSampleListForm* list) {
        list->selectRow(row);
        list->YesButtonClick();
    });
}

} // namespace

class VoucherSamplesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveReplaceAndRefusal();
    void useLoadsIntoTwentyRows();
    void previousSample();
    void commonDescription();
    void sampleList();
};

void VoucherSamplesTest::saveReplaceAndRefusal()
{
    CompanyFixture f({.scriptedDialogs = true});
    ShownForm s;
    TGeneralLedgerForm& form = s.form;

    // Nothing typed: the form says so.
    s.press(Qt::Key_F5);
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("沒有資料. 請先輸入傳票資料.")});

    form.remark->setText(QStringLiteral("月租"));
    form.setGridRows(
        {VoucherRow{}, VoucherRow{"6100", "租金", "五月", "100", ""}, VoucherRow{"1210", "現金", "", "", "90"}});
    f.dialogs.asked.clear();
    s.press(Qt::Key_F5);
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("借貸未平.")});

    form.grid->setCell(4, 2, QStringLiteral("100"));
    f.dialogs.asked.clear();
    f.dialogs.answer(true, QStringLiteral("月租"));
    s.press(Qt::Key_F5);
    QCOMPARE(f.dialogs.asked.first().value, QStringLiteral("月租")); // the remark proposed
    QCOMPARE(f.dialogs.texts(), (QStringList{"請輸入範本名稱:", "範本 '月租' 成功儲存."}));
    db.rollback(); // committed by the save
    QCOMPARE(sampleLines("月租"), (QStringList{"6100 100 五月", "1210 -100 "}));

    // Three lines, one of them 0; the same name answered No keeps the sample as it was.
    form.setGridRows({VoucherRow{}, VoucherRow{"6100", "", "", "100", ""}, VoucherRow{"1210", "", "", "", "100"},
                      VoucherRow{"6300", "", "", "0", ""}});
    f.dialogs.asked.clear();
    f.dialogs.answer(true, QStringLiteral("月租"));
    f.dialogs.answer(false);
    s.press(Qt::Key_F5);
    QCOMPARE(f.dialogs.texts(), (QStringList{"請輸入範本名稱:", "範本名稱已存在, 取代嗎?"}));
    QCOMPARE(sampleLines("月租").size(), 2);
    // Yes replaces the lines; the 0 line is kept.
    f.dialogs.answer(true, QStringLiteral("月租"));
    f.dialogs.answer(true);
    s.press(Qt::Key_F5);
    QCOMPARE(f.dialogs.texts().last(), QStringLiteral("範本 '月租' 成功儲存."));
    db.rollback();
    QCOMPARE(sampleLines("月租"), (QStringList{"6100 100 ", "1210 -100 ", "6300 0 "}));

    // A parent account refuses the replace: the old lines come back, nothing else is undone.
    storeVoucher(77, tavixTDateTime(QDate(2024, 1, 1)), {{1210, 5}, {4100, -5}}); // written, not committed
    form.setGridRows({VoucherRow{}, VoucherRow{"6100", "", "", "100", ""}, VoucherRow{"1200", "", "", "", "100"}});
    f.dialogs.asked.clear();
    f.dialogs.answer(true, QStringLiteral("月租"));
    f.dialogs.answer(true);
    s.press(Qt::Key_F5);
    QCOMPARE(f.dialogs.texts().last(), QStringLiteral("找不到第2行帳戶編號1200."));
    QCOMPARE(sampleLines("月租"), (QStringList{"6100 100 ", "1210 -100 ", "6300 0 "}));
    QVERIFY(storedVoucher(77).found);
    db.rollback();

    // The 0 line loads back with "0" as its credit.
    form.lastSample = *VoucherSamples::findByName(QStringLiteral("月租"));
    QVERIFY(form.LoadSample());
    QCOMPARE(s.row(3), (QStringList{"6300", "廣告", "", "", "0"}));
    QCOMPARE(form.sampleName, QStringLiteral("月租"));
}

void VoucherSamplesTest::useLoadsIntoTwentyRows()
{
    CompanyFixture f({.scriptedDialogs = true});
    sampleOf(QStringLiteral("水費"), {{6620, 80}, {1210, -80}}, QStringLiteral("每月水費"));
    ShownForm s;
    TGeneralLedgerForm& form = s.form;
    VoucherRows rows(20);
    for (int r = 1; r < 20; ++r) rows[size_t(r)] = VoucherRow{"6100", "租金", "舊", "1", ""};
    form.setGridRows(rows);
    // Typed lines: the question first; No keeps them.
    f.dialogs.answer(false);
    s.press(Qt::Key_F6);
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("取消現在的輸入嗎?")});
    QCOMPARE(s.row(5), (QStringList{"6100", "租金", "舊", "1", ""}));

    f.dialogs.answer(true);
    chooseSample(1);
    s.press(Qt::Key_F6);
    QCOMPARE(form.grid->rowCount(), 20);
    QCOMPARE(s.row(1), (QStringList{"6620", "水費", "d6620", "80.00", ""}));
    QCOMPARE(s.row(2), (QStringList{"1210", "現金", "d1210", "", "80.00"}));
    for (int r = 3; r < 20; ++r) QCOMPARE(s.row(r), QStringList(5, QString()));
    QCOMPARE(form.remark->text(), QStringLiteral("每月水費"));
    QCOMPARE(form.balance->text(), QStringLiteral("0"));
}

void VoucherSamplesTest::previousSample()
{
    CompanyFixture f({.scriptedDialogs = true});
    const oid_t two = sampleOf(QStringLiteral("電費"), {{6610, 300}, {1221, -300}});
    const oid_t three = sampleOf(QStringLiteral("薪金"), {{6410, 100}, {6420, 5}, {1210, -105}});
    {
        // A two-line sample: the amount asked (the debit proposed), both sides set, saved as voucher 5.
        ShownForm s;
        s.form.lastSample = two;
        f.dialogs.answer(true, QStringLiteral("320"));
        s.press(Qt::Key_F8);
        QCOMPARE(f.dialogs.asked.size(), 1);
        QCOMPARE(f.dialogs.asked[0].text, QStringLiteral("請輸入金額: "));
        QCOMPARE(f.dialogs.asked[0].value, QStringLiteral("300.00"));
        const StoredVoucher v = storedVoucher(5);
        QVERIFY(v.found);
        QCOMPARE(v.lines.size(), 2);
        QCOMPARE(std::get<2>(v.lines[0]), 320.0);
        QCOMPARE(std::get<2>(v.lines[1]), -320.0);
        QCOMPARE(s.form.id->text(), QStringLiteral("6"));
    }
    {
        // Three lines: loaded, nothing asked, nothing saved.
        ShownForm s;
        s.form.lastSample = three;
        f.dialogs.asked.clear();
        s.press(Qt::Key_F8);
        QVERIFY(f.dialogs.asked.isEmpty());
        QCOMPARE(s.row(3)[0], QStringLiteral("1210"));
        QVERIFY(!storedVoucher(6).found);
    }
    {
        // Nothing chosen: the two lines shown take the amount (a credit first proposes the credit).
        ShownForm s;
        s.form.id->setText(QStringLiteral("9"));
        s.form.setGridRows({VoucherRow{}, VoucherRow{"1210", "", "", "", "12"}, VoucherRow{"4100", "", "", "12", ""}});
        f.dialogs.asked.clear();
        f.dialogs.answer(true, QStringLiteral("15"));
        s.press(Qt::Key_F8);
        QCOMPARE(f.dialogs.asked[0].value, QStringLiteral("12"));
        const StoredVoucher v = storedVoucher(9);
        QVERIFY(v.found);
        QCOMPARE(std::get<2>(v.lines[0]), -15.0);
        QCOMPARE(std::get<2>(v.lines[1]), 15.0);
    }
    {
        // The chosen sample deleted meanwhile: nothing loaded, nothing asked, lastSample 0.
        ShownForm s;
        s.form.lastSample = two;
        QVERIFY(VoucherSamples::remove(two));
        db.commit();
        s.form.setGridRows({VoucherRow{}, VoucherRow{"1210", "", "", "", "12"}, VoucherRow{"4100", "", "", "12", ""}});
        f.dialogs.asked.clear();
        s.press(Qt::Key_F8);
        QVERIFY(f.dialogs.asked.isEmpty());
        QCOMPARE(s.form.lastSample, oid_t(0));
        QCOMPARE(s.row(1)[4], QStringLiteral("12"));
        // F6 on a sample deleted while its list was open loads nothing either.
        expectModal<TGLSampleListForm>([three](TGLSampleListForm* list) {
            list->selectRow(1);
            VoucherSamples::remove(three);
            list->YesButtonClick();
        });
        f.dialogs.answer(true);
        s.press(Qt::Key_F6);
        QCOMPARE(s.form.lastSample, oid_t(0));
        QCOMPARE(s.row(1)[0], QStringLiteral("1210"));
    }
}

void VoucherSamplesTest::commonDescription()
{
    CompanyFixture f({.scriptedDialogs = true});
    DescriptionList::append(QStringLiteral("交租"));
    db.commit();
    ShownForm s;
    TGeneralLedgerForm& form = s.form;
    form.currentRow = 0;
    s.press(Qt::Key_F2);
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("請選擇那一行的摘要.")});

    form.setGridRows({VoucherRow{}, VoucherRow{"1210", "", "", "", "250"}, VoucherRow{}});
    form.grid->setCurrentCell(2, 0); // the selection on row 2
    form.gridMouseDown(1);           // the highlighted row 1 (a right click)
    expectModal<TGLDescriptionForm>([](TGLDescriptionForm* list) {
        list->selectRow(1);
        list->YesButtonClick();
    });
    s.press(Qt::Key_F2);
    QCOMPARE(form.grid->cell(2, 1), QStringLiteral("交租"));
    QCOMPARE(form.grid->cell(3, 2), QStringLiteral("250.00"));
    QCOMPARE(form.grid->col(), 3);
    QCOMPARE(form.grid->row(), 2);
}

void VoucherSamplesTest::sampleList()
{
    CompanyFixture f({.scriptedDialogs = true});
    {
        // No sample: the caption row only; select, delete and rename do nothing.
        TGLSampleListForm list;
        list.show();
        QCOMPARE(list.grid->rowCount(), 1);
        list.YesButtonClick();
        list.deleteCustomerClick();
        list.updateButtonClick();
        QVERIFY(list.isVisible());
        QVERIFY(f.dialogs.asked.isEmpty());
        list.grid->setColWidth(2, 321);
        list.reject();
    }
    sampleOf(QStringLiteral("2房租"), {{6100, 100}, {6600, 50}, {1210, -150}}, QStringLiteral("每月"));
    sampleOf(QStringLiteral("1xAbY"), {{6100, 1}, {1210, -1}});
    TGLSampleListForm list;
    list.show();
    QVERIFY(QTest::qWaitForWindowActive(&list));
    QCOMPARE(list.grid->colWidth(2), 321); // restored
    QCOMPARE(list.grid->rowCount(), 3);
    QCOMPARE(list.grid->cell(1, 1), QStringLiteral("1xAbY"));
    QCOMPARE((QStringList{list.grid->cell(1, 2), list.grid->cell(2, 2), list.grid->cell(3, 2), list.grid->cell(4, 2)}),
             (QStringList{"2房租", "每月", "3", "150.00"}));

    // Typed search in upper case, Enter finds "AbY" in any case.
    list.selectRow(2);
    list.searchKey->setFocus();
    QTest::keyClicks(list.searchKey, QStringLiteral("ab"));
    QCOMPARE(list.searchKey->text(), QStringLiteral("AB"));
    QTest::keyClick(list.searchKey, Qt::Key_Return);
    QCOMPARE(list.topRow(), 1);

    // A rename to another sample's name is accepted; the rows follow the new order.
    list.selectRow(1);
    f.dialogs.answer(true, QStringLiteral("2房租"));
    list.updateButtonClick();
    QCOMPARE(f.dialogs.asked.last().value, QStringLiteral("1xAbY"));
    QCOMPARE(list.grid->rowCount(), 3);
    QCOMPARE(list.grid->cell(1, 1), QStringLiteral("2房租"));
    QCOMPARE(list.grid->cell(1, 2), QStringLiteral("2房租"));

    // Delete asks with the name; the lines go with the sample.
    list.selectRow(1);
    const oid_t gone = list.chosenSample();
    f.dialogs.answer(true);
    list.deleteCustomerClick();
    QCOMPARE(f.dialogs.asked.last().text, QStringLiteral("刪除範本 '2房租' 嗎?"));
    QCOMPARE(list.grid->rowCount(), 2);
    QVERIFY(!VoucherSamples::load(gone));
    dbCursor<VoucherSample> lines;
    QCOMPARE(lines.select(), 2);
    list.reject();
}

QTEST_MAIN(VoucherSamplesTest)
#include "tst_VoucherSamples.moc"
