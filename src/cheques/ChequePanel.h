#pragma once
// The cheque panel both cheque screens show: the nine element labels at their pixel places, each
// with its stored font bytes and colour (the stored family kept, mapped only when drawn), framed
// by four rulers graduated in millimetres and numbered in centimetres.
//
// FormDesigner turns the panel into the layout designer's canvas: a click selects a label,
// Shift+click adds one (the last selected first), a drag moves the selection on an 8-pixel grid, the
// grab handle at the right edge of payee, dollar1 and dollar2 sizes them, arrows nudge one pixel and
// Shift+arrows widen or narrow. ChequePage builds the printed page from the visible labels.

#include <QFrame>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <functional>

#include "cheques/ChequeLayout.h"
#include "platform/PageDocument.h"

class TALEdit;

namespace lumora::cheques {

// A control's stored font: the 60 bytes and the colour kept with the control, shown in the mapped
// family (bytes that do not read show the design font).
void showStoredFont(QWidget* control, const QByteArray& bytes, qint32 color);
QByteArray storedFontBytes(const QWidget* control);
qint32 storedFontColor(const QWidget* control);
QFont storedFontOf(const QWidget* control); // the stored family, unmapped
// The font chooser, starting from `from`'s font and colour; each target takes the choice written
// over its own bytes (through `apply`). A face Big5 cannot hold in 31 bytes changes nothing.
enum class FontChoice { Cancelled, Chosen, FaceTooLong };
using ApplyFont = std::function<void(QWidget*, const QByteArray&, qint32)>;
FontChoice chooseStoredFont(QWidget* parent, const QWidget* from, const QList<QWidget*>& targets,
                            const ApplyFont& apply = showStoredFont);

// The strip of controls under a cheque panel: a caption and an edit at pixel places.
QLabel* placeCaption(QWidget* parent, const QString& text, int x, int y, const QString& objectName = QString());
TALEdit* placeEdit(QWidget* parent, const QString& objectName, const QString& text, int x, int y, int width);

class ChequeRuler : public QWidget {
    Q_OBJECT
public:
    ChequeRuler(Qt::Orientation orientation, QWidget* parent);
    // The hair line at a pixel of the panel's axis (-1: none).
    void setHairLine(int pixel);
    int hairLine() const { return hair_; }
    void setOrigin(int pixel)
    {
        origin_ = pixel;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Qt::Orientation orientation_;
    int hair_ = -1;
    int origin_ = 0;
};

class ChequePanel : public QFrame {
    Q_OBJECT
public:
    explicit ChequePanel(QWidget* parent, const QColor& background);

    // The labels in the panel's order: amount, bearer, payeeOnly, day, month, year, payee, dollar1, dollar2.
    const QList<QLabel*>& labels() const { return labels_; }
    QLabel* label(const QString& name) const;
    // Labels that keep a width of their own (payee, dollar1, dollar2); the others size to their text.
    static bool sizeable(const QLabel* label);

    void setElementFont(QLabel* label, const QByteArray& bytes, qint32 color);
    QByteArray fontBytes(const QLabel* label) const;
    qint32 fontColor(const QLabel* label) const;
    // The font as stored (its family unmapped), for printing and the font chooser.
    QFont storedFont(const QLabel* label) const;
    void setCaption(QLabel* label, const QString& text);
    void setWidth(QLabel* label, int width);

    // Positions, widths, fonts and colours to and from a layout (dollar2 drawn in dollar1's font).
    void showLayout(const ChequeLayout& layout);
    void takeLayout(ChequeLayout& layout) const;

    ChequeRuler* rulers[4] = {}; // top, bottom, left, right
    QFrame* Panel1 = nullptr;    // the surface the labels stand on

private:
    QList<QLabel*> labels_;
};

// The layout designer's canvas over a panel's labels.
class FormDesigner : public QObject {
    Q_OBJECT
public:
    FormDesigner(ChequePanel* panel, QObject* parent);
    static constexpr int gridSize = 8;

    // The selection, the label selected last first.
    const QList<QLabel*>& selection() const { return selection_; }
    void select(QLabel* label, bool add);
    void clearSelection();

    // Moves every selected label by (dx, dy) pixels; sizes the sizeable ones by dw.
    void nudge(int dx, int dy);
    void widen(int dw);

Q_SIGNALS:
    // A label was selected, moved or sized.
    void selectControl(QLabel* label);
    void controlDblClick(QLabel* label);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintSelection();
    ChequePanel* panel_;
    QList<QLabel*> selection_;
    QPoint pressAt_;
    QList<QPoint> startPositions_;
    int startWidth_ = 0;
    bool sizing_ = false;
    bool dragging_ = false;
};

// The printed cheque: A4 (landscape when vertical) with 10 mm margins; each visible label of the
// panel as a text at its pixel place (1/96 inch) moved by the margins in whole pixels, as wide as
// the label or its text, as high as the label + 5; the line over the crossing words.
PageDocument ChequePage(const ChequePanel& panel, bool vertical, double leftMarginMm, double topMarginMm);

} // namespace lumora::cheques
