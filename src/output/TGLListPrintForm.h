#pragma once
// TGLListPrintForm: the voucher list's print column setup. The opening screen fills `grid` (row 0
// the captions, one fixed row), sets lastTextCol, shows the form modally and reads the widths the
// user dragged back from the grid; the print action prints the grid through the report preview.

#include "shell/TSForm.h"

class QAction;
class QLabel;
class QPushButton;
class QWidget;
class TStringGrid;

class TGLListPrintForm : public TSForm {
    Q_OBJECT
public:
    explicit TGLListPrintForm(QWidget* owner = nullptr);

    void printActionExecute();
    void helpActionExecute();
    void closeActionExecute();

    // Where a cell's text is drawn: vertically centred; after lastTextCol ending 5 px before the
    // cell's right edge, else starting 1 px after its left edge.
    QPoint textPosition(int col, const QRect& cell, const QSize& text) const;

    int lastTextCol = -1;

    QWidget* Panel2;
    QLabel* title;
    QWidget* Panel1;
    QPushButton* printButton;
    QPushButton* helpButton;
    QPushButton* closeButton;
    TStringGrid* grid;
    QAction* printAction;
    QAction* helpAction;
    QAction* closeAction;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void syncCaptions();
};
