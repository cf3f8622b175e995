/*
 * Lets the user design a cheque format on a sample cheque. The panel's labels hold the positions,
 * widths and fonts themselves: FormDesigner picks labels, the edits show and change them in
 * centimetres, and the option widgets replace the sample texts. SetLayout spreads a ChequeLayout
 * over the widgets and GetLayout gathers it again. Saving just checks the input and accepts,
 * leaving the caller to fetch the layout and store it, whereas templates are written and committed
 * from here at once and stay even if the dialog is then cancelled.
 */
#include "cheques/TChequeHKSetupForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <limits>

#include "cheques/ChequeTexts.h"
#include "cheques/StoredFont.h"
#include "output/PrintRoads.h"
#include "output/TPrintPreviewUForm.h"
#include "platform/Printers.h"
#include "shell/ALEdit.h"
#include "core/Amounts.h"
#include "shell/Dialogs.h"
#include "core/FailureText.h"

using namespace lumora::cheques;

namespace {
// 96 pixels per inch divided by 2.54 centimetres per inch.
constexpr double pixelsPerCentimetre = 37.7952756;
// The two arrays run in parallel: entry i of the combo box stands for the label named in
// dataLabels[i]. A change in one needs the same change in the other, and in the limits 9 and 8
// used in FormDesigner1SelectControl and dataChange.
const char* const dataItems[] = {"A/C PAYEE ONLY", "PAYEE", "DOLLAR ONE", "DOLLAR TWO", "DAY",
                                 "MONTH",          "YEAR",  "BEARER",     "AMOUNT"};
const char* const dataLabels[] = {"payeeOnly", "payee", "dollar1", "dollar2", "day",
                                  "month",     "year",  "bearer",  "amount"};
} // namespace

TChequeHKSetupForm::TChequeHKSetupForm(QWidget* owner) : TLForm(owner)
{
    setObjectName(QStringLiteral("ChequeHKSetupForm"));
    setWindowTitle(QStringLiteral("支票格式設定"));
    setPreferredSize(QSize(886, 607));
    MessageText(chequeSetupKeys::LeftMarginError, QStringLiteral("列印左距輸入錯誤."));
    MessageText(chequeSetupKeys::TopMarginError, QStringLiteral("列印頂距輸入錯誤."));
    MessageText(chequeSetupKeys::NoName, QStringLiteral("必須輸入名稱."));
    // Previewing has its own keys for the margin errors, though the default texts equal those used
    // for saving.
    MessageText(chequeSetupKeys::PreviewLeftMarginError, QStringLiteral("列印左距輸入錯誤."));
    MessageText(chequeSetupKeys::PreviewTopMarginError, QStringLiteral("列印頂距輸入錯誤."));
    MessageText(chequeSetupKeys::PortraitMargins,
                QStringLiteral("直向列印需要改動列印左距和列印頂距, 自動更改預設值嗎?"));
    MessageText(chequeSetupKeys::SaveTemplate, QStringLiteral("儲存現設定為範本嗎?"));
    MessageText(chequeSetupKeys::DeleteTemplate, QStringLiteral("刪除現設定為範本嗎?"));
    MessageText(chequeSetupKeys::FontNameTooLong, QStringLiteral("字型名稱太長, 請選擇其他字型."));

    panel = new ChequePanel(this, Qt::white);
    panel->move(8, 8);
    panel->label(QStringLiteral("payee"))->setText(QStringLiteral("ZE Dudava"));
    FormDesigner1 = new FormDesigner(panel, this);
    connect(FormDesigner1, &FormDesigner::selectControl, this, &TChequeHKSetupForm::FormDesigner1SelectControl);
    connect(FormDesigner1, &FormDesigner::controlDblClick, this, &TChequeHKSetupForm::FormDesigner1ControlDblClick);

    auto caption = [this](const QString& objectName, const QString& text, int x, int y) {
        return placeCaption(this, text, x, y, objectName);
    };
    auto edit = [this](const QString& objectName, const QString& text, int x, int y, int w) {
        return placeEdit(this, objectName, text, x, y, w);
    };
    const int y0 = 350;
    caption(QStringLiteral("Label1"), QStringLiteral("資料:"), 8, y0 + 4);
    data = new QComboBox(this);
    data->setObjectName(QStringLiteral("data"));
    for (const char* item : dataItems) data->addItem(QString::fromLatin1(item));
    // Qt makes the first item added to an empty combo box current, so the selection is removed to
    // match a designer with nothing picked yet.
    data->setCurrentIndex(-1);
    data->setGeometry(90, y0, 160, 24);
    caption(QStringLiteral("Label2"), QStringLiteral("左邊距離:"), 8, y0 + 34);
    left = edit(QStringLiteral("left"), QStringLiteral("0"), 90, y0 + 30, 80);
    caption(QStringLiteral("Label3"), QStringLiteral("頂邊距離:"), 8, y0 + 64);
    top = edit(QStringLiteral("top"), QStringLiteral("0"), 90, y0 + 60, 80);
    caption(QStringLiteral("Label4"), QStringLiteral("闊度:"), 8, y0 + 94);
    width = edit(QStringLiteral("width"), QStringLiteral("0"), 90, y0 + 90, 80);
    caption(QStringLiteral("Label5"), QStringLiteral("列印左距:"), 8, y0 + 124);
    leftMargin = edit(QStringLiteral("leftMargin"), QStringLiteral("0"), 90, y0 + 120, 80);
    caption(QStringLiteral("Label6"), QStringLiteral("列印頂距:"), 8, y0 + 154);
    topMargin = edit(QStringLiteral("topMargin"), QStringLiteral("0"), 90, y0 + 150, 80);

    caption(QStringLiteral("Label7"), QStringLiteral("預設格式:"), 280, y0 + 4);
    setupTemplate = new QComboBox(this);
    setupTemplate->setObjectName(QStringLiteral("setupTemplate"));
    setupTemplate->setGeometry(370, y0, 200, 24);
    SetupBtn = new QPushButton(QStringLiteral("載入"), this);
    SetupBtn->setObjectName(QStringLiteral("SetupBtn"));
    SetupBtn->setToolTip(QStringLiteral("更改形式"));
    SetupBtn->setGeometry(580, y0, 84, 28);
    updateBtn = new QPushButton(QStringLiteral("更改"), this);
    updateBtn->setObjectName(QStringLiteral("updateBtn"));
    updateBtn->setGeometry(670, y0, 84, 28);
    caption(QStringLiteral("Label8"), QStringLiteral("格式名稱:"), 280, y0 + 34);
    name = edit(QStringLiteral("name"), QString(), 370, y0 + 30, 200);
    caption(QStringLiteral("Label9"), QStringLiteral("方向:"), 280, y0 + 64);
    // Neither direction is checked at first. Until the user or SetLayout picks one, GetLayout
    // stores vertical as false, the same as for horizontal.
    verticalOrient = new QRadioButton(QStringLiteral("直向"), this);
    verticalOrient->setObjectName(QStringLiteral("verticalOrient"));
    verticalOrient->move(370, y0 + 62);
    horizontalOrient = new QRadioButton(QStringLiteral("橫向"), this);
    horizontalOrient->setObjectName(QStringLiteral("horizontalOrient"));
    horizontalOrient->move(440, y0 + 62);
    caption(QStringLiteral("Label10"), QStringLiteral("列印機:"), 280, y0 + 94);
    printer = new QComboBox(this);
    printer->setObjectName(QStringLiteral("printer"));
    printer->setGeometry(370, y0 + 90, 200, 24);
    printer->addItems(printers().printerNames());
    // PDF must stay last, as GetLayout also tests its position. Both cheque forms build this list
    // in the same way.
    printer->addItem(QStringLiteral("PDF"));
    printer->setCurrentIndex(qMax(0, printer->findText(PrintRoads::offeredPrinter()))); // PDF without printers
    englishMonth = new QCheckBox(QStringLiteral("英文月份"), this);
    englishMonth->setObjectName(QStringLiteral("englishMonth"));
    englishMonth->move(280, y0 + 122);
    // The container is needed here: the two direction buttons are children of the form, and with
    // the same parent all four would be exclusive, so choosing a language would clear the
    // direction.
    auto* words = new QWidget(this);
    words->setGeometry(400, y0 + 118, 120, 28);
    englishDollar = new QRadioButton(QStringLiteral("英"), words);
    englishDollar->setObjectName(QStringLiteral("englishDollar"));
    englishDollar->move(0, 4);
    chineseDollar = new QRadioButton(QStringLiteral("中"), words);
    chineseDollar->setObjectName(QStringLiteral("chineseDollar"));
    chineseDollar->move(50, 4);
    chineseDollar->setChecked(true);
    caption(QStringLiteral("Label11"), QStringLiteral("劃線字樣:"), 280, y0 + 154);
    cross = edit(QStringLiteral("cross"), QStringLiteral("XXXXXX"), 370, y0 + 150, 120);
    addStar = new QCheckBox(QStringLiteral("金額前後加*"), this);
    addStar->setObjectName(QStringLiteral("addStar"));
    addStar->move(600, y0 + 62);
    manYear = new QCheckBox(QStringLiteral("民國年份"), this);
    manYear->setObjectName(QStringLiteral("manYear"));
    manYear->move(600, y0 + 92);

    previewAction = addKeyAction(QStringLiteral("previewAction"), QStringLiteral("預覽 F3"), Qt::Key_F3,
                                 [this] { previewActionExecute(); });
    saveAction = addKeyAction(QStringLiteral("saveAction"), QStringLiteral("儲存 F4"), Qt::Key_F4,
                              [this] { saveActionExecute(); });
    exitAction = addKeyAction(QStringLiteral("exitAction"), QStringLiteral("退出 Esc"), Qt::Key_Escape,
                              [this] { exitActionExecute(); });
    helpAction = addHelpAction(QStringLiteral("cheque"));
    saveTemplateAction = addKeyAction(QStringLiteral("saveTemplateAction"), QStringLiteral("儲存範本"),
                                      QKeySequence(Qt::CTRL | Qt::Key_S), [this] { saveTemplateActionExecute(); });
    deleteTemplateAction = addKeyAction(QStringLiteral("deleteTemplateAction"), QStringLiteral("刪除範本"),
                                        QKeySequence(Qt::CTRL | Qt::Key_D), [this] { deleteTemplateActionExecute(); });
    fontAction = addKeyAction(QStringLiteral("fontAction"), QStringLiteral("字型 F5"), Qt::Key_F5,
                              [this] { fontButtonClick(); });
    auto button = [this](const QString& objectName, QAction* action, int x) {
        auto* b = new QPushButton(this);
        b->setObjectName(objectName);
        bindButton(b, action);
        b->setGeometry(x, 560, 100, 32);
        return b;
    };
    ShowBtn = button(QStringLiteral("ShowBtn"), helpAction, 8);
    FontBtn = button(QStringLiteral("FontBtn"), fontAction, 120);
    PrintBtn = button(QStringLiteral("PrintBtn"), previewAction, 232);
    SaveBtn = button(QStringLiteral("SaveBtn"), saveAction, 344);
    CloseBtn = button(QStringLiteral("CloseBtn"), exitAction, 456);
    CloseBtn->setToolTip(QStringLiteral("退出這個視窗"));

    // activated is not emitted for index changes made by code, so FormDesigner1SelectControl can
    // set the entry without coming back through dataChange.
    connect(data, qOverload<int>(&QComboBox::activated), this, [this] { guard([this] { dataChange(); }); });
    // Enter applies the typed value to the selected labels. The number passed tells placeKeyPress
    // what to change: 0 is the left edge, 1 the top edge and 2 the width.
    left->setOnKeyPress([this](TALEdit* e, QChar& k) {
        if (k == QChar(13)) {
            k = QChar();
            placeKeyPress(e, 0);
        }
    });
    top->setOnKeyPress([this](TALEdit* e, QChar& k) {
        if (k == QChar(13)) {
            k = QChar();
            placeKeyPress(e, 1);
        }
    });
    width->setOnKeyPress([this](TALEdit* e, QChar& k) {
        if (k == QChar(13)) {
            k = QChar();
            placeKeyPress(e, 2);
        }
    });
    // clicked is not emitted by setChecked, so code that sets these options must refresh the
    // samples itself, as SetLayout does.
    connect(chineseDollar, &QRadioButton::clicked, this, [this] { chineseDollarClick(); });
    connect(englishDollar, &QRadioButton::clicked, this, [this] { chineseDollarClick(); });
    connect(englishMonth, &QCheckBox::clicked, this, [this] { englishMonthClick(); });
    connect(manYear, &QCheckBox::clicked, this, [this] { englishMonthClick(); });
    connect(addStar, &QCheckBox::clicked, this, [this] { addStarClick(); });
    connect(cross, &QLineEdit::textChanged, this, [this] { crossChange(); });
    // toggled, unlike clicked, also fires when SetLayout checks the button; shown_ keeps that from
    // asking a question before the form is on screen.
    connect(verticalOrient, &QRadioButton::toggled, this, [this](bool on) {
        if (on) verticalOrientClick();
    });
    connect(SetupBtn, &QPushButton::clicked, this, [this] { guard([this] { setupButtonClick(); }); });
    connect(updateBtn, &QPushButton::clicked, this, [this] { guard([this] { updateBtnClick(); }); });

    // Selects the first template without loading it, so a new format starts from the panel's own
    // layout.
    fillTemplates(-1);
    // The initial states were set before the connections were made, so the sample texts have to be
    // filled in once by hand.
    englishMonthClick();
    chineseDollarClick();
    addStarClick();
    crossChange();
    TranslateForm();
}

// shown_ is set here and not cleared again. It separates values filled in before the dialog opens
// from choices made while it is on screen.
void TChequeHKSetupForm::showEvent(QShowEvent* e)
{
    TLForm::showEvent(e);
    shown_ = true;
}

// Turns a label's pixels into the centimetres shown in the edits; 378 pixels come out as about 10
// cm.
QString TChequeHKSetupForm::cmText(int pixels) const { return formatDecimals(pixels / pixelsPerCentimetre); }

// Follows a selection made on the panel: the combo box and the three edits take over the label's
// values. A null label leaves them showing the last one.
void TChequeHKSetupForm::FormDesigner1SelectControl(QLabel* label)
{
    if (!label) return;
    for (int i = 0; i < 9; ++i)
        if (label->objectName() == QLatin1String(dataLabels[i])) data->setCurrentIndex(i);
    left->setText(cmText(label->x()));
    top->setText(cmText(label->y()));
    width->setText(cmText(label->width()));
}

void TChequeHKSetupForm::FormDesigner1ControlDblClick(QLabel*) { fontButtonClick(); }

// The opposite way to FormDesigner1SelectControl: a name picked in the list selects its label on
// the panel. The old selection is cleared first, so it is dropped even when the index names no
// label.
void TChequeHKSetupForm::dataChange()
{
    const int i = data->currentIndex();
    FormDesigner1->clearSelection();
    if (i < 0 || i > 8) return;
    FormDesigner1->select(panel->label(QString::fromLatin1(dataLabels[i])), false);
}

// Changes all selected labels at once. Text that is no number, or too large, changes nothing, and
// just the width reports it with a message.
void TChequeHKSetupForm::placeKeyPress(TALEdit* edit, int which)
{
    const auto value = tryTextToFloat(edit->text());
    if (!value) {
        if (which == 2) showInfo(failureMessage(ConversionError(edit->text())), this);
        return;
    }
    // Fractions of a pixel are cut off, not rounded: 5 cm is 188.98 pixels and becomes 188, which
    // cmText reads back as about 4.97.
    const double pixels = std::trunc(*value * pixelsPerCentimetre);
    // The range is tested while the value is still a double, because converting a double that does
    // not fit into an int is undefined in C++.
    if (!fitsInt2(pixels)) {
        if (which == 2) showInfo(failureMessage(ConversionError(edit->text())), this);
        return;
    }
    // A new left edge keeps each label's own height on the cheque, and a new top edge keeps its
    // own left position, so several selected labels end up lined up with each other.
    for (QLabel* l : FormDesigner1->selection()) {
        if (which == 0)
            l->move(int(pixels), l->y());
        else if (which == 1)
            l->move(l->x(), int(pixels));
        else
            panel->setWidth(l, int(pixels));
    }
    // The test is needed because first() must not be called on an empty list.
    if (!FormDesigner1->selection().isEmpty()) FormDesigner1->select(FormDesigner1->selection().first(), true);
    edit->selectAll();
}

// Works on a copy of the selection taken before the dialog opens, and does nothing when no label
// is selected. The chosen font goes through the panel as stored bytes with a colour, not directly
// to the widget.
void TChequeHKSetupForm::fontButtonClick()
{
    const QList<QLabel*> chosen = FormDesigner1->selection();
    if (chosen.isEmpty()) return;
    const QList<QWidget*> targets(chosen.begin(), chosen.end());
    const FontChoice c =
        chooseStoredFont(this, chosen.first(), targets, [this](QWidget* w, const QByteArray& b, qint32 color) {
            // The cast holds because targets was filled from QLabel pointers alone.
            panel->setElementFont(static_cast<QLabel*>(w), b, color);
        });
    if (c == FontChoice::FaceTooLong)
        showInfo(MessageText(chequeSetupKeys::FontNameTooLong, QStringLiteral("字型名稱太長, 請選擇其他字型.")), this);
}

// Shows a fixed sample spread over both lines, so that each can be placed and given a font. It is
// not measured against the label's width; whether real words fit is found out when the print form
// splits them.
void TChequeHKSetupForm::chineseDollarClick()
{
    QLabel* d1 = panel->label(QStringLiteral("dollar1"));
    QLabel* d2 = panel->label(QStringLiteral("dollar2"));
    if (chineseDollar->isChecked()) {
        d1->setText(QStringLiteral("壹佰貳拾") + ustring()[2] + ustring()[12]);
        d2->setText(QStringLiteral("肆角伍仙正"));
    } else {
        d1->setText(QStringLiteral("ONE HUNDRED TWENTY THREE"));
        d2->setText(QStringLiteral("AND CENTS FORTY FIVE  ONLY"));
    }
}

// Serves both the month and the year option, since chequeDateTexts makes all three captions in one
// go. Today's date is just the sample.
void TChequeHKSetupForm::englishMonthClick()
{
    const ChequeDateTexts t =
        chequeDateTexts(Clock::current().today(), englishMonth->isChecked(), manYear->isChecked());
    panel->setCaption(panel->label(QStringLiteral("day")), t.day);
    panel->setCaption(panel->label(QStringLiteral("month")), t.month);
    panel->setCaption(panel->label(QStringLiteral("year")), t.year);
}

// The sample figure goes with the sample words, and the longer form with stars shows how much room
// they take.
void TChequeHKSetupForm::addStarClick()
{
    panel->setCaption(panel->label(QStringLiteral("amount")),
                      addStar->isChecked() ? QStringLiteral("**123.45**") : QStringLiteral("123.45"));
}

// The typed text itself becomes the caption of the bearer label; the print form does the same with
// the stored value.
void TChequeHKSetupForm::crossChange() { panel->setCaption(panel->label(QStringLiteral("bearer")), cross->text()); }

// Offers margins suited to the portrait direction. Declining leaves both values alone, and the
// focus moves to the left margin either way so they can be checked.
void TChequeHKSetupForm::verticalOrientClick()
{
    if (!shown_) return;
    if (askYesNo(MessageText(chequeSetupKeys::PortraitMargins,
                             QStringLiteral("直向列印需要改動列印左距和列印頂距, 自動更改預設值嗎?")),
                 this)) {
        // The margins are in millimetres, as previewActionExecute converts them with
        // millimetresToPixels.
        leftMargin->setText(QStringLiteral("125"));
        topMargin->setText(QStringLiteral("60"));
    }
    leftMargin->setFocus();
}

// Unreadable text and a value out of range get the same message. Callers test whether there is a
// result, not its value, so a margin of 0 is not taken for a failure.
std::optional<float> TChequeHKSetupForm::margin(TALEdit* edit, const QString& key, const QString& text)
{
    const auto v = tryTextToFloat(edit->text());
    // The limit is tested on the double, before the value is narrowed to float.
    if (!v || !marginFits(*v)) {
        showInfo(MessageText(key, text), this);
        edit->setFocus();
        return std::nullopt;
    }
    return float(*v);
}

// Both margins are checked before the first field is written, so a refusal leaves the caller's
// layout as it was. The cheque's name is not checked here; saveActionExecute does that.
bool TChequeHKSetupForm::GetLayout(ChequeLayout& l)
{
    const auto lm = margin(leftMargin, chequeSetupKeys::LeftMarginError, QStringLiteral("列印左距輸入錯誤."));
    if (!lm) return false;
    const auto tm = margin(topMargin, chequeSetupKeys::TopMarginError, QStringLiteral("列印頂距輸入錯誤."));
    if (!tm) return false;
    l.name = name->text();
    l.cross = cross->text();
    panel->takeLayout(l);
    l.vertical = verticalOrient->isChecked();
    l.chineseDollar = chineseDollar->isChecked();
    l.englishMonth = englishMonth->isChecked();
    const int p = printer->currentIndex();
    // The position is tested along with the text, so an installed printer that happens to be
    // called PDF is not taken for the file output.
    const bool pdf = printer->currentText() == QLatin1String("PDF") && p == printer->count() - 1;
    // With two printers A and B followed by PDF, choosing B stores 1 and "B", choosing PDF stores
    // -1 and "PDF", and no choice stores -1 and an empty name. bankChange in the print form tells
    // the cases apart by these values.
    l.printer = p < 0 || pdf ? -1 : p;
    l.printerName = p < 0 ? QString() : printer->currentText();
    l.leftMargin = *lm;
    l.topMargin = *tm;
    l.addStar = addStar->isChecked();
    l.manYear = manYear->isChecked();
    return true;
}

// Used both before the dialog opens and when a template is loaded, so it must replace every value
// on the form, the name included.
void TChequeHKSetupForm::SetLayout(const ChequeLayout& l)
{
    name->setText(l.name);
    cross->setText(l.cross);
    panel->showLayout(l);
    verticalOrient->setChecked(l.vertical);
    horizontalOrient->setChecked(!l.vertical);
    chineseDollar->setChecked(l.chineseDollar);
    englishDollar->setChecked(!l.chineseDollar);
    englishMonth->setChecked(l.englishMonth);
    // The name takes precedence, because a position can mean another printer once the list has
    // changed. A name that is not found gives -1 and no selection; it does not fall back to the
    // position, which counts just when the name is empty.
    int p = l.printerName.isEmpty() ? l.printer : int(printer->findText(l.printerName));
    printer->setCurrentIndex(p >= 0 && p < printer->count() ? p : -1);
    // Must come after the direction. On a form already shown, checking portrait can ask about
    // changing the margins, and the layout's own values then replace whatever the answer put
    // there.
    leftMargin->setText(formatDecimals(l.leftMargin));
    topMargin->setText(formatDecimals(l.topMargin));
    addStar->setChecked(l.addStar);
    manYear->setChecked(l.manYear);
    // setChecked does not emit clicked, and setText emits textChanged just when the text differs,
    // so the samples are refreshed explicitly.
    addStarClick();
    chineseDollarClick();
    englishMonthClick();
    crossChange();
}

// Checks the input and closes; it stores nothing. The caller reads the widgets through GetLayout
// once exec has returned.
void TChequeHKSetupForm::saveActionExecute()
{
    if (!margin(leftMargin, chequeSetupKeys::LeftMarginError, QStringLiteral("列印左距輸入錯誤."))) return;
    if (!margin(topMargin, chequeSetupKeys::TopMarginError, QStringLiteral("列印頂距輸入錯誤."))) return;
    // Blanks alone do not count as a name, but the trimming is for this test: GetLayout takes the
    // text as typed.
    if (name->text().trimmed().isEmpty()) {
        showInfo(MessageText(chequeSetupKeys::NoName, QStringLiteral("必須輸入名稱.")), this);
        name->setFocus();
        return;
    }
    accept();
}

// Drops the layout on screen, since the caller does not fetch it after a rejection.
void TChequeHKSetupForm::exitActionExecute() { reject(); }

// Previews the sample texts as they stand on the panel with the margins now typed, so a layout can
// be tried out before it is saved.
void TChequeHKSetupForm::previewActionExecute()
{
    const auto lm = margin(leftMargin, chequeSetupKeys::PreviewLeftMarginError, QStringLiteral("列印左距輸入錯誤."));
    if (!lm) return;
    const auto tm = margin(topMargin, chequeSetupKeys::PreviewTopMarginError, QStringLiteral("列印頂距輸入錯誤."));
    if (!tm) return;
    TPrintPreviewUForm preview(this);
    preview.exportButton->hide();
    preview.AddControls(panel->Panel1, millimetresToPixels(*lm), millimetresToPixels(*tm), false);
    TemplateObject page = preview.report().page1();
    if (!page.isNull()) {
        // F11 prints each text at its label's corner: no gap inside the boxes.
        for (TemplateObject& o : preview.report().allObjects()) {
            o.setNumber(QStringLiteral("GapX"), 0);
            o.setNumber(QStringLiteral("GapY"), 0);
        }
        // setup is a copy, so the changed direction takes effect only when it is written back with
        // setPageSetup.
        PageSetup setup = page.pageSetup();
        setup.orientation = verticalOrient->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait;
        page.setPageSetup(setup);
    }
    preview.exec();
}

// Refills the list in name order and selects an entry without loading its layout. A negative
// choose, or an oid that is not found, selects the first; an empty list gets -1, which the other
// template methods take as nothing to do.
void TChequeHKSetupForm::fillTemplates(qint64 choose)
{
    setupTemplate->clear();
    dbCursor<ChequeHKTemplate> c;
    const int n = c.select("order by name");
    for (int i = 0; i < n; ++i, c.next()) setupTemplate->addItem(c->name, qint64(c.currentOid()));
    const int at = choose < 0 ? 0 : setupTemplate->findData(choose);
    setupTemplate->setCurrentIndex(setupTemplate->count() ? qMax(0, at) : -1);
}

// Adds a new row every time and does not look for a template of the same name. If GetLayout
// refuses a margin it has already shown the message, and nothing is stored.
void TChequeHKSetupForm::saveTemplateActionExecute()
{
    guard([this] {
        if (!askYesNo(MessageText(chequeSetupKeys::SaveTemplate, QStringLiteral("儲存現設定為範本嗎?")), this)) return;
        ChequeLayout l;
        if (!GetLayout(l)) return;
        ChequeHKTemplate r;
        fromLayout(l, r);
        const auto ref = insert(r);
        db.commit();
        // The new oid is passed on so that the template just saved becomes the selected one,
        // wherever its name sorts.
        fillTemplates(qint64(ref.getOid()));
    });
}

// Copies the selected template onto the form, overwriting the unsaved layout there. The format
// being edited changes in the database only if the user then saves.
void TChequeHKSetupForm::setupButtonClick()
{
    if (setupTemplate->currentIndex() < 0) return;
    dbCursor<ChequeHKTemplate> c;
    if (!c.select("order by name")) return;
    SetLayout(toLayout(*c.at(dbReference<ChequeHKTemplate>(oid_t(setupTemplate->currentData().toLongLong())))));
}

// Changes the template's name, not its layout: the row is read for update, given the new name and
// written back.
void TChequeHKSetupForm::updateBtnClick()
{
    if (setupTemplate->currentIndex() < 0) return;
    // Taken before the prompt and reused afterwards, because fillTemplates clears the list that
    // holds it.
    const qint64 id = setupTemplate->currentData().toLongLong();
    QString value = setupTemplate->currentText();
    if (!inputText(QStringLiteral("請輸入名稱:"), value, this)) return;
    dbCursor<ChequeHKTemplate> c(dbCursorForUpdate);
    c.at(dbReference<ChequeHKTemplate>(oid_t(id)));
    c->name = value;
    c.update();
    db.commit();
    // A renamed template can move in the sorted list, for example from the top to the end, so it
    // is selected again by its oid and not by its old position.
    fillTemplates(id);
}

// Deletes the stored template; the layout on the form stays as it is, even if it was loaded from
// that template.
void TChequeHKSetupForm::deleteTemplateActionExecute()
{
    guard([this] {
        if (setupTemplate->currentIndex() < 0) return;
        if (!askYesNo(MessageText(chequeSetupKeys::DeleteTemplate, QStringLiteral("刪除現設定為範本嗎?")), this))
            return;
        dbCursor<ChequeHKTemplate> c(dbCursorForUpdate);
        c.at(dbReference<ChequeHKTemplate>(oid_t(setupTemplate->currentData().toLongLong())));
        c.remove();
        db.commit();
        setupTemplate->removeItem(setupTemplate->currentIndex());
        // Removing the current entry would leave a neighbour selected. With no selection, pressing
        // Ctrl+D again stops at the first test and does not go on to the next template.
        setupTemplate->setCurrentIndex(-1);
    });
}
