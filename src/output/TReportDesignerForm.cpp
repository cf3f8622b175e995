/*
 * Edits a report template on screen: a canvas shows the page as laid out by
 * TemplateRenderer::design and turns mouse and keys into changes, while the toolbar and side panel
 * act on the same selected objects. The form holds the report, the selection and the undo stacks;
 * the canvas keeps just the zoom and the drag in progress. Edits run between beginChange() and
 * endChange(), and the outermost pair makes one undo step and calls refresh(), which lays the page
 * out again and updates canvas and panel. The template file changes only in save(). Two small
 * dialogs return a memo's text and the page setup, applied only when accepted.
 */
#include "output/TReportDesignerForm.h"

#include "platform/PageRenderer.h"
#include "shell/Dialogs.h"
#include "shell/Services.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Grey border around the page, in pixels, so it does not grow with the zoom. toScreen, toMm and
// relayout must all use it, or clicks would miss the drawn objects.
constexpr double kCanvasMarginPx = 20;
// Half the side of a resize handle: each is drawn as a square of 8 by 8 pixels at any zoom.
constexpr double kHandlePx = 4;
constexpr double kBandStrip = 20; // report units between bands in the design view

QPushButton* dialogButton(QWidget* parent, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    // Buttons in a dialog are auto-default unless told otherwise, and Enter would then press one
    // of them.
    b->setAutoDefault(false);
    return b;
}
} // namespace

// ---------------------------------------------------------------------------------------- text dialog

TemplateTextDialog::TemplateTextDialog(QWidget* owner, const QString& text, const QStringList& fields) : TSForm(owner)
{
    setObjectName(QStringLiteral("TemplateTextDialog"));
    setWindowTitle(QStringLiteral("文字內容"));
    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    textEdit = new QPlainTextEdit(this);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setPlainText(text);
    body->addWidget(textEdit, 2);
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("資料欄位 (按兩下插入)"), this));
    fieldList = new QListWidget(this);
    fieldList->setObjectName(QStringLiteral("fieldList"));
    fieldList->addItems(fields);
    side->addWidget(fieldList, 1);
    auto* insert = dialogButton(this, QStringLiteral("插入欄位"));
    side->addWidget(insert);
    body->addLayout(side, 1);
    layout->addLayout(body, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = dialogButton(this, QStringLiteral("確定 F4"));
    auto* cancel = dialogButton(this, QStringLiteral("取消 Esc"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    resize(560, 320);

    connect(insert, &QPushButton::clicked, this, [this] {
        // With no field marked in the list the button does nothing.
        if (fieldList->currentItem()) insertField(fieldList->currentItem()->text());
    });
    connect(fieldList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* it) { insertField(it->text()); });
    addKeyAction(QStringLiteral("YesAction"), QStringLiteral("確定 F4"), QKeySequence(Qt::Key_F4),
                 [this] { accept(); });
    addKeyAction(QStringLiteral("NoAction"), QStringLiteral("取消 Esc"), QKeySequence(Qt::Key_Escape),
                 [this] { reject(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    textEdit->setFocus();
}

QString TemplateTextDialog::text() const { return textEdit->toPlainText(); }

void TemplateTextDialog::insertField(const QString& field)
{
    // Writes the field in square brackets, header1 becoming [header1], at the cursor or in place
    // of the selected text. The focus goes back to the text so that typing continues behind the
    // field.
    textEdit->insertPlainText(QStringLiteral("[") + field + QStringLiteral("]"));
    textEdit->setFocus();
}

// ---------------------------------------------------------------------------------------- page dialog

namespace {
// The order matters: the index in the combo box is the index in this array, and the entry for a
// custom size comes right after the last one.
const char* const kPapers[] = {"A4", "A3", "A5", "B5", "Letter", "Legal"};
}

TemplatePageDialog::TemplatePageDialog(QWidget* owner, const PageSetup& setup) : TSForm(owner), m_setup(setup)
{
    setObjectName(QStringLiteral("TemplatePageDialog"));
    setWindowTitle(QStringLiteral("版面設定"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    paper = new QComboBox(this);
    paper->setObjectName(QStringLiteral("paper"));
    for (const char* p : kPapers) paper->addItem(QLatin1String(p));
    paper->addItem(QStringLiteral("自訂"));
    // The custom entry is the starting choice and stays when no paper below matches.
    paper->setCurrentIndex(paper->count() - 1);
    // A paper matches when both sides differ by less than 0.5 mm, so a stored 209.9 x 297 still
    // shows as A4. Width is compared with width and height with height; orientation has its own
    // box.
    for (int i = 0; i < int(std::size(kPapers)); ++i) {
        PageSetup s;
        s.setPaper(QLatin1String(kPapers[i]));
        if (std::fabs(s.paperMm.width() - setup.paperMm.width()) < 0.5 &&
            std::fabs(s.paperMm.height() - setup.paperMm.height()) < 0.5)
            paper->setCurrentIndex(i);
    }
    orientation = new QComboBox(this);
    orientation->setObjectName(QStringLiteral("orientation"));
    orientation->addItems({QStringLiteral("直印"), QStringLiteral("橫印")});
    orientation->setCurrentIndex(setup.orientation == QPageLayout::Landscape ? 1 : 0);
    auto margin = [this](const char* name, double v) {
        auto* s = new QDoubleSpinBox(this);
        s->setObjectName(QLatin1String(name));
        // Margins are held to 0 to 100 mm with one decimal. A margin of 12.34 shows as 12.3 and is
        // returned as 12.3 when the dialog is accepted.
        s->setRange(0, 100);
        s->setDecimals(1);
        s->setSuffix(QStringLiteral(" mm"));
        s->setValue(v);
        return s;
    };
    leftMargin = margin("leftMargin", setup.marginsMm.left());
    topMargin = margin("topMargin", setup.marginsMm.top());
    rightMargin = margin("rightMargin", setup.marginsMm.right());
    bottomMargin = margin("bottomMargin", setup.marginsMm.bottom());
    form->addRow(QStringLiteral("紙張"), paper);
    form->addRow(QStringLiteral("方向"), orientation);
    form->addRow(QStringLiteral("左邊界"), leftMargin);
    form->addRow(QStringLiteral("上邊界"), topMargin);
    form->addRow(QStringLiteral("右邊界"), rightMargin);
    form->addRow(QStringLiteral("下邊界"), bottomMargin);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = dialogButton(this, QStringLiteral("確定 F4"));
    auto* cancel = dialogButton(this, QStringLiteral("取消 Esc"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    addKeyAction(QStringLiteral("YesAction"), QStringLiteral("確定 F4"), QKeySequence(Qt::Key_F4),
                 [this] { accept(); });
    addKeyAction(QStringLiteral("NoAction"), QStringLiteral("取消 Esc"), QKeySequence(Qt::Key_Escape),
                 [this] { reject(); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Starts from the setup passed in, so whatever the dialog does not show is kept. With the custom
// entry chosen the paper size is left as it was, since the dialog has no boxes for the sides.
PageSetup TemplatePageDialog::setup() const
{
    PageSetup s = m_setup;
    if (paper->currentIndex() < int(std::size(kPapers))) s.setPaper(paper->currentText());
    s.orientation = orientation->currentIndex() == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
    s.marginsMm = QMarginsF(leftMargin->value(), topMargin->value(), rightMargin->value(), bottomMargin->value());
    return s;
}

// ---------------------------------------------------------------------------------------- canvas

TemplateDesignCanvas::TemplateDesignCanvas(TReportDesignerForm* form) : QWidget(form), m_form(form)
{
    setObjectName(QStringLiteral("canvas"));
    // The canvas must be able to take the focus, or the arrow and Delete keys would never reach
    // keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    // Move events then arrive only while a button is held, which is all that dragging needs.
    setMouseTracking(false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x90, 0x90, 0x90));
    setPalette(pal);
}

// At zoom 1 an inch, 25.4 mm, takes perInch pixels, so one report unit is one pixel; at zoom 2 it
// is two.
double TemplateDesignCanvas::pxPerMm() const { return m_zoom * TemplateUnits::perInch / 25.4; }

void TemplateDesignCanvas::setZoom(double zoom)
{
    // Zoom stays between 0.25 and 4, so pxPerMm() cannot become 0 and the division in toMm()
    // holds.
    m_zoom = qBound(0.25, zoom, 4.0);
    relayout();
}

// Sizes the widget to the page plus the border on both sides, rounded up so that the last partial
// pixel is not cut off. The scroll area takes its range from this size, so it has to run after a
// change of zoom or page setup.
void TemplateDesignCanvas::relayout()
{
    const QSizeF page = m_form->design().doc.setup().pageSizeMm();
    setFixedSize(int(std::ceil(page.width() * pxPerMm() + 2 * kCanvasMarginPx)),
                 int(std::ceil(page.height() * pxPerMm() + 2 * kCanvasMarginPx)));
    update();
}

QPointF TemplateDesignCanvas::toScreen(const QPointF& mm) const
{
    return QPointF(kCanvasMarginPx + mm.x() * pxPerMm(), kCanvasMarginPx + mm.y() * pxPerMm());
}

// The exact inverse of toScreen; a change to one needs the same change in the other.
QPointF TemplateDesignCanvas::toMm(const QPointF& s) const
{
    return QPointF((s.x() - kCanvasMarginPx) / pxPerMm(), (s.y() - kCanvasMarginPx) / pxPerMm());
}

QRectF TemplateDesignCanvas::toScreen(const QRectF& mm) const
{
    return QRectF(toScreen(mm.topLeft()), toScreen(mm.bottomRight()));
}

namespace {
// Eight points clockwise from the top left corner: even indexes are corners, odd ones the middles
// of the sides. The index is stored in m_handle, and the switch in mouseMoveEvent depends on this
// order.
QVector<QPointF> handlePoints(const QRectF& r)
{
    return {r.topLeft(),     QPointF(r.center().x(), r.top()),    r.topRight(),   QPointF(r.right(), r.center().y()),
            r.bottomRight(), QPointF(r.center().x(), r.bottom()), r.bottomLeft(), QPointF(r.left(), r.center().y())};
}
} // namespace

void TemplateDesignCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const TemplateRenderer::Design& d = m_form->design();
    const QSizeF page = d.doc.setup().pageSizeMm();
    const QRectF paper(toScreen(QPointF(0, 0)), toScreen(QPointF(page.width(), page.height())));
    p.fillRect(paper, Qt::white);
    // Paints the page content first; the selection marks come after it so that they lie on top.
    PageRenderer::paintPage(p, d.doc, 0, paper);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QList<TemplateObject> selected = m_form->selection();
    for (const TemplateObject& o : selected) {
        const QRectF r = toScreen(m_form->boxOf(o));
        p.setPen(QPen(QColor(0x20, 0x60, 0xE0), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        // Handles appear for a single object only. Bands get none, as their height is set by
        // dragging the lower edge. handleAt() applies the same condition, so there is no invisible
        // handle to catch a click.
        if (selected.size() == 1 && !o.isBand()) {
            p.setPen(Qt::black);
            p.setBrush(QColor(0x20, 0x60, 0xE0));
            for (const QPointF& h : handlePoints(r))
                p.drawRect(QRectF(h.x() - kHandlePx, h.y() - kHandlePx, 2 * kHandlePx, 2 * kHandlePx));
        }
    }
}

int TemplateDesignCanvas::handleAt(const QPointF& pos) const
{
    const QList<TemplateObject> selected = m_form->selection();
    if (selected.size() != 1 || selected.first().isBand()) return -1;
    const QVector<QPointF> hs = handlePoints(toScreen(m_form->boxOf(selected.first())));
    // Accepts one pixel more than the drawn square, 5 pixels each way from the centre. On a very
    // small object handles overlap, and the lowest index wins.
    for (int i = 0; i < hs.size(); ++i)
        if (std::fabs(hs[i].x() - pos.x()) <= kHandlePx + 1 && std::fabs(hs[i].y() - pos.y()) <= kHandlePx + 1)
            return i;
    return -1;
}

// Decides what a drag will do, in order of priority: a handle of the selected object, a band's
// lower edge, then the object under the mouse. When a drag starts, the start geometry is stored
// and beginChange() is called; mouseReleaseEvent closes it. A press that starts no drag leaves
// m_drag at None and opens no change.
void TemplateDesignCanvas::mousePressEvent(QMouseEvent* e)
{
    setFocus();
    if (e->button() != Qt::LeftButton) return;
    const QPointF pos = e->position();
    m_pressMm = toMm(pos);
    m_changed = false;
    m_drag = Drag::None;
    m_band = TemplateObject();

    m_handle = handleAt(pos);
    if (m_handle < 0) {
        // A band's lower edge sets its height.
        for (const auto& box : m_form->design().boxes) {
            if (!box.object.isBand()) continue;
            const QRectF r = toScreen(box.rectMm);
            // The edge can be caught within 3 pixels above or below. It is tested before the
            // objects, so an object lying on the edge does not hide it.
            if (pos.x() >= r.left() && pos.x() <= r.right() && std::fabs(pos.y() - r.bottom()) <= 3) {
                m_band = box.object;
                m_drag = Drag::BandEdge;
                m_startGeometry = {m_band.geometry()};
                m_form->select(m_band);
                m_form->beginChange();
                return;
            }
        }
        const TemplateObject hit = m_form->objectAt(m_pressMm);
        if (e->modifiers() & Qt::ShiftModifier) {
            if (!hit.isNull()) m_form->select(hit, true);
            // A Shift click only adds or removes an object and never starts a drag; on an empty
            // spot it leaves the selection alone.
            return;
        }
        if (hit.isNull()) {
            m_form->clearSelection();
            return;
        }
        // Pressing on an object that is already selected keeps the whole selection, so a group can
        // be dragged by any of its members.
        if (!m_form->selection().contains(hit)) m_form->select(hit);
        // A band is only selected here; it cannot be moved by dragging.
        if (hit.isBand()) return;
        m_drag = Drag::Move;
    } else {
        m_drag = Drag::Resize;
    }
    m_startGeometry.clear();
    // One entry per selected object, bands included, so that the same index in both lists means
    // the same object during the drag. It is filled after the selection has been settled above.
    for (const TemplateObject& o : m_form->selection()) m_startGeometry << o.geometry();
    m_form->beginChange();
}

void TemplateDesignCanvas::mouseMoveEvent(QMouseEvent* e)
{
    if (m_drag == Drag::None) return;
    const QPointF mm = toMm(e->position());
    // Measured from the point of the press, not from the last event, and rounded as a whole. Three
    // movements of 0.4 units give 1.2 and move the object by 1; rounding each of them separately
    // would give 0.
    const double dx = TemplateUnits::fromMm(mm.x() - m_pressMm.x());
    const double dy = TemplateUnits::fromMm(mm.y() - m_pressMm.y());
    // Before the first real movement nothing is written. Afterwards a distance of 0 must still be
    // applied, or an object dragged away and back would stay one step beside its start.
    if (dx == 0 && dy == 0 && !m_changed) return;
    m_changed = true;
    const QList<TemplateObject> selected = m_form->selection();
    if (m_drag == Drag::BandEdge) {
        // The height is worked out from the start height each time. setBandHeight() shifts the
        // bands below by the difference from the present height, so going from 40 to 45 and back
        // to 43 moves them by 5 and then -2, 3 in all.
        m_form->setBandHeight(m_band, std::max(0.0, m_startGeometry.value(0).height() + std::round(dy)));
    } else if (m_drag == Drag::Move) {
        for (int i = 0; i < selected.size() && i < m_startGeometry.size(); ++i) {
            if (selected[i].isBand()) continue;
            // A TemplateObject refers to an object in the report, so setting the geometry on this
            // local copy changes the report itself.
            TemplateObject o = selected[i];
            o.setGeometry(m_startGeometry[i].translated(std::round(dx), std::round(dy)));
        }
    } else if (m_drag == Drag::Resize && !selected.isEmpty() && !m_startGeometry.isEmpty()) {
        QRectF r = m_startGeometry.first();
        const double rx = std::round(dx), ry = std::round(dy);
        switch (m_handle) {
        case 0: r.setTopLeft(r.topLeft() + QPointF(rx, ry)); break;
        case 1: r.setTop(r.top() + ry); break;
        case 2: r.setTopRight(r.topRight() + QPointF(rx, ry)); break;
        case 3: r.setRight(r.right() + rx); break;
        case 4: r.setBottomRight(r.bottomRight() + QPointF(rx, ry)); break;
        case 5: r.setBottom(r.bottom() + ry); break;
        case 6: r.setBottomLeft(r.bottomLeft() + QPointF(rx, ry)); break;
        case 7: r.setLeft(r.left() + rx); break;
        }
        TemplateObject o = selected.first();
        // Dragging a side past the opposite one gives a negative size. A box with left 10 and
        // width 20 whose right side is pulled 30 to the left ends at 0, and is stored as left 0
        // and width 10.
        o.setGeometry(r.normalized());
    }
    m_form->redraw();
}

// A click without movement also passes through here after an object was pressed; endChange() then
// finds the report unchanged and adds no undo step.
void TemplateDesignCanvas::mouseReleaseEvent(QMouseEvent*)
{
    if (m_drag == Drag::None) return;
    m_drag = Drag::None;
    m_form->endChange(); // one undo step for the whole drag
}

// Qt sends the second press as this event instead of mousePressEvent, so no drag is open while the
// text dialog runs, and the release that follows does nothing.
void TemplateDesignCanvas::mouseDoubleClickEvent(QMouseEvent* e)
{
    const TemplateObject hit = m_form->objectAt(toMm(e->position()), false);
    if (hit.kind() == TemplateKind::Memo) m_form->editMemoText(hit);
}

// Moves by one report unit, or changes the size with Shift. Delete is handled here because the
// toolbar action has no shortcut; in the side panel's boxes the key still edits text. Other keys
// are passed on to the base class.
void TemplateDesignCanvas::keyPressEvent(QKeyEvent* e)
{
    const bool resize = e->modifiers() & Qt::ShiftModifier;
    switch (e->key()) {
    case Qt::Key_Left: m_form->nudge(-1, 0, resize); return;
    case Qt::Key_Right: m_form->nudge(1, 0, resize); return;
    case Qt::Key_Up: m_form->nudge(0, -1, resize); return;
    case Qt::Key_Down: m_form->nudge(0, 1, resize); return;
    case Qt::Key_Delete: m_form->deleteSelection(); return;
    default: QWidget::keyPressEvent(e);
    }
}

// ---------------------------------------------------------------------------------------- designer

TReportDesignerForm::TReportDesignerForm(QWidget* owner, const QString& path, const ReportTemplate& report,
                                         const QStringList& fields)
    : TSForm(owner), m_path(path), m_report(report)
{
    setObjectName(QStringLiteral("ReportDesignerForm"));
    setWindowTitle(QStringLiteral("報表設計 - ") + path);
    setMaximised();
    // Changes not saved: Esc and the close box ask to save them first; a save that fails keeps the designer.
    setUnsavedWork({MessageText(reportDesignerKeys::SaveChanges, QStringLiteral("報表格式已更改, 要儲存嗎?")),
                    [this] { return isModified(); }, [this] { return save(); }});
    MessageText(reportDesignerKeys::SaveError, QStringLiteral("報表格式無法儲存, 檔案維持原狀:"));
    MessageText(reportDesignerKeys::PictureError, QStringLiteral("無法讀取圖片檔:"));
    // The three header lines come first, and a caller's field with one of these names is not
    // listed twice.
    m_fields = QStringList{QStringLiteral("header1"), QStringLiteral("header2"), QStringLiteral("header3")};
    for (const QString& f : fields)
        if (!m_fields.contains(f)) m_fields << f;

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("toolBar"));
    root->addWidget(bar);
    // Creates the action on the form, so its shortcut works there, and puts the same action on the
    // toolbar. An empty key sequence leaves just the button.
    auto act = [this, bar](const char* name, const QString& text, const QKeySequence& key, std::function<void()> fn) {
        QAction* a = addKeyAction(QLatin1String(name), text, key, std::move(fn));
        bar->addAction(a);
        return a;
    };
    saveAction =
        act("saveAction", QStringLiteral("儲存 Ctrl+S"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { save(); });
    undoAction =
        act("undoAction", QStringLiteral("復原 Ctrl+Z"), QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { undo(); });
    redoAction =
        act("redoAction", QStringLiteral("重做 Ctrl+Y"), QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { redo(); });
    deleteAction = act("deleteAction", QStringLiteral("刪除"), QKeySequence(), [this] { deleteSelection(); });
    bar->addSeparator();
    memoAction = act("memoAction", QStringLiteral("文字"), QKeySequence(), [this] { addObject(TemplateKind::Memo); });
    lineAction = act("lineAction", QStringLiteral("線條"), QKeySequence(), [this] { addObject(TemplateKind::Line); });
    shapeAction =
        act("shapeAction", QStringLiteral("圖形"), QKeySequence(), [this] { addObject(TemplateKind::Shape); });
    pictureAction = act("pictureAction", QStringLiteral("圖片"), QKeySequence(), [this] { addPicture(); });
    bar->addSeparator();
    titleBandAction = act("titleBandAction", QStringLiteral("報表標題"), QKeySequence(),
                          [this] { addBand(TemplateKind::ReportTitle); });
    headerBandAction =
        act("headerBandAction", QStringLiteral("頁首"), QKeySequence(), [this] { addBand(TemplateKind::PageHeader); });
    masterBandAction = act("masterBandAction", QStringLiteral("主資料"), QKeySequence(),
                           [this] { addBand(TemplateKind::MasterData); });
    footerBandAction =
        act("footerBandAction", QStringLiteral("頁尾"), QKeySequence(), [this] { addBand(TemplateKind::PageFooter); });
    summaryBandAction = act("summaryBandAction", QStringLiteral("報表總結"), QKeySequence(),
                            [this] { addBand(TemplateKind::ReportSummary); });
    bar->addSeparator();
    pageAction = act("pageAction", QStringLiteral("版面設定"), QKeySequence(), [this] { pageSetup(); });
    zoomBox = new QComboBox(bar);
    zoomBox->setObjectName(QStringLiteral("zoomBox"));
    for (int z : {50, 75, 100, 150, 200}) zoomBox->addItem(QString::number(z) + QStringLiteral("%"), z / 100.0);
    bar->addWidget(new QLabel(QStringLiteral(" 縮放 "), bar));
    bar->addWidget(zoomBox);
    bar->addSeparator();
    closeAction = act("closeAction", QStringLiteral("關閉 Esc"), QKeySequence(Qt::Key_Escape), [this] { reject(); });

    auto* body = new QHBoxLayout;
    root->addLayout(body, 1);
    // Laid out before the canvas exists, because the canvas takes its size and content from
    // design().
    m_design = TemplateRenderer::design(page());
    canvas = new TemplateDesignCanvas(this);
    scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scroll"));
    scroll->setWidget(canvas);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    body->addWidget(scroll, 1);

    // The side panel.
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("propertyPanel"));
    panel->setFixedWidth(240);
    auto* form = new QFormLayout(panel);
    auto spin = [panel](const char* name) {
        auto* s = new QDoubleSpinBox(panel);
        s->setObjectName(QLatin1String(name));
        s->setRange(-TemplateUnits::maxUnits(), TemplateUnits::maxUnits());
        s->setDecimals(2);
        // A typed number is reported only when it is finished, so entering 120 makes one change
        // and one undo step, not three.
        s->setKeyboardTracking(false);
        return s;
    };
    leftEdit = spin("leftEdit");
    topEdit = spin("topEdit");
    widthEdit = spin("widthEdit");
    heightEdit = spin("heightEdit");
    widthEdit->setMinimum(0);
    heightEdit->setMinimum(0);
    fontName = new QComboBox(panel);
    fontName->setObjectName(QStringLiteral("fontName"));
    fontName->setEditable(true);
    fontName->addItems(
        {QStringLiteral("新細明體"), QStringLiteral("細明體"), QStringLiteral("微軟正黑體"), QStringLiteral("Arial")});
    fontSize = new QSpinBox(panel);
    fontSize->setObjectName(QStringLiteral("fontSize"));
    fontSize->setRange(4, 200);
    fontSize->setKeyboardTracking(false);
    boldBox = new QCheckBox(QStringLiteral("粗體"), panel);
    boldBox->setObjectName(QStringLiteral("boldBox"));
    hAlign = new QComboBox(panel);
    hAlign->setObjectName(QStringLiteral("hAlign"));
    // The entries are used by index: refreshPanel() chooses 0, 1 or 2, and applyPanel() looks the
    // same number up in its arrays. The vertical list works the same way.
    hAlign->addItems({QStringLiteral("靠左"), QStringLiteral("置中"), QStringLiteral("靠右")});
    vAlign = new QComboBox(panel);
    vAlign->setObjectName(QStringLiteral("vAlign"));
    vAlign->addItems({QStringLiteral("靠上"), QStringLiteral("置中"), QStringLiteral("靠下")});
    auto* frames = new QWidget(panel);
    auto* frameRow = new QHBoxLayout(frames);
    frameRow->setContentsMargins(0, 0, 0, 0);
    auto frameBox = [frames, frameRow](const char* name, const QString& text) {
        auto* c = new QCheckBox(text, frames);
        c->setObjectName(QLatin1String(name));
        frameRow->addWidget(c);
        return c;
    };
    frameLeft = frameBox("frameLeft", QStringLiteral("左"));
    frameTop = frameBox("frameTop", QStringLiteral("上"));
    frameRight = frameBox("frameRight", QStringLiteral("右"));
    frameBottom = frameBox("frameBottom", QStringLiteral("下"));
    wordWrapBox = new QCheckBox(QStringLiteral("自動換行"), panel);
    wordWrapBox->setObjectName(QStringLiteral("wordWrapBox"));
    form->addRow(QStringLiteral("左"), leftEdit);
    form->addRow(QStringLiteral("上"), topEdit);
    form->addRow(QStringLiteral("寬"), widthEdit);
    form->addRow(QStringLiteral("高"), heightEdit);
    form->addRow(QStringLiteral("字型"), fontName);
    form->addRow(QStringLiteral("大小"), fontSize);
    form->addRow(QString(), boldBox);
    form->addRow(QStringLiteral("水平對齊"), hAlign);
    form->addRow(QStringLiteral("垂直對齊"), vAlign);
    form->addRow(QStringLiteral("框線"), frames);
    form->addRow(QString(), wordWrapBox);
    body->addWidget(panel);

    for (QDoubleSpinBox* s : {leftEdit, topEdit, widthEdit, heightEdit})
        connect(s, &QDoubleSpinBox::valueChanged, this, [this] { applyPanel(); });
    connect(fontSize, &QSpinBox::valueChanged, this, [this] { applyPanel(); });
    connect(fontName, &QComboBox::currentTextChanged, this, [this] { applyPanel(); });
    for (QComboBox* c : {hAlign, vAlign}) connect(c, &QComboBox::currentIndexChanged, this, [this] { applyPanel(); });
    for (QCheckBox* c : {boldBox, frameLeft, frameTop, frameRight, frameBottom, wordWrapBox})
        connect(c, &QCheckBox::toggled, this, [this] { applyPanel(); });
    // Index 2 is 100%. It is chosen before the connection below, so this first choice does not
    // call setZoom().
    zoomBox->setCurrentIndex(2);
    connect(zoomBox, &QComboBox::currentIndexChanged, this,
            [this](int) { canvas->setZoom(zoomBox->currentData().toDouble()); });
    // Both zoom keys only move the choice in the zoom box, stopping at its ends; the connection
    // above then sets the canvas, so box and canvas agree.
    addKeyAction(QStringLiteral("zoomInAction"), QStringLiteral("放大"), QKeySequence(Qt::CTRL | Qt::Key_Plus),
                 [this] { zoomBox->setCurrentIndex(qMin(zoomBox->count() - 1, zoomBox->currentIndex() + 1)); });
    addKeyAction(QStringLiteral("zoomOutAction"), QStringLiteral("縮小"), QKeySequence(Qt::CTRL | Qt::Key_Minus),
                 [this] { zoomBox->setCurrentIndex(qMax(0, zoomBox->currentIndex() - 1)); });
    canvas->relayout();
    refresh();
}

// Falls back to the first page when the report has no page1, and to a null object when it has no
// pages. Methods that add something test for null first.
TemplateObject TReportDesignerForm::page() const
{
    const TemplateObject p1 = m_report.page1();
    if (!p1.isNull()) return p1;
    const QList<TemplateObject> pages = m_report.pages();
    return pages.isEmpty() ? TemplateObject() : pages.first();
}

// Gives an empty rectangle for an object that is not in the current layout.
QRectF TReportDesignerForm::boxOf(const TemplateObject& o) const
{
    for (const auto& b : m_design.boxes)
        if (b.object == o) return b.rectMm;
    return QRectF();
}

// Searches the objects backwards first, and bands only if none of them was hit and bandsToo is
// set.
TemplateObject TReportDesignerForm::objectAt(const QPointF& mm, bool bandsToo) const
{
    // Objects lie over bands; the last drawn lies on top.
    for (int i = m_design.boxes.size() - 1; i >= 0; --i) {
        const auto& b = m_design.boxes[i];
        if (b.object.isBand()) continue;
        // A negative width or height would never contain a point, so the box is put in order
        // first. A level line of height 0 is then widened to 1 mm, half above and half below, so
        // that it can be clicked.
        QRectF r = b.rectMm.normalized();
        if (r.width() < 1) r.adjust(-0.5, 0, 0.5, 0); // lines are thin
        if (r.height() < 1) r.adjust(0, -0.5, 0, 0.5);
        if (r.contains(mm)) return b.object;
    }
    if (bandsToo)
        for (const auto& b : m_design.boxes)
            if (b.object.isBand() && b.rectMm.contains(mm)) return b.object;
    return TemplateObject();
}

// The order of the selection matters: the first object is the one the side panel shows and the one
// applyPanel() measures changes against.
void TReportDesignerForm::select(const TemplateObject& o, bool toggle)
{
    if (toggle) {
        if (m_selection.contains(o))
            m_selection.removeAll(o);
        else
            m_selection << o;
    } else {
        m_selection = {o};
    }
    refreshPanel();
    canvas->update();
}

void TReportDesignerForm::clearSelection()
{
    m_selection.clear();
    refreshPanel();
    canvas->update();
}

// Only the outermost call takes the snapshot. Changes may nest: an arrow key pressed during a drag
// raises the count to 2 and back to 1, and its move becomes part of the drag's single undo step.
// Each call needs its endChange().
void TReportDesignerForm::beginChange()
{
    if (m_changing++ == 0) m_before = m_report;
}

void TReportDesignerForm::endChange()
{
    if (m_changing == 0) return;
    if (--m_changing > 0) return;
    // Comparing the XML keeps changes without effect out of the undo list, and also saves the redo
    // list, which a real change clears.
    if (m_before.toXml() == m_report.toXml()) { // nothing changed after all
        refresh();
        return;
    }
    // The state before the change is kept with its own id, and the new state gets a fresh one.
    // save() notes the id it wrote: if that was 3 and a change makes it 4, undo brings back 3. Ids
    // are not handed out twice, so a different edit after the undo gets 5 and is not mistaken for
    // state 4.
    m_undo.append({m_before, m_stateId});
    m_redo.clear();
    m_stateId = m_nextId++;
    refresh();
}

// Brings the layout, selection, buttons, canvas and panel in line with the report. The layout
// comes first, since the selection is checked against its boxes and the canvas takes its size from
// it.
void TReportDesignerForm::refresh()
{
    m_design = TemplateRenderer::design(page());
    // Objects gone (deleted, or an undo replaced the report) leave the selection.
    QList<TemplateObject> kept;
    for (const TemplateObject& o : m_selection)
        for (const auto& b : m_design.boxes)
            if (b.object == o) {
                kept << o;
                break;
            }
    m_selection = kept;
    undoAction->setEnabled(!m_undo.isEmpty());
    redoAction->setEnabled(!m_redo.isEmpty());
    canvas->relayout();
    refreshPanel();
}

// Paths give an object's place in the report and not the object itself, so they can be looked up
// in another state of the same report.
QVector<QList<int>> TReportDesignerForm::selectionPaths() const
{
    QVector<QList<int>> out;
    for (const TemplateObject& o : m_selection) out << o.path();
    return out;
}

void TReportDesignerForm::undo()
{
    if (m_undo.isEmpty()) return;
    // Taken before the report is replaced, as the selected objects belong to the old one.
    const QVector<QList<int>> paths = selectionPaths();
    m_redo.append({m_report, m_stateId});
    const State s = m_undo.takeLast();
    m_report = s.report;
    m_stateId = s.id;
    m_selection.clear();
    for (const QList<int>& p : paths) {
        // Each path is looked up in the restored report. A place that no longer exists, such as
        // that of an object whose adding was undone, gives a null object and is left out.
        const TemplateObject o = m_report.at(p);
        if (!o.isNull()) m_selection << o;
    }
    refresh();
}

void TReportDesignerForm::redo()
{
    if (m_redo.isEmpty()) return;
    m_undo.append({m_report, m_stateId});
    const State s = m_redo.takeLast();
    m_report = s.report;
    m_stateId = s.id;
    // Unlike undo(), this does not carry the selection over to the other state.
    m_selection.clear();
    refresh();
}

// The saved id moves on only after a successful write. After a failure the report still counts as
// changed, and the false result keeps the designer open when the save was asked for on closing.
bool TReportDesignerForm::save()
{
    QString reason;
    if (!TemplateFile::write(m_path, m_report, &reason)) {
        showInfo(MessageText(reportDesignerKeys::SaveError, QStringLiteral("報表格式無法儲存, 檔案維持原狀:")) +
                     QStringLiteral("\n") + m_path + QStringLiteral("\n") + reason,
                 this);
        return false;
    }
    m_savedId = m_stateId;
    m_everSaved = true;
    return true;
}

void TReportDesignerForm::deleteSelection()
{
    if (m_selection.isEmpty()) return;
    beginChange();
    for (TemplateObject o : m_selection) o.remove();
    // The list is emptied before endChange(), whose refresh would otherwise go on looking for
    // removed objects.
    m_selection.clear();
    endChange();
}

void TReportDesignerForm::nudge(double dx, double dy, bool resize)
{
    if (m_selection.isEmpty()) return;
    beginChange();
    for (TemplateObject o : m_selection) {
        if (o.isBand()) {
            // For bands only the height can change; a move, or a change of width, leaves them as
            // they are.
            if (resize) setBandHeight(o, std::max(0.0, o.geometry().height() + dy));
            continue;
        }
        QRectF g = o.geometry();
        if (resize)
            g.setSize(QSizeF(std::max(0.0, g.width() + dx), std::max(0.0, g.height() + dy)));
        else
            g.translate(dx, dy);
        o.setGeometry(g);
    }
    endChange();
}

// Sets the height and shifts each band that starts lower by the same amount. With bands at 0, 60
// and 120, growing the first from 40 to 50 puts the others at 70 and 130. It records no undo step
// itself; callers open the change.
void TReportDesignerForm::setBandHeight(TemplateObject band, double height)
{
    const QRectF g = band.geometry();
    const double delta = height - g.height();
    if (delta == 0) return;
    // The bands below move with the edge.
    for (TemplateObject b : page().children())
        if (b.isBand() && !(b == band) && b.geometry().top() > g.top())
            b.setNumber(QStringLiteral("Top"), b.geometry().top() + delta);
    band.setNumber(QStringLiteral("Height"), height);
}

void TReportDesignerForm::editMemoText(const TemplateObject& memo)
{
    TemplateTextDialog dialog(this, memo.memoText(), m_fields);
    // The change is opened only after the dialog was accepted, so nothing is held open while the
    // user types.
    if (dialog.exec() != QDialog::Accepted) return;
    beginChange();
    TemplateObject m = memo;
    m.setMemoText(dialog.text());
    endChange();
}

// Decides where a new object goes, and must be asked before the new object is selected. Without
// any band the page itself is the parent; callers have made sure that a page exists.
TemplateObject TReportDesignerForm::parentForNew() const
{
    // The selected band, the band of the selected object, the first master band, the first band.
    for (const TemplateObject& o : m_selection) {
        if (o.isBand()) return o;
        const TemplateObject parent = o.parent();
        if (parent.isBand()) return parent;
    }
    TemplateObject first;
    for (const TemplateObject& b : page().children()) {
        if (!b.isBand()) continue;
        if (b.kind() == TemplateKind::MasterData) return b;
        if (first.isNull()) first = b;
    }
    return first.isNull() ? page() : first;
}

void TReportDesignerForm::addObject(TemplateKind kind)
{
    if (page().isNull()) return;
    beginChange();
    TemplateObject parent = parentForNew();
    TemplateObject o = parent.addChild(kind);
    switch (kind) {
    case TemplateKind::Memo:
        o.setName(m_report.freeName(QStringLiteral("Memo")));
        o.setGeometry(QRectF(10, 2, 120, 20));
        o.setFont(TemplateObject::pixelFont(QStringLiteral("新細明體"), 13));
        o.setMemoText(QString());
        break;
    case TemplateKind::Line:
        o.setName(m_report.freeName(QStringLiteral("Line")));
        // Height 0 makes it a level line, 120 units long; the canvas handles can give it another
        // shape.
        o.setGeometry(QRectF(10, 10, 120, 0));
        break;
    default:
        o.setName(m_report.freeName(QStringLiteral("Shape")));
        o.setGeometry(QRectF(10, 2, 80, 40));
        break;
    }
    endChange();
    // Selected after endChange(), when the new layout already holds the object and the panel can
    // show its values.
    select(o);
}

void TReportDesignerForm::addPicture()
{
    if (page().isNull()) return;
    const QString file = FileChooser::current().openFileName(this, QStringLiteral("選擇圖片"), QString(),
                                                             QStringLiteral("圖片 (*.png *.jpg *.jpeg *.bmp)"));
    if (file.isEmpty()) return;
    QFile f(file);
    // Reads at most half of the size allowed for a template file. A file that cannot be opened
    // gives empty bytes and ends in the same message as one that is not a picture.
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.read(TemplateFile::maxBytes / 2) : QByteArray();
    QImage img;
    if (bytes.isEmpty() || !img.loadFromData(bytes)) {
        showInfo(MessageText(reportDesignerKeys::PictureError, QStringLiteral("無法讀取圖片檔:")) +
                     QStringLiteral("\n") + file,
                 this);
        return;
    }
    beginChange();
    TemplateObject o = parentForNew().addChild(TemplateKind::Picture);
    o.setName(m_report.freeName(QStringLiteral("Picture")));
    // Fits the picture into 200 by 200 units and keeps its proportions: 800 x 400 pixels become
    // 200 x 100. Small pictures are enlarged in the same way.
    const QSizeF size = QSizeF(img.size()).scaled(QSizeF(200, 200), Qt::KeepAspectRatio);
    o.setGeometry(QRectF(10, 2, std::round(size.width()), std::round(size.height())));
    if (!o.setPictureFile(bytes)) o.setPicture(img); // other formats are stored as PNG
    endChange();
    select(o);
}

void TReportDesignerForm::addBand(TemplateKind kind)
{
    TemplateObject p = page();
    if (p.isNull()) return;
    double bottom = 0;
    for (const TemplateObject& b : p.children()) {
        if (!b.isBand()) continue;
        // When the band is already there it is selected instead, and no undo step arises.
        if (b.kind() == kind && kind != TemplateKind::MasterData) { // one of each, but master bands
            select(b);
            return;
        }
        // A new band goes below all the others, whatever its kind, with the design strip between:
        // if the lowest ends at 100, it starts at 120 and is 40 high.
        bottom = std::max(bottom, b.geometry().bottom());
    }
    beginChange();
    TemplateObject band = p.addChild(kind);
    static const QHash<TemplateKind, QString> prefixes = {
        {TemplateKind::ReportTitle, QStringLiteral("ReportTitle")},
        {TemplateKind::PageHeader, QStringLiteral("PageHeader")},
        {TemplateKind::MasterData, QStringLiteral("MasterData")},
        {TemplateKind::PageFooter, QStringLiteral("PageFooter")},
        {TemplateKind::ReportSummary, QStringLiteral("ReportSummary")}};
    band.setName(m_report.freeName(prefixes.value(kind)));
    const PageSetup s = p.pageSetup();
    // The width between the margins: a page 210 mm wide with margins of 10 mm on each side gives
    // 190 mm, turned into report units.
    const double width = TemplateUnits::fromMm(s.pageWidthMm() - s.marginsMm.left() - s.marginsMm.right());
    band.setGeometry(QRectF(0, bottom + kBandStrip, width, 40));
    if (kind == TemplateKind::MasterData) {
        band.setText(QStringLiteral("DataSet"), QStringLiteral("ArrayDS"));
        band.setText(QStringLiteral("DataSetName"), QStringLiteral("ArrayDS"));
    }
    endChange();
    select(band);
}

void TReportDesignerForm::pageSetup()
{
    TemplateObject p = page();
    if (p.isNull()) return;
    TemplatePageDialog dialog(this, p.pageSetup());
    // Cancelling leaves the page untouched and adds no undo step.
    if (dialog.exec() != QDialog::Accepted) return;
    beginChange();
    p.setPageSetup(dialog.setup());
    endChange();
}

void TReportDesignerForm::refreshPanel()
{
    // Filling the controls fires their change signals, and those call applyPanel(). The flag makes
    // it return at once; without it, merely selecting an object would write half-filled panel
    // values into the report.
    m_panelUpdating = true;
    const TemplateObject o = m_selection.isEmpty() ? TemplateObject() : m_selection.first();
    const bool any = !o.isNull();
    const bool memo = o.kind() == TemplateKind::Memo;
    for (QWidget* w : std::initializer_list<QWidget*>{leftEdit, topEdit, widthEdit, heightEdit}) w->setEnabled(any);
    // Text settings are open only when the first selected object is a memo. Otherwise these
    // controls keep the values of an earlier memo, which is why applyPanel() tests the kind again.
    for (QWidget* w : std::initializer_list<QWidget*>{fontName, fontSize, boldBox, hAlign, vAlign, frameLeft, frameTop,
                                                      frameRight, frameBottom, wordWrapBox})
        w->setEnabled(memo);
    if (any) {
        const QRectF g = o.geometry();
        leftEdit->setValue(g.left());
        topEdit->setValue(g.top());
        widthEdit->setValue(g.width());
        heightEdit->setValue(g.height());
    }
    if (memo) {
        const QFont f = o.font();
        fontName->setCurrentText(f.family());
        fontSize->setValue(o.fontPixels());
        boldBox->setChecked(f.bold());
        const Qt::Alignment a = o.alignment();
        // Anything that is neither centred nor right counts as left, and in the next line anything
        // neither centred nor at the bottom counts as top.
        hAlign->setCurrentIndex(a & Qt::AlignHCenter ? 1 : a & Qt::AlignRight ? 2 : 0);
        vAlign->setCurrentIndex(a & Qt::AlignVCenter ? 1 : a & Qt::AlignBottom ? 2 : 0);
        const int sides = o.frameSides();
        frameLeft->setChecked(sides & TemplateObject::FrameLeft);
        frameTop->setChecked(sides & TemplateObject::FrameTop);
        frameRight->setChecked(sides & TemplateObject::FrameRight);
        frameBottom->setChecked(sides & TemplateObject::FrameBottom);
        wordWrapBox->setChecked(o.wordWrap());
    }
    m_panelUpdating = false;
}

// Runs for a change in any of the panel's controls and applies the panel as a whole. The first
// selected object is the reference: the difference between its geometry and the boxes decides what
// happens to the others.
void TReportDesignerForm::applyPanel()
{
    if (m_panelUpdating || m_selection.isEmpty()) return;
    beginChange();
    TemplateObject first = m_selection.first();
    const QRectF g = first.geometry();
    // The boxes show two decimals: a value the user did not change keeps all of its own.
    auto typed = [](const QDoubleSpinBox* box, double own) {
        // Rounding to two decimals shifts a value by at most 0.005. An own value of 10.123 shows
        // as 10.12, differs by 0.003 and is kept; a typed 10.2 is taken over.
        return std::fabs(box->value() - own) < 0.006 ? own : box->value();
    };
    const QRectF panel(typed(leftEdit, g.left()), typed(topEdit, g.top()), typed(widthEdit, g.width()),
                       typed(heightEdit, g.height()));
    for (TemplateObject o : m_selection) {
        if (panel != g) {
            // Moves apply to every selected object; sizes too.
            QRectF r = o.geometry();
            // Positions move by a difference: if the first object goes from left 10 to 15, another
            // at 40 goes to 45. A size is taken over as it stands, so after a change of size the
            // selected objects all get that of the first, while a mere move leaves each its own.
            r.translate(panel.left() - g.left(), panel.top() - g.top());
            r.setSize(o == first || panel.size() != g.size() ? panel.size() : r.size());
            if (o.isBand())
                setBandHeight(o, panel.height());
            else
                o.setGeometry(r);
        }
        // Text settings pass from memo to memo only. If the first object is of another kind, the
        // text controls do not describe the selection and are ignored.
        if (o.kind() != TemplateKind::Memo || first.kind() != TemplateKind::Memo) continue;
        QFont f = o.font();
        f.setFamily(fontName->currentText());
        // The box holds pixels and the font takes points, at 96 pixels and 72 points to the inch:
        // 13 pixels become 9.75 points.
        f.setPointSizeF(fontSize->value() * 72.0 / 96.0);
        f.setBold(boldBox->isChecked());
        // The font is written only when family, size or weight differ, so moving a memo does not
        // rewrite its font.
        if (f.family() != o.font().family() || fontSize->value() != o.fontPixels() || f.bold() != o.font().bold())
            o.setFont(f);
        const Qt::Alignment h[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
        const Qt::Alignment v[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
        // The indexes are bounded because a combo box without a choice reports -1.
        o.setAlignment(h[qBound(0, hAlign->currentIndex(), 2)] | v[qBound(0, vAlign->currentIndex(), 2)]);
        const int sides = (frameLeft->isChecked() ? TemplateObject::FrameLeft : 0) |
                          (frameTop->isChecked() ? TemplateObject::FrameTop : 0) |
                          (frameRight->isChecked() ? TemplateObject::FrameRight : 0) |
                          (frameBottom->isChecked() ? TemplateObject::FrameBottom : 0);
        if (sides != o.frameSides()) o.setFrameSides(sides);
        if (wordWrapBox->isChecked() != o.wordWrap()) o.setWordWrap(wordWrapBox->isChecked());
    }
    endChange();
}
