// The report screens as a person uses them: the enquiry, the ledger report, the trial balance and the
// balance sheet printed and read back from the PDF against golden files; the comparisons wider than the
// paper printed with each row's name on every page; the enquiry's workbook read
// back; the enquiry's voucher actions driven by keys; the balance sheet's comparison questions; the
// column widths kept when a screen closes.

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QtTest>

#include "CompanyFixture.h"
#include "DialogDriver.h"
#include "DrawnTexts.h"
#include "GoldenPrints.h"
#include "RecordBuilders.h"
#include "TestFiles.h"
#include "WhenModal.h"
#include "ledger/accounts/AccountTabs.h"
#include "ledger/closing/YearEndRules.h"
#include "ledger/vouchers/TGeneralLedgerForm.h"
#include "ledger/vouchers/VoucherPosting.h"
#include "output/TPrintPreviewUForm.h"
#include "platform/PageRenderer.h"
#include "platform/GridCells.h"
#include "platform/StringGrid.h"
#include "platform/Workbook.h"
#include "reports/BalanceSheet.h"
#include "reports/ReportFrame.h"
#include "reports/TBalanceSheetForm.h"
#include "reports/TCheckLedgerForm.h"
#include "reports/TLedgerReporttForm.h"
#include "reports/TProfitLostForm.h"
#include "reports/TTrialBalanceForm.h"
#include "shell/ALEdit.h"
#include "shell/DateField.h"
#include "shell/Services.h"

using namespace lumora;

namespace {

void voucher(int id, const tavixTDateTime& when, int debit, int credit, double amount, const QString& remark)
{
    storeVoucher(id, when, remark,
                 {{debit, amount, QStringLiteral("d%1").arg(id)}, {credit, -amount, QStringLiteral("c%1").arg(id)}});
}

// Vouchers on both sides of a closing at 2023-12-31; the cash account 1210 has lines in 2024.
void smallLedger()
{
    voucher(1, tavixTDateTime(2023, 3, 1, 9, 0, 0), 1210, 3210, 5000, QStringLiteral("股本"));
    voucher(2, tavixTDateTime(2023, 7, 1, 9, 0, 0), 1210, 4100, 1200.5, QStringLiteral("銷貨"));
    QVERIFY(YearEndRules::close(QDate(2023, 12, 31), accountByCode(3210)).refusal.isEmpty());
    voucher(15, tavixTDateTime(2024, 1, 1, 0, 0, 0), 1210, 4100, 300, QStringLiteral("fifteen"));
    voucher(16, tavixTDateTime(2024, 2, 3, 10, 0, 0), 6100, 1210, 80.25, QStringLiteral("sixteen"));
    voucher(17, tavixTDateTime(2024, 3, 5, 11, 0, 0), 1210, 2230, 45, QStringLiteral("seventeen"));
    db.commit();
}

struct Printed {
    bool came = false;
    QStringList headers;
    ReportTable table;
    PageDocument pages;
};

// Runs the screen's print action and takes what the preview got.
Printed print(QAction* printAction)
{
    Printed p;
    watchModal<TPrintPreviewUForm>(
        [&](TPrintPreviewUForm* preview) {
            p.headers = {preview->header1, preview->header2, preview->header3};
            p.table = preview->table();
            p.pages = preview->document();
        },
        {.seen = &p.came});
    printAction->trigger();
    return p;
}

void keys(QWidget* w, Qt::Key key, int times = 1)
{
    for (int i = 0; i < times; ++i) QTest::keyClick(w, key);
}

// The enquiry of 1210 over 2024, by number.
void openEnquiry(TCheckLedgerForm& e)
{
    e.selectedAccCode = 1210;
    e.fromDate->setDateTime(QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    e.toDate->setDateTime(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999)));
    e.sortBy->setCurrentIndex(1);
    e.queryButtonClick();
    e.grid->setFocus();
}

// Every figure of the view's columns `cols` in the rows in sight: drawn whole in its cell, short of the
// cell's right edge by a gap; a failure names the table row and column.
QString figuresCut(ReportGrid* grid, const QList<int>& cols)
{
    const QList<DrawnText> drawn = drawnTexts(grid->viewport());
    QStringList cut;
    for (int r = grid->fixedRows(); r < grid->rowCount(); ++r)
        for (int c : cols) {
            const QModelIndex index = grid->model()->index(r - grid->fixedRows(), c);
            const QRect cell = grid->visualRect(index);
            if (!grid->viewport()->rect().contains(cell)) continue;
            const QString text = grid->cell(c, r);
            if (text.isEmpty() || !ReportTable::isFigureText(text)) continue;
            const DrawnText d = textIn(drawn, cell);
            if (d.text != text || d.visible().width() + 0.5 < d.rect.width() || d.rect.left() < cell.left() ||
                d.rect.right() + 3 > cell.right() + 1)
                cut << QStringLiteral("%1,%2 \"%3\" drawn \"%4\"").arg(r).arg(c).arg(text, d.text);
        }
    return cut.join(QLatin1Char('\n'));
}

// The columns of a comparison's rows: the sheet screen, the comparison's button, the periods asked for and
// the window's size.
void comparisonColumns()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QSize>("size");
}

// The sheet screen a comparison row names: "balance sheet" or "profit and loss".
std::unique_ptr<lumora::reportFrame::SheetScreen> sheetScreen(const QString& screen)
{
    if (screen == QLatin1String("balance sheet")) return std::make_unique<TBalanceSheetForm>();
    return std::make_unique<TProfitLostForm>();
}

// The row of the cash account 1210 (a balance sheet) or the sales 4100 (a profit and loss statement).
int cashOrSalesRow(const ReportGrid* grid)
{
    int row = 1;
    while (row < grid->rowCount() && !grid->cell(0, row).contains(QStringLiteral("1210")) &&
           !grid->cell(0, row).contains(QStringLiteral("4100")))
        ++row;
    return row;
}


// The account name the account dialog took at 40 characters.
const QString longName = QStringLiteral("香港上海滙豐銀行有限公司九龍灣宏照道分行港元往來儲蓄戶口第一號備用帳戶甲乙丙丁戊");

void renameAccount(int code, const QString& name)
{
    dbStatement st(QStringLiteral("UPDATE AccCat SET chinese = ?1 WHERE accCode = ?2"));
    st.bind(1, name).bind(2, code);
    QCOMPARE(st.execute(), 1);
    db.commit();
}

// How account 1221's long name reads back from the PDF of a print whose column `nameCol` holds the names:
// empty when every line of it is as large as its sibling's name, starts where the sibling's row starts
// and ends within the column, and the lines hold the whole name.
QString longNameFault(const PageDocument& doc, const QString& pdf, int nameCol, const QString& siblingFirst)
{
    const PageTable& table = firstTable(doc);
    double left = table.originMm.x();
    for (int c = 0; c < nameCol; ++c) left += table.colWidthsMm[c];
    const double right = (left + table.colWidthsMm[nameCol]) * 72.0 / 25.4;
    left = left * 72.0 / 25.4;
    const PdfWords words = pdfWords(pdf);
    const PdfWord code = words.find(QStringLiteral("1221")), sibling = words.find(siblingFirst),
                  siblingName = words.find(QStringLiteral("銀行支票"));
    if (code.box.isEmpty() || sibling.box.isEmpty() || code.page != sibling.page) return QStringLiteral("no 1221 beside 1222");
    QStringList faults;
    QString printed;
    double lineTop = -1;
    for (const PdfWord& w : words.words) {
        if (w.page != code.page || w.box.top() < code.box.top() - 0.5 || w.box.top() >= sibling.box.top() ||
            w.box.left() < left || w.box.left() >= right)
            continue;
        if (w.text != QLatin1String("1221")) printed += w.text;
        if (w.box.right() > right + 0.01) faults << QStringLiteral("\"%1\" past the column's edge").arg(w.text);
        if (w.text != QLatin1String("1221") && qAbs(w.box.height() - siblingName.box.height()) > 0.2)
            faults << QStringLiteral("\"%1\" %2 pt high, its sibling %3")
                          .arg(w.text)
                          .arg(w.box.height())
                          .arg(siblingName.box.height());
        if (qAbs(w.box.top() - lineTop) > 1) { // the line's first word
            lineTop = w.box.top();
            if (qAbs(w.box.left() - sibling.box.left()) > 0.5)
                faults << QStringLiteral("\"%1\" starts at %2, its sibling at %3")
                              .arg(w.text)
                              .arg(w.box.left())
                              .arg(sibling.box.left());
        }
    }
    if (printed != longName) faults << QStringLiteral("printed \"%1\"").arg(printed);
    return faults.join(QLatin1Char('\n'));
}
// The pages of a PDF as pdftotext reads them, each a list of lines, each line its words.
QList<QList<QStringList>> pdfPageLines(const QString& pdf)
{
    QList<QList<QStringList>> pages;
    for (const QString& page : pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts)) {
        QList<QStringList> lines;
        for (const QString& line : page.split(QLatin1Char('\n'))) {
            const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (!words.isEmpty()) lines << words;
        }
        if (!lines.isEmpty()) pages << lines;
    }
    return pages;
}

// Vouchers of a busy month: `count` lines on each of the accounts named, paid from the bank.
void busyMonth(int firstId, int count, const QList<int>& accounts)
{
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < accounts.size(); ++k) {
            const int id = firstId + i * int(accounts.size()) + k;
            voucher(id, tavixTDateTime(QDateTime(QDate(2024, 4, 1 + i % 28), QTime(9, k))), accounts[k], 1222,
                    100 + id * 1.25, QStringLiteral("r%1").arg(id));
        }
    db.commit();
}
} // namespace

class ReportScreensTest : public QObject {
    Q_OBJECT
    CompanyFixture f{{.now = QDateTime(QDate(2024, 6, 1), QTime(9, 0)), .scriptedDialogs = true}};
    ScriptedFileChooser files;
    RecordingDesktop desktop;
    std::unique_ptr<ScopedService<FileChooser>> useFiles;
    std::unique_ptr<ScopedService<DesktopService>> useDesktop;

private slots:
    void init()
    {
        QVERIFY(f.open());
        f.dialogs.asked.clear();
        f.dialogs.answers.clear();
        files.answers.clear();
        desktop.opened.clear();
        useFiles = std::make_unique<ScopedService<FileChooser>>(&files);
        useDesktop = std::make_unique<ScopedService<DesktopService>>(&desktop);
        setCompanyNameText(QStringLiteral("示範公司"));
        smallLedger();
    }
    void cleanup()
    {
        useDesktop.reset();
        useFiles.reset();
        f.close();
    }

    void printsMatchGolden_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("figure"); // a figure the print must show
        QTest::newRow("enquiry") << "enquiry"
                                 << "6,465.25"; // the final balance of 1210
        QTest::newRow("ledger-report") << "ledger-report"
                                       << "6,465.25";
        QTest::newRow("trial-balance") << "trial-balance"
                                       << "6,545.50"; // both totals
        QTest::newRow("balance-sheet") << "balance-sheet"
                                       << "6,420.25"; // equity with the profit since the closing
    }
    void printsMatchGolden()
    {
        QFETCH(QString, screen);
        QFETCH(QString, figure);
        Printed p;
        if (screen == QLatin1String("enquiry")) {
            TCheckLedgerForm e;
            openEnquiry(e);
            e.sortBy->setCurrentIndex(0);
            p = print(e.printAction);
        } else if (screen == QLatin1String("ledger-report")) {
            TLedgerReporttForm l;
            QVERIFY(!l.printAction->isEnabled());
            l.queryButtonClick();
            p = print(l.printAction);
        } else if (screen == QLatin1String("trial-balance")) {
            TTrialBalanceForm t;
            t.FillAccountTabs();
            p = print(t.printAction);
        } else {
            TBalanceSheetForm b;
            b.queryButtonClick();
            p = print(b.printAction);
        }
        QVERIFY(p.came);
        QCOMPARE(p.headers.first(), QStringLiteral("示範公司"));
        const QByteArray text = golden::pdfTextOf(p.pages);
        QVERIFY2(QString::fromUtf8(text).contains(figure), text.constData());
        QCOMPARE_GOLDEN(QStringLiteral("reports/golden/%1.csv").arg(screen), golden::csvOf(p.table, p.headers));
        QCOMPARE_GOLDEN(QStringLiteral("reports/golden/%1.txt").arg(screen), text);
    }

    // A comparison wider than the paper, asked for and printed (F11, then the preview's PDF) as a person
    // does: every page that holds figures holds each figure row's name beside them and the column titles,
    // every period's column is on paper once, and the export keeps the table as shown (one name column).
    void widePrintsNameEveryRow_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("months"); // or days
        QTest::addColumn<int>("renamed"); // an account named with the long name; 0: none
        QTest::addColumn<int>("pages");
        QTest::newRow("balance sheet, 12 months") << "balance-sheet" << "monthButton" << 12 << 0 << 4;
        QTest::newRow("balance sheet, 24 months") << "balance-sheet" << "monthButton" << 24 << 0 << 8;
        QTest::newRow("profit and loss, 12 months") << "profit-loss" << "monthButton" << 12 << 0 << 4;
        // A long name wraps on every page, its row's figures beside its first line.
        QTest::newRow("balance sheet, 12 months, a long name") << "balance-sheet" << "monthButton" << 12 << 1221 << 4;
        QTest::newRow("profit and loss, 31 days") << "profit-loss" << "dayButton" << 31 << 0 << 12;
        QTest::newRow("profit and loss, 31 days, a long name") << "profit-loss" << "dayButton" << 31 << 6100 << 12;
    }
    void widePrintsNameEveryRow()
    {
        QFETCH(QString, screen);
        QFETCH(QString, button);
        QFETCH(int, months);
        QFETCH(int, renamed);
        QFETCH(int, pages);
        if (renamed) renameAccount(renamed, longName);
        std::unique_ptr<reportFrame::SheetScreen> form;
        if (screen == QLatin1String("balance-sheet"))
            form = std::make_unique<TBalanceSheetForm>();
        else
            form = std::make_unique<TProfitLostForm>();
        form->resize(1024, 768);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        f.dialogs.answer(true, QString::number(months));
        f.dialogs.answer(true, QStringLiteral("2024/05/31"));
        QTest::mouseClick(form->findChild<QPushButton*>(button), Qt::LeftButton);
        QVERIFY2(f.dialogs.unanswered == 0, qPrintable(f.dialogs.texts().join('|')));
        const ReportTable shown = form->grid->table();
        QCOMPARE(shown.colCount(), months + 1);
        QCOMPARE(shown.rowNameColumns(), 1);

        const QString pdf = f.folder() + QStringLiteral("/%1-%2-%3.pdf").arg(screen).arg(months).arg(renamed);
        files.answers << pdf;
        QByteArray csv;
        expectModal<TPrintPreviewUForm>([&](TPrintPreviewUForm* p) {
            p->pdfButtonClick();
            csv = golden::csvOf(p->table(), {});
            p->reject();
        });
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form.get(), Qt::Key_F11);
        QCOMPARE(pdfPages(pdf), pages);

        // The rows' names, and the period titles, as the table holds them.
        QStringList names, periods;
        for (int r = shown.fixedRows(); r < shown.rowCount(); ++r) names << shown.cell(0, r).trimmed();
        for (int c = 1; c < shown.colCount(); ++c) periods << shown.cell(c, 0);
        const QStringList paper = pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
        QCOMPARE(paper.size(), pages);
        QStringList printedPeriods, wrong;
        int longNamePages = 0;
        static const QRegularExpression figure(QStringLiteral("^-?[\\d,]+\\.\\d\\d$|^0$"));
        for (int p = 0; p < paper.size(); ++p) {
            bool figures = false;
            QString nameTexts; // the names' words of the page, a wrapped name's further lines too
            for (const QString& line : paper[p].split(QLatin1Char('\n'))) {
                const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                const auto first = std::find_if(words.begin(), words.end(),
                                                [](const QString& w) { return figure.match(w).hasMatch(); });
                nameTexts += QStringList(words.begin(), first).join(QString());
                if (first == words.end()) continue;
                figures = true;
                // The words before the first figure are the row's name (the first line of the long one).
                const QString name = QStringList(words.begin(), first).join(QString());
                if (name.isEmpty() || !std::any_of(names.begin(), names.end(), [&](const QString& n) {
                        const QString whole = QString(n).remove(QLatin1Char(' '));
                        return whole == name || (n.contains(longName) && whole.startsWith(name));
                    }))
                    wrong << QStringLiteral("page %1: \"%2\"").arg(p + 1).arg(line.trimmed());
            }
            if (!figures) continue;
            // Every page of the renamed account's row holds its whole name.
            if (renamed && nameTexts.contains(QString::number(renamed))) {
                ++longNamePages;
                if (!nameTexts.contains(longName)) wrong << QStringLiteral("page %1: no whole long name").arg(p + 1);
            }
            // The column titles: a line with the names' own and the periods' of this page.
            QString titleLine;
            for (const QString& line : paper[p].split(QLatin1Char('\n')))
                if (line.trimmed().startsWith(shown.cell(0, 0))) titleLine = line;
            if (titleLine.isEmpty()) wrong << QStringLiteral("page %1: no %2").arg(p + 1).arg(shown.cell(0, 0));
            int titles = 0;
            for (const QString& period : periods)
                if (titleLine.contains(period)) {
                    ++titles;
                    if (!printedPeriods.contains(period)) printedPeriods << period;
                }
            if (titles == 0) wrong << QStringLiteral("page %1: no period titles").arg(p + 1);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
        if (renamed) QVERIFY(longNamePages > 1); // on the pages of every strip of columns
        QCOMPARE(printedPeriods, periods);
        // The export as the table stands: one name column, every period once.
        const QString exported = QString::fromUtf8(csv);
        QCOMPARE(exported.count(shown.cell(0, 0)), 1);
        for (const QString& period : periods) QCOMPARE(exported.count(period), 1);
    }

    // An account named with 40 characters prints wrapped in its column at the report's size, where its
    // siblings start; the trial balance keeps its debit and credit columns and totals side by side on the
    // page, also with its name column dragged wider than the paper leaves.
    void longNamePrintsWrapped_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("dragged"); // the name column dragged to this width; 0: as it opens
        for (const QSize window : {QSize(1024, 768), QSize(1280, 800)}) {
            const QByteArray size = QByteArray::number(window.width()) + "x" + QByteArray::number(window.height());
            QTest::newRow("balance sheet " + size) << "balance-sheet" << window << 0;
            QTest::newRow("trial balance " + size) << "trial-balance" << window << 0;
            QTest::newRow("trial balance, name dragged wide, " + size) << "trial-balance" << window << 900;
        }
    }
    void longNamePrintsWrapped()
    {
        QFETCH(QString, screen);
        QFETCH(QSize, window);
        QFETCH(int, dragged);
        renameAccount(1221, longName);
        Printed p;
        std::unique_ptr<QWidget> form;
        if (screen == QLatin1String("trial-balance")) {
            auto* t = new TTrialBalanceForm;
            form.reset(t);
            t->resize(window);
            t->show();
            QVERIFY(QTest::qWaitForWindowExposed(t));
            t->FillAccountTabs();
            if (dragged) dragColumnBorder(t->AccountGrid(0), 1, dragged);
            p = print(t->printAction);
        } else {
            auto* b = new TBalanceSheetForm;
            form.reset(b);
            b->resize(window);
            b->show();
            QVERIFY(QTest::qWaitForWindowExposed(b));
            b->queryButtonClick();
            p = print(b->printAction);
        }
        QVERIFY(p.came);
        const QString pdf = f.dir.filePath(screen + QStringLiteral(".pdf"));
        QVERIFY(PageRenderer::writePdf(p.pages, pdf));
        // Every page holds every column: the figures beside the names.
        for (int page = 0; page < p.pages.pageCount(); ++page)
            QCOMPARE(firstTable(p.pages, page).colWidthsMm.size(), 4);
        const bool trial = screen == QLatin1String("trial-balance");
        const QString fault =
            longNameFault(p.pages, pdf, trial ? 1 : 0, trial ? QStringLiteral("銀行支票") : QStringLiteral("1222"));
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        if (trial) {
            // Both totals on one line of one page, under their titles.
            const PdfWords words = pdfWords(pdf);
            QList<PdfWord> totals;
            for (const PdfWord& w : words.words)
                if (w.text == QLatin1String("6,545.50")) totals << w;
            QCOMPARE(totals.size(), 2);
            QCOMPARE(totals[0].page, totals[1].page);
            QVERIFY(qAbs(totals[0].box.top() - totals[1].box.top()) < 1);
            // Upright on one page as without the long name; dragged wider than 700 px, turned across.
            QCOMPARE(p.pages.setup().orientation, dragged ? QPageLayout::Landscape : QPageLayout::Portrait);
            if (!dragged) QCOMPARE(p.pages.pageCount(), 1);
        }
    }

    // The longest name the account dialog takes (32,767 characters) prints whole on both reports: its row
    // goes on over pages, every character read back, every page's figures beside the names.
    void longestNamePrintsWhole()
    {
        QString name;
        while (name.size() < 32767) name += longName;
        name.truncate(32767);
        renameAccount(1221, name);
        setCompanyNameText(QStringLiteral("興業公司")); // (示 reads back as a radical of its font)
        TBalanceSheetForm b;
        b.queryButtonClick();
        TTrialBalanceForm t;
        t.FillAccountTabs();
        for (QAction* action : {b.printAction, t.printAction}) {
            const Printed p = print(action);
            QVERIFY(p.came);
            QVERIFY(p.pages.pageCount() > 5);
            for (int page = 0; page < p.pages.pageCount(); ++page)
                QCOMPARE(firstTable(p.pages, page).colWidthsMm.size(), 4);
            const QString pdf = f.dir.filePath(QStringLiteral("longest.pdf"));
            QVERIFY(PageRenderer::writePdf(p.pages, pdf));
            QCOMPARE(pdfPages(pdf), p.pages.pageCount());
            QCOMPARE(charactersNotReadBack(p.pages, pdf), QString());
            QVERIFY(pdfText(pdf).remove(QRegularExpression(QStringLiteral("\\s"))).contains(name.left(200)));
        }
    }

    // A bold title of Latin letters and digits reads back whole from the PDF, whatever the locale
    // (the digits after the letters once left the text layer under C.UTF-8).
    void boldTitleReadsBackWhole()
    {
        const QString company = QStringLiteral("Loc37 Trading 2024 fine 興業");
        setCompanyNameText(company);
        TTrialBalanceForm t;
        t.FillAccountTabs();
        const Printed p = print(t.printAction);
        QVERIFY(p.came);
        QCOMPARE(p.headers.first(), company);
        const QString path = f.dir.filePath(QStringLiteral("trial-balance.pdf"));
        QString error;
        QVERIFY2(PageRenderer::writePdf(p.pages, path, &error), qPrintable(error));
        const QString text = pdfText(path);
        QVERIFY2(text.contains(company), qPrintable(text));
        QCOMPARE(charactersNotReadBack(p.pages, path), QString());
    }

    // The enquiry printed (F11, then the preview's PDF, as a person does) over more than one page: every page
    // read back names the account, "帳戶:" with its code and name, above its lines; the first page as well
    // as those that carry on the account's lines.
    void enquiryPrintNamesTheAccount_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("bank savings") << 1221 << QStringLiteral("銀行儲蓄");
        QTest::newRow("electricity") << 6610 << QStringLiteral("電費");
    }
    void enquiryPrintNamesTheAccount()
    {
        QFETCH(int, code);
        QFETCH(QString, name);
        // An expense paid from the savings: both accounts have the same 60 lines.
        for (int i = 0; i < 60; ++i)
            voucher(100 + i, tavixTDateTime(QDateTime(QDate(2024, 1, 1).addDays(i * 3), QTime(9, 0))), 6610, 1221,
                    250 + i, QStringLiteral("電費 %1").arg(i));
        db.commit();
        TCheckLedgerForm e;
        e.selectedAccCode = code;
        e.fromDate->setDateTime(QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
        e.toDate->setDateTime(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999)));
        e.queryButtonClick();
        QCOMPARE(e.grid->rowCount(), 61);
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));

        const QString pdf = f.folder() + QStringLiteral("/enquiry-%1.pdf").arg(code);
        files.answers << pdf;
        expectModal<TPrintPreviewUForm>([&](TPrintPreviewUForm* p) {
            p->pdfButtonClick();
            p->reject();
        });
        QApplication::setActiveWindow(&e);
        QVERIFY(QTest::qWaitForWindowActive(&e));
        QTest::keyClick(&e, Qt::Key_F11);
        const QList<QList<QStringList>> pages = pdfPageLines(pdf);
        QVERIFY(pages.size() >= 2);
        QCOMPARE(pdfPages(pdf), pages.size());
        const QStringList heading{QStringLiteral("帳戶:"), QString::number(code), name};
        QStringList numbers; // the voucher numbers printed, page after page
        for (int p = 0; p < pages.size(); ++p) {
            // The titles, then the account, then its lines.
            int titles = 0;
            while (titles < pages[p].size() && pages[p][titles].value(0) != QStringLiteral("日期")) ++titles;
            QVERIFY2(titles + 1 < pages[p].size(), qPrintable(QStringLiteral("page %1: no titles").arg(p + 1)));
            const QStringList first = pages[p][titles + 1];
            QVERIFY2(first == heading,
                     qPrintable(QStringLiteral("page %1 starts \"%2\"").arg(p + 1).arg(first.join(' '))));
            for (const QStringList& line : pages[p].mid(titles + 2))
                if (line.size() > 1 && line[0].startsWith(QStringLiteral("2024/")) && line[1].toInt() >= 100)
                    numbers << line[1];
        }
        // Every line once, none taken for a heading.
        QCOMPARE(numbers.size(), 60);
        QCOMPARE(numbers.first(), QStringLiteral("100"));
        QCOMPARE(numbers.last(), QStringLiteral("159"));
    }

    // The ledger report of a busy month over many accounts, printed to PDF and read back page by page: a page
    // that starts inside an account's block (its previous page ended before the block's "最後結餘:") starts
    // with that account's heading line, "帳戶:", its code and name, under the column titles.
    void ledgerPagesStartWithTheirAccount()
    {
        busyMonth(100, 14, {3210, 5200, 6430, 7100, 6610});
        TLedgerReporttForm l;
        l.fromDate->setDateTime(QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
        l.toDate->setDateTime(QDateTime(QDate(2024, 4, 30), QTime(23, 59, 59, 999)));
        l.queryButtonClick();
        const Printed printed = print(l.printAction);
        QVERIFY(printed.came);
        const QString pdf = f.dir.filePath(QStringLiteral("ledger.pdf"));
        QVERIFY(PageRenderer::writePdf(printed.pages, pdf));
        const QList<QList<QStringList>> pages = pdfPageLines(pdf);
        QCOMPARE(pages.size(), printed.pages.pageCount());
        QStringList open;   // the heading of the block the last page ended in; empty: none
        int inside = 0;     // pages that start inside a block
        QStringList faults;
        QSet<QString> named; // the accounts whose lines crossed a page
        for (int p = 0; p < pages.size(); ++p) {
            int titles = 0;
            while (titles < pages[p].size() && pages[p][titles].value(0) != QStringLiteral("日期")) ++titles;
            if (titles + 1 >= pages[p].size()) {
                faults << QStringLiteral("page %1: no titles").arg(p + 1);
                continue;
            }
            const QStringList first = pages[p][titles + 1];
            if (!open.isEmpty()) {
                ++inside;
                named << open.value(1);
                if (first != open)
                    faults << QStringLiteral("page %1 starts \"%2\" inside \"%3\"")
                                  .arg(p + 1)
                                  .arg(first.join(' '), open.join(' '));
            }
            for (const QStringList& line : pages[p].mid(titles + 1)) {
                if (line.value(0) == QStringLiteral("帳戶:")) open = line;
                if (line.value(0) == QStringLiteral("最後結餘:")) open.clear();
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QVERIFY2(inside >= 2, qPrintable(QStringList(named.begin(), named.end()).join(' ')));
    }

    // The enquiry made narrower than its controls ask for, as a window manager makes it (two windows side by
    // side on a 1024-pixel screen; at 1280x800, 600 px): each total under the grid reads whole, its caption
    // beside it, the window's edge cutting none of them.
    void enquiryTotalsWholeWhenNarrowed_data()
    {
        narrowedWindowRows(560, 600);
    }
    void enquiryTotalsWholeWhenNarrowed()
    {
        QFETCH(QSize, screen);
        QFETCH(QSize, window);
        voucher(40, tavixTDateTime(2024, 1, 2, 9, 0, 0), 1210, 3210, 486487.42, QStringLiteral("股本"));
        for (int i = 0; i < 12; ++i)
            voucher(41 + i, tavixTDateTime(QDateTime(QDate(2024, 2, 10).addDays(i * 20), QTime(9, 0))), 1210, 4100,
                    74369.14 + i, QStringLiteral("銷貨 %1").arg(i));
        db.commit();
        TCheckLedgerForm e;
        e.selectedAccCode = 1210;
        e.fromDate->setDateTime(QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
        e.toDate->setDateTime(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999)));
        e.queryButtonClick();
        QCOMPARE(e.previousBalance->text(), QStringLiteral("492,987.92"));
        QCOMPARE(e.totalDebit->text(), QStringLiteral("892,540.68"));
        QCOMPARE(e.totalBalance->text(), QStringLiteral("1,385,448.35"));
        e.resize(screen);
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        QVERIFY(sizeAsWindowManager(&e, window));
        QList<QLabel*> totals{e.previousBalance, e.totalDebit, e.totalCredit, e.totalBalance};
        const QStringList captions{QStringLiteral("期初結餘 :"), QStringLiteral("總借項 :"), QStringLiteral("總貸項 :"),
                                   QStringLiteral("最後結餘:")};
        QStringList cut;
        for (int i = 0; i < totals.size(); ++i) // each whole, its caption just before it on its line
            if (const QString fault = figureNotWhole(totals[i], captions[i]); !fault.isEmpty()) cut << fault;
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        // Back to the screen's width, one line again.
        QVERIFY(sizeAsWindowManager(&e, screen));
        for (QLabel* total : totals) {
            QCOMPARE(labelNotWhole(total), QString());
            QCOMPARE(total->y(), e.previousBalance->y());
        }
    }

    void exportReadsBack()
    {
        TCheckLedgerForm e;
        openEnquiry(e);
        const QString path = f.dir.filePath(QStringLiteral("enquiry.xlsx"));
        files.answers << path;
        f.dialogs.answer(true); // open it
        e.exportAction->trigger();
        QCOMPARE(desktop.openedFiles(), QStringList{path});
        QCOMPARE(f.dialogs.texts().last(), QStringLiteral("3資料已成功輸出到") + path + QStringLiteral(", 開啟嗎?"));
        Workbook book;
        QVERIFY(book.load(path));
        const WorkbookSheet& s = book.sheets.first();
        // The account named above the titles.
        QCOMPARE(s.text(0, 0), QStringLiteral("帳戶: 1210 現金"));
        QCOMPARE(s.text(0, 1), QStringLiteral("備註"));
        QCOMPARE(s.text(2, 1), QStringLiteral("日期"));
        // Row 3: voucher 16, a credit of 1210, the description of its second line appended.
        QCOMPARE(s.text(0, 3), QStringLiteral("sixteen"));
        QCOMPARE(s.text(2, 3), QStringLiteral("2024/02/03"));
        QCOMPARE(s.cell(2, 3).type, WorkbookCell::Date);
        QCOMPARE(s.text(3, 3), QStringLiteral("c16 c16"));
        QCOMPARE(s.cell(5, 3).type, WorkbookCell::Number);
        QCOMPARE(s.cell(5, 3).number, 80.25);
        QCOMPARE(s.text(5, 3), QStringLiteral("80.25"));
        QCOMPARE(s.cell(5, 3).numFormat, QStringLiteral("#,##0.00"));
        QVERIFY(s.cell(4, 3).isEmpty());
        QCOMPARE(s.text(3, 2), QStringLiteral("d15 c15"));
        QCOMPARE(s.cell(4, 2).number, 300.0);
        QCOMPARE(s.rowCount(), 5);
        // The file exists: declining to replace it leaves it as it is.
        const QByteArray before = [&] {
            QFile in(path);
            return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        }();
        files.answers << path;
        f.dialogs.answer(false);
        e.remark->setText(QStringLiteral("fifteen"));
        e.queryButtonClick();
        e.exportAction->trigger();
        QCOMPARE(f.dialogs.texts().last(), QStringLiteral("檔案存在, 取代它嗎?\n") + path);
        QFile again(path);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), before);
    }

    // Enter opens the row's voucher; a change saved there runs the query again with the selection on
    // the changed voucher, wherever it now lies.
    void openChangeRefresh()
    {
        TCheckLedgerForm e;
        openEnquiry(e);
        keys(e.grid, Qt::Key_Down); // the first row
        keys(e.grid, Qt::Key_Down); // voucher 16
        QCOMPARE(e.grid->selectedRow(), 2);
        DialogDriver driver;
        bool saving = false;
        driver.next([&](QDialog* dlg) {
            auto* form = qobject_cast<TGeneralLedgerForm*>(dlg);
            QVERIFY(form);
            QCOMPARE(form->remark->text(), QStringLiteral("sixteen"));
            saving = form->saveAction->isEnabled();
            form->id->setFocus();
            form->id->selectAll();
            DialogDriver::type(dlg, QStringLiteral("99"));
            DialogDriver::key(dlg, Qt::Key_F4);
        });
        keys(e.grid, Qt::Key_Return);
        QVERIFY(driver.ran);
        QVERIFY(!driver.stillOpen);
        QVERIFY(saving);
        QCOMPARE(e.grid->rowCount(), 4);
        QCOMPARE(e.grid->cell(1, 3), QStringLiteral("99"));
        QCOMPARE(e.grid->selectedRow(), 3); // sorted by number, the changed voucher is last
        QCOMPARE(e.grid->cell(2, e.grid->selectedRow()), QStringLiteral("sixteen"));

        // A voucher at or before the latest closing opens for viewing only.
        e.fromDate->setDateTime(QDateTime(QDate(2023, 1, 1), QTime(0, 0)));
        e.queryButtonClick();
        e.grid->setFocus();
        keys(e.grid, Qt::Key_Down);
        QCOMPARE(e.grid->cell(1, e.grid->selectedRow()), QStringLiteral("1"));
        bool closedSaving = true;
        expectModal<TGeneralLedgerForm>([&](TGeneralLedgerForm* form) {
            closedSaving = form->saveAction->isEnabled();
            form->reject();
        });
        keys(e.grid, Qt::Key_Return);
        QVERIFY(!closedSaving);
    }

    // "加入傳票" by the keyboard: the new voucher takes the selected row's date and time.
    void addDatedLikeTheRow()
    {
        TCheckLedgerForm e;
        openEnquiry(e);
        keys(e.grid, Qt::Key_Down, 3); // voucher 17, 2024/03/05 11:00
        QDateTime when;
        QString time;
        expectModal<TGeneralLedgerForm>([&](TGeneralLedgerForm* form) {
            when = form->transDate->dateTime();
            time = form->transTime->text();
            QVERIFY(form->editedVoucher.isNull());
            form->reject();
        });
        e.createButton->setFocus();
        keys(e.createButton, Qt::Key_Space);
        QCOMPARE(when.date(), QDate(2024, 3, 5));
        QCOMPARE(time, QStringLiteral("11:00"));
        QCOMPARE(e.grid->rowCount(), 4);
    }

    // "刪除": the question names the voucher; No keeps it, Yes deletes it and its picture; a closed
    // voucher is refused with the screen's message.
    void deleteWithItsQuestion()
    {
        QDir().mkpath(f.dataFolder() + QStringLiteral("/images"));
        QFile picture(f.dataFolder() + QStringLiteral("/images/16.jpg"));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.close();
        TCheckLedgerForm e;
        openEnquiry(e);
        keys(e.grid, Qt::Key_Down, 2);
        e.deleteCustomer->setFocus();
        f.dialogs.answer(false);
        keys(e.deleteCustomer, Qt::Key_Space);
        QCOMPARE(f.dialogs.texts().last(), QStringLiteral("刪除傳票編號16 ?"));
        QCOMPARE(e.grid->rowCount(), 4);
        f.dialogs.answer(true);
        keys(e.deleteCustomer, Qt::Key_Space);
        QCOMPARE(e.grid->rowCount(), 3);
        QCOMPARE(e.grid->cell(1, 2), QStringLiteral("17"));
        QVERIFY(!storedVoucher(16).found);
        QVERIFY(!QFile::exists(picture.fileName()));

        e.fromDate->setDateTime(QDateTime(QDate(2023, 1, 1), QTime(0, 0)));
        e.queryButtonClick();
        e.grid->setFocus();
        keys(e.grid, Qt::Key_Down);
        const int asked = int(f.dialogs.asked.size());
        keys(e.deleteCustomer, Qt::Key_Space);
        QCOMPARE(f.dialogs.asked.size(), asked + 1);
        QCOMPARE(f.dialogs.asked.last().kind, ScriptedDialogs::Kind::Info);
        QVERIFY(storedVoucher(1).found);
    }

    // "移下 F4" and "移上 F3": the selected voucher trades number and date with its neighbour, its
    // picture going with it, committed; the selection follows it. A picture that cannot take its new
    // name is said, and nothing changes.
    void moveWithThePictures()
    {
        const QString images = f.dataFolder() + QStringLiteral("/images");
        QDir(images).removeRecursively();
        QDir().mkpath(images);
        const auto write = [&images](const QString& name, const QByteArray& content) {
            QFile p(images + QStringLiteral("/") + name);
            QVERIFY(p.open(QIODevice::WriteOnly));
            p.write(content);
        };
        const auto read = [&images](const QString& name) {
            QFile p(images + QStringLiteral("/") + name);
            return p.open(QIODevice::ReadOnly) ? p.readAll() : QByteArray("none");
        };
        write(QStringLiteral("15.jpg"), "fifteen");
        write(QStringLiteral("16.jpg"), "sixteen");
        TCheckLedgerForm e;
        openEnquiry(e);
        e.show();
        QVERIFY(QTest::qWaitForWindowActive(&e));
        QCOMPARE(e.grid->selectedRow(), 1); // voucher 15, the first row
        keys(e.grid, Qt::Key_F3);           // stays
        QCOMPARE(e.grid->selectedRow(), 1);
        keys(e.grid, Qt::Key_F4);
        QCOMPARE(e.grid->selectedRow(), 2);
        QCOMPARE(e.grid->cell(1, 2), QStringLiteral("16"));
        QCOMPARE(e.grid->cell(2, 2), QStringLiteral("fifteen"));
        db.rollback(); // committed
        QCOMPARE(storedVoucher(16).header.remark, QStringLiteral("fifteen"));
        QCOMPARE(storedVoucher(16).header.transDate.asDateTime(), QDateTime(QDate(2024, 2, 3), QTime(10, 0)));
        QCOMPARE(storedVoucher(15).header.remark, QStringLiteral("sixteen"));
        QCOMPARE(read(QStringLiteral("16.jpg")), QByteArray("fifteen"));
        QCOMPARE(read(QStringLiteral("15.jpg")), QByteArray("sixteen"));

        // A folder where voucher 17's picture would go: the move is refused and said.
        QVERIFY(QDir().mkpath(images + QStringLiteral("/17.jpg")));
        write(QStringLiteral("17.jpg/kept"), "x");
        f.dialogs.asked.clear();
        keys(e.grid, Qt::Key_F4);
        QCOMPARE(f.dialogs.texts().size(), 1);
        QCOMPARE(f.dialogs.texts().first(), QStringLiteral("傳票圖片無法改名, 傳票沒有移動: ") +
                                                QDir::toNativeSeparators(images + QStringLiteral("/17.jpg")) +
                                                QStringLiteral("\n同名的資料夾已存在"));
        QCOMPARE(e.grid->selectedRow(), 2);
        db.rollback();
        QCOMPARE(storedVoucher(16).header.remark, QStringLiteral("fifteen"));
        QCOMPARE(storedVoucher(17).header.remark, QStringLiteral("seventeen"));
        QCOMPARE(read(QStringLiteral("16.jpg")), QByteArray("fifteen"));
        QCOMPARE(QDir(images).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 (QStringList{"15.jpg", "16.jpg", "17.jpg"}));

        // Up again: the voucher and its picture come back.
        QDir(images + QStringLiteral("/17.jpg")).removeRecursively();
        keys(e.grid, Qt::Key_F3);
        QCOMPARE(e.grid->selectedRow(), 1);
        db.rollback();
        QCOMPARE(storedVoucher(15).header.remark, QStringLiteral("fifteen"));
        QCOMPARE(read(QStringLiteral("15.jpg")), QByteArray("fifteen"));
        QCOMPARE(read(QStringLiteral("16.jpg")), QByteArray("sixteen"));
    }

    // A picture that cannot take its new name once the move is committed: the move stands, the failure
    // is said, and the picture waits aside until the next move finishes it first.
    void movedPictureWaitsForItsName()
    {
        static QString images;
        images = f.dataFolder() + QStringLiteral("/images");
        QDir(images).removeRecursively();
        QVERIFY(QDir().mkpath(images));
        QVERIFY(writeFileBytes(images + QStringLiteral("/15.jpg"), "fifteen"));
        // Something takes 16.jpg between the commit and the renames.
        VoucherPosting::setPictureStepObserver([](VoucherPosting::PictureStep step, int) {
            if (step == VoucherPosting::PictureStep::Finishing) QDir().mkpath(images + QStringLiteral("/16.jpg"));
        });
        TCheckLedgerForm e;
        openEnquiry(e);
        e.show();
        QVERIFY(QTest::qWaitForWindowActive(&e));
        keys(e.grid, Qt::Key_F4);
        VoucherPosting::setPictureStepObserver(nullptr);
        QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("傳票已移動, 圖片將於下次開啟時改名: ") +
                                                QDir::toNativeSeparators(images + QStringLiteral("/16.jpg")) +
                                                QStringLiteral("\n同名的資料夾已存在")});
        QCOMPARE(e.grid->selectedRow(), 2);
        db.rollback();
        QCOMPARE(storedVoucher(16).header.remark, QStringLiteral("fifteen"));
        QCOMPARE(filesIn(images), QStringList{"15.jpg.moving"});

        // Once 16.jpg is free, moving it back up first lets the picture reach 16.jpg, then brings it home.
        QVERIFY(QDir(images + QStringLiteral("/16.jpg")).removeRecursively());
        keys(e.grid, Qt::Key_F3);
        QCOMPARE(f.dialogs.texts().size(), 1);
        db.rollback();
        QCOMPARE(storedVoucher(15).header.remark, QStringLiteral("fifteen"));
        QCOMPARE(filesIn(images), QStringList{"15.jpg"});
        QCOMPARE(readFileBytes(images + QStringLiteral("/15.jpg")), QByteArray("fifteen"));
    }

    void comparisonQuestions_data()
    {
        QTest::addColumn<QStringList>("answers"); // "" cancels, else the typed text
        QTest::addColumn<QString>("message");     // the message shown, if any
        QTest::addColumn<QString>("shows");       // "comparison" (as it was), "sheet" or "months"
        QTest::newRow("cancel count") << QStringList{""} << ""
                                      << "comparison";
        QTest::newRow("count not a number") << QStringList{"x"} << "數目錯誤."
                                            << "comparison";
        QTest::newRow("count above 1000") << QStringList{"1001"} << "數目錯誤."
                                          << "comparison";
        QTest::newRow("count 1") << QStringList{"1"} << ""
                                 << "sheet";
        QTest::newRow("count 0") << QStringList{"0"} << ""
                                 << "sheet";
        QTest::newRow("count -1") << QStringList{"-1"} << ""
                                  << "sheet";
        QTest::newRow("cancel date") << QStringList{"3", ""} << ""
                                     << "comparison";
        QTest::newRow("bad date") << QStringList{"3", "2024/13/40"} << "日期錯誤."
                                  << "comparison";
        QTest::newRow("three months") << QStringList{"3", "2024/03/31"} << ""
                                      << "months";
    }
    void comparisonQuestions()
    {
        QFETCH(QStringList, answers);
        QFETCH(QString, message);
        QFETCH(QString, shows);
        TBalanceSheetForm b;
        f.dialogs.answer(true, QStringLiteral("2"));
        f.dialogs.answer(true, QStringLiteral("2024/05/31"));
        b.yearButton->click();
        QCOMPARE(b.windowTitle(), QStringLiteral("資產負債年表"));
        const ReportTable years = b.grid->table();
        QCOMPARE(years.cell(0, 0), QStringLiteral("每年"));
        f.dialogs.asked.clear();
        for (const QString& a : answers) f.dialogs.answer(!a.isEmpty(), a);
        b.monthButton->click();
        const QStringList infos = f.dialogs.texts(ScriptedDialogs::Kind::Info);
        QCOMPARE(infos, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(f.dialogs.texts(ScriptedDialogs::Kind::InputWide).size(), qMax(1, int(answers.size())));
        if (shows == QLatin1String("comparison")) {
            QVERIFY(b.grid->table() == years);
        } else if (shows == QLatin1String("sheet")) {
            QCOMPARE(b.grid->cell(0, 0), QStringLiteral("資產"));
            QCOMPARE(b.grid->colCount(), 4);
            QCOMPARE(b.windowTitle(), QStringLiteral("資產負債表"));
        } else {
            QCOMPARE(b.grid->cell(0, 0), QStringLiteral("每月"));
            QCOMPARE(b.windowTitle(), QStringLiteral("資產負債月表"));
            QCOMPARE(b.dateLine, QStringLiteral("截至: ") + tavixTDateTime(2024, 3, 31, 0, 0, 0).asShortDateText());
        }
    }

    // The day comparison of the small ledger as a person asks for it, over more days than a year and
    // across the closing: every column the sheet built alone at its day's end, the titles, caption and
    // date line of every comparison, the date box as it was.
    void dayComparisonColumns()
    {
        TBalanceSheetForm b;
        const QDateTime shown = b.toDate->dateTime();
        f.dialogs.answer(true, QStringLiteral("400"));
        f.dialogs.answer(true, QStringLiteral("2024/03/05"));
        b.dayButton->click();
        QCOMPARE(f.dialogs.unanswered, 0);
        QCOMPARE(b.windowTitle(), QStringLiteral("資產負債日表"));
        QCOMPARE(b.dateLine, QStringLiteral("截至: ") + tavixTDateTime(2024, 3, 5, 0, 0, 0).asShortDateText());
        QCOMPARE(b.toDate->dateTime(), shown);
        QCOMPARE(b.grid->colCount(), 401);
        QCOMPARE(b.grid->cell(0, 0), QStringLiteral("每日"));
        const std::vector<tavixTDateTime> ends = PeriodEnds::ends(PeriodEnds::Day, QDate(2024, 3, 5), 400);
        QCOMPARE(ends.front().asDateTime().date(), QDate(2023, 1, 31)); // before the first voucher
        for (int c = 1; c <= 400; ++c) {
            const Sheet alone = BalanceSheet::build(ends[size_t(c - 1)]);
            QCOMPARE(b.grid->cell(c, 0), QStringLiteral("至 ") + ends[size_t(c - 1)].asShortDateText());
            QCOMPARE(b.grid->rowCount(), alone.table.rowCount() + 1);
            for (int r = 0; r < alone.table.rowCount(); ++r) {
                QString amount;
                for (int a = 1; a < alone.table.colCount() && amount.isEmpty(); ++a) amount = alone.table.cell(a, r);
                QCOMPARE(b.grid->cell(c, r + 1), amount);
            }
        }
        int cash = 1;
        while (cash < b.grid->rowCount() && !b.grid->cell(0, cash).contains(QStringLiteral("1210"))) ++cash;
        QCOMPARE(b.grid->cell(334, cash), QStringLiteral("6,200.50")); // 2023/12/30
        QCOMPARE(b.grid->cell(336, cash), QStringLiteral("6,500.50")); // 2024/01/01, after the closing
        QCOMPARE(b.grid->cell(400, cash), QStringLiteral("6,465.25")); // 2024/03/05
    }

    // Balances past a million, a change of five figures and every date read whole at the default widths
    // in the enquiry, the ledger report and the comparison, each a gap from the next column; the widths
    // stored stay the defaults.
    void figuresReadWhole()
    {
        voucher(20, tavixTDateTime(2024, 4, 2, 9, 0, 0), 1210, 3210, 1726850, QStringLiteral("增資"));
        db.commit();

        TCheckLedgerForm e;
        openEnquiry(e);
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        QCOMPARE(e.grid->cell(6, e.grid->rowCount() - 1), QStringLiteral("1,733,315.25"));
        QVERIFY2(figuresCut(e.grid, {0, 4, 5, 6}).isEmpty(), qPrintable(figuresCut(e.grid, {0, 4, 5, 6})));
        for (int c = 0; c < 7; ++c) QCOMPARE(e.grid->colWidth(c), AccountEnquiry::defaultWidths()[c]);
        e.reject();

        TLedgerReporttForm report;
        report.fromDate->setDateTime(QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
        report.toDate->setDateTime(QDateTime(QDate(2024, 4, 30), QTime(23, 59, 59, 999)));
        report.queryButtonClick();
        report.show();
        QVERIFY(QTest::qWaitForWindowExposed(&report));
        int line = 1;
        while (line < report.grid->rowCount() && report.grid->cell(1, line) != QStringLiteral("20")) ++line;
        QVERIFY(line < report.grid->rowCount());
        report.grid->scrollTo(report.grid->model()->index(line - 1, 0));
        QVERIFY2(figuresCut(report.grid, {0, 1, 3, 4, 5}).isEmpty(),
                 qPrintable(figuresCut(report.grid, {0, 1, 3, 4, 5})));
        // The date and the voucher number are two texts apart.
        const QList<DrawnText> drawn = drawnTexts(report.grid->viewport());
        const DrawnText date = textIn(drawn, report.grid->visualRect(report.grid->model()->index(line - 1, 0)));
        const DrawnText number = textIn(drawn, report.grid->visualRect(report.grid->model()->index(line - 1, 1)));
        QCOMPARE(date.text, QStringLiteral("2024/04/02"));
        QCOMPARE(number.text, QStringLiteral("20"));
        QVERIFY(date.rect.right() + 3 < number.rect.left());

        TBalanceSheetForm b;
        f.dialogs.answer(true, QStringLiteral("2"));
        f.dialogs.answer(true, QStringLiteral("2024/05/31"));
        b.yearButton->click();
        b.show();
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        int cash = 1;
        while (cash < b.grid->rowCount() && !b.grid->cell(0, cash).contains(QStringLiteral("1210"))) ++cash;
        QCOMPARE(b.grid->table().row(cash).mid(1), QStringList({"5,000.00", "1,733,315.25", "1,728,315.25", "34566.31"}));
        QVERIFY2(figuresCut(b.grid, {1, 2, 3, 4}).isEmpty(), qPrintable(figuresCut(b.grid, {1, 2, 3, 4})));
    }

    // At 1024x768 the enquiry's figures and dates stay in the window, whole, at the opening view and after
    // Ctrl+End: the remark and description columns give up width, their texts elided, before a figure is
    // pushed past the window's edge. A column the user narrows keeps the user's width ("###" only there);
    // the widths stored and printed are the widths set, not the room the text columns were left.
    void figuresStayInTheWindow()
    {
        const QString remark = QStringLiteral("支付本年度第一季辦公室租金及大樓管理費用");
        for (int i = 0; i < 60; ++i) {
            const double amount = 2345678.91 + i * 1000;
            storeVoucher(100 + i, tavixTDateTime(QDateTime(QDate(2024, 1, 1).addDays(i * 5), QTime(9, 0))), remark,
                         {{1210, amount, QStringLiteral("預付租金及管理費第%1期明細").arg(i)},
                          {3210, -amount, QStringLiteral("c%1").arg(i)}});
        }
        db.commit();

        QStringList set;
        {
            TCheckLedgerForm e;
            openEnquiry(e);
            e.setWindowState(Qt::WindowNoState);
            e.resize(1024, 768);
            e.show();
            QVERIFY(QTest::qWaitForWindowExposed(&e));
            QCOMPARE(e.width(), 1024);
            QCOMPARE(e.grid->cell(6, e.grid->rowCount() - 1), QStringLiteral("142,517,199.85"));
            ReportGrid* grid = e.grid;
            auto inSight = [grid](int row) {
                QStringList out;
                for (int c : {0, 4, 5, 6}) {
                    const QRect cell = grid->visualRect(grid->model()->index(row - grid->fixedRows(), c));
                    if (cell.left() < 0 || cell.right() >= grid->viewport()->width())
                        out << QStringLiteral("%1,%2 at %3..%4 of %5")
                                   .arg(row).arg(c).arg(cell.left()).arg(cell.right()).arg(grid->viewport()->width());
                }
                return out.join(QLatin1Char('\n'));
            };
            auto whole = [&] {
                QCOMPARE(grid->horizontalScrollBar()->value(), 0);
                const int top = grid->rowAt(0) + grid->fixedRows();
                const int bottom = grid->rowAt(grid->viewport()->height() - 1) + grid->fixedRows();
                QVERIFY(top >= grid->fixedRows() && bottom > top);
                for (int row : {top, bottom - 1}) QVERIFY2(inSight(row).isEmpty(), qPrintable(inSight(row)));
                QVERIFY2(figuresCut(grid, {0, 4, 5, 6}).isEmpty(), qPrintable(figuresCut(grid, {0, 4, 5, 6})));
                // The remark gave up width: elided within its cell.
                int row = top;
                while (row < bottom && grid->cell(2, row) != remark) ++row;
                const QModelIndex index = grid->model()->index(row - grid->fixedRows(), 2);
                const ShownCell cut = shownCell(grid, index);
                QVERIFY2(cut.text.endsWith(QStringLiteral("…")) && remark.startsWith(cut.text.chopped(1)), qPrintable(cut.text));
                QVERIFY(cut.whole);
                QCOMPARE(cut.tooltip, remark);
            };
            whole();
            QVERIFY(grid->columnWidth(2) < AccountEnquiry::defaultWidths()[2]);
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
            QCOMPARE(grid->row(), grid->rowCount() - 1);
            whole();

            // The balance narrowed by hand: "###" there alone, the user's width kept and stored.
            dragColumnBorder(grid, 6, 50);
            QCOMPARE(grid->columnWidth(6), 50);
            QCOMPARE(shownCell(grid, grid->model()->index(grid->rowCount() - 2, 6)).text, QStringLiteral("###"));
            QVERIFY2(figuresCut(grid, {0, 4, 5}).isEmpty(), qPrintable(figuresCut(grid, {0, 4, 5})));
            const Printed printed = print(e.printAction);
            QVERIFY(printed.came);
            for (int c = 0; c < 7; ++c) {
                QCOMPARE(printed.table.colWidth(c), grid->colWidth(c));
                QCOMPARE(grid->colWidth(c), c == 6 ? 50 : AccountEnquiry::defaultWidths()[c]);
            }
            e.closeAction->trigger();
        }
        TCheckLedgerForm again;
        for (int c = 0; c < 7; ++c)
            QCOMPARE(again.grid->colWidth(c), c == 6 ? 50 : AccountEnquiry::defaultWidths()[c]);
    }

    // The comparisons as a bookkeeper opens them, at 1024x768 and at 1280x800: every account's name reads
    // whole beside its figures, at the opening view and scrolled sideways to the last period; the name
    // column keeps its width where the figures do not fit the window anyway, and where they fit (two
    // years) every figure is in sight with its name. The figures in sight read whole, the last period's
    // too, the widths set stay the table's.
    void namesReadBesideTheFigures_data()
    {
        comparisonColumns();
        for (const QSize size : {QSize(1024, 768), QSize(1280, 800)}) {
            const QString at = QStringLiteral(" %1x%2").arg(size.width()).arg(size.height());
            for (const char* screen : {"balance sheet", "profit and loss"}) {
                const QString name = QString::fromLatin1(screen);
                QTest::newRow(qPrintable(name + " 2 years" + at)) << name << "yearButton" << "2" << size;
                QTest::newRow(qPrintable(name + " 24 months" + at)) << name << "monthButton" << "24" << size;
                QTest::newRow(qPrintable(name + " 365 days" + at)) << name << "dayButton" << "365" << size;
            }
        }
    }
    void namesReadBesideTheFigures()
    {
        QFETCH(QString, screen);
        QFETCH(QString, button);
        QFETCH(QString, count);
        QFETCH(QSize, size);
        voucher(20, tavixTDateTime(2024, 2, 2, 9, 0, 0), 1210, 4100, 1726850, QStringLiteral("大額銷貨"));
        db.commit();
        std::unique_ptr<lumora::reportFrame::SheetScreen> sheet = sheetScreen(screen);
        f.dialogs.answer(true, count);
        f.dialogs.answer(true, QStringLiteral("2024/03/31"));
        sheet->findChild<QPushButton*>(button)->click();
        QCOMPARE(f.dialogs.unanswered, 0);
        sheet->setWindowState(Qt::WindowNoState);
        sheet->resize(size);
        sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(sheet.get()));
        QCOMPARE(sheet->size(), size);
        ReportGrid* grid = sheet->grid;
        const int periods = count.toInt();
        QCOMPARE(grid->colCount(), periods == 2 ? 5 : periods + 1);
        const QVector<int> set = [grid] {
            QVector<int> widths;
            for (int c = 0; c < grid->colCount(); ++c) widths << grid->colWidth(c);
            return widths;
        }();
        QCOMPARE(set[0], periods == 2 ? 280 : 300);
        const int account = cashOrSalesRow(grid);
        QVERIFY(account < grid->rowCount());
        grid->scrollTo(grid->tableModel()->index(account - 1, 0));
        auto index = [grid](int row, int col) { return grid->tableModel()->index(row - grid->fixedRows(), col); };

        // Every name in sight whole, or elided only where it is wider than the column set, its tooltip whole.
        auto namesRead = [&] {
            QVERIFY(grid->columnWidth(0) >= set[0]);
            const int top = grid->rowAt(0) + grid->fixedRows();
            const int bottom = grid->rowAt(grid->viewport()->height() - 1) + grid->fixedRows();
            QVERIFY(top <= account && account < bottom);
            QModelIndexList names;
            for (int row = top; row < bottom; ++row)
                if (!grid->cell(0, row).trimmed().isEmpty()) names << index(row, 0);
            QVERIFY(names.size() >= 5);
            const QList<ShownCell> shown = shownCells(grid, names);
            for (int i = 0; i < names.size(); ++i) {
                const QString name = grid->cell(0, names[i].row() + grid->fixedRows());
                QVERIFY2(shown[i].whole, qPrintable(name));
                if (shown[i].text.trimmed() == name.trimmed()) continue;
                QVERIFY2(shown[i].text.endsWith(QStringLiteral("…")) &&
                             QFontMetrics(grid->font()).horizontalAdvance(name) > set[0] - GridCellDelegate::margin,
                         qPrintable(name + QStringLiteral(" shown as ") + shown[i].text));
                QCOMPARE(shownCell(grid, names[i]).tooltip, name);
            }
        };
        // The account's figures in sight beside the names: whole, never "###".
        auto figuresRead = [&] {
            const int names = grid->horizontalScrollBar()->value() > 0 ? grid->columnWidth(0) : 0;
            QModelIndexList figures;
            for (int c = 1; c < grid->colCount(); ++c) {
                const QRect cell = grid->visualRect(index(account, c));
                if (cell.left() >= names && cell.right() < grid->viewport()->width()) figures << index(account, c);
            }
            QVERIFY(figures.size() >= qMin(4, grid->colCount() - 1));
            const QList<ShownCell> shown = shownCells(grid, figures);
            for (int i = 0; i < figures.size(); ++i) {
                QCOMPARE(shown[i].text, grid->cell(figures[i].column(), account));
                QVERIFY2(shown[i].whole, qPrintable(shown[i].text));
            }
        };
        namesRead();
        figuresRead();
        if (periods == 2) {
            QCOMPARE(grid->horizontalScrollBar()->maximum(), 0); // all in sight with the names
        } else {
            QVERIFY(grid->horizontalScrollBar()->maximum() > 0);
            QScrollBar* across = grid->horizontalScrollBar();
            for (const int at : {across->maximum() / 2, across->maximum()}) {
                across->setValue(at);
                namesRead();
                figuresRead();
            }
            const ShownCell last = shownCells(grid, {index(account, periods)}).first();
            QCOMPARE(last.text, grid->cell(periods, account));
            QVERIFY(last.whole);
            // The names lie under their caption; a double click on one is the grid's, on its row.
            auto* names = grid->findChild<QTableView*>(QStringLiteral("frozenColumns"));
            QVERIFY(names && names->isVisible());
            const QRect caption(0, 0, names->columnWidth(0), names->horizontalHeader()->height());
            QCOMPARE(textIn(drawnTexts(names->horizontalHeader()->viewport()), caption).text, grid->cell(0, 0));
            if (periods == 24) {
                QSignalSpy opened(grid, &TReportGrid::cellDoubleClicked);
                watchModal<TCheckLedgerForm>([](TCheckLedgerForm* e) { e->reject(); }, {.timeoutMs = 2000});
                const int across = grid->horizontalScrollBar()->value();
                const QPoint name = names->visualRect(index(account, 0)).center();
                QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, name); // the double click's first press
                QTest::mouseDClick(names->viewport(), Qt::LeftButton, {}, name);
                QCOMPARE(grid->horizontalScrollBar()->value(), across); // the figures stay where they were
                QCOMPARE(opened.size(), 1);
                QCOMPARE(opened.first().value(0).toInt(), account);
                QCOMPARE(grid->selectedRow(), account);
            }
        }
        for (int c = 0; c < grid->colCount(); ++c) QCOMPARE(grid->colWidth(c), set[c]);
        sheet->reject();
    }

    // The comparisons moved sideways as a bookkeeper moves them, at 1024x768 and 1280x800: End and Right,
    // clicks in the scroll bar's trough, the wheel turned sideways, the window resized. Beside the names
    // only whole periods are shown, the first right beside them, its figures and its title whole (never a
    // balance showing only its last digits). Ctrl+End then Ctrl+Home, and End then Home, bring the names
    // back with the first periods beside them, the current row the top one. The other comparison opened
    // after this one was scrolled opens at its first period and its top row.
    void wholePeriodsBesideTheNames_data()
    {
        comparisonColumns();
        for (const QSize size : {QSize(1024, 768), QSize(1280, 800)}) {
            const QString at = QStringLiteral(" %1x%2").arg(size.width()).arg(size.height());
            QTest::newRow(qPrintable("balance sheet 24 months" + at)) << "balance sheet" << "monthButton" << "24" << size;
            QTest::newRow(qPrintable("balance sheet 365 days" + at)) << "balance sheet" << "dayButton" << "365" << size;
            QTest::newRow(qPrintable("profit and loss 24 months" + at)) << "profit and loss" << "monthButton" << "24" << size;
        }
    }
    void wholePeriodsBesideTheNames()
    {
        QFETCH(QString, screen);
        QFETCH(QString, button);
        QFETCH(QString, count);
        QFETCH(QSize, size);
        voucher(20, tavixTDateTime(2024, 2, 2, 9, 0, 0), 1210, 4100, 1726850, QStringLiteral("大額銷貨"));
        voucher(21, tavixTDateTime(2024, 3, 2, 9, 0, 0), 6100, 1210, 470702.22, QStringLiteral("辦公費用"));
        db.commit();
        std::unique_ptr<lumora::reportFrame::SheetScreen> sheet = sheetScreen(screen);
        auto open = [&](const QString& which, const QString& periods) {
            f.dialogs.answer(true, periods);
            f.dialogs.answer(true, QStringLiteral("2024/03/31"));
            sheet->findChild<QPushButton*>(which)->click();
            QCOMPARE(f.dialogs.unanswered, 0);
        };
        open(button, count);
        sheet->setWindowState(Qt::WindowNoState);
        sheet->resize(size);
        sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(sheet.get()));
        ReportGrid* grid = sheet->grid;
        QScrollBar* across = grid->horizontalScrollBar();
        QVERIFY(across->maximum() > 0);
        const int account = cashOrSalesRow(grid);
        QVERIFY(account < grid->rowCount());
        grid->setFocus();
        grid->setCurrent(1, account);

        // The periods in sight beside the names, in the rows in sight and under their titles.
        auto faults = [&] {
            const int names = across->value() > 0 ? grid->columnWidth(0) : 0;
            const int top = grid->rowAt(0), bottom = grid->rowAt(grid->viewport()->height() - 1);
            QString cut = cutBesideFrozen(grid, 1, {top, (top + bottom) / 2, account - grid->fixedRows()});
            // A title right of the names starts right of them, none passes under them.
            QHeaderView* titles = grid->horizontalHeader();
            for (const DrawnText& t : drawnTexts(titles->viewport()))
                if (t.rect.right() > names && t.rect.left() < names)
                    cut += QStringLiteral("\ntitle \"%1\" under the names").arg(t.text);
            const int beside = grid->columnAt(names);
            if (names > 0 && grid->visualRect(grid->tableModel()->index(0, beside)).left() != names)
                cut += QStringLiteral("\nperiod %1 starts under the names").arg(beside);
            return cut;
        };
        auto wheel = [&](int turn) { turnWheelSideways(grid->viewport(), turn); };
        auto trough = [&](QStyle::SubControl part) {
            QTest::mouseClick(across, Qt::LeftButton, {}, scrollBarPart(across, part));
        };
        const QSize other = size.width() == 1024 ? QSize(1280, 800) : QSize(1024, 768);
        const QList<std::pair<QString, std::function<void()>>> moves{
            {"End and 8 x Right", [&] { keys(grid, Qt::Key_End); keys(grid, Qt::Key_Right, 8); }},
            {"a click left in the scroll bar", [&] { trough(QStyle::SC_ScrollBarSubPage); }},
            {"another", [&] { trough(QStyle::SC_ScrollBarSubPage); }},
            {"a sideways wheel turn", [&] { wheel(-120); }},
            {"back", [&] { wheel(120); wheel(120); }},
            {"a click right in the scroll bar", [&] { trough(QStyle::SC_ScrollBarAddPage); }},
            {"the window resized", [&] { sheet->resize(other); }},
            {"and back", [&] { sheet->resize(size); }},
            {"Left and End", [&] { keys(grid, Qt::Key_Left); keys(grid, Qt::Key_End); }},
        };
        for (const auto& [what, move] : moves) {
            const int before = across->value();
            move();
            QTRY_VERIFY2(faults().isEmpty(), qPrintable(what + QStringLiteral(": ") + faults()));
            if (!what.contains(QStringLiteral("resized")) && what != QLatin1String("and back"))
                QVERIFY2(across->value() != before || what.contains(QStringLiteral("End")), qPrintable(what));
        }
        // At the end the last period whole.
        const ShownCell last = shownCells(grid, {grid->tableModel()->index(account - 1, count.toInt())}).first();
        QCOMPARE(last.text, grid->cell(count.toInt(), account));
        QVERIFY(last.whole);

        // The names back with the first periods beside them.
        auto atStart = [&](int row) {
            QCOMPARE(across->value(), 0);
            QCOMPARE(grid->row(), row);
            QCOMPARE(grid->col(), 0);
            const QModelIndex name = grid->tableModel()->index(row - 1, 0);
            QCOMPARE(shownCell(grid, name).text, grid->cell(0, row));
            QVERIFY(shownCell(grid, name).whole);
            const QString cut = cutBesideFrozen(grid, 1, {row - 1});
            QVERIFY2(cut.isEmpty(), qPrintable(cut));
            QCOMPARE(grid->columnAt(grid->columnWidth(0) + 1), 1);
        };
        keys(grid, Qt::Key_End, 1);
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(grid->row(), grid->rowCount() - 1);
        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        atStart(1);
        QCOMPARE(grid->verticalScrollBar()->value(), 0);
        grid->setCurrent(3, account);
        keys(grid, Qt::Key_End);
        QVERIFY(across->value() > 0);
        keys(grid, Qt::Key_Home);
        atStart(account);

        // The other comparison, opened after this one was scrolled right and down.
        keys(grid, Qt::Key_End);
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(across->value() > 0 && grid->verticalScrollBar()->value() > 0);
        open(button == QLatin1String("dayButton") ? QStringLiteral("monthButton") : QStringLiteral("dayButton"),
             button == QLatin1String("dayButton") ? QStringLiteral("24") : QStringLiteral("365"));
        QCOMPARE(across->value(), 0);
        QCOMPARE(grid->verticalScrollBar()->value(), 0);
        QCOMPARE(grid->rowAt(0), 0);
        QCOMPARE(grid->columnAt(grid->columnWidth(0) + 1), 1);
        QTRY_VERIFY2(faults().isEmpty(), qPrintable(faults()));
        sheet->reject();
    }

    // At 1024x768 a description the user widens past the window: the ledger report scrolls sideways and
    // every line's date and voucher number stay in view beside its figures, under their captions, whole;
    // keys from the number to the figures bring the debit out beside them.
    void ledgerLinesKeepTheirNamesWhenWidened()
    {
        TLedgerReporttForm report;
        report.fromDate->setDateTime(QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
        report.toDate->setDateTime(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999)));
        report.queryButtonClick();
        report.setWindowState(Qt::WindowNoState);
        report.resize(1024, 768);
        report.show();
        QVERIFY(QTest::qWaitForWindowExposed(&report));
        ReportGrid* grid = report.grid;
        QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
        dragColumnBorder(grid, 2, 900);
        QCOMPARE(grid->colWidth(2), 900);
        QTRY_VERIFY(grid->horizontalScrollBar()->maximum() > 0);
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
        int line = 1;
        while (line < grid->rowCount() && grid->cell(1, line) != QStringLiteral("16")) ++line;
        QVERIFY(line < grid->rowCount());
        auto index = [grid](int row, int col) { return grid->tableModel()->index(row - grid->fixedRows(), col); };
        const QList<ShownCell> shown = shownCells(grid, {index(line, 0), index(line, 1), index(line, 5)});
        QCOMPARE(shown[0].text, QStringLiteral("2024/02/03"));
        QCOMPARE(shown[1].text, QStringLiteral("16"));
        QCOMPARE(shown[2].text, grid->cell(5, line));
        for (const ShownCell& cell : shown) QVERIFY2(cell.whole, qPrintable(cell.text));
        auto* names = grid->findChild<QTableView*>(QStringLiteral("frozenColumns"));
        QVERIFY(names && names->isVisible());
        const QRect captions(0, 0, names->columnWidth(0) + names->columnWidth(1), names->horizontalHeader()->height());
        QCOMPARE(textIn(drawnTexts(names->horizontalHeader()->viewport()), captions).text,
                 grid->cell(0, 0) + grid->cell(1, 0));

        // Left from the debit to the description, whose start lay under the names: it comes out beside them;
        // Right again, the debit whole in sight.
        grid->setFocus();
        grid->setCurrent(3, line);
        const int names0 = grid->columnWidth(0) + grid->columnWidth(1);
        QTest::keyClick(grid, Qt::Key_Left);
        QCOMPARE(grid->col(), 2);
        QCOMPARE(grid->visualRect(index(line, 2)).left(), names0);
        QTest::keyClick(grid, Qt::Key_Right);
        QCOMPARE(grid->col(), 3);
        const QRect debit = grid->visualRect(index(line, 3));
        QVERIFY(debit.left() >= names0 && debit.right() < grid->viewport()->width());
        QVERIFY(shownCells(grid, {index(line, 1)}).first().whole);
        report.reject();
    }

    // A width the user dragged is there again when the screen opens next.
    void widthsKeptAtClose_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("enquiry") << "enquiry";
        QTest::newRow("balance-sheet") << "balance-sheet";
    }
    void widthsKeptAtClose()
    {
        QFETCH(QString, screen);
        const bool enquiry = screen == QLatin1String("enquiry");
        auto open = [&]() -> std::unique_ptr<TSForm> {
            if (enquiry) return std::make_unique<TCheckLedgerForm>();
            return std::make_unique<TBalanceSheetForm>();
        };
        auto grid = [&](TSForm* s) { return s->findChild<ReportGrid*>(QStringLiteral("grid")); };
        {
            auto s = open();
            QVERIFY(grid(s.get())->colWidth(2) != 173);
            grid(s.get())->setColWidth(2, 173);
            s->findChild<QAction*>(QStringLiteral("closeAction"))->trigger();
        }
        auto again = open();
        QCOMPARE(grid(again.get())->colWidth(2), 173);
    }
};

QTEST_MAIN(ReportScreensTest)
#include "tst_ReportScreens.moc"
