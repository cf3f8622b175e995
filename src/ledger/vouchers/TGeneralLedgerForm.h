#pragma once
// TGeneralLedgerForm: the voucher screen ("傳票"). One voucher at a time: the header (number, date,
// time of day, remark), the line grid (code, name, description, debit, credit), the eight account
// tabs, the running totals and the voucher's picture.
//
// Openers create it with themselves as owner and use it in one of three ways:
//   - new vouchers, one after another: FillAccountTabs(); id := AccValue.generalLedger; commit; exec.
//     Each successful save stores and commits the voucher, advances `id` and clears the lines
//     (openNewVouchers does exactly this for the main window's F3);
//   - one new voucher: as above with closeAfterSave = true: the first successful save closes with OK;
//   - change of a stored voucher: editedVoucher := the record, FillAccountTabs, fill the header and
//     the lines (loadVoucher does it), optionally disable saveAction for a voucher that may only be
//     viewed; a successful save closes with OK and editedVoucher then names the new header.
// Typed work is never dropped unasked: Esc or the close box on a form holding lines, a remark or a
// picture not stored yet (for a change: anything changed since it opened) asks "傳票尚未儲存, 儲存嗎?";
// yes saves as F4 does and closes only when it stored, no closes without storing.
// The form is always shown: rules that store vouchers without a user post a VoucherPosting.
//
// SaveVoucher's checks and their messages are those of VoucherSaver (VoucherSaver.h) and
// VoucherPosting; it never commits, and a refusal undoes only its own writes. Printing (F11),
// template design (Ctrl+Alt+F), samples (F5, F6, F8), common descriptions (F2) and the picture
// dialog (a click on the picture) are extension points (lumora::extensions::Voucher*, served through
// ScreenFactory by units above the form); an action nothing serves is disabled.

#include <QImage>
#include <QLabel>
#include <array>
#include <functional>

#include "ledger/vouchers/VoucherLineWalk.h"
#include "ledger/vouchers/VoucherPosting.h"
#include "shell/ScreenFactory.h"
#include "shell/TSForm.h"
#include "store/Store.h"

class AccountTabs;
class QAction;
class DateField;
class QMenu;
class QPushButton;
class TALEdit;
class TStringGrid;

// The voucher picture: shows its picture stretched over the control; a click raises `clicked`.
class TVoucherImage : public QLabel {
    Q_OBJECT
public:
    explicit TVoucherImage(QWidget* parent = nullptr);
    const QImage& picture() const { return m_picture; }
    void setPicture(const QImage& picture);
    bool hasPicture() const { return !m_picture.isNull(); }
    void clearPicture() { setPicture(QImage()); }

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QImage m_picture;
};

class TGeneralLedgerForm : public TSForm {
    Q_OBJECT
public:
    explicit TGeneralLedgerForm(QWidget* owner = nullptr);
    ~TGeneralLedgerForm() override;

    // The main window's F3: new vouchers one after another until the user closes the form.
    static void openNewVouchers(QWidget* owner);

    // ---- members openers set and read ----------------------------------------------------------
    TALEdit* id = nullptr;          // voucher number
    DateField* transDate = nullptr; // voucher date (date only; dateTime() holds the time too)
    TALEdit* transTime = nullptr;   // "HH:MM"; shown when AccValue.showTime
    TALEdit* remark = nullptr;
    TStringGrid* grid = nullptr; // 5 columns, row 0 captions, rows with a code are lines
    AccountTabs* accPageControl = nullptr;
    QAction* saveAction = nullptr;            // F4; openers may disable it
    dbReference<GeneralLedger> editedVoucher; // null for a new voucher
    bool closeAfterSave = false;

    // ---- further controls ------------------------------------------------------------------------
    TStringGrid *asset = nullptr, *liability = nullptr, *stock = nullptr, *income = nullptr, *cost = nullptr,
                *expense = nullptr, *otherIncome = nullptr, *otherExpense = nullptr;
    QWidget* headerPanel = nullptr;
    QWidget* imagePanel = nullptr;
    TVoucherImage* Image = nullptr;
    QLabel *totalDebit = nullptr, *totalCredit = nullptr, *balance = nullptr;
    QPushButton *addRowButton = nullptr, *YesButton = nullptr, *helpButton = nullptr, *BitBtn1 = nullptr,
                *BitBtn2 = nullptr, *printButton = nullptr, *BitBtn4 = nullptr, *NoButton = nullptr;
    TALEdit *debit = nullptr, *credit = nullptr; // totals for report templates (hidden)
    QMenu* PopupMenu1 = nullptr;
    QAction *helpAction = nullptr, *descriptionAction = nullptr, *saveSampleAction = nullptr,
            *useSampleAction = nullptr, *usePreviousSample = nullptr, *printAction = nullptr, *closeAction = nullptr,
            *scanAction = nullptr, *frAction = nullptr;
    QAction *insertLine = nullptr, *removeLine = nullptr, *copyLine = nullptr, *pasteLine = nullptr, *copyOne = nullptr,
            *pasteOne = nullptr;

    // ---- state -----------------------------------------------------------------------------------
    int currentRow = 1;
    int currentCol = 0;
    lumora::VoucherRow lineClipboard;
    QString cellClipboard;
    oid_t lastSample = 0; // the sample last chosen (0: none)
    QString sampleName;

    // ---- operations ------------------------------------------------------------------------------
    void FillAccountTabs();
    TStringGrid* ActiveAccountGrid() const;
    // Tidies the amount cells, shows the totals and returns them.
    lumora::VoucherTotals CalculateTotals();
    bool SaveVoucher();
    // Puts a stored voucher into the form for a change (header, lines, selection, totals) and sets
    // editedVoucher. Call FillAccountTabs first.
    void loadVoucher(const dbReference<GeneralLedger>& voucher);
    // The grid's rows as texts (row 0 the caption row), and back.
    lumora::VoucherRows gridRows() const;
    void setGridRows(const lumora::VoucherRows& rows);
    // Fills the remark and the lines from the sample `lastSample` (number, date and time stay) and
    // commits; false, with lastSample 0, when that sample no longer exists. Nothing for lastSample 0.
    bool LoadSample();
    // The grid takes the focus with the cell's editor open.
    void editCell(int col, int row);

    // ---- event handlers --------------------------------------------------------------------------
    void saveActionExecute();
    void closeActionExecute();
    void scanActionExecute();
    void helpActionExecute();
    void addRowButtonClick();
    bool gridKeyDown(int key); // Tab / Enter; true when handled
    void gridSetEditText(int col, int row, const QString& text);
    void gridSelectCell(int col, int row, int fromRow = -1); // fromRow: the row selected so far
    void gridMouseDown(int row);
    void assetDblClick(TStringGrid* tabGrid, int row);
    void PopupMenu1Popup();
    void insertLineClick();
    void removeLineClick();
    void copyLineClick();
    void pasteLineClick();
    void copyOneClick();
    void pasteOneClick();
    void ImageClick();
    void FormShow();
    void FormClose();
    void showTimeAsSet();

    // The editor's text (when a cell is being edited) written into its cell; false when the code typed
    // there was refused (said, the cursor back on it).
    bool commitCellEditor();

public Q_SLOTS:
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    // A refused code in the form's words.
    QString codeRefusalText(const lumora::CodeRefusal& refusal);
    void buildControls();
    void loadColumnWidths();
    void showPicturePanel(bool shown);
    void runExtension(lumora::extensions::Name name);
    lumora::WalkState walkState() const;
    void applyWalk(const lumora::WalkState& s, bool selectCell);
    void openCellEditor();
    void bringTabRowIntoView(int page, int k);
    void showTotals(const lumora::VoucherTotals& t);
    // What the user typed that the save would store: the remark, the picture and the lines' code,
    // description and amounts; for a change also the number, date and time.
    QStringList typedTexts() const;
    // The F4 save with its commit; true when stored. Line 1 without an account code is refused in the
    // voucher's words ("所有行數的借貸數值不可相等於 0."): nothing to store is never passed over in silence.
    bool storeVoucher();
    // The form after a save: cleared for the next voucher (a new one), or set to close with OK (a change).
    void showStored(const lumora::VoucherSaveResult& r);
    // After a save's commit: the changed voucher's picture takes its place, the form closes when it should.
    void committed();
    // A save whose commit's outcome is unknown (its books' share dropped as it wrote): once the books are
    // open again the voucher is looked up and the user told whether it is stored; found stored, the form
    // still holding it moves on as after the save.
    void findWhenReopened(const lumora::VoucherSaveResult& saved);
    // The form's own message table, for the rules' messages.
    std::function<QString(const QString& key, const QString& text)> formTexts();

    lumora::WalkTabs m_tabs; // the tab grids' accounts, kept since FillAccountTabs
    lumora::StoreAccountLookup m_lookup;
    bool m_applying = false;
    bool m_shownOnce = false;
    bool m_closed = false;
    bool m_closeWithOk = false;
    QStringList m_storedTexts; // typedTexts() as the form opened or last stored
    lumora::VoucherSaveResult m_saved; // the last save, stored but not yet committed
};
