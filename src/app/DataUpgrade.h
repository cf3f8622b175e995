#pragma once
// The numbered data-version steps that bring a database written by an older
// build up to the current record layouts and defaults.
//
// Each step N whose number is above Config.version first raises the version to
// N (updating the settings row at once) and then does its work. Nothing is
// committed here: the start-up commits the whole pass once, or rolls it back
// when a step raises.

#include <QDateTime>
#include <functional>
#include <vector>

#include "core/Core.h"
#include "store/Store.h"

namespace lumora {

class DataUpgrade {
public:
    // config: the settings cursor, opened for update and on its single row.
    // edition: 0 general ledger, 1 receivable/payable, 2 cheque, 3 inventory.
    // now: the current local date and time.
    static void run(tavixCursor<Config>& config, int edition, const QDateTime& now);

    // The numbers of the steps that exist, ascending.
    static const std::vector<int>& steps();

    // Called with each step's number after its work (null: none). Tests make a
    // pass fail half-way through it.
    static void setAfterStepHook(std::function<void(int)> hook);

    // 1 April of the year before now's, at 00:00.
    static tavixTDateTime defaultBeginDate(const QDateTime& now);
};

} // namespace lumora
