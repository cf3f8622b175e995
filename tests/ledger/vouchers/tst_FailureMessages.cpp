// What the user reads when the screens cannot do what was asked: an amount that is no number, and a
// company whose books cannot be written (the voucher form's save and close, the chart screen's add).
// Every message is the screen's Chinese words; nothing is changed and the screens go on.

#include <QComboBox>
#include <QCryptographicHash>
#include <QPushButton>
#include <QFile>
#include <QtTest>

#include "WhenModal.h"
#include "CompanyFixture.h"
#include "ledger/accounts/ChartOfAccounts.h"
#include "ledger/vouchers/ScannerSetup.h"
#include "ledger/vouchers/VoucherRules.h"
#include "core/Amounts.h"
#include "shell/Services.h"
#include "RecordBuilders.h"
#include "ledger/accounts/TAccCatForm.h"
#include "ledger/accounts/TAccForm.h"
#include "ledger/accounts/TAccMoveForm.h"
#include "ledger/vouchers/TGeneralLedgerForm.h"
#include "platform/StringGrid.h"
#include "shell/ALEdit.h"
#include "shell/Dialogs.h"

namespace {

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Takes the write permission from the folder and/or the file; gives it back at the end.
struct ReadOnlyMarks {
    QString folder, file;
    ReadOnlyMarks(const QString& folder, const QString& file, bool onFolder, bool onFile) : folder(folder), file(file)
    {
        const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        if (onFile) QFile::setPermissions(file, readOnly);
        if (onFolder) QFile::setPermissions(folder, readOnly | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    }
    ~ReadOnlyMarks()
    {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }
};


} // namespace

class FailureMessagesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void amountRefusedAsTyped();
    void readOnlyCompany_data();
    void readOnlyCompany();
};

// The walk refuses an amount that is no number or past the limit in the words the save gives it,
// the line named.
void FailureMessagesTest::amountRefusedAsTyped()
{
    CompanyFixture f({.scriptedDialogs = true});
    TGeneralLedgerForm form;
    form.FillAccountTabs();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.grid->setFocus();
    form.grid->setCurrentCell(1, 0);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1210"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // look-up
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // description -> debit
    QCOMPARE(form.grid->col(), 3);
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("inf"), QStringLiteral("第1行金額必須是數值: inf")},
        {QStringLiteral("10+abc"), QStringLiteral("第1行金額必須是數值: 10+abc")},
        {QStringLiteral("1e15"), QStringLiteral("第1行金額超出上限 999,999,999,999.99: 1e15")},
        {QStringLiteral("600000000000+600000000000"),
         QStringLiteral("第1行金額超出上限 999,999,999,999.99: 600000000000+600000000000")},
    };
    for (const auto& [typed, message] : cases) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!f.dialogs.texts().isEmpty());
        QCOMPARE(f.dialogs.texts().last(), message);
        // The cell keeps what was typed and the cursor stays.
        QCOMPARE(form.grid->cell(3, 1), typed);
        QCOMPARE(form.grid->col(), 3);
        QCOMPARE(form.grid->row(), 1);
    }
    form.reject();
}

void FailureMessagesTest::readOnlyCompany_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("file");
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder and file") << true << true << QStringLiteral("資料夾唯讀");
    QTest::newRow("folder") << true << false << QStringLiteral("資料夾唯讀");
    QTest::newRow("file") << false << true << QStringLiteral("檔案唯讀");
}

void FailureMessagesTest::readOnlyCompany()
{
    QFETCH(bool, folder);
    QFETCH(bool, file);
    QFETCH(QString, reason);
    CompanyFixture f({.scriptedDialogs = true});
    // A company in use: a voucher and the form's stored column widths.
    {
        TGeneralLedgerForm form;
        form.FillAccountTabs();
        form.id->setText(QStringLiteral("1"));
        form.grid->setCell(0, 1, QStringLiteral("1210"));
        form.grid->setCell(3, 1, QStringLiteral("10"));
        form.grid->setCell(0, 2, QStringLiteral("4100"));
        form.grid->setCell(4, 2, QStringLiteral("10"));
        QVERIFY(form.SaveVoucher());
        db.commit();
    }
    const QString path = db.getFileName();
    db.close();
    const QByteArray before = fileHash(path);
    ReadOnlyMarks marks(QFileInfo(path).absolutePath(), path, folder, file);
    // The program opens it as always (as root too, whom permissions do not stop): read-only.
    QVERIFY(db.open(QStringLiteral("Shop"), path));
    QVERIFY(db.isReadOnly());
    const QString refused = QStringLiteral("帳簿無法寫入: ") + reason;

    // The voucher form: the save is refused, the voucher stays on the screen; so is the close.
    {
        TGeneralLedgerForm form;
        form.FillAccountTabs();
        form.id->setText(QStringLiteral("2"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.grid->setCell(0, 1, QStringLiteral("1210"));
        form.grid->setCell(3, 1, QStringLiteral("25"));
        form.grid->setCell(0, 2, QStringLiteral("4100"));
        form.grid->setCell(4, 2, QStringLiteral("25"));
        form.saveAction->trigger();
        QCOMPARE(f.dialogs.texts(), QStringList{refused}); // the program's words alone, no engine's English
        QCOMPARE(form.id->text(), QStringLiteral("2"));
        QCOMPARE(form.grid->cell(0, 1), QStringLiteral("1210"));
        QVERIFY(form.isVisible());
        form.grid->setColWidth(2, 321);
        form.reject(); // asked about the voucher not stored (no), then the widths cannot be stored
        QCOMPARE(f.dialogs.texts().size(), 3);
        QCOMPARE(f.dialogs.texts().at(1), QStringLiteral("傳票尚未儲存, 儲存嗎?"));
        QCOMPARE(f.dialogs.texts().last(), refused);
        QVERIFY(!form.isVisible());
    }
    QCOMPARE(voucherCount(), 1);

    // The chart screen's dialogs: adding an account, changing one, moving its lines are refused, and each
    // dialog stays open with what was typed (as the voucher form does) until Esc; the chart stays as it was.
    {
        f.dialogs.asked.clear();
        const int accounts = lumora::ChartOfAccounts::accountCount();
        TAccCatForm form;
        form.LoadChart();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const auto choose = [&](int code) {
            QTreeWidgetItem* node = TAccCatForm::findNode(form.asset, code);
            QVERIFY(node);
            form.asset->setCurrentItem(node);
        };
        // Types over a box as a person does: its text selected, then the keys (Chinese as an input method
        // delivers it, the text of a key event).
        const auto typeOver = [](TALEdit* box, const QString& text) {
            box->setFocus();
            box->selectAll();
            for (const QChar ch : text) {
                QTest::sendKeyEvent(QTest::Press, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            }
        };
        int shown = 0;
        const auto refusedAndKept = [&](TSForm* dialog, const std::function<bool()>& kept) {
            ++shown;
            QTest::keyClick(dialog, Qt::Key_F10);
            QVERIFY(dialog->isVisible());
            QVERIFY(kept());
            QCOMPARE(f.dialogs.texts().size(), shown);
            QCOMPARE(f.dialogs.texts().last(), refused);
            QTest::keyClick(dialog, Qt::Key_Escape);
            QVERIFY(!dialog->isVisible());
        };
        const ModalWatch watch{.failLeftOpen = true, .failOnTimeout = true};

        choose(1200);
        watchModal<TAccForm>(
            [&](TAccForm* dialog) {
                typeOver(dialog->accCode, QStringLiteral("1215"));
                typeOver(dialog->accName, QStringLiteral("零用金"));
                refusedAndKept(dialog, [&] {
                    return dialog->accCode->text() == QStringLiteral("1215") && dialog->accName->text() == QStringLiteral("零用金");
                });
            },
            watch);
        QTest::mouseClick(form.addAcc, Qt::LeftButton);

        choose(1210);
        watchModal<TAccForm>(
            [&](TAccForm* dialog) {
                typeOver(dialog->accName, QStringLiteral("零用現金"));
                refusedAndKept(dialog, [&] {
                    return dialog->accCode->text() == QStringLiteral("1210") && dialog->accName->text() == QStringLiteral("零用現金");
                });
            },
            watch);
        QTest::mouseClick(form.updateAcc, Qt::LeftButton);

        choose(1210);
        watchModal<TAccMoveForm>(
            [&](TAccMoveForm* dialog) {
                const int target = dialog->toAcc->findText(QStringLiteral("1221 銀行儲蓄"));
                QVERIFY(target > 0);
                dialog->toAcc->setCurrentIndex(target);
                refusedAndKept(dialog, [&] { return dialog->toAcc->currentIndex() == target; });
            },
            watch);
        QTest::mouseClick(form.transferButton, Qt::LeftButton);

        QCOMPARE(shown, 3);
        QCOMPARE(f.dialogs.texts().size(), 3);
        QVERIFY(!TAccCatForm::findNode(form.asset, 1215));
        QCOMPARE(TAccCatForm::findNode(form.asset, 1210)->text(0), QStringLiteral("1210 現金"));
        QCOMPARE(lumora::ChartOfAccounts::accountCount(), accounts);
        form.reject();
    }

    // Nothing reached the file, and the books still read.
    QVERIFY(db.isOpen());
    QCOMPARE(storedVoucher(1).lines.size(), 2);
    db.close();
    QCOMPARE(fileHash(path), before);
}

QTEST_MAIN(FailureMessagesTest)
#include "tst_FailureMessages.moc"
