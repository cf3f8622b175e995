/*
 * Builds the screen that lays out, previews, stores and prints a payment receipt. The boxes on the
 * form are the working copy: RecordToForm fills them from the stored setup row, FormToRecord reads
 * them back with checks, and refreshClick turns them into doc_, which the preview shows and
 * printing uses. The amount's words are derived when an amount is entered or handed over; a plain
 * redraw takes the words as they stand in their two boxes. layoutChanged and wordsFit_ carry state
 * between these steps: the first drives the question on closing, the second blocks printing when
 * the words don't fit. A refused box stops the step with a message and leaves doc_ as it was.
 */
#include "cheques/TPaymentReceiptForm.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <limits>

#include "cheques/ChequePanel.h"
#include "cheques/ChequeTexts.h"
#include "cheques/StoredFont.h"
#include "output/PrintRoads.h"
#include "platform/PagePreviewWidget.h"
#include "shell/ALEdit.h"
#include "core/Amounts.h"
#include "shell/Dialogs.h"

using namespace lumora::cheques;

namespace {
// Seven significant digits hide the noise of widening a real4 to double: a stored 99.1 widens to
// about 99.0999985 but shows as "99.1", and 210 shows as "210".
QString sizeText(real4 v) { return QString::number(double(v), 'g', 7); }
// Shared by the constructor's registration and wordsTooWideText, so both use the same wording.
const QString wordsTooWide =
    QStringLiteral("金額文字超出收據的寬度, 請在設定中更改位置、字型或分行長度, 或以手寫收據.");
} // namespace

TPaymentReceiptForm::TPaymentReceiptForm(QWidget* owner) : TSForm(owner)
{
    setObjectName(QStringLiteral("PaymentReceiptForm"));
    setWindowTitle(QStringLiteral("列印收據"));
    setPreferredSize(QSize(1000, 700));
    MessageText(paymentReceiptKeys::Saved, QStringLiteral("設定已成功儲存."));
    MessageText(paymentReceiptKeys::SaveChanges, QStringLiteral("設定已更改, 儲存嗎?"));
    MessageText(paymentReceiptKeys::AmountError, QStringLiteral("金額錯誤."));
    MessageText(paymentReceiptKeys::PaperSizeError, QStringLiteral("紙張大小錯誤."));
    MessageText(paymentReceiptKeys::PlaceError, QStringLiteral("位置輸入錯誤."));
    MessageText(paymentReceiptKeys::FontNameTooLong, QStringLiteral("字型名稱太長, 請選擇其他字型."));
    MessageText(paymentReceiptKeys::NoPrinterPdf, QStringLiteral("沒有安裝印表機, 改為儲存 PDF 檔嗎?"));
    MessageText(paymentReceiptKeys::FileExists, QStringLiteral("檔案已存在, 要覆蓋嗎?"));
    MessageText(paymentReceiptKeys::WordsTooWide, wordsTooWide);
    PrintRoads::registerMessages(*this);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("直(mm)")), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("橫(mm)")), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("字型/分行")), 0, 4);
    // Row 0 holds the column headings, so the boxes start at 1. Each call to row fills one grid
    // line and moves rowIndex on; the object names of the place boxes are built from the text
    // box's name, as in "name", "nameTop" and "nameLeft". An empty fontName leaves font null and
    // column 4 free.
    int rowIndex = 1;
    auto row = [&](const QString& caption, const QString& objectName, const QString& fontName) {
        Row r;
        grid->addWidget(new QLabel(caption), rowIndex, 0);
        r.text = new TALEdit;
        r.text->setObjectName(objectName);
        r.top = new TALEdit;
        r.top->setObjectName(objectName + QStringLiteral("Top"));
        r.left = new TALEdit;
        r.left->setObjectName(objectName + QStringLiteral("Left"));
        r.top->setMaximumWidth(60);
        r.left->setMaximumWidth(60);
        grid->addWidget(r.text, rowIndex, 1);
        grid->addWidget(r.top, rowIndex, 2);
        grid->addWidget(r.left, rowIndex, 3);
        r.font = nullptr;
        if (!fontName.isEmpty()) {
            r.font = new QPushButton(QStringLiteral("字型"));
            r.font->setObjectName(fontName);
            grid->addWidget(r.font, rowIndex, 4);
        }
        ++rowIndex;
        return r;
    };
    nameRow = row(QStringLiteral("茲收到:"), QStringLiteral("name"), QStringLiteral("nameFont"));
    amountRow = row(QStringLiteral("金額 (數值):"), QStringLiteral("amount"), QStringLiteral("amountFont"));
    amountTextRow = row(QStringLiteral("金額 (字一):"), QStringLiteral("amountText"), QString());
    separateLen = new TALEdit;
    separateLen->setObjectName(QStringLiteral("separateLen"));
    separateLen->setToolTip(QStringLiteral("設定分行長度"));
    separateLen->setMaximumWidth(60);
    // rowIndex has already moved past the row just added, hence the - 1: the first words line sits
    // on grid row 3, rowIndex is now 4, and the split length goes into row 3, column 4, which that
    // row left free by having no font button.
    grid->addWidget(separateLen, rowIndex - 1, 4);
    amount2Row = row(QStringLiteral("金額 (字二):"), QStringLiteral("amount2"), QStringLiteral("amountTextFont"));
    paymentRow = row(QStringLiteral("為繳付:"), QStringLiteral("payment"), QStringLiteral("paymentFont"));
    dateRow = row(QStringLiteral("日期:"), QStringLiteral("date"), QStringLiteral("dateFont"));
    bankRow = row(QStringLiteral("銀行:"), QStringLiteral("bank"), QStringLiteral("bankFont"));
    chequeRow = row(QStringLiteral("支票:"), QStringLiteral("cheque"), QStringLiteral("chequeFont"));
    // These point at the same boxes the rows hold. The key handler and fontClick compare against
    // them to tell the amount and the words apart from the rest, so they must be set before the
    // handlers are connected below.
    name = nameRow.text;
    amount = amountRow.text;
    amountText = amountTextRow.text;
    amount2 = amount2Row.text;
    payment = paymentRow.text;
    date = dateRow.text;
    bank = bankRow.text;
    cheque = chequeRow.text;
    // Row 2 is the amount's row; the hint stands beside it and has to move if the rows are
    // reordered.
    grid->addWidget(new QLabel(QStringLiteral("(輸入金額, 然後按此鈕或Enter)")), 2, 5);

    auto* group = new QGroupBox(QStringLiteral("設定"));
    auto* g = new QGridLayout(group);
    g->addWidget(new QLabel(QStringLiteral("高度:")), 0, 0);
    pageHeight = new TALEdit;
    pageHeight->setObjectName(QStringLiteral("pageHeight"));
    g->addWidget(pageHeight, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("寬度:")), 1, 0);
    pageWidth = new TALEdit;
    pageWidth->setObjectName(QStringLiteral("pageWidth"));
    g->addWidget(pageWidth, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("方向:")), 2, 0);
    verticalOrient = new QRadioButton(QStringLiteral("直向"));
    verticalOrient->setObjectName(QStringLiteral("verticalOrient"));
    verticalOrient->setChecked(true);
    horizontalOrient = new QRadioButton(QStringLiteral("橫向"));
    horizontalOrient->setObjectName(QStringLiteral("horizontalOrient"));
    g->addWidget(verticalOrient, 2, 1);
    g->addWidget(horizontalOrient, 3, 1);
    grid->addWidget(group, 1, 6, 6, 1);

    GmPreview1 = new PagePreviewWidget(this);
    GmPreview1->setObjectName(QStringLiteral("GmPreview1"));
    GmPreview1->setZoomStep(10);
    GmPreview1->setZoom(40);

    updateAction = addKeyAction(QStringLiteral("updateAction"), QStringLiteral("更新收據"), Qt::Key_F5,
                                [this] { refreshClick(); });
    zoomInAction = addKeyAction(QStringLiteral("zoomInAction"), QStringLiteral("放大"), Qt::Key_F8,
                                [this] { zoomInActionExecute(); });
    zoomOutAction = addKeyAction(QStringLiteral("zoomOutAction"), QStringLiteral("縮小"), Qt::Key_F9,
                                 [this] { zoomOutActionExecute(); });
    savelAction = addKeyAction(QStringLiteral("savelAction"), QStringLiteral("儲存設定"), Qt::Key_F10,
                               [this] { savelActionExecute(); });
    printAction = addKeyAction(QStringLiteral("printAction"), QStringLiteral("列印收據"), Qt::Key_F11,
                               [this] { printActionExecute(); });
    exitAction = addKeyAction(QStringLiteral("exitAction"), QStringLiteral("退出 Esc"), Qt::Key_Escape,
                              [this] { exitActionExecute(); });
    helpAction = addHelpAction(QStringLiteral("receipt"));
    auto* buttons = new QHBoxLayout;
    auto button = [&](const QString& objectName, QAction* action, bool keepText = false) {
        auto* b = new QPushButton;
        b->setObjectName(objectName);
        bindButton(b, action, keepText);
        buttons->addWidget(b);
        return b;
    };
    refresh = button(QStringLiteral("refresh"), updateAction);
    zoomIn = button(QStringLiteral("zoomIn"), zoomInAction);
    zoomOut = button(QStringLiteral("zoomOut"), zoomOutAction);
    saveButton = button(QStringLiteral("saveButton"), savelAction);
    cPrint = button(QStringLiteral("cPrint"), printAction);
    helpButton = button(QStringLiteral("helpButton"), helpAction);
    cCancel = button(QStringLiteral("cCancel"), exitAction);
    cCancel->setToolTip(QStringLiteral("退出這個視窗"));
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(GmPreview1, 1);
    layout->addLayout(buttons);

    for (const Row* r :
         {&nameRow, &amountRow, &amountTextRow, &amount2Row, &paymentRow, &dateRow, &bankRow, &chequeRow})
        for (TALEdit* e : {r->text, r->top, r->left}) {
            // textEdited fires for the user's typing but not for setText, so loading a record or
            // taking over a receipt doesn't mark the layout as changed. Typing an amount doesn't
            // mark it either.
            if (e != amount) connect(e, &QLineEdit::textEdited, this, [this] { layoutChanged = true; });
            // Enter in the amount box derives the words anew and then redraws. In any other box it
            // only redraws, so words corrected by hand in their boxes survive.
            e->setOnKeyPress([this](TALEdit* sender, QChar& k) {
                if (k != QChar(13)) return;
                k = QChar();
                if (sender == amount)
                    chineseButtonClick();
                else
                    refreshClick();
            });
        }
    for (TALEdit* e : {pageHeight, pageWidth})
        connect(e, &QLineEdit::textEdited, this, [this] { layoutChanged = true; });
    // The button on the second words line sets the font of amountText, because both lines share
    // one font and colour. The first words line has no button, so it is not in the list.
    const QList<QPair<QPushButton*, TALEdit*>> fonts = {
        {nameRow.font, name}, {amountRow.font, amount}, {amount2Row.font, amountText}, {paymentRow.font, payment},
        {dateRow.font, date}, {bankRow.font, bank},     {chequeRow.font, cheque}};
    for (const auto& [b, text] : fonts) {
        // A structured binding cannot be captured by a lambda before C++20, so the pointer is
        // copied into a plain variable first.
        TALEdit* t = text;
        connect(b, &QPushButton::clicked, this, [this, t] { fontClick(t); });
    }

    // The preview gets the address of the member, not of a page built later. refreshClick
    // therefore assigns into doc_ and calls refresh() instead of handing over another document.
    GmPreview1->setDocument(&doc_);
    dbCursor<PaymentReceiptSetup> c;
    // Without a stored row the default layout is shown and also inserted and committed at once, so
    // the next opening finds a row to load.
    if (c.select() > 0) {
        RecordToForm(*c);
    } else {
        const PaymentReceiptSetup fresh = newReceiptSetup();
        RecordToForm(fresh);
        insert(fresh);
        db.commit();
    }
    // A changed layout: Esc and the close box ask to save it first; a refused save keeps the screen.
    setUnsavedWork({MessageText(paymentReceiptKeys::SaveChanges, QStringLiteral("設定已更改, 儲存嗎?")),
                    [this] { return layoutChanged; },
                    [this] {
                        // savelActionExecute returns nothing, so success is read from
                        // layoutChanged, which it clears only after the commit. A box that does
                        // not read leaves the flag set, and the screen stays open.
                        savelActionExecute();
                        return !layoutChanged;
                    }});
}

// All six arguments are strings, so a swapped pair still compiles: the order is name, date, bank,
// cheque, amount, payment. The texts are set before chineseButtonClick because it reads the amount
// box and draws the page from all the others.
void TPaymentReceiptForm::setHandOff(const QString& n, const QString& d, const QString& b, const QString& c,
                                     const QString& a, const QString& p)
{
    name->setText(n);
    date->setText(d);
    bank->setText(b);
    cheque->setText(c);
    amount->setText(a);
    payment->setText(p);
    chineseButtonClick();
}

// Copies a stored layout into the boxes, with each font and colour kept on the text box itself,
// where FormToRecord and refreshClick later read them. The texts to print are not touched. Ends by
// clearing layoutChanged, since form and record now agree.
void TPaymentReceiptForm::RecordToForm(const PaymentReceiptSetup& r)
{
    pageHeight->setText(sizeText(r.pageHeight));
    pageWidth->setText(sizeText(r.pageWidth));
    auto show = [](const Row& row, int2 left, int2 top, int4 color, const dbArray<int1>& font) {
        row.left->setText(QString::number(left));
        row.top->setText(QString::number(top));
        showStoredFont(row.text, toBytes(font), color);
    };
    show(nameRow, r.name.left, r.name.top, r.name.color, r.name.font);
    show(amountRow, r.amount.left, r.amount.top, r.amount.color, r.amount.font);
    show(amountTextRow, r.amountText.left, r.amountText.top, r.amountText.color, r.amountText.font);
    show(paymentRow, r.payment.left, r.payment.top, r.payment.color, r.payment.font);
    show(chequeRow, r.cheque.left, r.cheque.top, r.cheque.color, r.cheque.font);
    show(bankRow, r.bank.left, r.bank.top, r.bank.color, r.bank.font);
    show(dateRow, r.date.left, r.date.top, r.date.color, r.date.font);
    // The record keeps only a place for the second words line; its font and colour come from the
    // first line.
    show(amount2Row, r.amount2Left, r.amount2Top, r.amountText.color, r.amountText.font);
    separateLen->setText(QString::number(r.separateLen));
    verticalOrient->setChecked(r.vertical);
    horizontalOrient->setChecked(!r.vertical);
    layoutChanged = false;
}

// Reads a whole number that must fit int2, the type of the stored places, so 40000 is refused here
// instead of being narrowed to a negative place. On refusal it has already shown the message and
// selected the box; callers just return and must not report it again. Negative numbers within the
// range pass.
std::optional<int> TPaymentReceiptForm::position(TALEdit* box)
{
    const auto v = tryTextToInt(box->text());
    if (!v || *v < std::numeric_limits<int2>::min() || *v > std::numeric_limits<int2>::max()) {
        showInfo(MessageText(paymentReceiptKeys::PlaceError, QStringLiteral("位置輸入錯誤.")), this);
        box->setFocus();
        box->selectAll();
        return std::nullopt;
    }
    return *v;
}

// All or nothing: r is written only after every box has been read, so callers may pass a live
// record. It does not check the amount or any of the texts.
bool TPaymentReceiptForm::FormToRecord(PaymentReceiptSetup& r)
{
    const auto w = tryTextToFloat(pageWidth->text());
    const auto h = tryTextToFloat(pageHeight->text());
    // To choose the box to focus, the width is tried alone with a height of 10. If it fails, or is
    // no number, the focus goes to the width; otherwise the height must be at fault. With both
    // wrong the width comes first.
    if (!w || !h || !PageSetup::validCustomSize(*w, *h)) {
        showInfo(MessageText(paymentReceiptKeys::PaperSizeError, QStringLiteral("紙張大小錯誤.")), this);
        (!w || !PageSetup::validCustomSize(*w, 10) ? pageWidth : pageHeight)->setFocus();
        return false;
    }
    // Starting from a copy of r keeps any field the form has no box for.
    PaymentReceiptSetup out = r;
    out.pageWidth = real4(*w);
    out.pageHeight = real4(*h);
    // Reads the top before the left, following the columns on screen. Colour and font are optional
    // because the second words line has none of its own.
    auto take = [&](const Row& row, int2& left, int2& top, int4* color, dbArray<int1>* font) {
        const auto t = position(row.top);
        if (!t) return false;
        const auto l = position(row.left);
        if (!l) return false;
        top = int2(*t);
        left = int2(*l);
        if (color) *color = storedFontColor(row.text);
        if (font) *font = toArray(storedFontBytes(row.text));
        return true;
    };
    // The chain stops at the first refusal, so the user sees one message for one box, not a
    // message for each bad box.
    if (!take(nameRow, out.name.left, out.name.top, &out.name.color, &out.name.font) ||
        !take(amountRow, out.amount.left, out.amount.top, &out.amount.color, &out.amount.font) ||
        !take(amountTextRow, out.amountText.left, out.amountText.top, &out.amountText.color, &out.amountText.font) ||
        !take(amount2Row, out.amount2Left, out.amount2Top, nullptr, nullptr) ||
        !take(paymentRow, out.payment.left, out.payment.top, &out.payment.color, &out.payment.font) ||
        !take(dateRow, out.date.left, out.date.top, &out.date.color, &out.date.font) ||
        !take(bankRow, out.bank.left, out.bank.top, &out.bank.color, &out.bank.font) ||
        !take(chequeRow, out.cheque.left, out.cheque.top, &out.cheque.color, &out.cheque.font))
        return false;
    const auto len = position(separateLen);
    if (!len) return false;
    out.separateLen = int2(*len);
    out.vertical = verticalOrient->isChecked();
    r = out;
    return true;
}

// Returns the first line but writes the second straight into amount2; the caller has to put the
// returned line into amountText, or the two boxes would hold words of different amounts. When the
// amount is refused, amount2 keeps its old text.
std::optional<QString> TPaymentReceiptForm::AmountInEnglishWords(const QString& text)
{
    const auto a = readChequeAmount(text);
    if (!a) return std::nullopt;
    // An unreadable split length falls back to 36 without a message. chineseButtonClick checks the
    // box beforehand, so on that path the fallback is not reached.
    const auto len = tryTextToInt(separateLen->text());
    // The qualified name is needed: inside this class the plain name finds the member function,
    // not the one that spells out the number.
    const ReceiptLines lines = splitReceiptWords(lumora::cheques::AmountInEnglishWords(*a), len.value_or(36));
    amount2->setText(lines.second);
    return lines.first;
}

bool TPaymentReceiptForm::chineseButtonClick()
{
    // Checked first because AmountInEnglishWords would quietly use its default length for a bad
    // entry.
    if (!position(separateLen)) return false;
    const auto first = AmountInEnglishWords(amount->text());
    if (!first) {
        showInfo(MessageText(paymentReceiptKeys::AmountError, QStringLiteral("金額錯誤.")), this);
        amount->setFocus();
        amount->selectAll();
        return false;
    }
    // Has to come before refreshClick, which measures and draws whatever the two words boxes hold.
    amountText->setText(*first);
    if (!refreshClick()) return false;
    if (!wordsFit_) {
        showInfo(wordsTooWideText(), this);
        return false;
    }
    return true;
}

QString TPaymentReceiptForm::wordsTooWideText() { return MessageText(paymentReceiptKeys::WordsTooWide, wordsTooWide); }

bool TPaymentReceiptForm::refreshClick()
{
    // A scratch record used to check and convert the boxes; nothing is stored by a redraw.
    PaymentReceiptSetup r;
    if (!FormToRecord(r)) return false;
    // The amount has to read even when its own place is 0 and the figure is not drawn.
    const auto a = readChequeAmount(amount->text());
    if (!a) {
        showInfo(MessageText(paymentReceiptKeys::AmountError, QStringLiteral("金額錯誤.")), this);
        amount->setFocus();
        amount->selectAll();
        return false;
    }
    PageSetup setup;
    setup.paperMm = QSizeF(r.pageWidth, r.pageHeight);
    setup.orientation = r.vertical ? QPageLayout::Portrait : QPageLayout::Landscape;
    // With no margins, the places typed in millimetres count from the edge of the paper.
    setup.marginsMm = QMarginsF(0, 0, 0, 0);
    PageDocument doc(setup);
    doc.addPage();
    // Font and colour come from the box, the text is passed separately. That lets the second words
    // line be drawn with the first line's font, and the amount as a formatted figure instead of as
    // typed.
    auto draw = [&](const TALEdit* box, const QString& text, int left, int top) {
        doc.addTextAt(QPointF(left, top), text, PageDocument::substituteFont(storedFontOf(box)),
                      paperColor(storedFontColor(box)));
    };
    // A top of 0 or less switches an element off; this holds for each element below. The left
    // place has no such meaning.
    if (r.name.top > 0) draw(name, name->text(), r.name.left, r.name.top);
    if (r.amount.top > 0) draw(amount, chequeFigure(*a, false), r.amount.left, r.amount.top);
    const QFont wordsFont = PageDocument::substituteFont(storedFontOf(amountText));
    // Words that are switched off count as fitting, so they do not block printing. The second line
    // follows the first: with the first top at 0 and the second at 20, neither is drawn, as
    // amount2Top is not tested by itself.
    wordsFit_ = r.amountText.top <= 0 || receiptWordsFit({amountText->text(), amount2->text()}, wordsFont,
                                                         r.amountText.left, r.amount2Left, setup.pageWidthMm());
    if (r.amountText.top > 0 && !wordsFit_) {
        // No receipt with part of its amount in words: the page says why in their place.
        const double left = qBound(0.0, double(r.amountText.left), setup.pageWidthMm() - 10);
        const double width = setup.pageWidthMm() - left;
        const QString note = wordsTooWideText();
        doc.addText(QRectF(left, r.amountText.top, width, PageDocument::textHeightMm(note, wordsFont, width, true)),
                    note, wordsFont, Qt::AlignLeft | Qt::AlignTop, Qt::red, true);
    } else if (r.amountText.top > 0) {
        draw(amountText, amountText->text(), r.amountText.left, r.amountText.top);
        if (!amount2->text().isEmpty()) draw(amountText, amount2->text(), r.amount2Left, r.amount2Top);
    }
    if (r.payment.top > 0) draw(payment, payment->text(), r.payment.left, r.payment.top);
    if (r.date.top > 0) draw(date, date->text(), r.date.left, r.date.top);
    if (r.bank.top > 0) draw(bank, bank->text(), r.bank.left, r.bank.top);
    if (r.cheque.top > 0) draw(cheque, cheque->text(), r.cheque.left, r.cheque.top);
    // Reached only when every check has passed, so an earlier refusal leaves both the shown page
    // and wordsFit_ as the last drawing set them.
    doc_ = doc;
    GmPreview1->refresh();
    return true;
}

// Both keys move by 10 and stop at the ends: at 200 a further F8 changes nothing, and neither does
// F9 at 10.
void TPaymentReceiptForm::zoomInActionExecute() { GmPreview1->setZoom(qMin(200, GmPreview1->zoom() + 10)); }
void TPaymentReceiptForm::zoomOutActionExecute() { GmPreview1->setZoom(qMax(10, GmPreview1->zoom() - 10)); }

void TPaymentReceiptForm::fontClick(TALEdit* text)
{
    QList<QWidget*> targets{text};
    // The second words line is drawn in the first line's font, so its box takes on the same
    // choice.
    if (text == amountText) targets << amount2;
    const FontChoice c = chooseStoredFont(this, text, targets);
    if (c == FontChoice::FaceTooLong)
        showInfo(MessageText(paymentReceiptKeys::FontNameTooLong, QStringLiteral("字型名稱太長, 請選擇其他字型.")),
                 this);
    // Covers a cancelled choice as well as a name that is too long; neither marks the layout as
    // changed.
    if (c != FontChoice::Chosen) return;
    layoutChanged = true;
    // The result is not needed: if a box does not read, the user is told, the new font stays
    // chosen and the old preview remains.
    refreshClick();
}

void TPaymentReceiptForm::savelActionExecute()
{
    guard([this] {
        // Opened for update because the row read here is written back through the same cursor.
        dbCursor<PaymentReceiptSetup> c(dbCursorForUpdate);
        if (c.select() > 0) {
            PaymentReceiptSetup* r = c.get();
            // Fills the cursor's own record, which update() then writes. A refusal returns before
            // that, with the record unaltered and layoutChanged still set.
            if (!FormToRecord(*r)) return;
            c.update();
        } else {
            PaymentReceiptSetup r = newReceiptSetup();
            if (!FormToRecord(r)) return;
            insert(r);
        }
        // The flag is cleared after the commit, so if storing throws, the layout still counts as
        // unsaved.
        db.commit();
        layoutChanged = false;
        showInfo(MessageText(paymentReceiptKeys::Saved, QStringLiteral("設定已成功儲存.")), this);
    });
}

void TPaymentReceiptForm::printActionExecute()
{
    guard([this] {
        // Redraws first so that the page printed matches the boxes as they are now, including
        // edits made since the last preview.
        if (!refreshClick()) return;
        // refreshClick succeeds even when the words do not fit, as it then draws the note in their
        // place. This test keeps such a page from reaching the printer or a PDF.
        if (!wordsFit_) {
            showInfo(wordsTooWideText(), this);
            return;
        }
        const QString printer = PrintRoads::offeredPrinter();
        if (printer.isEmpty()) {
            if (askYesNo(
                    MessageText(paymentReceiptKeys::NoPrinterPdf, QStringLiteral("沒有安裝印表機, 改為儲存 PDF 檔嗎?")),
                    this))
                PrintRoads::savePdf(*this, doc_, paymentReceiptKeys::FileExists,
                                    QStringLiteral("檔案已存在, 要覆蓋嗎?"));
            // Ends here whichever way the question was answered, since there is no printer to go
            // on with.
            return;
        }
        PrintRoads::print(*this, doc_, printer, QStringLiteral("1"), QStringLiteral("1"));
    });
}

void TPaymentReceiptForm::exitActionExecute() { reject(); }

// QDialog passes its result through done(), so after Esc the opener still gets Accepted and cannot
// tell from it whether the layout was saved.
void TPaymentReceiptForm::done(int)
{
    // However the screen closes, its result is OK: the receipt form opening it reads nothing back.
    TSForm::done(QDialog::Accepted);
}
