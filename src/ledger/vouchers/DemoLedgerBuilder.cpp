/*
 * Fills the ledger with random balanced vouchers for demonstration. A run first checks its
 * arguments, collects the leaf accounts and settles the starting number; only then does it open a
 * savepoint and post voucher by voucher through one reused VoucherPosting. The draws come from a
 * function that can be passed in, which makes a run repeatable. The settings row is updated last,
 * and a stopped or refused run returns before reaching it.
 */
#include "ledger/vouchers/DemoLedgerBuilder.h"

#include <QRandomGenerator>
#include <cmath>
#include <limits>
#include <memory>

#include "ledger/closing/YearEndRules.h"
#include "ledger/vouchers/VoucherPosting.h"
#include "core/Amounts.h"
#include "core/Core.h"

namespace lumora {

namespace {

bool debitSide(int type) { return type == 1 || type == 5 || type == 6 || type == 8; }
bool creditSide(int type) { return type == 2 || type == 4 || type == 7; }

struct Leaf {
    dbReference<AccCat> ref;
    int type = 0;
};

} // namespace

DemoLedgerBuilder::DemoLedgerBuilder(Draw draw) : m_draw(std::move(draw))
{
    if (!m_draw) {
        // Copying a std::function copies what it captured; the shared pointer keeps all copies on
        // one generator and so on one sequence.
        auto generator = std::make_shared<QRandomGenerator>(quint32(Clock::current().now().toMSecsSinceEpoch()));
        m_draw = [generator](quint32 bound) { return generator->bounded(bound); };
    }
}

const QList<QPair<QString, QString>>& DemoLedgerBuilder::messages()
{
    static const QList<QPair<QString, QString>> m = {
        {demoLedgerKeys::BeforeClosing, QStringLiteral("傳票日期不能在結帳之前.")},
        {demoLedgerKeys::DateError, QStringLiteral("日期錯誤.")},
        {demoLedgerKeys::Added, QStringLiteral("已成功加入")},
        {demoLedgerKeys::Remark, QStringLiteral("示範傳票 ")},
        {demoLedgerKeys::DebitText, QStringLiteral("示範借項 ")},
        {demoLedgerKeys::CreditText, QStringLiteral("示範貸項 ")},
        {demoLedgerKeys::CountError, QStringLiteral("傳票數量必須是 0 或以上的整數.")},
        {demoLedgerKeys::ChartError, QStringLiteral("科目表沒有可用的借方或貸方帳戶, 不能建立示範傳票.")},
        {demoLedgerKeys::IdRange, QStringLiteral("傳票編號將超過 2147483646, 請減少傳票數量.")},
        {demoLedgerKeys::Stopped, QStringLiteral("已停止, 沒有加入任何示範傳票.")},
    };
    return m;
}

QString DemoLedgerBuilder::defaultText(const QString& key)
{
    for (const auto& m : messages())
        if (m.first == key) return m.second;
    return {};
}

DemoLedgerBuilder::Range DemoLedgerBuilder::proposedRange(const QDateTime& now)
{
    if (const std::optional<Closing> latest = YearEndRules::latestClosing()) {
        const QDate day = latest->stamp.asDate();
        return {QDateTime(day.addDays(1), QTime(0, 0)), QDateTime(YearEndRules::oneYearLater(day), QTime(0, 0))};
    }
    // Goes back four years from the latest 1 April: in May 2024 that is 1 April 2020 (2024 - 4),
    // in February 2024 it is 1 April 2019 (2024 - 5).
    const int year = now.date().year() - (now.date().month() >= 4 ? 4 : 5);
    return {QDateTime(QDate(year, 4, 1), QTime(0, 0)), now};
}

int DemoLedgerBuilder::voucherCount()
{
    dbStatement st(QStringLiteral("SELECT count(*) FROM GeneralLedger"));
    return st.next() ? int(st.integer(0)) : 0;
}

std::optional<int> DemoLedgerBuilder::countOf(const QString& text)
{
    const std::optional<int> n = tryTextToInt(text);
    if (!n || *n < 0) return std::nullopt;
    return n;
}

DemoLedgerBuilder::Result DemoLedgerBuilder::run(int count, const tavixTDateTime& from, const tavixTDateTime& to,
                                                 const Progress& progress)
{
    Result r;
    const auto refuse = [&r](QLatin1String key) {
        r.refusal = key;
        return r;
    };
    if (count < 0) return refuse(demoLedgerKeys::CountError);
    if (YearEndRules::isClosed(from)) return refuse(demoLedgerKeys::BeforeClosing);
    if (to.stamp < from.stamp) return refuse(demoLedgerKeys::DateError);

    std::vector<Leaf> leaves;
    {
        dbCursor<AccCat> c;
        for (AccCat* a = c.select("length(childs)=0") ? c.first() : nullptr; a; a = c.next())
            leaves.push_back({c.currentId(), a->type});
    }
    const auto has = [&leaves](bool (*side)(int)) {
        return std::any_of(leaves.begin(), leaves.end(), [side](const Leaf& l) { return side(l.type); });
    };
    // The draw loops below end only when they hit a fitting leaf, so a chart lacking one side has
    // to be refused here or the run would hang.
    if (!has(debitSide) || !has(creditSide)) return refuse(demoLedgerKeys::ChartError);

    // Holds the last number taken, not the next free one.
    qint64 running = 1;
    {
        dbCursor<AccValue> settings;
        if (settings.select() > 0) running = settings.first()->generalLedger;
        dbStatement highest(QStringLiteral("SELECT max(id) FROM GeneralLedger"));
        if (highest.next() && !highest.isNull(0)) running = std::max(running, highest.integer(0));
    }
    // The sum is taken in 64 bits and cannot wrap. Stopping one short of the int4 maximum leaves
    // room for the next number, running + 1, which goes into the settings at the end.
    if (running + count > qint64(std::numeric_limits<int4>::max()) - 1) return refuse(demoLedgerKeys::IdRange);

    // A range of 2.5 days gives 2, and the draw with bound 2 + 1 then yields an offset of 0, 1 or
    // 2 days.
    const int days = int(std::floor(to.stamp - from.stamp));
    const QString remark = defaultText(demoLedgerKeys::Remark);
    const QString debitText = defaultText(demoLedgerKeys::DebitText);
    const QString creditText = defaultText(demoLedgerKeys::CreditText);
    const quint32 leafCount = quint32(leaves.size());
    int expensesDrawn = 0;
    const auto drawDebit = [&]() -> const Leaf& {
        for (;;) {
            const Leaf& l = leaves[m_draw(leafCount)];
            if (l.type == 6) {
                // The count runs on across vouchers: the 8th, 16th and 24th type 6 leaf drawn are
                // taken, those between passed over. A chart with only type 6 on the debit side
                // still gets through, after at most eight such draws per voucher.
                if (++expensesDrawn % 8 == 0) return l;
            } else if (debitSide(l.type)) {
                return l;
            }
        }
    };
    const auto drawCredit = [&]() -> const Leaf& {
        for (;;) {
            const Leaf& l = leaves[m_draw(leafCount)];
            if (creditSide(l.type)) return l;
        }
    };

    dbSavepoint run;
    VoucherPosting posting;
    posting.type = 0;
    posting.noDayLimit = true;
    posting.lines.resize(2);
    for (int i = 0; i < count; ++i) {
        if (progress && !progress(i)) {
            run.rollback();
            r.stopped = true;
            return r;
        }
        const int id = int(++running);
        tavixTDateTime when = from;
        when.addDays(int(m_draw(quint32(days) + 1)));
        // The draw gives 0 to 99998 cents: 0 makes 100.00, 25050 makes 350.50.
        const double amount = 100.0 + double(m_draw(99999)) / 100.0;
        const QString number = QString::number(id);
        posting.number = id;
        posting.when = when;
        posting.remark = remark + number;
        // Debit is positive and credit the same amount negative, so the two lines sum to zero. A
        // scripted draw is asked in the order day, amount, debit leaf, credit leaf.
        posting.lines[0] = {drawDebit().ref, debitText + number, amount, std::nullopt};
        posting.lines[1] = {drawCredit().ref, creditText + number, -amount, std::nullopt};
        const VoucherSaveResult saved = posting.post();
        if (!saved.stored) {
            run.rollback();
            r.refusal = demoLedgerKeys::Posting;
            r.detail = VoucherPosting::message(saved.refusal);
            return r;
        }
        if (r.firstNumber == 0) r.firstNumber = id;
        r.lastNumber = id;
        ++r.added;
    }
    // This last call lets a stop asked for while the final voucher was posted still undo
    // everything; with a count of 0 it is the only call.
    if (progress && !progress(count)) {
        run.rollback();
        r.stopped = true;
        r.added = 0;
        return r;
    }

    dbCursor<AccValue> settings(dbCursorForUpdate);
    if (settings.select() > 0) {
        AccValue* s = settings.first();
        // After vouchers 2, 3 and 4 running is 4, and 5 is stored.
        s->generalLedger = int4(running + 1);
        const QDate toDay = to.asDate();
        s->beginDate = tavixTDateTime(QDate(toDay.year(), toDay.month(), 1));
        settings.update();
    }
    run.release();
    return r;
}

} // namespace lumora
