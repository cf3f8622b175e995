// The voucher picture dialog: files of every kind read by content, broken files, saving as .jpg and
// .bmp (and nothing for other names), delete, print on one landscape page, every scanning road
// through SANE's own "test" backend, and the voucher form's road: a click opens the dialog, Esc
// hands the picture back and F4 stores it as db/images/<number>.jpg.

#include <QtTest>

#include "CompanyFixture.h"
#include "PrivateSpooler.h"
#include "SaneTestConfig.h"
#include "TestFiles.h"
#include "WhenModal.h"
#include "ledger/vouchers/ScannerSetup.h"
#include "ledger/vouchers/TGeneralLedgerForm.h"
#include "ledger/vouchers/TImageForm.h"
#include "ledger/vouchers/VoucherPosting.h"
#include "platform/PageRenderer.h"
#include "platform/Printers.h"
#include "shell/ALEdit.h"

#include <QImageReader>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>

#include <zlib.h>

using namespace lumora;

namespace {

QImage pattern(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int x = 0; x < w; ++x) img.setPixel(x, x * h / w, qRgb(200, 0, 0));
    return img;
}

// The kinds of page a scanner gives: colour (decoded to four bytes a pixel), grey (one byte) and
// black and white (one bit).
enum class Scan { Colour, Grey, BlackAndWhite };

// A PNG of w x h pixels, written row by row (no picture in memory): black all over in colour; black
// above the middle row and white from it in grey and in black and white.
bool writePng(const QString& path, int w, int h, Scan page = Scan::Colour)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    auto chunk = [&](const char* type, const QByteArray& data) {
        QByteArray c(type, 4);
        c += data;
        QByteArray out(4, 0);
        qToBigEndian(quint32(data.size()), out.data());
        out += c;
        QByteArray crc(4, 0);
        qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(c.constData()), uInt(c.size()))), crc.data());
        f.write(out + crc);
    };
    f.write("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, 0);
    qToBigEndian(quint32(w), header.data());
    qToBigEndian(quint32(h), header.data() + 4);
    header[8] = page == Scan::BlackAndWhite ? 1 : 8; // bits a sample
    header[9] = page == Scan::Colour ? 2 : 0;        // RGB or grey
    chunk("IHDR", header);
    z_stream z{};
    deflateInit(&z, 1);
    const qsizetype rowBytes = page == Scan::Colour ? 3 * qsizetype(w) : page == Scan::Grey ? w : (w + 7) / 8;
    const QByteArray black(1 + rowBytes, 0);
    QByteArray white(1 + rowBytes, char(0xff));
    white[0] = 0; // no filter
    QByteArray out(1 << 20, 0);
    for (int y = 0; y < h; ++y) {
        const QByteArray& row = page != Scan::Colour && y >= h / 2 ? white : black;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
        z.avail_in = uInt(row.size());
        const bool last = y == h - 1;
        do {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            const qsizetype n = out.size() - z.avail_out;
            if (n > 0) chunk("IDAT", out.left(n));
        } while (z.avail_out == 0 || (last && z.avail_in > 0));
    }
    deflateEnd(&z);
    chunk("IEND", {});
    return f.error() == QFile::NoError;
}

std::optional<ScannerSetup> scannerRow()
{
    dbCursor<ScannerSetup> c;
    if (c.select() == 0 || !c.first()) return std::nullopt;
    return *c.get();
}

void storeScannerRow(const QString& name)
{
    registerScannerSetupTable();
    ScannerSetup row;
    row.scanner = name;
    insert(row);
}

// A scanner service that answers with a fixed outcome.
class FixedScanner : public ScannerService {
public:
    explicit FixedScanner(ScanOutcome::Status status) { outcome.status = status; }
    QVector<ScannerDevice> devices(bool* loaded) override
    {
        *loaded = true;
        return {{QStringLiteral("fixed:0"), QStringLiteral("Fixed"), QStringLiteral("Scanner")}};
    }
    ScanOutcome scan(const QString&, const ScanProgress&) override
    {
        ++scans;
        return outcome;
    }
    ScanOutcome outcome;
    int scans = 0;
};

// Shows the dialog, runs `act` while it is open and closes it with Esc.
void withDialog(TImageForm& dialog, const std::function<void()>& act)
{
    watchModal<TImageForm>([&](TImageForm* d) {
        act();
        if (d->isVisible()) QTest::keyClick(d, Qt::Key_Escape);
    });
    dialog.exec();
}

} // namespace

class tst_TImageForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensByContent_data();
    void opensByContent();
    void opensLargeScans();
    void brokenFilesChangeNothing_data();
    void brokenFilesChangeNothing();
    void savesJpegAndBitmapOnly();
    void failingSaveSaysSo();
    void deleteAsksAndCloses();
    void printsOneLandscapePage();
    void printsOnTheFirstPrinterWithoutDefault();
    void firstScanChoosesAndStoresTheDevice();
    void storedDeviceScansOnShow();
    void scanFailures_data();
    void scanFailures();
    void voucherFormStoresThePicture_data();
    void voucherFormStoresThePicture();
    void voucherPictureFailureSaysWhy();
};

void tst_TImageForm::opensByContent_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("jpg") << "a.jpg" << QByteArray("JPG");
    QTest::newRow("jpeg") << "a.JPEG" << QByteArray("JPG");
    QTest::newRow("png") << "a.png" << QByteArray("PNG");
    QTest::newRow("bmp") << "a.bmp" << QByteArray("BMP");
    QTest::newRow("png named .jpg") << "png.jpg" << QByteArray("PNG");
}

void tst_TImageForm::opensByContent()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, format);
    CompanyFixture f({.scriptedDialogs = true});
    const QString path = f.dir.filePath(file);
    QVERIFY(pattern(120, 80).save(path, format.constData()));
    ScriptedFileChooser files;
    ScopedService<FileChooser> useFiles(&files);
    files.answers << path;
    TImageForm dialog;
    dialog.imageButtonClick();
    QCOMPARE(dialog.picture().size(), QSize(120, 80));
    QCOMPARE(f.dialogs.asked.size(), 0);
    // The chooser offers every kind read.
    for (const char* kind : {"*.jpg", "*.jpeg", "*.png", "*.bmp"})
        QVERIFY(files.asked[0].filter.contains(QLatin1String(kind)));
    // A cancelled chooser changes nothing.
    dialog.imageButtonClick();
    QCOMPARE(dialog.picture().size(), QSize(120, 80));
}

// A colour A4 page scanned at 600 dpi (some 139 MB decoded) opens, above Qt's default limit of 128.
void tst_TImageForm::opensLargeScans()
{
    CompanyFixture f({.scriptedDialogs = true});
    const QString path = f.dir.filePath(QStringLiteral("scan.png"));
    QVERIFY(writePng(path, 4961, 7016));
    ScriptedFileChooser files;
    ScopedService<FileChooser> useFiles(&files);
    files.answers << path;
    TImageForm dialog;
    dialog.imageButtonClick();
    QCOMPARE(f.dialogs.texts(), QStringList());
    QCOMPARE(dialog.picture().size(), QSize(4961, 7016));
}

void tst_TImageForm::brokenFilesChangeNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size"); // a page's
    QTest::addColumn<QString>("said"); // %1: the file's path
    const QString unreadable = QStringLiteral("無法讀取圖案檔案: %1");
    const auto tooLarge = [](int w, int h) {
        return QStringLiteral("圖案太大: %1\n") +
               QStringLiteral("%1 x %2 像素, 需要的記憶體超過上限 512 MB.").arg(w).arg(h);
    };
    QTest::newRow("text named .jpg") << "text" << QSize() << unreadable;
    QTest::newRow("cut-off png") << "cut" << QSize() << unreadable;
    QTest::newRow("jpeg cut in its header") << "cut jpeg" << QSize() << unreadable;
    // Decoded: 572 MB in colour, 549 in grey, 519 in black and white.
    QTest::newRow("colour above 512 MB") << "colour" << QSize(10000, 15000) << tooLarge(10000, 15000);
    QTest::newRow("grey above 512 MB") << "grey" << QSize(24000, 24000) << tooLarge(24000, 24000);
    QTest::newRow("black and white above 512 MB") << "black and white" << QSize(66000, 66000) << tooLarge(66000, 66000);
    QTest::newRow("missing file") << "missing" << QSize() << unreadable;
}

void tst_TImageForm::brokenFilesChangeNothing()
{
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    QFETCH(QString, said);
    CompanyFixture f({.scriptedDialogs = true});
    QString path = f.dir.filePath(QStringLiteral("broken.jpg"));
    if (kind == QLatin1String("text")) {
        QFile t(path);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("not a picture at all\n");
    } else if (kind.startsWith(QLatin1String("cut"))) {
        const bool jpeg = kind.endsWith(QLatin1String("jpeg"));
        path = f.dir.filePath(jpeg ? QStringLiteral("cut.jpg") : QStringLiteral("cut.png"));
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        pattern(300, 300).save(&b, jpeg ? "JPG" : "PNG");
        QFile t(path);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write(bytes.left(jpeg ? 20 : 60));
    } else if (size.isValid()) {
        path = f.dir.filePath(QStringLiteral("huge.png"));
        const Scan page = kind == QLatin1String("grey")   ? Scan::Grey
                          : kind == QLatin1String("colour") ? Scan::Colour
                                                            : Scan::BlackAndWhite;
        QVERIFY(writePng(path, size.width(), size.height(), page));
    }
    ScriptedFileChooser files;
    ScopedService<FileChooser> useFiles(&files);
    files.answers << path;
    TImageForm dialog;
    dialog.setPicture(pattern(40, 30));
    dialog.imageButtonClick();
    QCOMPARE(dialog.picture().size(), QSize(40, 30));
    QCOMPARE(f.dialogs.texts(), QStringList{said.arg(path)});
}

void tst_TImageForm::savesJpegAndBitmapOnly()
{
    CompanyFixture f({.scriptedDialogs = true});
    ScriptedFileChooser files;
    ScopedService<FileChooser> useFiles(&files);
    TImageForm dialog;
    // Nothing to save: no question at all.
    dialog.saveButtonClick();
    QVERIFY(files.asked.isEmpty());

    dialog.setPicture(pattern(64, 48));
    const QString jpg = f.dir.filePath(QStringLiteral("out.jpg"));
    const QString bmp = f.dir.filePath(QStringLiteral("out.BMP"));
    const QString bare = f.dir.filePath(QStringLiteral("bare"));
    const QString png = f.dir.filePath(QStringLiteral("out.png"));
    files.answers << jpg << bmp << bare << png;
    for (int i = 0; i < 4; ++i) dialog.saveButtonClick();
    QCOMPARE(QImageReader(jpg).format(), QByteArray("jpeg"));
    QCOMPARE(QImageReader(bmp).format(), QByteArray("bmp"));
    QCOMPARE(QImageReader(bare + QStringLiteral(".jpg")).format(), QByteArray("jpeg"));
    QCOMPARE(QImage(bmp).size(), QSize(64, 48));
    QVERIFY(!QFile::exists(png));
    QCOMPARE(f.dialogs.texts(), (QStringList{QStringLiteral("咭片已儲存在") + jpg, QStringLiteral("咭片已儲存在") + bmp,
                                             QStringLiteral("咭片已儲存在") + bare + QStringLiteral(".jpg")}));
    QCOMPARE(QDir(f.dir.path()).entryList({QStringLiteral("*")}, QDir::Files).size(), 3);

    // Over a picture on file, typed without its extension: one question naming the file; No keeps it.
    f.dialogs.asked.clear();
    files.answers << bare;
    f.dialogs.answer(false);
    dialog.setPicture(pattern(32, 32));
    dialog.saveButtonClick();
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("檔案存在, 取代它嗎?\n") + bare + QStringLiteral(".jpg")});
    QCOMPARE(QImage(bare + QStringLiteral(".jpg")).size(), QSize(64, 48));
}

// A save that fails names the file and why; the old file stays and no temporary is left.
void tst_TImageForm::failingSaveSaysSo()
{
    CompanyFixture f({.scriptedDialogs = true});
    // The name is taken by a folder: the file cannot be put in its place, and the folder stays.
    const QString taken = f.dir.filePath(QStringLiteral("taken.jpg"));
    QVERIFY(QDir().mkpath(taken + QStringLiteral("/inside")));
    const QString nowhere = f.dir.filePath(QStringLiteral("no/such/folder.bmp"));
    // A full disk (a file size limit) over a picture on file.
    const QString kept = f.dir.filePath(QStringLiteral("kept.jpg"));
    QVERIFY(pattern(20, 20).save(kept, "JPG"));
    const QByteArray before = readFileBytes(kept);
    ScriptedFileChooser files;
    ScopedService<FileChooser> useFiles(&files);
    files.answers << taken << nowhere << kept;
    f.dialogs.answer(true); // replace kept.jpg
    TImageForm dialog;
    dialog.setPicture(pattern(400, 400));
    dialog.saveButtonClick();
    dialog.saveButtonClick();
    withFileSizeLimit(64, [&] { dialog.saveButtonClick(); });
    const QString head = QStringLiteral("圖案儲存失敗: %1\n無法寫入檔案 %1: %2");
    QCOMPARE(f.dialogs.texts(), (QStringList{head.arg(taken, QStringLiteral("同名的資料夾已存在")),
                                             head.arg(nowhere, QStringLiteral("資料夾不存在")),
                                             QStringLiteral("檔案存在, 取代它嗎?\n") + kept,
                                             head.arg(kept, QStringLiteral("檔案太大 (原有檔案保持不變)"))}));
    QVERIFY(QFileInfo(taken + QStringLiteral("/inside")).isDir());
    QCOMPARE(readFileBytes(kept), before);
    QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("kept.jpg")})); // no temporary file left
}

void tst_TImageForm::deleteAsksAndCloses()
{
    CompanyFixture f({.scriptedDialogs = true});
    TImageForm dialog;
    dialog.setPicture(pattern(20, 20));
    f.dialogs.answer(false);
    f.dialogs.answer(true);
    withDialog(dialog, [&] {
        dialog.deleteImageButton->click();
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.picture().isNull());
        dialog.deleteImageButton->click();
    });
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(dialog.picture().isNull());
    QCOMPARE(f.dialogs.texts(), (QStringList{QStringLiteral("刪除現在圖案?"), QStringLiteral("刪除現在圖案?")}));
}

void tst_TImageForm::printsOneLandscapePage()
{
    CompanyFixture f({.scriptedDialogs = true});
    RecordingPrinters recording({QStringLiteral("Office")}, QStringLiteral("Office"));
    setPrinters(&recording);
    TImageForm dialog;
    dialog.cPrintClick(); // no picture: nothing
    QCOMPARE(recording.jobs.size(), 0);

    dialog.setPicture(pattern(2048, 1024));
    dialog.cPrintClick();
    dialog.setPicture(pattern(512, 2048));
    dialog.cPrintClick();
    setPrinters(nullptr);
    QCOMPARE(recording.jobs.size(), 2);
    for (const auto& job : recording.jobs) {
        QCOMPARE(job.setup.orientation, QPageLayout::Landscape);
        QCOMPARE(job.pages.size(), 1); // each print is a page of its own
        const auto images = job.pages[0].itemsOf(PageItem::Image);
        QCOMPARE(images.size(), 1);
        const QRectF r = images[0]->rectMm;
        QCOMPARE(r.topLeft(), QPointF(17.7, 17.7));
        QVERIFY(r.right() <= 297 - 12.7 + 1e-6 && r.bottom() <= 210 - 12.7 + 1e-6);
        QCOMPARE(qRound(r.width() / r.height() * 100),
                 qRound(double(images[0]->image.width()) / images[0]->image.height() * 100));
    }
    // The wide picture fills the width between the margins; the tall one the height.
    QCOMPARE(qRound(recording.jobs[0].pages[0].itemsOf(PageItem::Image)[0]->rectMm.right() * 10),
             qRound((297 - 12.7) * 10));
    QCOMPARE(qRound(recording.jobs[1].pages[0].itemsOf(PageItem::Image)[0]->rectMm.bottom() * 10),
             qRound((210 - 12.7) * 10));

    // The page as a PDF: landscape, one picture.
    PageDocument doc(recording.jobs[0].setup);
    doc.addPage();
    doc.page(0) = recording.jobs[0].pages[0];
    const QString pdf = f.dir.filePath(QStringLiteral("picture.pdf"));
    QVERIFY(PageRenderer::writePdf(doc, pdf));
    QProcess info;
    info.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    QVERIFY(info.waitForFinished());
    const QStringList rows =
        QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 3); // two caption lines and one picture
    QProcess size;
    size.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(size.waitForFinished());
    const QString pdfInfo = QString::fromUtf8(size.readAllStandardOutput());
    QVERIFY2(pdfInfo.contains(QStringLiteral("842 x 595")), qPrintable(pdfInfo));

    // No printer: the preview's message, nothing printed.
    RecordingPrinters none;
    setPrinters(&none);
    dialog.cPrintClick();
    setPrinters(nullptr);
    QCOMPARE(none.jobs.size(), 0);
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("沒有可用的印表機, 請選擇印表機或輸出PDF.")});
}

// With no default printer the picture goes to the first printer listed; that printer paused, the job
// waits in its queue and the dialog says so naming it.
void tst_TImageForm::printsOnTheFirstPrinterWithoutDefault()
{
    PrivateSpooler spooler({QStringLiteral("Office"), QStringLiteral("Laser")}, PrivateSpooler::Default::None);
    if (!spooler.installed()) QSKIP("no print spooler on this machine");
    QVERIFY2(spooler.running(), qPrintable(spooler.why()));
    QVERIFY(spooler.stopPrinter(QStringLiteral("Laser")));
    CompanyFixture f({.scriptedDialogs = true});
    TImageForm dialog;
    dialog.setPicture(pattern(512, 256));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(dialog.cPrint, Qt::LeftButton);
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral(
                                    "列印工作已送出, 在已停止的印表機佇列中等候, 印表機恢復後才會印出: Laser")});
    QCOMPARE(spooler.waitingJobs(QStringLiteral("Laser")), QStringList{QStringLiteral("Laser-1")});
    QCOMPARE(spooler.documents().size(), 1);
}

void tst_TImageForm::firstScanChoosesAndStoresTheDevice()
{
    CompanyFixture f({.scriptedDialogs = true});
    SaneTestConfig sane(SaneTestConfig::colour());
    TImageForm dialog;
    bool chosen = false;
    watchModal<TScannerChoiceForm>([&](TScannerChoiceForm* c) {
        chosen = c->list->count() == 1 && c->list->item(0)->text().contains(QStringLiteral("test:0"));
        QTest::keyClick(c, Qt::Key_F4);
    });
    dialog.scanButtonClick();
    QVERIFY(chosen);
    QCOMPARE(f.dialogs.asked.size(), 0);
    QVERIFY(!dialog.picture().isNull());
    QVERIFY(!dialog.picture().isGrayscale());
    const auto row = scannerRow();
    QVERIFY(row);
    QCOMPARE(row->scanner, QStringLiteral("test:0"));
    QVERIFY(row->used);

    // A cancelled choice forgets the scanner; the picture stays.
    const QImage before = dialog.picture();
    watchModal<TScannerChoiceForm>([](TScannerChoiceForm* c) { QTest::keyClick(c, Qt::Key_Escape); });
    QVERIFY(!dialog.selectScanerButtonClick());
    QCOMPARE(scannerRow()->scanner, QString());
    QCOMPARE(dialog.picture(), before);
}

void tst_TImageForm::storedDeviceScansOnShow()
{
    CompanyFixture f({.scriptedDialogs = true});
    SaneTestConfig sane(SaneTestConfig::colour());
    storeScannerRow(QStringLiteral("test:0"));
    {
        TImageForm dialog;
        withDialog(dialog, [] {});
        QVERIFY(!dialog.picture().isNull()); // scanned on opening
    }
    {
        FixedScanner fixed(ScanOutcome::Ok);
        setScanners(&fixed);
        TImageForm dialog;
        dialog.setPicture(pattern(10, 10));
        withDialog(dialog, [] {});
        setScanners(nullptr);
        QCOMPARE(fixed.scans, 0); // a picture is there: no scan
        QCOMPARE(dialog.picture().size(), QSize(10, 10));
    }
    QCOMPARE(f.dialogs.asked.size(), 0);
}

void tst_TImageForm::scanFailures_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("message"); // empty: nothing said
    QTest::newRow("no scanner library") << "library"
                                        << "找不到掃描程式庫 libsane (SANE), 請先安裝掃描器驅動程式.";
    QTest::newRow("no scanner") << "none"
                                << "找不到掃描器.";
    QTest::newRow("stored scanner gone") << "gone"
                                         << "找不到掃描器.";
    QTest::newRow("jammed") << "jammed"
                            << "掃描失敗: ";
    QTest::newRow("cancelled") << "cancelled"
                               << "";
}

void tst_TImageForm::scanFailures()
{
    QFETCH(QString, road);
    QFETCH(QString, message);
    // A jammed read through SANE's test backend sometimes never returns when several tests run at once:
    // the scan has no time-out of its own yet. Until it has, this case would hang the suite.
    CompanyFixture f({.scriptedDialogs = true});
    SaneTestConfig sane(road == QLatin1String("jammed") ? SaneTestConfig::jammed() : SaneTestConfig::colour(),
                        road != QLatin1String("none") && road != QLatin1String("gone"));
    SaneScanner missing(QStringLiteral("libsane-not-there.so.9"));
    FixedScanner cancelled(ScanOutcome::Cancelled);
    if (road == QLatin1String("library")) setScanners(&missing);
    if (road == QLatin1String("cancelled")) setScanners(&cancelled);
    if (road != QLatin1String("none") && road != QLatin1String("library")) storeScannerRow(QStringLiteral("test:0"));
    TImageForm dialog;
    dialog.setPicture(pattern(30, 20));
    dialog.scanButtonClick();
    setScanners(nullptr);
    QCOMPARE(dialog.picture().size(), QSize(30, 20));
    if (message.isEmpty()) {
        QCOMPARE(f.dialogs.asked.size(), 0);
        QCOMPARE(cancelled.scans, 1);
    } else {
        QCOMPARE(f.dialogs.asked.size(), 1);
        QVERIFY2(f.dialogs.asked[0].text.startsWith(message), qPrintable(f.dialogs.asked[0].text));
        if (road == QLatin1String("jammed")) QVERIFY(f.dialogs.asked[0].text.size() > message.size());
    }
    if (road == QLatin1String("none") || road == QLatin1String("library")) QVERIFY(!scannerRow());
}

// A colour receipt and an A4 page scanned at 1200 dpi (143 MB decoded in grey, 18 in black and
// white) attach and are stored as the JPEG the voucher shows when it is opened again.
void tst_TImageForm::voucherFormStoresThePicture_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    QTest::newRow("colour receipt") << "receipt" << QSize(160, 90);
    QTest::newRow("grey page") << "grey" << QSize(10000, 15000);
    QTest::newRow("black and white page") << "black and white" << QSize(10000, 15000);
}

void tst_TImageForm::voucherFormStoresThePicture()
{
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    CompanyFixture f({.now = QDateTime(QDate(2026, 12, 12), QTime(9, 5)), .scriptedDialogs = true});
    const QString png = f.dir.filePath(QStringLiteral("receipt.png"));
    if (kind == QLatin1String("receipt"))
        QVERIFY(pattern(size.width(), size.height()).save(png, "PNG"));
    else
        QVERIFY(writePng(png, size.width(), size.height(),
                         kind == QLatin1String("grey") ? Scan::Grey : Scan::BlackAndWhite));
    ScriptedFileChooser files;
    ScopedService<FileChooser> useFiles(&files);
    files.answers << png;

    {
        TGeneralLedgerForm form;
        form.FillAccountTabs();
        form.id->setText(QStringLiteral("7"));
        form.setGridRows({VoucherRow{}, VoucherRow{"1210", "", "x", "10", ""}, VoucherRow{"4100", "", "x", "", "10"}});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        bool opened = false;
        watchModal<TImageForm>([&](TImageForm* d) {
            opened = true;
            QTest::mouseClick(d->imageButton, Qt::LeftButton);
            QTest::keyClick(d, Qt::Key_Escape); // Esc still hands the picture back
        });
        QTest::mouseClick(form.Image, Qt::LeftButton);
        QVERIFY(opened);
        QCOMPARE(f.dialogs.texts(), QStringList());
        QCOMPARE(form.Image->picture().size(), size);

        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(&form, Qt::Key_F4);
        QCOMPARE(f.dialogs.asked.size(), 0);
        form.reject();
    }
    const QString stored = VoucherPosting::picturePath(7);
    QCOMPARE(QImageReader(stored).format(), QByteArray("jpeg"));
    QCOMPARE(QImageReader(stored).size(), size);
    QCOMPARE(QDir(QFileInfo(stored).path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("7.jpg")});

    // Opened again, the voucher shows it: white below the middle, black above it on a page (the
    // receipt's red line runs elsewhere).
    TGeneralLedgerForm again;
    again.FillAccountTabs();
    dbCursor<GeneralLedger> seven;
    dbQuery q;
    q = "id=", int4(7);
    QCOMPARE(seven.select(q), 1);
    again.loadVoucher(seven.currentId());
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    const QImage shown = again.Image->picture();
    QCOMPARE(shown.size(), size);
    QVERIFY(qGray(shown.pixel(size.width() / 2, size.height() * 3 / 4)) > 224);
    const int above = qGray(shown.pixel(size.width() / 2, size.height() / 4));
    QVERIFY2(kind == QLatin1String("receipt") ? above > 224 : above < 32, qPrintable(QString::number(above)));
    QCOMPARE(f.dialogs.texts(), QStringList());
    again.reject();
}

// A voucher whose picture cannot be stored (a file named like the pictures folder) is not saved, and
// the message names the folder and why.
void tst_TImageForm::voucherPictureFailureSaysWhy()
{
    CompanyFixture f({.now = QDateTime(QDate(2026, 12, 12), QTime(9, 5)), .scriptedDialogs = true});
    const QString images = VoucherPosting::picturesFolder();
    QVERIFY(writeFileBytes(images, "not a folder"));
    TGeneralLedgerForm form;
    form.FillAccountTabs();
    form.id->setText(QStringLiteral("7"));
    form.setGridRows({VoucherRow{}, VoucherRow{"1210", "", "x", "10", ""}, VoucherRow{"4100", "", "x", "", "10"}});
    form.Image->setPicture(pattern(40, 30));
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_F4);
    QCOMPARE(f.dialogs.texts(), QStringList{QStringLiteral("傳票圖案無法儲存: ") + images +
                                            QStringLiteral("\n同名的檔案已存在")});
    dbCursor<GeneralLedger> seven;
    dbQuery q;
    q = "id=", int4(7);
    QCOMPARE(seven.select(q), 0);
    QCOMPARE(readFileBytes(images), QByteArray("not a folder"));
    form.reject();
}

QTEST_MAIN(tst_TImageForm)
#include "tst_TImageForm.moc"
