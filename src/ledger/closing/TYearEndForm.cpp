/*
 * Runs the year-end dialog, which shows the unclosed result up to a chosen day, closes the ledger
 * at that day into a chosen equity account, and can cancel the latest closing. The rules and the
 * writing belong to YearEndRules and the sums to LedgerBalances; the form keeps only its widgets'
 * state. Closing and cancelling both check first, ask the user, call the rule, refresh the
 * widgets, then commit and report. The refresh must follow the rule call, because the displayed
 * result is counted from whichever closing is then the latest.
 */
#include "ledger/closing/TYearEndForm.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "ledger/closing/LedgerBalances.h"
#include "ledger/closing/YearEndRules.h"
#include "shell/AccountBox.h"
#include "shell/ALEdit.h"
#include "core/Amounts.h"
#include "core/Core.h"
#include "shell/DateField.h"
#include "shell/Dialogs.h"
#include "shell/Fonts.h"
#include "shell/ScreenFactory.h"

using lumora::Closing;
using lumora::LedgerBalances;
using lumora::YearEndRules;
namespace closingKeys = lumora::closingKeys;

namespace {

// The texts of CloseQuestion, Closed and CancelQuestion stop just after an opening quote; the
// handlers append the date, the closing quote and the rest of the sentence, so a changed text must
// still end that way.
const struct {
    QLatin1String key;
    const char* text; // null: YearEndRules::refusalText
} messages[] = {
    {closingKeys::CloseQuestion, "是否決定把 '"}, {closingKeys::NotAfterClosing, nullptr},
    {closingKeys::Closed, "結帳完成. '"},         {closingKeys::NoClosings, "沒有以往結帳資料."},
    {closingKeys::CancelQuestion, "要取消 '"},    {closingKeys::NoEquity, nullptr},
    {closingKeys::DateError, "結帳日期錯誤."},
};

} // namespace

// Finds the key by a linear search and hands MessageText the table's text, or the text from
// YearEndRules for entries marked null. A key missing from the table gives an empty string, so a
// new refusal key needs a row here to be shown with its text.
QString TYearEndForm::message(const QString& key)
{
    for (const auto& m : messages)
        if (m.key == key) return MessageText(key, m.text ? QString::fromUtf8(m.text) : YearEndRules::refusalText(key));
    return {};
}

TYearEndForm::TYearEndForm(QWidget* owner) : TSForm(owner)
{
    setObjectName(QStringLiteral("YearEndForm"));
    setWindowTitle(QStringLiteral("結帳"));
    setFixedSize(640, 260);
    setFont(screenFont(QStringLiteral("細明體"), 16));
    for (const auto& m : messages) message(m.key);

    auto label = [this](const char* text, int x, int y, int w) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setGeometry(x, y, w, 28);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    label("結帳日期 ", 10, 20, 200);
    transDate = new DateField(this);
    transDate->setObjectName(QStringLiteral("transDate"));
    transDate->setGeometry(215, 20, 160, 28);
    transDate->setInvalidMessage(message(closingKeys::DateError));

    label("未結帳前淨損益 ", 10, 60, 200);
    profitLost = new TALEdit(this);
    profitLost->setObjectName(QStringLiteral("profitLost"));
    profitLost->setGeometry(215, 60, 200, 28);
    profitLost->setReadOnly(true);
    profitLost->setColor(QColor(Qt::lightGray));
    profitLost->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    label("結帳後把淨損益加入股本 ", 10, 100, 200);
    stock = new QComboBox(this);
    stock->setObjectName(QStringLiteral("stock"));
    stock->setGeometry(215, 100, 300, 28);
    showsAccount(stock);
    auto* after = new QLabel(QStringLiteral(" 帳戶內"), this);
    after->setGeometry(520, 100, 100, 28);

    YesAction = addKeyAction(QStringLiteral("YesAction"), QStringLiteral("結帳 F4"), QKeySequence(Qt::Key_F4),
                             [this] { YesActionExecute(); });
    NoAction = addKeyAction(QStringLiteral("NoAction"), QStringLiteral("關閉 Esc"), QKeySequence(Qt::Key_Escape),
                            [this] { NoActionExecute(); });
    historyAction = addKeyAction(QStringLiteral("historyAction"), QStringLiteral("已往年結 F9"),
                                 QKeySequence(Qt::Key_F9), [this] { historyActionExecute(); });
    // Looked up once, when the form is built: a history screen registered later would not enable
    // the action of an open form.
    historyAction->setEnabled(lumora::ScreenFactory::instance().has(lumora::extensions::YearEndHistory));
    helpAction = addHelpAction(QStringLiteral("yearend"));

    auto button = [this](const char* name, int x, int y, int w, QAction* action) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, y, w, 42);
        if (action) bindButton(b, action);
        return b;
    };
    cancelYearEndButton = button("cancelYearEndButton", 20, 150, 180, nullptr);
    cancelYearEndButton->setText(QStringLiteral("取消上次結帳"));
    connect(cancelYearEndButton, &QPushButton::clicked, this, [this] { cancelYearEndButtonClick(); });
    BitBtn1 = button("BitBtn1", 220, 150, 160, historyAction);
    YesButton = button("YesButton", 20, 204, 140, YesAction);
    NoButton = button("NoButton", 180, 204, 140, NoAction);
    helpButton = button("helpButton", 340, 204, 140, helpAction);

    guard([this] {
        setPicker(YearEndRules::proposedDay(Clock::current().today()));
        fillEquityList();
        db.commit();
    });
    connect(transDate, &DateField::dateChanged, this, [this] { transDateChange(); });
}

// Moves the date field from code and refreshes the result with it. Callers use it after a closing
// has been added or removed, since the result must be recounted even if the day stays the same.
void TYearEndForm::setPicker(const QDate& day)
{
    // Holds back dateChanged until the function returns; otherwise transDateChange would calculate
    // the same result a second time.
    const QSignalBlocker quiet(transDate);
    transDate->setDateTime(YearEndRules::closingStamp(day).asDateTime());
    CalculateProfitLost();
}

void TYearEndForm::fillEquityList()
{
    const YearEndRules::EquityChoice choice = YearEndRules::equityChoice();
    stock->clear();
    // Each item carries its account's oid as data, which YesActionExecute reads back. Items keep
    // the order of choice.accounts, so choice.chosen can serve directly as the combo index.
    for (size_t i = 0; i < choice.accounts.size(); ++i)
        stock->addItem(choice.texts.at(int(i)), QVariant::fromValue(qulonglong(choice.accounts[i].getOid())));
    stock->setCurrentIndex(choice.chosen);
    stock->setEnabled(!choice.locked);
}

// An invalid date leaves the previous figure standing, so callers that go on to use the text must
// check the date first.
void TYearEndForm::CalculateProfitLost()
{
    const QDate day = transDate->date();
    if (!day.isValid()) return;
    const std::optional<Closing> latest = YearEndRules::latestClosing();
    // The period starts strictly after the latest closing, or at the first voucher when there is
    // none, and includes the closing stamp of the picked day. The start is the ledger's latest
    // closing whatever day is picked.
    const double result = LedgerBalances::periodResult(latest ? std::optional(latest->stamp) : std::nullopt,
                                                       YearEndRules::closingStamp(day));
    // The sum is debit positive, so a profit arrives negative and is turned round for display:
    // accounts summing to -500 show as a profit of 500.
    profitLost->setText(formatAmount(-result, false, -1));
}

void TYearEndForm::transDateChange()
{
    guard([this] { CalculateProfitLost(); });
}

void TYearEndForm::YesActionExecute()
{
    guard([this] {
        if (!transDate->checkDate()) return;
        const QDate day = transDate->date();
        // Recounted here because the question below quotes this field, and lines may have changed
        // since the date was last picked.
        CalculateProfitLost();
        // With nothing selected the reference is built from oid 0, and closeRefusal decides what
        // to answer.
        const dbReference<AccCat> equity(stock->currentIndex() >= 0 ? oid_t(stock->currentData().toULongLong()) : 0);
        if (const QString refusal = YearEndRules::closeRefusal(day, equity); !refusal.isEmpty()) {
            showInfo(message(refusal), this);
            return;
        }
        const QString dayText = YearEndRules::closingStamp(day).asShortDateText();
        if (!askYesNo(message(closingKeys::CloseQuestion) + dayText + QStringLiteral("' 前的所有帳戶結帳, 並把 ") +
                          profitLost->text() + QStringLiteral(" 的淨損益結轉到 '") + stock->currentText() +
                          QStringLiteral("' 帳戶嗎?"),
                      this))
            return;
        const YearEndRules::CloseResult r = YearEndRules::close(day, equity);
        // The rule can still refuse after the user has agreed; leaving here skips the commit and
        // keeps the picked date and account.
        if (!r.refusal.isEmpty()) {
            showInfo(message(r.refusal), this);
            return;
        }
        // Recounts the result from the closing just made, so the field now shows the period up to
        // the newly proposed day.
        setPicker(YearEndRules::oneYearLater(day));
        // The account stays fixed after a closing; cancelling runs fillEquityList, which sets the
        // lock again from the rules.
        stock->setEnabled(false);
        db.commit();
        showInfo(message(closingKeys::Closed) + dayText + QStringLiteral("' 前的所有傳票已結帳完畢."), this);
    });
}

void TYearEndForm::cancelYearEndButtonClick()
{
    guard([this] {
        const std::optional<Closing> latest = YearEndRules::latestClosing();
        if (!latest) {
            showInfo(message(closingKeys::NoClosings), this);
            return;
        }
        const QString dayText = latest->stamp.asShortDateText();
        if (!askYesNo(message(closingKeys::CancelQuestion) + dayText + QStringLiteral("' 結帳資料嗎?"), this)) return;
        const std::optional<Closing> cancelled = YearEndRules::cancelLatest();
        // Nothing was cancelled, so the widgets stay as they are and no success message appears.
        if (!cancelled) return;
        // Returns to the day of the cancelled closing, ready to be closed again, with the result
        // now counted from the closing before it, if there is one.
        setPicker(cancelled->stamp.asDate());
        fillEquityList();
        db.commit();
        showInfo(dayText + QStringLiteral(" 的結帳已成功被取消."), this);
    });
}

void TYearEndForm::historyActionExecute()
{
    guard([this] {
        if (!YearEndRules::latestClosing())
            showInfo(message(closingKeys::NoClosings), this);
        else
            lumora::ScreenFactory::instance().run(lumora::extensions::YearEndHistory, this);
    });
}

void TYearEndForm::NoActionExecute() { reject(); }
