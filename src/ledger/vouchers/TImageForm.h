#pragma once
// TImageForm: the voucher's picture large, opened by a click on the voucher form's picture. It
// works on its own copy: load a JPEG, PNG or bitmap file (read by its content), scan a page through
// the scanner service, save the picture as .jpg or .bmp, delete it and print it on one landscape
// page. The chosen scanner (its SANE name) is kept in the ScannerSetup row. The dialog writes
// nothing under the data folder's images: the voucher form's save stores the picture.
//
// TScannerChoiceForm: the scanner choice, a list of the devices found (name, vendor, model).

#include <QImage>
#include <QVector>

#include "platform/Scanner.h"
#include "shell/TSForm.h"

class QListWidget;
class QPushButton;
class TVoucherImage;

// The keys of the picture dialog's messages.
namespace imageKeys {
inline constexpr QLatin1String SavedBmp("1");            // the head of "saved as a bitmap in ..."
inline constexpr QLatin1String SavedJpg("2");            // the head of "saved as a JPEG in ..."
inline constexpr QLatin1String NoLibrary("3");           // the scanner library is missing
inline constexpr QLatin1String DeleteQuestion("4");      // delete the picture?
inline constexpr QLatin1String NoScanner("5");           // no scanner is found
inline constexpr QLatin1String ScanFailed("6");          // the scan failed
inline constexpr QLatin1String Unreadable("7");          // the file is no picture that can be read
inline constexpr QLatin1String SaveFailed("8");          // the picture could not be written
inline constexpr QLatin1String TooLarge("9");            // the picture needs more memory than the limit
inline constexpr QLatin1String FileExists("FILE_EXIST"); // the file exists: replace it?
} // namespace imageKeys

class TScannerChoiceForm : public TSForm {
    Q_OBJECT
public:
    TScannerChoiceForm(const QVector<ScannerDevice>& devices, const QString& current, QWidget* owner = nullptr);
    QListWidget* list = nullptr;
    QPushButton *okButton = nullptr, *cancelButton = nullptr;
    // The chosen device's name; empty when cancelled.
    QString chosen() const;

private:
    QVector<ScannerDevice> m_devices;
};

class TImageForm : public TSForm {
    Q_OBJECT
public:
    explicit TImageForm(QWidget* owner = nullptr);

    TVoucherImage* Image = nullptr;
    QPushButton *scanButton = nullptr, *imageButton = nullptr, *deleteImageButton = nullptr, *saveButton = nullptr,
                *selectScanerButton = nullptr, *cPrint = nullptr, *closeButton = nullptr;
    QAction* Action1 = nullptr; // Esc

    QImage picture() const;
    void setPicture(const QImage& picture);

    void FormShow();
    void scanButtonClick();
    // Lets the user choose the scanner and stores it; false when nothing was chosen.
    bool selectScanerButtonClick();
    void imageButtonClick();
    void saveButtonClick();
    void deleteImageButtonClick();
    void cPrintClick();
    void Action1Execute();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_shownOnce = false;
};
