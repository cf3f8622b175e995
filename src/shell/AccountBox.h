#pragma once
// A box that shows an account as its code and name ("2220 短期借款"): a read-only edit, or a list of
// accounts to choose from. Whatever width the box is given it shows the start of the text, the code
// first and whole: where the whole text does not fit, the name gives up its end to "…" and a hover over
// the box shows the whole text; laid out, the box is never made narrower than its code and the "…".
// The box's own text stays the whole text (`text()`, `currentText()`).

class QComboBox;
class QFontMetrics;
class QLineEdit;
class QString;

void showsAccount(QLineEdit* box);
void showsAccount(QComboBox* box);

// What a box `width` pixels wide inside shows of an account's `text` in the font of `fm`: the text whole
// where it fits, else its start with "…".
QString accountShown(const QString& text, const QFontMetrics& fm, int width);
