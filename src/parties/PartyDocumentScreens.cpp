// The main window's Ctrl+B, Ctrl+R, Ctrl+A and Ctrl+P: the four party document lists.
#include "parties/TPartyDocumentListForm.h"
#include "shell/ScreenFactory.h"

namespace {
template <class List> void openList(QWidget* owner)
{
    List list(owner);
    list.exec();
}
const lumora::ScreenRegistration receivables(lumora::screens::ReceivableList, openList<TReceivableListForm>);
const lumora::ScreenRegistration receipts(lumora::screens::ReceiveList, openList<TReceiveListForm>);
const lumora::ScreenRegistration payables(lumora::screens::PayableList, openList<TPayableListForm>);
const lumora::ScreenRegistration payments(lumora::screens::PayList, openList<TPayListForm>);
} // namespace
