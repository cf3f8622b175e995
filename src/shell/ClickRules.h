#pragma once
// What a click does where the program offered a value or opened a menu, for every box and grid that asks:
//   - `keepOfferedSelection`: a box whose whole text stands selected when it takes the focus (a value the
//     program offered: a cell editor opened on a suggestion, a date box entered) keeps it selected through
//     the first click into it, so the keys typed next replace it as they would without the click; the
//     clicks after it place the caret as usual.
//   - `keyboardFollowsClosingClick`: a click outside an open menu (or other popup) that closes it also
//     takes the keyboard where it went, as it would with no menu open: the widget under it takes the
//     focus, and in a grid the cell clicked becomes the current cell (the cell being edited is left, its
//     text kept, as a click leaves it).

class QLineEdit;
class QWidget;

void keepOfferedSelection(QLineEdit* box);
void keyboardFollowsClosingClick(QWidget* popup);
