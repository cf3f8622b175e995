/*
 * Shows the closing history in a grid and prints it from there. The constructor does all the
 * reading: it builds the table once, copies it into the grid and lets the row count decide whether
 * printing is offered. Nothing refreshes the grid later, so a new closing needs a new form. The
 * row count is also what the opener checks before it runs the dialog.
 */
#include "reports/TYearEndReportForm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "output/TPrintPreviewUForm.h"
#include "platform/StringGrid.h"
#include "reports/YearEndHistory.h"
#include "core/Core.h"
#include "shell/Fonts.h"
#include "store/Store.h"

using lumora::YearEndHistory;

TYearEndReportForm::TYearEndReportForm(QWidget* owner) : TSForm(owner)
{
    setObjectName(QStringLiteral("YearEndReportForm"));
    setWindowTitle(QStringLiteral("結帳報表"));
    setPreferredSize(QSize(900, 600));
    setFont(screenFont(QStringLiteral("細明體"), 16));
    // Called for its effect alone: each message is passed with its default, in list order, before
    // build() asks for texts by key.
    for (const auto& [key, text] : YearEndHistory::messages()) MessageText(key, text);

    grid = new TStringGrid(this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setFrozenCols(2); // the account's identity and name
    BitBtn1 = new QPushButton(QStringLiteral("關閉"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    printButton = new QPushButton(QStringLiteral("列印"), this);
    printButton->setObjectName(QStringLiteral("printButton"));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(printButton, &QPushButton::clicked, this, [this] { printButtonClick(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(printButton);
    buttons->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid);
    layout->addLayout(buttons);

    guard([this] {
        const ReportTable table =
            YearEndHistory::build([this](const QString& key, const QString& text) { return MessageText(key, text); });
        toGrid(table, *grid);
        // Has to follow toGrid(), which settles how many closing columns there are; columns 0 and
        // 1 hold text and keep their alignment.
        for (int col = 2; col < grid->colCount(); ++col) grid->setColAlignment(col, Qt::AlignRight | Qt::AlignVCenter);
        // A history with closings has at least the caption and result rows, so a single row means
        // that there is nothing to print.
        printButton->setEnabled(table.rowCount() >= 2);
        db.commit();
    });
}

void TYearEndReportForm::BitBtn1Click() { reject(); }

void TYearEndReportForm::printButtonClick()
{
    guard([this] {
        TPrintPreviewUForm preview(this);
        preview.SetHeaders(companyNameText(), windowTitle(), QString());
        // The preview copies the grid on screen, not a newly built table, so no ledger data is
        // read again for printing.
        preview.CopyGrid(60, 140, *grid, 1);
        preview.exec();
    });
}
