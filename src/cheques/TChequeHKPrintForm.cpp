/*
 * Runs the dialog that fills in and prints one cheque. Picking an entry in bank reads that row
 * from the database into loaded, lays out the panel and sets the option widgets;
 * chineseDollarClick then turns the amount, date and options into the texts on the panel, and
 * chequePage makes the page from that same panel. The printer comes from the format and is held as
 * the selection of a hidden combo box, with missingPrinter_ telling a vanished printer from one
 * that was not chosen. Each database change is committed before the widgets are updated to match
 * it.
 */
#include "cheques/TChequeHKPrintForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "cheques/ChequeTexts.h"
#include "cheques/TChequeHKSetupForm.h"
#include "output/PrintRoads.h"
#include "platform/Printers.h"
#include "shell/ALEdit.h"
#include "core/Amounts.h"
#include "shell/DateField.h"
#include "shell/Dialogs.h"

using namespace lumora::cheques;

namespace {
const QString pdfItem = QStringLiteral("PDF");
const QString wordsTooWide = QStringLiteral("金額文字超出支票格式的寬度, 請在支票格式設定中加闊, 或以手寫支票.");
} // namespace

// The order matters: widgets first, then the connections, then the date, and fillBanks last,
// because loading a format writes to nearly all of the widgets made here.
TChequeHKPrintForm::TChequeHKPrintForm(QWidget* owner) : TSForm(owner)
{
    setObjectName(QStringLiteral("ChequeHKPrintForm"));
    setWindowTitle(QStringLiteral("支票列印"));
    setPreferredSize(QSize(886, 560));
    // The default texts are given here and again where a message is shown, so a changed wording
    // has to be changed in both places.
    MessageText(chequePrintKeys::AmountError, QStringLiteral("金額錯誤."));
    MessageText(chequePrintKeys::ThreeLines, wordsTooWide);
    MessageText(chequePrintKeys::ChequeNoError, QStringLiteral("支票號碼錯誤."));
    MessageText(chequePrintKeys::NoFormat, QStringLiteral("請先加入支票格式."));
    MessageText(chequePrintKeys::PrinterGone, QStringLiteral("這個支票格式的印表機已不存在: "));
    MessageText(chequePrintKeys::NoFormatPrinter, QStringLiteral("這個支票格式沒有選擇印表機, 請在支票格式設定中選擇印表機或PDF."));
    MessageText(chequePrintKeys::DeleteQuestion, QStringLiteral("刪除設定嗎?"));
    MessageText(chequePrintKeys::FileExists, QStringLiteral("檔案已存在, 要覆蓋嗎?"));
    PrintRoads::registerMessages(*this);

    panel = new ChequePanel(this, QColor(222, 181, 150));
    panel->move(8, 8);
    // The note is a child of Panel1 because chineseDollarClick places it with the coordinates of
    // the dollar1 label.
    wordsNote = new QLabel(panel->Panel1);
    wordsNote->setObjectName(QStringLiteral("wordsNote"));
    wordsNote->setWordWrap(true);
    wordsNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    wordsNote->setStyleSheet(QStringLiteral("color: #c00000; background: #fff4f0; border: 1px solid #c00000"));
    wordsNote->hide();

    auto caption = [this](const QString& text, int x, int y) { return placeCaption(this, text, x, y); };
    auto edit = [this](const QString& objectName, const QString& text, int x, int y, int w) {
        return placeEdit(this, objectName, text, x, y, w);
    };
    const int y0 = 345;
    caption(QStringLiteral("支票格式:"), 8, y0 + 4);
    bank = new QComboBox(this);
    bank->setObjectName(QStringLiteral("bank"));
    bank->setGeometry(90, y0, 200, 24);
    caption(QStringLiteral("支票號碼:"), 300, y0 + 4);
    chequeNo = edit(QStringLiteral("chequeNo"), QStringLiteral("1"), 380, y0, 110);
    caption(QStringLiteral("金額:"), 8, y0 + 34);
    chequeAmount = edit(QStringLiteral("chequeAmount"), QStringLiteral("0"), 90, y0 + 30, 200);
    caption(QStringLiteral("日期:"), 300, y0 + 34);
    transDate = new DateField(this);
    transDate->setObjectName(QStringLiteral("transDate"));
    transDate->setGeometry(380, y0 + 30, 110, 24);
    caption(QStringLiteral("摘要:"), 8, y0 + 64);
    description = edit(QStringLiteral("description"), QString(), 90, y0 + 60, 400);
    // Qt makes radio buttons with the same parent exclusive, so this container keeps the language
    // pair apart from any other radio button put on the form.
    auto* words = new QWidget(this);
    words->setGeometry(510, y0, 120, 28);
    chineseDollar = new QRadioButton(QStringLiteral("中"), words);
    chineseDollar->setObjectName(QStringLiteral("chineseDollar"));
    chineseDollar->move(0, 4);
    chineseDollar->setChecked(true);
    englishDollar = new QRadioButton(QStringLiteral("英"), words);
    englishDollar->setObjectName(QStringLiteral("englishDollar"));
    englishDollar->move(50, 4);
    auto check = [this](const QString& objectName, const QString& text, int x, int y, bool on) {
        auto* c = new QCheckBox(text, this);
        c->setObjectName(objectName);
        c->move(x, y);
        c->setChecked(on);
        return c;
    };
    // bankChange does not set these two boxes, so their state carries over when another format is
    // picked.
    printPayeeOnly = check(QStringLiteral("printPayeeOnly"), QStringLiteral("列印 A/C PAYEE ONLY"), 510, y0 + 32, true);
    printBearer = check(QStringLiteral("printBearer"), QStringLiteral("列印 BEARER"), 700, y0 + 32, true);
    addStar = check(QStringLiteral("addStar"), QStringLiteral("金額前後加*"), 510, y0 + 62, false);
    manYear = check(QStringLiteral("manYear"), QStringLiteral("民國年份"), 700, y0 + 62, false);

    printer = new QComboBox(this);
    printer->setObjectName(QStringLiteral("printer"));
    printer->hide();
    printer->addItems(printers().printerNames());
    // PDF must stay the last entry: bankChange selects it and printActionExecute recognises it by
    // the position count() - 1.
    printer->addItem(pdfItem);
    printer->setCurrentIndex(qMax(0, printer->findText(PrintRoads::offeredPrinter()))); // PDF without printers

    printAction = addKeyAction(QStringLiteral("printAction"), QStringLiteral("列印 F11"), Qt::Key_F11,
                               [this] { printActionExecute(); });
    printAction->setToolTip(QStringLiteral("列印支票"));
    exitAction = addKeyAction(QStringLiteral("exitAction"), QStringLiteral("退出 Esc"), Qt::Key_Escape,
                              [this] { exitActionExecute(); });
    exitAction->setToolTip(QStringLiteral("退出這個視窗"));
    helpAction = addHelpAction(QStringLiteral("cheque"));
    auto button = [this](const QString& objectName, const QString& text, int x, int y) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(objectName);
        b->setGeometry(x, y, 100, 32);
        return b;
    };
    const int y1 = y0 + 100;
    AddBtn = button(QStringLiteral("AddBtn"), QStringLiteral("加入"), 8, y1);
    EditBtn = button(QStringLiteral("EditBtn"), QStringLiteral("更改"), 116, y1);
    EditBtn->setToolTip(QStringLiteral("更改設定"));
    DelBtn = button(QStringLiteral("DelBtn"), QStringLiteral("刪除"), 224, y1);
    DelBtn->setToolTip(QStringLiteral("刪除設定"));
    auto* hint = caption(QStringLiteral("(可按以上鈕制加入和更改支票格式)"), 8, y1 + 40);
    hint->setStyleSheet(QStringLiteral("color: gray"));
    ShowBtn = button(QStringLiteral("ShowBtn"), QString(), 540, y1);
    SaveBtn = button(QStringLiteral("SaveBtn"), QString(), 648, y1);
    CloseBtn = button(QStringLiteral("CloseBtn"), QString(), 756, y1);
    bindButton(ShowBtn, helpAction);
    bindButton(SaveBtn, printAction);
    bindButton(CloseBtn, exitAction);

    connect(AddBtn, &QPushButton::clicked, this, [this] { guard([this] { insertCategoryClick(); }); });
    connect(EditBtn, &QPushButton::clicked, this, [this] { guard([this] { updateCategoryClick(); }); });
    connect(DelBtn, &QPushButton::clicked, this, [this] { guard([this] { deleteCategoryClick(); }); });
    // activated fires when the user picks an entry, not when code changes the index, so fillBanks
    // and deleteCategoryClick call bankChange themselves.
    connect(bank, qOverload<int>(&QComboBox::activated), this, [this] { guard([this] { bankChange(); }); });
    // These use clicked, which setChecked does not emit. bankChange can therefore set the options
    // one after another and rebuild the texts once at its end.
    for (QAbstractButton* b :
         {static_cast<QAbstractButton*>(chineseDollar), static_cast<QAbstractButton*>(englishDollar),
          static_cast<QAbstractButton*>(addStar), static_cast<QAbstractButton*>(manYear)})
        connect(b, &QAbstractButton::clicked, this, [this] { chineseDollarClick(); });
    // toggled also reports changes made by code, so the label follows the box however it is
    // switched.
    connect(printPayeeOnly, &QCheckBox::toggled, this,
            [this](bool on) { panel->label(QStringLiteral("payeeOnly"))->setVisible(on); });
    connect(printBearer, &QCheckBox::toggled, this,
            [this](bool on) { panel->label(QStringLiteral("bearer"))->setVisible(on); });
    connect(transDate, &QLineEdit::textChanged, this, [this] { transDateChange(); });
    // Enter checks the amount and moves on to the description. A refused amount keeps the focus
    // and is selected, so the next typing replaces it.
    chequeAmount->setOnKeyPress([this](TALEdit*, QChar& key) {
        if (key != QChar(13)) return;
        key = QChar();
        if (!readChequeAmount(chequeAmount->text())) {
            showInfo(MessageText(chequePrintKeys::AmountError, QStringLiteral("金額錯誤.")), this);
            chequeAmount->setFocus();
            chequeAmount->selectAll();
            return;
        }
        description->setFocus();
    });
    // While typing, an amount that cannot be read yet is passed over without a message, and the
    // panel keeps the texts of the last readable one.
    chequeAmount->setOnKeyUp([this](TALEdit*, int&, Qt::KeyboardModifiers) {
        if (readChequeAmount(chequeAmount->text())) chineseDollarClick(true);
    });

    // The date has to be set before fillBanks, whose rebuild puts it on the panel. With no format
    // stored, fillBanks returns early and the textChanged connection alone fills in the date.
    transDate->setDate(Clock::current().today());
    fillBanks(-1);
}

// Sets the values without rebuilding the amount's words; that happens in showEvent, so this is
// meant to be called before the form is shown. The payee goes straight to its label, as this form
// has no edit for it.
void TChequeHKPrintForm::setHandOff(const QString& text, const QString& payee, const QString& amount)
{
    description->setText(text);
    panel->label(QStringLiteral("payee"))->setText(payee);
    try {
        chequeAmount->setText(reformatAmountText(amount));
    } catch (const ConversionError&) {
        // An amount that cannot be reformatted is kept as it came, so the user can see and correct
        // it.
        chequeAmount->setText(amount);
    }
}

// Brings the panel in line with an amount handed over after construction. It is quiet, so a bad
// amount raises no message while the window is opening; printing tests it again aloud.
void TChequeHKPrintForm::showEvent(QShowEvent* e)
{
    TSForm::showEvent(e);
    chineseDollarClick(true);
}

// Refills the list and loads one format: the first when choose is negative, otherwise the row with
// that oid. With no formats it returns before bankChange, so loaded and the panel stay as they
// were.
void TChequeHKPrintForm::fillBanks(qint64 choose)
{
    bank->clear();
    dbCursor<ChequeHKSetup> c;
    const int n = c.select();
    // The oid travels as the item's data, and the other methods use it to find the row again.
    for (int i = 0; i < n; ++i, c.next()) bank->addItem(c->name, qint64(c.currentOid()));
    if (bank->count() == 0) return;
    const int at = choose < 0 ? 0 : bank->findData(choose);
    // findData gives -1 for an oid that is not in the list, and qMax turns that into 0, the first
    // format.
    bank->setCurrentIndex(qMax(0, at));
    bankChange();
}

// Reads the row afresh instead of keeping copies, so a format just changed in the designer shows
// its stored values. Everything the format defines is overwritten, including a cheque number typed
// but not yet printed.
void TChequeHKPrintForm::bankChange()
{
    if (bank->currentIndex() < 0) return;
    dbCursor<ChequeHKSetup> c;
    const ChequeHKSetup* r = c.at(dbReference<ChequeHKSetup>(oid_t(bank->currentData().toLongLong())));
    loaded = toLayout(*r);
    panel->showLayout(loaded);
    // Qt ignores unchecking the checked button of an exclusive pair, so both are set. Going from
    // Chinese to English, the first call does nothing and the second makes the switch.
    chineseDollar->setChecked(loaded.chineseDollar);
    englishDollar->setChecked(!loaded.chineseDollar);
    englishMonth = loaded.englishMonth;
    // Cleared for each format, or the name left by the previous one would be reported for this
    // one. Afterwards, index -1 with a name here means the format's printer was not found, and
    // index -1 with an empty name means the format has none.
    missingPrinter_.clear();
    if (loaded.printerName == pdfItem) {
        printer->setCurrentIndex(printer->count() - 1);
    } else if (const auto name = layoutPrinter(loaded, printers().printerNames(), &missingPrinter_)) {
        printer->setCurrentIndex(printer->findText(*name));
    } else {
        printer->setCurrentIndex(-1);
        // A format may hold just a printer's position and no name. When that position cannot be
        // matched, the number itself stands in for the name in the message, for example "3".
        if (missingPrinter_.isEmpty() && loaded.printer >= 0) missingPrinter_ = QString::number(loaded.printer);
    }
    chequeNo->setText(QString::number(loaded.chequeNo));
    panel->setCaption(panel->label(QStringLiteral("bearer")), loaded.cross);
    addStar->setChecked(loaded.addStar);
    manYear->setChecked(loaded.manYear);
    // Must come after the options above, since the rebuild reads them from the widgets. The call
    // is quiet because the amount may not have been entered yet.
    chineseDollarClick(true);
}

// An invalid or half-typed date leaves the last captions on the panel. Printing therefore has to
// test the date itself and cannot rely on this method to report it.
void TChequeHKPrintForm::transDateChange()
{
    const QDate d = transDate->date();
    if (!d.isValid()) return;
    const ChequeDateTexts t = chequeDateTexts(d, englishMonth, manYear->isChecked());
    panel->setCaption(panel->label(QStringLiteral("day")), t.day);
    panel->setCaption(panel->label(QStringLiteral("month")), t.month);
    panel->setCaption(panel->label(QStringLiteral("year")), t.year);
}

// The amount is read first, and a refusal returns before any label is touched, so the panel never
// mixes texts of two amounts. The clicks on the options, the loading of a format and F11 all come
// through here.
bool TChequeHKPrintForm::chineseDollarClick(bool quiet)
{
    const auto a = readChequeAmount(chequeAmount->text());
    if (!a) {
        if (!quiet) {
            showInfo(MessageText(chequePrintKeys::AmountError, QStringLiteral("金額錯誤.")), this);
            chequeAmount->setFocus();
            chequeAmount->selectAll();
        }
        return false;
    }
    transDateChange();
    // manYear goes into the Chinese words as well as the date, which is why clicking it rebuilds
    // everything and not just the year.
    const QString words =
        chineseDollar->isChecked() ? chineseCapitals(*a, manYear->isChecked()) : englishChequeWords(*a);
    QLabel* d1 = panel->label(QStringLiteral("dollar1"));
    QLabel* d2 = panel->label(QStringLiteral("dollar2"));
    // Both lines are measured with the font and width of dollar1. dollar2 is then given that same
    // width below, or the second line could be cut although it was counted as fitting.
    const AmountLines lines = twoLines(words, d1->font(), d1->width());
    // Never a part of the words on the cheque: the panel says why in their place.
    d1->setText(lines.fits ? lines.first : QString());
    d2->setText(lines.fits ? lines.second : QString());
    panel->setWidth(d2, d1->width());
    panel->setCaption(panel->label(QStringLiteral("amount")), chequeFigure(*a, addStar->isChecked()));
    const QString note = MessageText(chequePrintKeys::ThreeLines, wordsTooWide);
    wordsNote->setText(note);
    // The note is at least 320 pixels wide where the panel has room. With dollar1 200 wide at x =
    // 100 on an 800 pixel panel it gets 320; at x = 600 just 200 are left, so it gets 200. The
    // text is set beforehand because heightForWidth depends on it.
    const int noteWidth = qBound(1, qMax(d1->width(), 320), panel->Panel1->width() - qMax(0, d1->x()));
    wordsNote->setGeometry(d1->x(), d1->y(), noteWidth, wordsNote->heightForWidth(noteWidth));
    wordsNote->setVisible(!lines.fits);
    wordsNote->raise();
    // Even a quiet call leaves the note visible on the panel; quiet drops just the message box.
    // The false result is what stops F11.
    if (!lines.fits) {
        if (!quiet) showInfo(note, this);
        return false;
    }
    return true;
}

// Margins and direction come from loaded, not from widgets, so they change when bankChange loads a
// format. The texts are whatever the panel holds at this moment.
PageDocument TChequeHKPrintForm::chequePage() const
{
    return ChequePage(*panel, loaded.vertical, loaded.leftMargin, loaded.topMargin);
}

// All checks run before anything is printed, and the database is touched after the page was taken,
// so leaving early at any point keeps the stored cheque number.
void TChequeHKPrintForm::printActionExecute()
{
    guard([this] {
        if (bank->currentIndex() < 0) {
            showInfo(MessageText(chequePrintKeys::NoFormat, QStringLiteral("請先加入支票格式.")), this);
            return;
        }
        // Comes before the rebuild, because transDateChange passes over an invalid date and the
        // panel would still show the earlier one.
        if (!transDate->checkDate()) return;
        if (!chineseDollarClick(false)) return;
        const auto number = tryTextToInt(chequeNo->text());
        // The upper limit leaves room for the next number: 2147483646 + 1 is 2147483647, the
        // largest signed 32-bit value.
        if (!number || *number < 1 || *number > 2147483646) {
            showInfo(MessageText(chequePrintKeys::ChequeNoError, QStringLiteral("支票號碼錯誤.")), this);
            chequeNo->setFocus();
            chequeNo->selectAll();
            return;
        }
        // A cheque goes only to the printer its format names, where the cheques are: a format naming
        // none has it chosen in its setup.
        if (printer->currentIndex() < 0 && missingPrinter_.isEmpty() && !printers().printerNames().isEmpty()) {
            showInfo(MessageText(chequePrintKeys::NoFormatPrinter,
                                 QStringLiteral("這個支票格式沒有選擇印表機, 請在支票格式設定中選擇印表機或PDF.")),
                     this);
            return;
        }
        if (printer->currentIndex() < 0 && missingPrinter_.isEmpty()) {
            PrintRoads::print(*this, chequePage(), QString(), QStringLiteral("1"),
                              QStringLiteral("1")); // says there is none, or that the service is not running
            return;
        }
        // The service is tested before the printer is called gone, since a stopped service would
        // make that message misleading.
        if (printer->currentIndex() < 0 && !printers().serviceRunning()) {
            PrintRoads::print(*this, chequePage(), missingPrinter_, QStringLiteral("1"),
                              QStringLiteral("1")); // says the print service is not running, naming the printer
            return;
        }
        if (printer->currentIndex() < 0) {
            showInfo(MessageText(chequePrintKeys::PrinterGone, QStringLiteral("這個支票格式的印表機已不存在: ")) +
                         missingPrinter_,
                     this);
            return;
        }
        const PageDocument doc = chequePage();
        const bool pdf = printer->currentIndex() == printer->count() - 1;
        const bool taken =
            pdf ? PrintRoads::savePdf(*this, doc, chequePrintKeys::FileExists, QStringLiteral("檔案已存在, 要覆蓋嗎?"))
                : PrintRoads::print(*this, doc, printer->currentText(), QStringLiteral("1"), QStringLiteral("1"));
        // If the page was not taken, the dialog stays open with the same number, ready for another
        // try.
        if (!taken) return;
        dbCursor<ChequeHKSetup> c(dbCursorForUpdate);
        c.at(dbReference<ChequeHKSetup>(oid_t(bank->currentData().toLongLong())));
        // The next number follows the one typed, not the one stored: printing 205 stores 206 even
        // if the format held 17.
        c->chequeNo = *number + 1;
        c.update();
        db.commit();
        chequeNo->setText(QString::number(*number + 1));
        accept();
    });
}

// The designer is a local object, so its widgets can still be read after exec returns. Nothing is
// written to the database here; the callers store the returned layout.
std::optional<ChequeLayout> TChequeHKPrintForm::design(const ChequeLayout* current)
{
    TChequeHKSetupForm designer(this);
    if (current) designer.SetLayout(*current);
    if (designer.exec() != QDialog::Accepted) return std::nullopt;
    // Starting from the current layout keeps the values of any field that GetLayout does not
    // write.
    ChequeLayout l = current ? *current : newChequeLayout();
    if (!designer.GetLayout(l)) return std::nullopt;
    chineseDollar->setChecked(designer.chineseDollar->isChecked());
    englishDollar->setChecked(!designer.chineseDollar->isChecked());
    return l;
}

void TChequeHKPrintForm::insertCategoryClick()
{
    const auto l = design(nullptr);
    if (!l) return;
    ChequeHKSetup r;
    fromLayout(*l, r);
    // Set after fromLayout, so a new format starts at 1 whatever the layout carried.
    r.chequeNo = 1;
    const auto ref = insert(r);
    db.commit();
    fillBanks(qint64(ref.getOid()));
}

// The oid is taken before the dialog opens and used to find the row again for the update.
void TChequeHKPrintForm::updateCategoryClick()
{
    if (bank->currentIndex() < 0) return;
    const qint64 id = bank->currentData().toLongLong();
    // The inner block ends the reading cursor before the designer opens, so it is not held while
    // the user works.
    ChequeLayout current;
    {
        dbCursor<ChequeHKSetup> c;
        const ChequeHKSetup* r = c.at(dbReference<ChequeHKSetup>(oid_t(id)));
        current = toLayout(*r);
    }
    const auto l = design(&current);
    if (!l) return;
    dbCursor<ChequeHKSetup> c(dbCursorForUpdate);
    fromLayout(*l, *c.at(dbReference<ChequeHKSetup>(oid_t(id))));
    c.update();
    db.commit();
    // The entry keeps its place and oid, so replacing its text is enough and the list need not be
    // refilled.
    bank->setItemText(bank->currentIndex(), l->name);
    bankChange();
}

void TChequeHKPrintForm::deleteCategoryClick()
{
    if (bank->currentIndex() < 0) return;
    if (!askYesNo(MessageText(chequePrintKeys::DeleteQuestion, QStringLiteral("刪除設定嗎?")), this)) return;
    dbCursor<ChequeHKSetup> c(dbCursorForUpdate);
    c.at(dbReference<ChequeHKSetup>(oid_t(bank->currentData().toLongLong())));
    c.remove();
    db.commit();
    // The oid in this entry was needed to find the row, so the entry goes last. Removing it does
    // not emit activated, hence the explicit bankChange for the format that is now first.
    bank->removeItem(bank->currentIndex());
    if (bank->count() > 0) {
        bank->setCurrentIndex(0);
        bankChange();
    } else {
        // With index -1, printing, changing and deleting all stop at their first test.
        bank->setCurrentIndex(-1);
    }
}

// Closes as rejected; accept is reached just once, after a page was taken and the next number
// committed.
void TChequeHKPrintForm::exitActionExecute() { reject(); }
