#pragma once
// A report table on a screen. ReportTableModel presents a table to Qt's item views: the rows below
// the table's fixed rows are the model's rows and the fixed rows are the column captions, so a
// table of any length opens at once and the view draws only the rows in sight. TReportGrid is the
// view the lists show it in, with the accessors of the string grid in table rows (row 0 the caption
// row, the first listed row 1), so that screens and their tests address cells alike in both.

#include <QAbstractTableModel>
#include <QList>
#include <QTableView>
#include <QTableWidget>

#include "platform/ReportTable.h"

class ColumnFit;
class FrozenPanes;
class QFont;

// The table takes a screen font: its family and its size in pixels.
void setTableFont(ReportTable& table, const QFont& font);

class ReportTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ReportTableModel(QObject* parent = nullptr);

    const ReportTable& table() const { return m_table; }
    void setTable(ReportTable table);
    // Replaces the cells of one table row (below the fixed rows).
    void setRowCells(int tableRow, const QStringList& cells);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    ReportTable m_table;
};

class TReportGrid : public QTableView {
    Q_OBJECT
public:
    explicit TReportGrid(QWidget* parent = nullptr);

    // Shows the table. The view keeps the column widths set and hidden columns it has; columns it did
    // not have yet take the table's widths. The amount and date columns widen to their widest figure
    // (the held rows' and the row source's bound) and every column to its caption; a text column
    // shares the view's width with the others (ColumnFit). The view opens at the table's first columns
    // and top row.
    void setTable(ReportTable table);
    const ReportTable& table() const { return m_model->table(); }
    ReportTableModel* tableModel() const { return m_model; }
    void setRowCells(int row, const QStringList& cells);

    // The string grid's accessors, rows counted as in the table.
    int colCount() const { return table().colCount(); }
    int rowCount() const { return table().rowCount(); }
    int fixedRows() const { return table().fixedRows(); }
    QString cell(int col, int row) const { return table().cell(col, row); }
    // The width set for a column (0 while hidden): what the grid widens from, what a screen stores and
    // prints; columnWidth() is the width shown.
    int colWidth(int col) const;
    void setColWidth(int col, int width) { setColumnWidth(col, width); }
    int defaultRowHeight() const;
    void setDefaultRowHeight(int h);
    // The current cell; -1 when there is none.
    int col() const;
    int row() const;
    void setCurrent(int col, int row);
    // The leading columns that name a row: as TStringGrid's.
    int frozenCols() const;
    void setFrozenCols(int n);
    // Scrolls a cell into view beside the frozen columns.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    // Selected ranges and selecting a range, in table rows.
    QList<QTableWidgetSelectionRange> selectedRanges() const;
    void setRangeSelected(const QTableWidgetSelectionRange& range, bool select);

Q_SIGNALS:
    // A double click on a listed cell, in table rows.
    void cellDoubleClicked(int row, int col);

private:
    // The room the figures of held rows [first, end) need, and their texts would take.
    void measureRows(int first, int end);

    ReportTableModel* m_model;
    ColumnFit* m_fit;
    FrozenPanes* m_panes = nullptr;
};
