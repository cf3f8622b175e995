/*
 * Lets the user pick a scanner from a list and shows one picture large, to be scanned, loaded,
 * saved, deleted or printed. The Image widget holds the only picture: scanning and loading replace
 * it, while saving and printing read it. A caller puts its picture in with setPicture() before the
 * dialog is shown and reads picture() afterwards, with the dialog result telling a deletion from a
 * plain close. The scanner's name travels between the methods through the stored setting, not
 * through a member, so choosing must store it before scanning can read it back.
 */
#include "ledger/vouchers/TImageForm.h"

#include "ledger/vouchers/ScannerSetup.h"
#include "ledger/vouchers/TGeneralLedgerForm.h"
#include "ledger/vouchers/VoucherPosting.h"
#include "output/PrintRoads.h"
#include "platform/PageDocument.h"
#include "platform/PictureFile.h"
#include "core/Core.h"
#include "shell/Dialogs.h"
#include "shell/Services.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Default wordings, passed to MessageText both in the TImageForm constructor and where a message
// is shown; the shared constants keep the two in step. They are narrow UTF-8 strings, so they need
// QString::fromUtf8. The ones that end in a colon are heads to which a path or an error text is
// appended.
const char* const noLibraryText = "找不到掃描程式庫 libsane (SANE), 請先安裝掃描器驅動程式.";
const char* const noScannerText = "找不到掃描器.";
const char* const scanFailedText = "掃描失敗: ";
const char* const unreadableText = "無法讀取圖案檔案: ";
const char* const saveFailedText = "圖案儲存失敗: ";
const char* const tooLargeText = "圖案太大: ";

} // namespace

// ------------------------------------------------------------------------------- scanner choice

TScannerChoiceForm::TScannerChoiceForm(const QVector<ScannerDevice>& devices, const QString& current, QWidget* owner)
    : TSForm(owner), m_devices(devices)
{
    setObjectName(QStringLiteral("TScannerChoiceForm"));
    setWindowTitle(QStringLiteral("選擇掃瞄機"));
    resize(460, 300);
    auto* layout = new QVBoxLayout(this);
    list = new QListWidget(this);
    list->setObjectName(QStringLiteral("list"));
    for (const ScannerDevice& d : devices)
        list->addItem(d.vendor + QLatin1Char(' ') + d.model + QStringLiteral("  (") + d.name + QLatin1Char(')'));
    // The stored scanner is preselected. A name that matches no device, or an empty one, leaves
    // row 0 selected, so F4 at once takes the first device.
    int at = 0;
    for (int i = 0; i < devices.size(); ++i)
        if (devices[i].name == current) at = i;
    list->setCurrentRow(at);
    layout->addWidget(list);
    auto* buttons = new QHBoxLayout;
    okButton = new QPushButton(this);
    cancelButton = new QPushButton(this);
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    bindButton(okButton,
               addKeyAction(QStringLiteral("okAction"), QStringLiteral("確定 F4"), Qt::Key_F4, [this] { accept(); }));
    bindButton(cancelButton, addKeyAction(QStringLiteral("cancelAction"), QStringLiteral("取消 Esc"), Qt::Key_Escape,
                                          [this] { reject(); }));
    // Activating a row, by double click or Enter depending on the platform, counts as confirming
    // it.
    connect(list, &QListWidget::itemActivated, this, [this] { accept(); });
}

// Meaningful only after exec(). The list keeps its current row even when the dialog is cancelled,
// so the test for Accepted is what makes a cancelled choice return an empty name. The row can
// index m_devices because the list was filled in the same order, and currentRow() is -1 for an
// empty list.
QString TScannerChoiceForm::chosen() const
{
    const int row = list->currentRow();
    return result() == Accepted && row >= 0 && row < m_devices.size() ? m_devices[row].name : QString();
}

// ------------------------------------------------------------------------------------ the dialog

TImageForm::TImageForm(QWidget* owner) : TSForm(owner)
{
    setObjectName(QStringLiteral("TImageForm"));
    setWindowTitle(QStringLiteral("咭片圖案"));
    resize(800, 600);
    // The "saved" and "delete" wordings are literals repeated at their point of use further down,
    // so a change to one of them must be made in both places.
    MessageText(imageKeys::SavedBmp, QStringLiteral("咭片已儲存在"));
    MessageText(imageKeys::SavedJpg, QStringLiteral("咭片已儲存在"));
    MessageText(imageKeys::NoLibrary, QString::fromUtf8(noLibraryText));
    MessageText(imageKeys::DeleteQuestion, QStringLiteral("刪除現在圖案?"));
    MessageText(imageKeys::NoScanner, QString::fromUtf8(noScannerText));
    MessageText(imageKeys::ScanFailed, QString::fromUtf8(scanFailedText));
    MessageText(imageKeys::Unreadable, QString::fromUtf8(unreadableText));
    MessageText(imageKeys::SaveFailed, QString::fromUtf8(saveFailedText));
    MessageText(imageKeys::TooLarge, QString::fromUtf8(tooLargeText));
    PrintRoads::registerMessages(*this);

    auto* layout = new QVBoxLayout(this);
    Image = new TVoucherImage(this);
    Image->setObjectName(QStringLiteral("Image"));
    layout->addWidget(Image, 1);
    auto* panel = new QHBoxLayout;
    layout->addLayout(panel);
    // Makes one button of the bottom row and returns it for its member. The connection keeps its
    // own copy of click, because the parameter is gone once this lambda returns, and runs it
    // through guard like the other entry points.
    auto button = [this, panel](const char* name, const QString& text, const QString& hint,
                                std::function<void()> click) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        connect(b, &QPushButton::clicked, this, [this, click] { guard(click); });
        panel->addWidget(b);
        return b;
    };
    scanButton =
        button("scanButton", QStringLiteral("掃描文件"), QStringLiteral("掃描圖案"), [this] { scanButtonClick(); });
    imageButton =
        button("imageButton", QStringLiteral("選擇"), QStringLiteral("開啟圖案"), [this] { imageButtonClick(); });
    deleteImageButton = button("deleteImageButton", QStringLiteral("刪除圖案"), QStringLiteral("刪除圖案"),
                               [this] { deleteImageButtonClick(); });
    saveButton =
        button("saveButton", QStringLiteral("另外儲存"), QStringLiteral("儲存咭片"), [this] { saveButtonClick(); });
    selectScanerButton = button("selectScanerButton", QStringLiteral("選擇掃瞄機"), QStringLiteral("掃描圖案"),
                                [this] { selectScanerButtonClick(); });
    panel->addStretch();
    cPrint = button("cPrint", QStringLiteral("列印"), QStringLiteral("列印"), [this] { cPrintClick(); });
    closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    panel->addWidget(closeButton);
    Action1 = addKeyAction(QStringLiteral("Action1"), QStringLiteral("退出 Esc"), Qt::Key_Escape,
                           [this] { Action1Execute(); });
    bindButton(closeButton, Action1);
}

QImage TImageForm::picture() const { return Image->picture(); }
void TImageForm::setPicture(const QImage& picture) { Image->setPicture(picture); }

// Qt sends a show event each time the dialog appears, also when it is restored after being
// minimised. The flag is set before FormShow runs, because a scan started there handles events and
// could bring another show event in.
void TImageForm::showEvent(QShowEvent* e)
{
    TSForm::showEvent(e);
    if (m_shownOnce) return;
    m_shownOnce = true;
    guard([this] { FormShow(); });
}

// Scans at once when the dialog opens without a picture and a scanner is already stored. Without a
// stored name nothing happens, so opening the dialog never brings up the scanner choice by itself.
void TImageForm::FormShow()
{
    const std::optional<QString> scanner = lumora::storedScanner();
    if (scanner && !scanner->isEmpty() && !Image->hasPicture()) scanButtonClick();
}

bool TImageForm::selectScanerButtonClick()
{
    bool loaded = false;
    // An empty list alone could not tell a missing library from no connected device, so loaded is
    // tested first. Both early returns leave the stored scanner as it was; only a choice that was
    // really offered changes it.
    const QVector<ScannerDevice> devices = scanners().devices(&loaded);
    if (!loaded) {
        showInfo(MessageText(imageKeys::NoLibrary, QString::fromUtf8(noLibraryText)), this);
        return false;
    }
    if (devices.isEmpty()) {
        showInfo(MessageText(imageKeys::NoScanner, QString::fromUtf8(noScannerText)), this);
        return false;
    }
    TScannerChoiceForm choice(devices, lumora::storedScanner().value_or(QString()), this);
    choice.exec();
    // A cancelled choice forgets the scanner, so the next scan asks again.
    lumora::storeScanner(choice.chosen());
    return !choice.chosen().isEmpty();
}

void TImageForm::scanButtonClick()
{
    // With no scanner stored, the user is asked first and the name is read back from the store. A
    // false answer ends the scan without a further message, since the choice was either cancelled
    // or has already reported its problem.
    QString name = lumora::storedScanner().value_or(QString());
    if (name.isEmpty()) {
        if (!selectScanerButtonClick()) return;
        name = lumora::storedScanner().value_or(QString());
    }
    QProgressDialog progress(QStringLiteral("掃描中..."), QStringLiteral("取消"), 0, 100, this);
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    const ScanOutcome out = scanners().scan(name, [&progress](int percent) {
        // A negative percentage means the progress is unknown: a maximum of 0 turns the bar into a
        // busy indicator.
        if (percent < 0)
            progress.setMaximum(0);
        else
            progress.setValue(percent);
        // Lets the progress dialog repaint and a click on its cancel button arrive, without which
        // wasCanceled() could stay false. The returned value then passes the cancel on to the
        // running scan.
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
    // Takes the progress dialog off the screen before a message box may open.
    progress.reset();
    switch (out.status) {
    // Only a successful scan touches the picture; after a cancel or an error the previous one
    // stays.
    case ScanOutcome::Ok: Image->setPicture(out.image); return;
    case ScanOutcome::Cancelled: return;
    case ScanOutcome::NoLibrary:
        showInfo(MessageText(imageKeys::NoLibrary, QString::fromUtf8(noLibraryText)), this);
        return;
    case ScanOutcome::NoDevice:
        showInfo(MessageText(imageKeys::NoScanner, QString::fromUtf8(noScannerText)), this);
        return;
    case ScanOutcome::Failed:
        showInfo(MessageText(imageKeys::ScanFailed, QString::fromUtf8(scanFailedText)) + out.error, this);
        return;
    }
}

void TImageForm::imageButtonClick()
{
    const QString path = FileChooser::current().openFileName(
        this, windowTitle(), dataFolder(),
        QStringLiteral(
            "圖案 (*.jpg *.jpeg *.png *.bmp);;JPeg Image (*.jpg *.jpeg);;PNG Image (*.png);;Bitmap (*.bmp)"));
    if (path.isEmpty()) return;
    // Read by content, whatever the name says.
    QSize tooLarge;
    const QImage image = PictureFile::read(path, nullptr, &tooLarge);
    // The size stays invalid unless the reader fills it in. It is tested before the null image so
    // that an oversized file gets the message with its size and not the one for unreadable files.
    if (tooLarge.isValid()) {
        showInfo(MessageText(imageKeys::TooLarge, QString::fromUtf8(tooLargeText)) + path + u'\n' +
                     PictureFile::tooLargeText(tooLarge),
                 this);
        return;
    }
    if (image.isNull()) {
        showInfo(MessageText(imageKeys::Unreadable, QString::fromUtf8(unreadableText)) + path, this);
        return;
    }
    Image->setPicture(image);
}

void TImageForm::saveButtonClick()
{
    if (!Image->hasPicture()) return;
    const QString path = FileChooser::current().saveTarget(
        this, windowTitle(), dataFolder(), QStringLiteral("JPeg Image (*.jpg);;Bitmap (*.bmp)"),
        replaceQuestion(MessageText(imageKeys::FileExists, QStringLiteral("檔案存在, 取代它嗎?"))),
        [](const QString& chosen) { return withDefaultExtension(chosen, QStringLiteral("jpg")); });
    if (path.isEmpty()) return;
    // The file name's ending decides the format, not the filter picked in the file dialog, and
    // case does not matter: "card.JPEG" gives "jpeg" and is written as JPG, while "card.png"
    // matches neither kind and nothing is written.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const char* format = suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") ? "JPG"
                         : suffix == QLatin1String("bmp")                                  ? "BMP"
                                                                                           : nullptr;
    if (!format) return; // only pictures of these two kinds are written
    QString error;
    if (!lumora::VoucherPosting::writePictureFile(path, Image->picture(), format, &error)) {
        showInfo(MessageText(imageKeys::SaveFailed, QString::fromUtf8(saveFailedText)) + path + u'\n' + error, this);
        return;
    }
    // Wrapped in QLatin1String because comparing two plain char pointers would compare addresses,
    // not text.
    const QLatin1String key = QLatin1String(format) == QLatin1String("BMP") ? imageKeys::SavedBmp : imageKeys::SavedJpg;
    showInfo(MessageText(key, QStringLiteral("咭片已儲存在")) + path, this);
}

void TImageForm::deleteImageButtonClick()
{
    if (!askYesNo(MessageText(imageKeys::DeleteQuestion, QStringLiteral("刪除現在圖案?")), this)) return;
    // Closing with accept() gives the caller Accepted together with the cleared picture, whereas
    // Esc gives Rejected.
    Image->clearPicture();
    accept();
}

void TImageForm::cPrintClick()
{
    if (!Image->hasPicture()) return;
    // One landscape page with half-inch margins; the picture 5 mm inside the top-left margin at the
    // width a picture of 1024 pixels has at 96 dpi, smaller where that would run past the margins.
    PageSetup setup;
    setup.orientation = QPageLayout::Landscape;
    setup.marginsMm = QMarginsF(12.7, 12.7, 12.7, 12.7);
    PageDocument doc(setup);
    doc.addPage();
    const QImage image = Image->picture();
    const QPointF at(setup.marginsMm.left() + 5, setup.marginsMm.top() + 5);
    // The width starts the same for every picture, whatever its pixel count: 1024 / 96 * 25.4 is
    // about 270.9 mm. The height follows the proportions, so 1600 x 1200 pixels give about 203.2
    // mm. The division relies on the hasPicture() test above.
    QSizeF size(PageUnits::pxToMm(1024), PageUnits::pxToMm(1024) * image.height() / image.width());
    // The space from the picture's corner to the right and bottom margins; on A4 landscape 297 -
    // 12.7 - 17.7 = 266.6 mm by 210 - 12.7 - 17.7 = 179.6 mm.
    const QSizeF room(setup.pageWidthMm() - setup.marginsMm.right() - at.x(),
                      setup.pageHeightMm() - setup.marginsMm.bottom() - at.y());
    // Scaling happens only when a side is too long, so it can only shrink. The 270.9 x 203.2 mm
    // example becomes about 239.5 x 179.6 mm on A4.
    if (size.width() > room.width() || size.height() > room.height()) size.scale(room, Qt::KeepAspectRatio);
    doc.addImage(QRectF(at, size), image);
    PrintRoads::print(*this, doc, PrintRoads::offeredPrinter(), QStringLiteral("1"), QStringLiteral("1"));
}

void TImageForm::Action1Execute() { reject(); }
