#pragma once
// TGLDescriptionForm "傳票常用摘要 ": keeps the common line descriptions (DescriptionList) and lets the
// user pick one. Column 0 of the grid holds each row's record (oid, hidden), column 1 the text; every
// command finds its record through the selected row. On OK the caller reads chosenDescription().

#include "shell/TSForm.h"
#include "store/Store.h"

class QAction;
class QPushButton;
class TStringGrid;

// The keys of the description list's messages.
namespace descriptionKeys {
inline constexpr QLatin1String ColId("1"); // the grid's column captions
inline constexpr QLatin1String ColText("2");
inline constexpr QLatin1String DeleteMany("3"); // the head of "delete this many descriptions?"
inline constexpr QLatin1String DeleteOne("4");  // the head of "delete the description '...'?"
inline constexpr QLatin1String AskText("5");    // the description to add or change
} // namespace descriptionKeys

class TGLDescriptionForm : public TSForm {
    Q_OBJECT
public:
    explicit TGLDescriptionForm(QWidget* owner = nullptr);

    void LoadDescriptions();
    void insertDescriptionClick();
    void updateDescriptionClick();
    void deleteDescriptionClick();
    void moveUpClick();
    void moveDownClick();
    void YesButtonClick();
    void closeActionExecute();
    void allActionExecute();

    // The selection's first and last rows (-1 without a selection) and how many rows it holds.
    int topRow() const;
    int selectedRowCount() const;
    void selectRow(int row);
    // Column 1 of the selection's top row.
    QString chosenDescription() const;

    TStringGrid* grid;
    QPushButton* insertDescription;
    QPushButton* updateDescription;
    QPushButton* deleteDescription;
    QPushButton* moveUp;
    QPushButton* moveDown;
    QPushButton* YesButton;
    QPushButton* NoButton;
    QAction* closeAction;
    QAction* allAction;

private:
    oid_t rowRecord(int row) const;
    QString message(QLatin1String key);
};
