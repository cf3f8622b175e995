/*
 * Reads back the text that widgets paint and checks whether a person could see it whole. A widget
 * is rendered onto a recording paint device whose engine keeps only text items, and the pieces it
 * returns feed the checks of cells, labels, buttons and boxes. Cell checks first find which view
 * or overlying pane shows the cell; window checks walk the widget tree and compare rectangles in
 * window coordinates. Other helpers act as the user or window manager would, by mouse, wheel,
 * tooltip or resize. Text rectangles are fractional, so many comparisons allow half a pixel.
 */
#include "DrawnTexts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFrame>
#include <QTabWidget>
#include <QApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QHash>
#include <QHelpEvent>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

// Drops shapes and images and stores text. Claiming AllFeatures tells QPainter that the engine
// deals with transforms itself, which is why drawTextItem has to map positions with the painter's
// device transform.
class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    QList<DrawnText> texts;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    Type type() const override { return QPaintEngine::User; }

    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        QPainter* p = painter();
        const QFontMetricsF fm(item.font());
        const QTransform toDevice = p->deviceTransform();
        DrawnText d;
        d.text = item.text();
        // `at` is the left end of the baseline, so the top lies one ascent above it: a baseline at
        // y 20 with an ascent of 12 gives a top of 8. Mapping then turns the painter's own
        // coordinates, which painting code may have shifted, into the widget's.
        d.rect = toDevice.mapRect(QRectF(at.x(), at.y() - fm.ascent(), fm.horizontalAdvance(d.text), fm.height()));
        d.ink = toDevice.mapRect(fm.tightBoundingRect(d.text).translated(at));
        if (p->hasClipping()) d.clip = toDevice.mapRect(p->clipBoundingRect());
        texts << d;
    }
};

class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(QSize size) : m_size(size) {}
    RecordingEngine engine;
    QPaintEngine* paintEngine() const override { return const_cast<RecordingEngine*>(&engine); }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        // Millimetres must agree with the 96 dpi reported below: 960 pixels give 254 mm, which is
        // ten inches. Multiplying before dividing keeps the integer arithmetic from falling to 0
        // for small sizes.
        case PdmWidthMM: return m_size.width() * 254 / 960;
        case PdmHeightMM: return m_size.height() * 254 / 960;
        case PdmNumColors: return 0;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        // Qt divides this value by the same scale to get the ratio, so a plain 1 here would read
        // as a tiny fraction.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSize m_size;
};

} // namespace

QList<DrawnText> drawnTexts(QWidget* widget)
{
    RecordingDevice device(widget->size());
    // DrawChildren records the texts of child widgets as well, still in the coordinates of
    // `widget`; the empty region stands for the whole widget.
    widget->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    return device.engine.texts;
}

DrawnText textIn(const QList<DrawnText>& drawn, const QRectF& area)
{
    QList<DrawnText> inside;
    for (const DrawnText& d : drawn)
        if (area.contains(d.rect.center())) inside << d;
    std::sort(inside.begin(), inside.end(),
              [](const DrawnText& a, const DrawnText& b) { return a.rect.left() < b.rect.left(); });
    DrawnText out;
    for (const DrawnText& d : inside) {
        out.text += d.text;
        out.rect = out.rect.isNull() ? d.rect : out.rect.united(d.rect);
        // An unclipped piece adds its own rectangle to the joined clip; without that, the clip of
        // another piece would seem to cut it in visible().
        const QRectF clip = d.clip.isNull() ? d.rect : d.clip;
        out.clip = out.clip.isNull() ? clip : out.clip.united(clip);
    }
    return out;
}

namespace {

// Where a person looks for a cell: the top-most of the view and the views of its cells lying over it (the
// panes that stay in view while it scrolls) that shows the cell there.
struct Look {
    QAbstractItemView* shows = nullptr;
    QPoint at;    // where its viewport lies in the view's viewport
    QRegion over; // the panes above it, in the view's viewport
};

// Falls back to the view itself when no pane shows the cell; `over` then holds every visible pane
// on the same model, since each may hide part of the cell.
Look lookAt(QAbstractItemView* view, const QModelIndex& index)
{
    Look look{view, {}, {}};
    const QObjectList children = view->children();
    // Qt keeps children in stacking order with the top-most last, so walking backwards meets the
    // upper panes first and the first that shows the cell wins.
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto* pane = qobject_cast<QTableView*>(*it); // not the view's own headers
        if (!pane || !pane->isVisible() || pane->model() != view->model()) continue;
        const QRect there = pane->visualRect(index);
        if (!there.isEmpty() && pane->viewport()->rect().contains(there.center())) {
            look.shows = pane;
            look.at = view->viewport()->mapFromGlobal(pane->viewport()->mapToGlobal(QPoint()));
            break;
        }
        // Reached only by panes that do not show the cell; the break above keeps the showing pane,
        // and those beneath it, out of the covering region.
        look.over += QRect(view->viewport()->mapFromGlobal(pane->mapToGlobal(QPoint())), pane->size());
    }
    return look;
}

// `drawn` must come from the viewport of `look.shows`, as the cell rectangle is in that viewport's
// coordinates.
ShownCell readCell(const Look& look, const QModelIndex& index, const QList<DrawnText>& drawn)
{
    ShownCell out;
    const QRect cell = look.shows->visualRect(index);
    const DrawnText text = textIn(drawn, cell);
    out.text = text.text;
    // Across: a text that starts or ends outside its cell, or its clip, or lies under a pane, is seen in part.
    const QRectF seen = text.visible();
    // QRect::right() is the last pixel inside, hence the + 1: a cell from 100 that is 50 wide has
    // right() 149 and its edge at 150. Trimming the text by half a pixel before aligning keeps
    // mere contact with a pane from counting: 9.6..20.3 becomes 10.1..19.8 and covers 10..20, not
    // 9..21. Height is not judged against the cell.
    out.whole = text.text.isEmpty() ||
                (text.rect.left() >= cell.left() && text.rect.right() <= cell.right() + 1 &&
                 qAbs(seen.left() - text.rect.left()) < 0.5 && qAbs(seen.right() - text.rect.right()) < 0.5 &&
                 !look.over.intersects(text.rect.adjusted(0.5, 0, -0.5, 0).toAlignedRect().translated(look.at)));
    return out;
}

} // namespace

ShownCell shownCell(QAbstractItemView* view, const QModelIndex& index)
{
    const Look look = lookAt(view, index);
    ShownCell out = readCell(look, index, drawnTexts(look.shows->viewport()));
    const QRect cell = look.shows->visualRect(index);
    QToolTip::hideText();
    // Waits at most 200 times 10 ms, so a tooltip left from another cell is not taken for this
    // one's.
    for (int i = 0; i < 200 && QToolTip::isVisible(); ++i) QTest::qWait(10); // an earlier tooltip gone
    QHelpEvent hover(QEvent::ToolTip, cell.center(), look.shows->viewport()->mapToGlobal(cell.center()));
    // sendEvent delivers at once, without the usual hover delay, so the tooltip can be asked for
    // on the next line.
    QApplication::sendEvent(look.shows->viewport(), &hover);
    out.tooltip = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return out;
}

// Each viewport is painted once and its pieces are reused for all its cells. That holds because
// nothing in the loop runs the event loop or changes the view in between.
QList<ShownCell> shownCells(QAbstractItemView* view, const QModelIndexList& indexes)
{
    QHash<QWidget*, QList<DrawnText>> drawn;
    QList<ShownCell> out;
    for (const QModelIndex& index : indexes) {
        const Look look = lookAt(view, index);
        QWidget* viewport = look.shows->viewport();
        if (!drawn.contains(viewport)) drawn.insert(viewport, drawnTexts(viewport));
        out << readCell(look, index, drawn.value(viewport));
    }
    return out;
}

void dragColumnBorder(QTableView* view, int col, int width)
{
    QHeaderView* header = view->horizontalHeader();
    QWidget* captions = header->viewport();
    const int y = header->height() / 2;
    // The last pixel of the section, where the header takes a press as a resize. A column 80 wide
    // that starts at 100 is gripped at 179; for a width of 120 the mouse moves to 219.
    const QPoint border(header->sectionViewportPosition(col) + header->sectionSize(col) - 1, y);
    const QPoint to = border + QPoint(width - header->sectionSize(col), 0);
    QTest::mousePress(captions, Qt::LeftButton, {}, border);
    QTest::mouseMove(captions, to);
    QTest::mouseRelease(captions, Qt::LeftButton, {}, to);
}

// Collects the cells in sight right of the frozen columns, reads them in one pass and reports
// those whose drawn text differs from the model's display text or is cut. A number drawn as "###"
// is therefore reported too.
QString cutBesideFrozen(QTableView* view, int frozen, const QList<int>& rows)
{
    int names = 0;
    // Only a scrolled view has columns sliding under the frozen ones, so `names` stays 0 at the
    // left end. Hidden columns add no width.
    if (view->horizontalScrollBar()->value() > 0)
        for (int c = 0; c < frozen; ++c) names += view->isColumnHidden(c) ? 0 : view->columnWidth(c);
    const int right = view->viewport()->width();
    QModelIndexList cells;
    for (int row : rows)
        for (int c = frozen; c < view->model()->columnCount(); ++c) {
            const QModelIndex index = view->model()->index(row, c);
            const QRect cell = view->visualRect(index);
            // With `names` at 100, a cell ending at pixel 99 is wholly covered and skipped, while
            // one ending at 100 still shows a pixel and is kept.
            if (!view->isColumnHidden(c) && cell.right() >= names && cell.right() < right && cell.width() > 0) cells << index;
        }
    const QList<ShownCell> shown = shownCells(view, cells);
    QStringList cut;
    for (int i = 0; i < cells.size(); ++i) {
        const QString text = cells[i].data().toString();
        const QString read = shown[i].text;
        // "Incom…" is accepted for "Income": without the ellipsis, what was read must be the start
        // of the full text.
        const bool elided = read.endsWith(QStringLiteral("…")) && text.startsWith(read.chopped(1));
        if (shown[i].whole && (read == text || elided)) continue;
        if (read.isEmpty() && view->visualRect(cells[i]).left() < names) continue; // not drawn beside the names
        cut << QStringLiteral("%1,%2 \"%3\" shown \"%4\"%5")
                   .arg(cells[i].row()).arg(cells[i].column()).arg(text, read, shown[i].whole ? QString() : QStringLiteral(" in part"));
    }
    return cut.join(QLatin1Char('\n'));
}

// Rebuilds the style option from the bar's public getters so that the style places the parts as it
// does when painting. `subControl` is a QStyle::SubControl value passed as int; State_Horizontal
// matters because styles lay out the arrows and slider by it.
QPoint scrollBarPart(QScrollBar* bar, int subControl)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    if (bar->orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SubControl(subControl), bar).center();
}

void turnWheelSideways(QWidget* widget, int angle)
{
    const QPoint at = widget->rect().center();
    // The pixel delta is left null, so the receiver has only the angle to go by, as with a plain
    // mouse wheel.
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(angle, 0), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

namespace {

QString partName(const QWidget* w)
{
    QString name = w->objectName().isEmpty() ? QLatin1String(w->metaObject()->className()) : w->objectName();
    if (auto* label = qobject_cast<const QLabel*>(w)) name += QStringLiteral(" \"%1\"").arg(label->text());
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) name += QStringLiteral(" \"%1\"").arg(button->text());
    return name;
}

QString rectText(const QRectF& r)
{
    return QStringLiteral("%1..%2 x %3..%4").arg(r.left()).arg(r.right()).arg(r.top()).arg(r.bottom());
}

QRect inWindow(const QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

// A widget that holds parts of a window rather than being one: a plain panel, or a widget that lays out
// widgets of its own.
bool holdsParts(const QWidget* w)
{
    // These build themselves from inner widgets, but a person sees each as one control, so they
    // count as parts and are not walked into.
    if (qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w) ||
        qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QTabWidget*>(w))
        return false;
    // Comparing meta objects matches the exact class. A QLabel derives from QFrame, yet without a
    // layout of its own it is a part and not a panel.
    return w->layout() || w->metaObject() == &QWidget::staticMetaObject ||
           w->metaObject() == &QFrame::staticMetaObject;
}

struct Part {
    QWidget* widget;
    QRectF seen;    // in the window: a label's drawn text, another widget's rectangle
    QRectF visible; // in the window: the window and each widget holding it
    QRectF caption; // in the window: a button's drawn caption (null: none)
};

// Walks down through panels and adds a Part for each other visible widget. isVisibleTo ignores
// whether the window itself is shown, and child windows such as dialogs are left out.
void collectParts(QWidget* holder, QWidget* window, QList<Part>& parts)
{
    for (QObject* child : holder->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow() || !w->isVisibleTo(window)) continue;
        if (holdsParts(w)) {
            collectParts(w, window, parts);
            continue;
        }
        // Starts from the window and narrows by each holder on the way up, so a part that sticks
        // out of a small panel counts as cut even when the window has room for it.
        QRectF visible = window->rect();
        for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) visible &= inWindow(p);
        QRectF seen = inWindow(w);
        QRectF caption;
        // A label is judged by its drawn text, so its blank area may overlap a neighbour without a
        // fault. A button keeps its full rectangle, with the caption held apart.
        if (qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w)) {
            QRectF drawn;
            for (const DrawnText& d : drawnTexts(w)) drawn = drawn.isNull() ? d.rect : drawn.united(d.rect);
            if (!drawn.isNull()) drawn.translate(inWindow(w).topLeft());
            if (qobject_cast<QPushButton*>(w))
                caption = drawn;
            else if (drawn.isNull())
                continue; // a label that shows no text
            else
                seen = drawn;
        }
        parts << Part{w, seen, visible, caption};
    }
}

// The faults of the window's parts (those of `only` where given): each cut or under another.
QStringList partFaults(QWidget* window, const QWidget* only = nullptr)
{
    QList<Part> parts;
    collectParts(window, window, parts);
    QStringList faults;
    constexpr qreal slack = 0.5; // a text's rectangle is measured to fractions of a pixel
    for (int i = 0; i < parts.size(); ++i) {
        const Part& a = parts[i];
        if (only && a.widget != only) continue;
        // Shrinking by the slack lets parts that only touch pass as not overlapping; the
        // containment checks grow the outer rectangle instead, to forgive the same rounding.
        const QRectF seen = a.seen.adjusted(slack, slack, -slack, -slack);
        if (!a.visible.adjusted(-slack, -slack, slack, slack).contains(a.seen))
            faults << QStringLiteral("%1 at %2 lies past the part of the window it can be seen in, %3")
                          .arg(partName(a.widget), rectText(a.seen), rectText(a.visible));
        const QRectF text = qobject_cast<QLabel*>(a.widget) ? a.seen : a.caption;
        if (!text.isNull() && !QRectF(inWindow(a.widget)).adjusted(-slack, -slack, slack, slack).contains(text))
            faults << QStringLiteral("%1 draws its text at %2, past its own %3")
                          .arg(partName(a.widget), rectText(text), rectText(inWindow(a.widget)));
        for (int j = 0; j < parts.size(); ++j) {
            // Checking the whole window, each pair is reported once, from its earlier part. With
            // `only` set, a single `i` gets this far, so earlier parts must be compared as well.
            if (j == i || (!only && j < i)) continue;
            if (seen.intersects(parts[j].seen.adjusted(slack, slack, -slack, -slack)))
                faults << QStringLiteral("%1 at %2 lies over %3 at %4")
                              .arg(partName(a.widget), rectText(a.seen), partName(parts[j].widget),
                                   rectText(parts[j].seen));
        }
    }
    return faults;
}

} // namespace

QString seenNotWhole(QWidget* window) { return partFaults(window).join(QLatin1Char('\n')); }

BoxText boxText(QWidget* box)
{
    QList<DrawnText> drawn = drawnTexts(box);
    std::sort(drawn.begin(), drawn.end(),
              [](const DrawnText& a, const DrawnText& b) { return a.rect.left() < b.rect.left(); });
    BoxText out;
    // Cut to what is really exposed on the window; the bounding rectangle is used, so a hole in
    // the middle of the visible region does not show here.
    const QRectF sight = QRectF(box->rect()) & QRectF(box->visibleRegion().boundingRect());
    for (const DrawnText& d : drawn) {
        out.text += d.text;
        const QRectF seen = d.visible();
        // Once false, `whole` stays false. A box that draws no text keeps it true, so callers
        // should look at `text` too.
        out.whole = out.whole && qAbs(seen.left() - d.rect.left()) < 0.5 && qAbs(seen.right() - d.rect.right()) < 0.5 &&
                    sight.adjusted(-0.5, -0.5, 0.5, 0.5).contains(d.rect);
    }
    return out;
}

QString labelNotWhole(QLabel* label)
{
    const QList<DrawnText> drawn = drawnTexts(label);
    QString text;
    QRectF rect;
    for (const DrawnText& d : drawn) {
        text += d.text;
        rect = rect.isNull() ? d.rect : rect.united(d.rect);
    }
    const QWidget* window = label->window();
    const QRect inWindow(label->mapTo(window, QPoint(0, 0)), label->size());
    const QRectF within = QRectF(label->rect()).adjusted(-0.5, -0.5, 0.5, 0.5);
    QStringList faults;
    // The pieces are joined in painting order and must equal text() exactly, so a label holding
    // markup does not match. One that draws nothing is reported as well, because a null rectangle
    // is not contained in any other.
    if (text != label->text() || !within.contains(rect) || !window->rect().contains(inWindow) || !label->isVisible())
        faults << QStringLiteral("%1 \"%2\" drawn \"%3\" at %4..%5 of a label %6 wide at %7 in a window %8 wide")
                      .arg(label->objectName(), label->text(), text)
                      .arg(rect.left())
                      .arg(rect.right())
                      .arg(label->width())
                      .arg(inWindow.left())
                      .arg(window->width());
    // The part check collects visible widgets only, so a hidden label has just the fault above.
    if (label->isVisible()) faults << partFaults(label->window(), label);
    return faults.join(QLatin1Char('\n'));
}

QString figureNotWhole(QLabel* figure, const QString& caption)
{
    QStringList faults;
    if (const QString fault = labelNotWhole(figure); !fault.isEmpty()) faults << fault;
    if (!caption.isEmpty()) {
        const QRect at(figure->mapTo(figure->window(), QPoint(0, 0)), figure->size());
        QLabel* beside = nullptr;
        for (QLabel* l : figure->window()->findChildren<QLabel*>()) {
            if (l->text() != caption || !l->isVisible()) continue;
            const QRect r(l->mapTo(figure->window(), QPoint(0, 0)), l->size());
            // The caption must end left of the figure, less than 40 pixels away and with its
            // middle within 3 pixels of the figure's. Ending at 120 beside a figure at 150 fits;
            // beside one at 165 it does not. If several labels fit, the last one found is used.
            if (r.right() < at.left() && at.left() - r.right() < 40 && qAbs(r.center().y() - at.center().y()) < 3)
                beside = l;
        }
        if (!beside)
            faults << QStringLiteral("no \"%1\" just before %2").arg(caption, figure->objectName());
        else if (const QString fault = labelNotWhole(beside); !fault.isEmpty())
            faults << fault;
    }
    return faults.join(QLatin1Char('\n'));
}

bool sizeAsWindowManager(QWidget* window, const QSize& size)
{
    window->setWindowState(Qt::WindowNoState);
    if (!window->windowHandle()) return false;
    // Resizing the native window goes round QWidget::resize, which would hold the size to the
    // widget's minimum. The handle exists only once the window has been created, hence the check
    // before.
    window->windowHandle()->resize(size);
    // The widget learns its new size through events, so up to half a second is allowed;
    // processEvents then lets pending layout work finish before the size is compared.
    for (int i = 0; i < 50 && window->size() != size; ++i) QTest::qWait(10);
    QApplication::processEvents();
    return window->size() == size;
}

// Meant for a test's _data function, as it adds the columns itself. With 700, 900 and {600} it
// makes four rows: 700 on the small screen, 900 on the large one and 600 on both. A width in
// `alsoOnBoth` that repeats one of the first two gives a second row of the same name.
void narrowedWindowRows(int on1024, int on1280, const QList<int>& alsoOnBoth)
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("window");
    QTest::addRow("%d px of 1024x768", on1024) << QSize(1024, 768) << QSize(on1024, 740);
    QTest::addRow("%d px of 1280x800", on1280) << QSize(1280, 800) << QSize(on1280, 770);
    for (int width : alsoOnBoth) {
        QTest::addRow("%d px of 1024x768", width) << QSize(1024, 768) << QSize(width, 740);
        QTest::addRow("%d px of 1280x800", width) << QSize(1280, 800) << QSize(width, 770);
    }
}
