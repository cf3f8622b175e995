/*
 * Shows a cheque as nine labels on a pixel surface between four rulers, lets a designer rearrange
 * them, and builds the printed page from them. The labels themselves are the working state:
 * showLayout pushes a ChequeLayout into them, takeLayout reads it back, and ChequePage takes
 * places, texts and fonts straight from them. Each label carries its stored font bytes and colour
 * as widget properties, apart from the substituted font it is drawn in, so a round trip keeps the
 * stored face. FormDesigner works on top as an event filter that moves and sizes the labels and
 * reports through selectControl.
 */
#include "cheques/ChequePanel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <cmath>

#include "cheques/StoredFont.h"
#include "shell/ALEdit.h"
#include "shell/FontChooser.h"

namespace lumora::cheques {

namespace {
constexpr int rulerSize = 25;
constexpr int panelWidth = 818, panelHeight = 275;
// Keys of the dynamic properties that hold a control's stored font; showStoredFont writes both,
// and the readers below rely on the same keys.
const char* const kBytes = "storedFontBytes";
const char* const kColor = "storedFontColor";
} // namespace

// ---- stored fonts on controls

void showStoredFont(QWidget* w, const QByteArray& bytes, qint32 color)
{
    const QByteArray design = designFontBytes(QStringLiteral("細明體"), 16);
    // Bytes that do not read are replaced before they are kept, so storedFontBytes, and through it
    // takeLayout, later yields the design font and not the unreadable bytes.
    const QByteArray kept = readLogFont(bytes) ? bytes : design;
    w->setProperty(kBytes, kept);
    w->setProperty(kColor, color);
    // Only the drawn font is substituted. Reading w->font() back would give the replacement
    // family, which is why the properties above are the source for saving and printing.
    w->setFont(PageDocument::substituteFont(fontFromBytes(kept, QFont())));
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, screenColor(color));
    pal.setColor(QPalette::Text, screenColor(color));
    w->setPalette(pal);
}

QByteArray storedFontBytes(const QWidget* w) { return w->property(kBytes).toByteArray(); }
qint32 storedFontColor(const QWidget* w) { return w->property(kColor).toInt(); }
// The control's own font is the fallback for a control whose bytes do not read, such as one that
// never went through showStoredFont.
QFont storedFontOf(const QWidget* w) { return fontFromBytes(storedFontBytes(w), w->font()); }

// Works in two passes: the bytes for every target are prepared first and applied only when all of
// them succeeded. One face name that cannot be stored therefore leaves all targets as they were,
// not some changed and some not.
FontChoice chooseStoredFont(QWidget* parent, const QWidget* from, const QList<QWidget*>& targets,
                            const ApplyFont& apply)
{
    const auto choice =
        FontChooser::current().chooseFont(parent, {storedFontOf(from), screenColor(storedFontColor(from))});
    if (!choice) return FontChoice::Cancelled;
    QList<QByteArray> bytes;
    for (QWidget* t : targets) {
        // The target's present bytes are passed in as the base, so each target gets its own result
        // even though the choice is shared.
        const auto b = bytesFromFont(choice->font, storedFontBytes(t));
        if (!b) return FontChoice::FaceTooLong;
        bytes << *b;
    }
    for (int i = 0; i < targets.size(); ++i)
        apply(targets[i], bytes[i], storedColor(choice->color, storedFontColor(targets[i])));
    return FontChoice::Chosen;
}

QLabel* placeCaption(QWidget* parent, const QString& text, int x, int y, const QString& objectName)
{
    auto* l = new QLabel(text, parent);
    if (!objectName.isEmpty()) l->setObjectName(objectName);
    l->move(x, y);
    return l;
}

TALEdit* placeEdit(QWidget* parent, const QString& objectName, const QString& text, int x, int y, int width)
{
    auto* e = new TALEdit(parent);
    e->setObjectName(objectName);
    e->setText(text);
    e->setGeometry(x, y, width, 24);
    return e;
}

// ---- rulers

ChequeRuler::ChequeRuler(Qt::Orientation orientation, QWidget* parent) : QWidget(parent), orientation_(orientation) {}

void ChequeRuler::setHairLine(int pixel)
{
    hair_ = pixel;
    update();
}

// Draws one tick per millimetre until the end of the ruler, then the hair line on top. Tick
// lengths come from the ruler's depth: at 25 pixels they are 12 for a centimetre, 8 for a half and
// 5 for the rest.
void ChequeRuler::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    p.setPen(palette().color(QPalette::WindowText));
    QFont f = font();
    f.setPixelSize(9);
    p.setFont(f);
    const bool horizontal = orientation_ == Qt::Horizontal;
    const int length = horizontal ? width() : height();
    const int depth = horizontal ? height() : width();
    for (int mm = 0;; ++mm) {
        // Each tick is computed from zero and not from the tick before it, so rounding never adds
        // up: 10 mm falls on pixel 38 and 100 mm on 378, not 380.
        const int at = origin_ + int(std::lround(mm * pixelsPerMillimetre));
        if (at > length) break;
        const int tick = mm % 10 == 0 ? depth / 2 : (mm % 5 == 0 ? depth / 3 : depth / 5);
        if (horizontal)
            p.drawLine(at, depth - tick, at, depth);
        else
            p.drawLine(depth - tick, at, depth, at);
        if (mm % 10 == 0 && mm > 0) {
            const QString n = QString::number(mm / 10);
            if (horizontal)
                p.drawText(at + 2, 10, n);
            else
                p.drawText(2, at - 2, n);
        }
    }
    // A negative position draws nothing, so a label dragged past the left or top edge has no hair
    // line on that axis.
    if (hair_ >= 0) {
        p.setPen(Qt::red);
        const int at = origin_ + hair_;
        if (horizontal)
            p.drawLine(at, 0, at, depth);
        else
            p.drawLine(0, at, depth, at);
    }
}

// ---- the panel

ChequePanel::ChequePanel(QWidget* parent, const QColor& background) : QFrame(parent)
{
    setFixedSize(panelWidth + 2 * rulerSize, panelHeight + 2 * rulerSize);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // The surface is inset by one ruler on each side, and the rulers start level with it. A
    // label's x or y can thus go to setHairLine unchanged.
    Panel1->setGeometry(rulerSize, rulerSize, panelWidth, panelHeight);
    Panel1->setAutoFillBackground(true);
    QPalette pal = Panel1->palette();
    pal.setColor(QPalette::Window, background);
    Panel1->setPalette(pal);
    rulers[0] = new ChequeRuler(Qt::Horizontal, this);
    rulers[0]->setObjectName(QStringLiteral("RsRuler1"));
    rulers[0]->setGeometry(rulerSize, 0, panelWidth, rulerSize);
    rulers[1] = new ChequeRuler(Qt::Horizontal, this);
    rulers[1]->setObjectName(QStringLiteral("RsRuler2"));
    rulers[1]->setGeometry(rulerSize, rulerSize + panelHeight, panelWidth, rulerSize);
    rulers[2] = new ChequeRuler(Qt::Vertical, this);
    rulers[2]->setObjectName(QStringLiteral("RsRuler3"));
    rulers[2]->setGeometry(0, rulerSize, rulerSize, panelHeight);
    rulers[3] = new ChequeRuler(Qt::Vertical, this);
    rulers[3]->setObjectName(QStringLiteral("RsRuler4"));
    rulers[3]->setGeometry(rulerSize + panelWidth, rulerSize, rulerSize, panelHeight);
    // These names are the keys for label(), and they must cover the names that
    // ChequeLayout::elements() gives, because showLayout and takeLayout use the label found
    // without a null test. The order is also the order in which ChequePage writes the texts.
    for (const char* name : {"amount", "bearer", "payeeOnly", "day", "month", "year", "payee", "dollar1", "dollar2"}) {
        auto* l = new QLabel(Panel1);
        l->setObjectName(QString::fromLatin1(name));
        l->setAutoFillBackground(false);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        labels_ << l;
    }
    // The sample texts must be in place before showLayout, which sizes the labels that have no
    // width of their own to the text they hold.
    label(QStringLiteral("payeeOnly"))->setText(QStringLiteral("A/C PAYEE ONLY"));
    label(QStringLiteral("bearer"))->setText(QStringLiteral("XXXXXX"));
    label(QStringLiteral("amount"))->setText(QStringLiteral("123,456.70"));
    label(QStringLiteral("day"))->setText(QStringLiteral("DD"));
    label(QStringLiteral("month"))->setText(QStringLiteral("MM"));
    label(QStringLiteral("year"))->setText(QStringLiteral("YYYY"));
    showLayout(newChequeLayout());
}

// Looks the label up by object name; an unknown name gives nullptr.
QLabel* ChequePanel::label(const QString& name) const
{
    for (QLabel* l : labels_)
        if (l->objectName() == name) return l;
    return nullptr;
}

bool ChequePanel::sizeable(const QLabel* l)
{
    const QString n = l->objectName();
    return n == QLatin1String("payee") || n == QLatin1String("dollar1") || n == QLatin1String("dollar2");
}

void ChequePanel::setElementFont(QLabel* l, const QByteArray& bytes, qint32 color)
{
    showStoredFont(l, bytes, color);
    // A new font changes the space the text needs. Sizeable labels keep their width, which belongs
    // to the layout, and take only the height from the font.
    if (!sizeable(l))
        l->adjustSize();
    else
        l->resize(l->width(), l->sizeHint().height());
}

QByteArray ChequePanel::fontBytes(const QLabel* l) const { return storedFontBytes(l); }
qint32 ChequePanel::fontColor(const QLabel* l) const { return storedFontColor(l); }
QFont ChequePanel::storedFont(const QLabel* l) const { return storedFontOf(l); }

void ChequePanel::setCaption(QLabel* l, const QString& text)
{
    l->setText(text);
    if (!sizeable(l)) l->adjustSize();
}

void ChequePanel::setWidth(QLabel* l, int w)
{
    // The floor of 1 pixel keeps a label from vanishing when it is narrowed or dragged past its
    // own left edge; labels that follow their text ignore the call.
    if (sizeable(l)) l->resize(qMax(1, w), l->height());
}

// Applies places, widths, fonts and colours only. The texts, including the layout's crossing
// words, are left to the caller through setCaption.
void ChequePanel::showLayout(const ChequeLayout& layout)
{
    // elements() hands out pointers into the layout and is not const, so it runs on a copy.
    ChequeLayout l = layout;
    for (const auto& [name, e] : l.elements()) {
        QLabel* lab = label(name);
        setElementFont(lab, e->font, e->color);
        lab->move(e->left, e->top);
    }
    // dollar2 is not among the elements: it has a place and width of its own but borrows dollar1's
    // font and colour.
    QLabel* d2 = label(QStringLiteral("dollar2"));
    setElementFont(d2, l.dollar1.font, l.dollar1.color);
    d2->move(l.dollar2Left, l.dollar2Top);
    setWidth(label(QStringLiteral("payee")), l.payeeWidth);
    setWidth(label(QStringLiteral("dollar1")), l.dollar1Width);
    setWidth(d2, l.dollar2Width);
}

// Overwrites only what the labels show; the name, printer, margins and flags already in the layout
// stay. Nothing is range-checked here, so layoutFault has to pass before the layout goes to
// fromLayout.
void ChequePanel::takeLayout(ChequeLayout& layout) const
{
    for (const auto& [name, e] : layout.elements()) {
        const QLabel* lab = label(name);
        e->left = lab->x();
        e->top = lab->y();
        e->color = fontColor(lab);
        e->font = fontBytes(lab);
    }
    const QLabel* d2 = label(QStringLiteral("dollar2"));
    layout.dollar2Left = d2->x();
    layout.dollar2Top = d2->y();
    layout.dollar2Width = d2->width();
    layout.payeeWidth = label(QStringLiteral("payee"))->width();
    layout.dollar1Width = label(QStringLiteral("dollar1"))->width();
}

// ---- the designer's canvas

FormDesigner::FormDesigner(ChequePanel* panel, QObject* parent) : QObject(parent), panel_(panel)
{
    for (QLabel* l : panel->labels()) {
        l->installEventFilter(this);
        l->setCursor(Qt::SizeAllCursor);
    }
    panel->Panel1->installEventFilter(this);
    // Arrow keys reach the event filter only while Panel1 has the focus, and a plain frame does
    // not take focus by default.
    panel->Panel1->setFocusPolicy(Qt::StrongFocus);
}

// Makes the label the first of the selection. Removing it before prepending keeps the list free of
// duplicates, so calling this with add set on a label already selected only brings it to the
// front; nudge, widen and the mouse release use that to refresh the rulers and send the signal.
void FormDesigner::select(QLabel* label, bool add)
{
    if (!add) selection_.clear();
    selection_.removeAll(label);
    selection_.prepend(label);
    paintSelection();
    panel_->rulers[0]->setHairLine(label->x());
    panel_->rulers[1]->setHairLine(label->x());
    panel_->rulers[2]->setHairLine(label->y());
    panel_->rulers[3]->setHairLine(label->y());
    Q_EMIT selectControl(label);
}

void FormDesigner::clearSelection()
{
    selection_.clear();
    paintSelection();
}

void FormDesigner::paintSelection()
{
    for (QLabel* l : panel_->labels()) {
        l->setFrameShape(selection_.contains(l) ? QFrame::Box : QFrame::NoFrame);
        // The thicker frame marks the first label, the one the rulers and selectControl refer to.
        l->setLineWidth(selection_.contains(l) && l == selection_.first() ? 2 : 1);
    }
}

void FormDesigner::nudge(int dx, int dy)
{
    for (QLabel* l : selection_) l->move(l->x() + dx, l->y() + dy);
    if (!selection_.isEmpty()) select(selection_.first(), true);
}

void FormDesigner::widen(int dw)
{
    for (QLabel* l : selection_)
        if (ChequePanel::sizeable(l)) panel_->setWidth(l, l->width() + dw);
    if (!selection_.isEmpty()) select(selection_.first(), true);
}

// Handles the mouse on the labels and the keys on Panel1. Returning true ends the event here; a
// left press on a label must not travel on to its parent Panel1, where it would clear the
// selection.
bool FormDesigner::eventFilter(QObject* watched, QEvent* event)
{
    auto* label = qobject_cast<QLabel*>(watched);
    if (label && panel_->labels().contains(label)) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(event);
            if (m->button() != Qt::LeftButton) return false;
            const bool add = m->modifiers() & Qt::ShiftModifier;
            // A plain press on a label that is already selected keeps the whole group, so that the
            // group can be dragged; a plain press on any other label starts a new selection.
            if (add || !selection_.contains(label))
                select(label, add);
            else
                select(label, true);
            panel_->Panel1->setFocus();
            // Global coordinates are used because the label moves under the pointer, which would
            // shift positions measured relative to it.
            pressAt_ = m->globalPosition().toPoint();
            // The last 5 pixels are the handle: on a label 100 wide, a press at x 95 or beyond
            // sizes and does not move.
            sizing_ = ChequePanel::sizeable(label) && m->position().x() >= label->width() - 5;
            startWidth_ = label->width();
            startPositions_.clear();
            // Taken after select() has reordered the list, since the move below pairs positions
            // and labels by index.
            for (QLabel* l : selection_) startPositions_ << l->pos();
            dragging_ = true;
            return true;
        }
        case QEvent::MouseMove: {
            if (!dragging_) return false;
            auto* m = static_cast<QMouseEvent*>(event);
            const QPoint delta = m->globalPosition().toPoint() - pressAt_;
            if (sizing_) {
                // The right edge is snapped, not the width. With the label at x 13, 100 wide and
                // dragged by 6, the edge at 119 goes to 120 and the width becomes 107.
                const int right = label->x() + startWidth_ + delta.x();
                const int snapped = int(std::lround(right / double(gridSize))) * gridSize;
                panel_->setWidth(label, snapped - label->x());
            } else {
                // Each label is placed from its start position plus the whole drag, so small steps
                // add up and do not round away one by one. Every label snaps by itself: starts at
                // 13 and 20 dragged by 6 land on 16 and 24, so spacing within a group can change.
                for (int i = 0; i < selection_.size() && i < startPositions_.size(); ++i) {
                    const QPoint to = startPositions_[i] + delta;
                    selection_[i]->move(int(std::lround(to.x() / double(gridSize))) * gridSize,
                                        int(std::lround(to.y() / double(gridSize))) * gridSize);
                }
            }
            Q_EMIT selectControl(selection_.first());
            return true;
        }
        case QEvent::MouseButtonRelease:
            // The rulers are not updated during the drag; selecting the first label again brings
            // the hair lines to its final place.
            if (dragging_ && !selection_.isEmpty()) select(selection_.first(), true);
            dragging_ = sizing_ = false;
            return true;
        case QEvent::MouseButtonDblClick: Q_EMIT controlDblClick(label); return true;
        default: return false;
        }
    }
    if (watched == panel_->Panel1 && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool shift = k->modifiers() & Qt::ShiftModifier;
        switch (k->key()) {
        case Qt::Key_Left: shift ? widen(-1) : nudge(-1, 0); return true;
        case Qt::Key_Right: shift ? widen(1) : nudge(1, 0); return true;
        case Qt::Key_Up:
            // Shift with Up or Down changes nothing but is still consumed, as heights follow the
            // font.
            if (!shift) nudge(0, -1);
            return true;
        case Qt::Key_Down:
            if (!shift) nudge(0, 1);
            return true;
        default: return false;
        }
    }
    if (watched == panel_->Panel1 && event->type() == QEvent::MouseButtonPress) clearSelection();
    return false;
}

// ---- the printed page

PageDocument ChequePage(const ChequePanel& panel, bool vertical, double leftMarginMm, double topMarginMm)
{
    PageSetup setup;
    setup.setPaper(QStringLiteral("A4"));
    setup.orientation = vertical ? QPageLayout::Landscape : QPageLayout::Portrait;
    setup.marginsMm = QMarginsF(10, 10, 10, 10);
    PageDocument doc(setup);
    doc.addPage();
    // Margins become whole pixels before they are added. A 5 mm margin is 18.9 pixels, cut to 18,
    // so a label at x 96 prints at 10 + 114 * 25.4 / 96 = 40.16 mm.
    const int dx = millimetresToPixels(leftMarginMm), dy = millimetresToPixels(topMarginMm);
    constexpr double mmPerPixel = 25.4 / 96.0;
    auto mm = [&](int px, bool x) { return 10.0 + (px + (x ? dx : dy)) * mmPerPixel; };
    for (const QLabel* l : panel.labels()) {
        // Visibility is asked relative to Panel1, so a page can be built while the window itself
        // is not on screen; labels hidden one by one are still left out.
        if (!l->isVisibleTo(panel.Panel1) || l->text().isEmpty()) continue;
        const QFont font = PageDocument::substituteFont(panel.storedFont(l));
        // Printed text can come out wider than its label, so the box grows to the measured text
        // where needed.
        const double width = qMax(l->width() * mmPerPixel, PageDocument::textWidthMm(l->text(), font));
        doc.addText(QRectF(mm(l->x(), true), mm(l->y(), false), width, (l->height() + 5) * mmPerPixel), l->text(), font,
                    Qt::AlignLeft | Qt::AlignTop, paperColor(panel.fontColor(l)));
        if (l->objectName() == QLatin1String("payeeOnly"))
            doc.addLine(QLineF(mm(l->x(), true), mm(l->y(), false), mm(l->x() + l->width(), true), mm(l->y(), false)));
    }
    return doc;
}

} // namespace lumora::cheques
