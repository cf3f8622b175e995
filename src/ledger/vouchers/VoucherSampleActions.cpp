/*
 * Carries out the sample and description commands of the voucher form as short dialogues, where a
 * declined question or a failed test returns early. The functions keep no state of their own: they
 * read and write the form's grid, and commit the cell editor before reading cells from it. The
 * chosen sample is left in form.lastSample ahead of LoadSample, which takes no argument, so a
 * later repeat can load without asking again.
 */
#include "ledger/vouchers/VoucherSampleActions.h"

#include "ledger/vouchers/TGLDescriptionForm.h"
#include "ledger/vouchers/TGLSampleListForm.h"
#include "ledger/vouchers/TGeneralLedgerForm.h"
#include "ledger/vouchers/VoucherSamples.h"
#include "platform/StringGrid.h"
#include "shell/ALEdit.h"
#include "core/Amounts.h"
#include "shell/Dialogs.h"

using namespace lumora;

namespace {
QString msg(TGeneralLedgerForm& form, QLatin1String key) { return form.MessageText(key, voucherMessageDefault(key)); }
// The row count is tested first, so row 1 is not read in a grid that has only its caption row.
bool rowOneEmpty(const TGeneralLedgerForm& form)
{
    return form.grid->rowCount() < 2 || form.grid->cell(colCode, 1).isEmpty();
}
} // namespace

// The empty test has to precede the balance test, since a voucher without lines sums to 0 on both
// sides and counts as balanced.
void saveSampleActionExecute(TGeneralLedgerForm& form)
{
    form.commitCellEditor();
    if (rowOneEmpty(form)) {
        showInfo(msg(form, voucherKeys::SampleNoLines), &form);
        return;
    }
    if (!form.CalculateTotals().balanced) {
        showInfo(msg(form, voucherKeys::Unbalanced), &form);
        return;
    }
    // Proposes the form's sample name, which leads to replacing that sample, or else the remark as
    // a first name.
    QString name = form.sampleName.isEmpty() ? form.remark->text() : form.sampleName;
    if (!inputWideText(msg(form, voucherKeys::SampleName), name, &form)) return;
    // This lookup only decides whether to ask. VoucherSamples::save looks the name up again and
    // chooses between replacing and inserting by itself.
    if (VoucherSamples::findByName(name) && !askYesNo(msg(form, voucherKeys::SampleReplace), &form)) return;
    const VoucherSamples::SaveResult r = VoucherSamples::save(name, form.remark->text(), form.gridRows());
    if (!r.stored) {
        showInfo(VoucherPosting::message(
                     r.refusal, [&form](const QString& k, const QString& d) { return form.MessageText(k, d); }),
                 &form);
        return;
    }
    showInfo(msg(form, voucherKeys::SampleSaved) + name + QStringLiteral("' 成功儲存."), &form);
    db.commit();
}

void useSampleActionExecute(TGeneralLedgerForm& form)
{
    form.commitCellEditor();
    if (!rowOneEmpty(form) && !askYesNo(msg(form, voucherKeys::DropInput), &form)) return;
    TGLSampleListForm list(&form);
    // An accepted list can still have no sample chosen, which shows as id 0.
    if (list.exec() != QDialog::Accepted || list.chosenSample() == 0) return;
    form.lastSample = list.chosenSample();
    form.LoadSample();
}

// Loads the last sample again and, when it has two lines, asks for one amount, puts it on both and
// saves. Other shapes stay in the grid for editing by hand. With row 1 on the debit side, typing
// 250 gives a debit of 250 in row 1 and a credit of 250 in row 2.
void usePreviousSampleExecute(TGeneralLedgerForm& form)
{
    if (!form.LoadSample()) return; // the chosen sample is gone
    form.commitCellEditor();
    TStringGrid& g = *form.grid;
    // Two lines: rows 1 and 2 hold a code, row 3 (when there is one) none.
    if (rowOneEmpty(form) || g.rowCount() < 3 || g.cell(colCode, 2).isEmpty()) return;
    if (g.rowCount() > 3 && !g.cell(colCode, 3).isEmpty()) return;
    const bool debitFirst = !g.cell(colDebit, 1).isEmpty();
    QString amount = debitFirst ? g.cell(colDebit, 1) : g.cell(colCredit, 1);
    if (!inputWideText(msg(form, voucherKeys::AskAmount), amount, &form)) return;
    // The opposite cells must be emptied as well: a non-zero debit left beside the new credit
    // would win in tidyLineAmount and put both rows on the same side.
    g.setCell(debitFirst ? colDebit : colCredit, 1, amount);
    g.setCell(debitFirst ? colCredit : colDebit, 2, amount);
    g.setCell(debitFirst ? colDebit : colCredit, 2, QString());
    g.setCell(debitFirst ? colCredit : colDebit, 1, QString());
    form.saveActionExecute();
}

void descriptionActionExecute(TGeneralLedgerForm& form)
{
    form.commitCellEditor();
    if (form.currentRow <= 0 || form.currentRow >= form.grid->rowCount()) {
        showInfo(msg(form, voucherKeys::ChooseDescRow), &form);
        return;
    }
    TGLDescriptionForm list(&form);
    if (list.exec() != QDialog::Accepted || list.topRow() < 1) return;
    TStringGrid& g = *form.grid;
    g.setCell(colDesc, form.currentRow, list.chosenDescription());
    const double balance = form.CalculateTotals().balance();
    const int selected = g.row();
    // A negative balance means the credits exceed the debits. With debits of 100, credits of 150
    // and a selected row without an amount, that row gets a debit of 50, and the second totalling
    // brings the labels up to date.
    if (balance < 0 && selected >= 1) {
        g.setCell(colDebit, selected, formatAmount(-balance, false, -1));
        form.CalculateTotals();
    }
    // Falls back to the row that got the description when the grid's selection is on the caption
    // row or nowhere.
    form.editCell(colDebit, g.row() >= 1 ? g.row() : form.currentRow);
}
