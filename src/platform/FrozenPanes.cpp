#include "platform/FrozenPanes.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>

FrozenPanes::FrozenPanes(QTableView* grid) : QObject(grid), m_grid(grid)
{
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, &FrozenPanes::update);
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &FrozenPanes::update);
    // The user's moves of the scroll bar (steps, pages, drags, the wheel) go from column to column.
    connect(grid->horizontalScrollBar(), &QAbstractSlider::actionTriggered, this, &FrozenPanes::stepAcross);
    // The view sets its own end as it lays itself out; told before a value past that end is pulled back.
    connect(grid->horizontalScrollBar(), &QAbstractSlider::rangeChanged, this, &FrozenPanes::update);
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, &FrozenPanes::update);
    connect(grid->verticalHeader(), &QHeaderView::sectionResized, this, [this](int row, int, int height) {
        for (QTableView* pane : {m_rowsPane, m_columnsPane, m_corner})
            if (pane && row < pane->model()->rowCount()) pane->setRowHeight(row, height);
        update();
    });
    // Columns that come or go, a table shown anew: the panes follow once the views have taken the change.
    const QAbstractItemModel* model = grid->model();
    connect(model, &QAbstractItemModel::modelReset, this, &FrozenPanes::update, Qt::QueuedConnection);
    connect(model, &QAbstractItemModel::layoutChanged, this, &FrozenPanes::update, Qt::QueuedConnection);
    connect(model, &QAbstractItemModel::columnsInserted, this, &FrozenPanes::update, Qt::QueuedConnection);
    connect(model, &QAbstractItemModel::columnsRemoved, this, &FrozenPanes::update, Qt::QueuedConnection);
    // The grid's cells move when its viewport does (a caption header shown, a scroll bar come or gone).
    grid->viewport()->installEventFilter(this);
    grid->installEventFilter(this); // Home
}

QTableView* FrozenPanes::gridOf(const QObject* pane)
{
    auto* grid = pane ? qobject_cast<QTableView*>(pane->parent()) : nullptr;
    const auto* panes = grid ? grid->findChild<FrozenPanes*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (!panes) return nullptr;
    return pane == panes->m_rowsPane || pane == panes->m_columnsPane || pane == panes->m_corner ? grid : nullptr;
}

void FrozenPanes::setRows(int n)
{
    m_rows = qMax(0, n);
    update();
}

void FrozenPanes::setColumns(int n)
{
    m_columns = qMax(0, n);
    m_grid->setHorizontalScrollMode(m_columns > 0 ? QAbstractItemView::ScrollPerPixel : QAbstractItemView::ScrollPerItem);
    update();
}

int FrozenPanes::rowsHeight() const
{
    int h = 0;
    for (int r = 0; r < qMin(m_rows, m_grid->model()->rowCount()); ++r)
        if (!m_grid->isRowHidden(r)) h += m_grid->rowHeight(r);
    return h;
}

int FrozenPanes::columnsWidth() const
{
    int w = 0;
    for (int c = 0; c < qMin(m_columns, m_grid->model()->columnCount()); ++c)
        if (!m_grid->isColumnHidden(c)) w += m_grid->columnWidth(c);
    return w;
}

bool FrozenPanes::wholeColumns() const
{
    return m_columns > 0 && m_grid->model() && m_grid->horizontalScrollMode() == QAbstractItemView::ScrollPerPixel &&
           columnsWidth() < m_grid->viewport()->width();
}

QList<int> FrozenPanes::columnPlaces() const
{
    const QHeaderView* header = m_grid->horizontalHeader();
    const int wide = columnsWidth();
    QList<int> places{0};
    for (int c = m_columns; c < m_grid->model()->columnCount(); ++c)
        if (!m_grid->isColumnHidden(c) && m_grid->columnWidth(c) > 0) places << header->sectionPosition(c) - wide;
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    return places;
}

namespace {

// The nearest of the places (ascending, never empty) at or below `value` (the first when none), at or
// above it (the last when none).
int placeAtOrBelow(const QList<int>& places, int value)
{
    const auto above = std::upper_bound(places.begin(), places.end(), value);
    return above == places.begin() ? places.first() : *(above - 1);
}

int placeAtOrAbove(const QList<int>& places, int value)
{
    const auto at = std::lower_bound(places.begin(), places.end(), value);
    return at == places.end() ? places.last() : *at;
}

} // namespace

void FrozenPanes::stepAcross(int action)
{
    if (!wholeColumns()) return;
    QScrollBar* across = m_grid->horizontalScrollBar();
    const int from = across->value();
    int to = across->sliderPosition();
    // A page is the room beside the frozen columns: the column cut at the right edge comes to lie beside them.
    const int page = m_grid->viewport()->width() - columnsWidth();
    if (action == QAbstractSlider::SliderPageStepAdd) to = from + page;
    if (action == QAbstractSlider::SliderPageStepSub) to = from - page;
    const QList<int> places = columnPlaces();
    int place = to;
    if (across->isSliderDown()) {
        // Dragged: the column nearest to where the slider is.
        const int below = placeAtOrBelow(places, to), above = placeAtOrAbove(places, to);
        place = to - below <= above - to ? below : above;
    } else if (to > from) {
        // On as far as asked, and at least one column.
        place = placeAtOrBelow(places, to);
        if (place <= from) place = placeAtOrAbove(places, from + 1);
    } else if (to < from) {
        place = placeAtOrAbove(places, to);
        if (place >= from) place = placeAtOrBelow(places, from - 1);
    }
    across->setSliderPosition(qBound(across->minimum(), place, across->maximum()));
}

void FrozenPanes::scrollTo(const QModelIndex& index, const std::function<void()>& scroll)
{
    QScrollBar* across = m_grid->horizontalScrollBar();
    const int before = across->value();
    scroll();
    if (!index.isValid()) return;
    // A frozen column is always in sight: the grid scrolls to it only up or down, the figures stay.
    if (index.column() < m_columns) across->setValue(before);
    // A row that ends up under the frozen rows is brought down below them.
    if (index.row() >= m_rows) {
        QScrollBar* down = m_grid->verticalScrollBar();
        const int high = rowsHeight();
        while (down->value() > 0 && m_grid->visualRect(index).top() < high) {
            const int before = down->value();
            down->setValue(before - 1);
            if (down->value() == before) break;
        }
    }
    // A cell that ends up under the frozen columns is brought out beside them; one cut at the right edge
    // comes whole into view.
    if (index.column() < m_columns) return;
    const int wide = columnsWidth();
    const QRect cell = m_grid->visualRect(index);
    if (!wholeColumns()) {
        if (across->value() > 0 && cell.left() < wide) across->setValue(across->value() - (wide - cell.left()));
        return;
    }
    const int place = m_grid->horizontalHeader()->sectionPosition(index.column()) - wide; // the cell beside them
    if (cell.left() < wide)
        across->setValue(place);
    else if (cell.right() >= m_grid->viewport()->width())
        across->setValue(
            qMin(place, placeAtOrAbove(columnPlaces(), place + wide + cell.width() - m_grid->viewport()->width())));
}

QTableView* FrozenPanes::makePane(const char* name, bool selects)
{
    auto* pane = new QTableView(m_grid);
    pane->setObjectName(QString::fromLatin1(name));
    pane->setModel(m_grid->model());
    if (selects) {
        // It shows the grid's selection; the clicks on it are the grid's (see passToGrid).
        pane->setSelectionModel(m_grid->selectionModel());
    } else {
        pane->setSelectionMode(QAbstractItemView::NoSelection);
    }
    pane->verticalHeader()->hide();
    pane->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    pane->verticalHeader()->setMinimumSectionSize(m_grid->verticalHeader()->minimumSectionSize());
    pane->horizontalHeader()->setMinimumSectionSize(0);
    pane->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    pane->horizontalHeader()->setHighlightSections(false);
    pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pane->setFrameShape(QFrame::NoFrame);
    // A click in a pane focuses the grid beneath it.
    pane->setFocusPolicy(Qt::NoFocus);
    pane->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pane->setAutoScroll(false);
    pane->setTabKeyNavigation(false);
    pane->viewport()->installEventFilter(this);
    // The rows' pane follows the grid sideways, also where the grid's end lies past the last column.
    QScrollBar* paneAcross = pane->horizontalScrollBar();
    connect(paneAcross, &QAbstractSlider::rangeChanged, this, [this, paneAcross](int min, int max) {
        const int end = m_grid->horizontalScrollBar()->maximum();
        if (max < end) paneAcross->setRange(min, end);
    });
    // Rows as high as the grid's: the default, and each row sized apart from it.
    const QHeaderView* down = m_grid->verticalHeader();
    pane->verticalHeader()->setDefaultSectionSize(down->defaultSectionSize());
    if (down->length() != down->defaultSectionSize() * (down->count() - down->hiddenSectionCount()))
        for (int r = 0; r < down->count(); ++r)
            if (down->sectionSize(r) != down->defaultSectionSize()) pane->setRowHeight(r, down->sectionSize(r));
    pane->hide();
    return pane;
}

void FrozenPanes::place(QTableView* pane, const QRect& area, int rows, int columns, bool captions)
{
    if (pane->selectionModel() == m_grid->selectionModel()) {
        pane->setSelectionBehavior(m_grid->selectionBehavior());
        pane->setSelectionMode(m_grid->selectionMode());
    }
    if (pane->itemDelegate() != m_grid->itemDelegate()) pane->setItemDelegate(m_grid->itemDelegate());
    pane->setShowGrid(m_grid->showGrid());
    pane->setGridStyle(m_grid->gridStyle());
    pane->setWordWrap(m_grid->wordWrap());
    pane->setHorizontalScrollMode(m_grid->horizontalScrollMode());
    pane->setVerticalScrollMode(m_grid->verticalScrollMode());
    pane->verticalHeader()->setDefaultSectionSize(m_grid->verticalHeader()->defaultSectionSize());
    QHeaderView* header = pane->horizontalHeader();
    header->setVisible(captions);
    if (captions) header->setFixedHeight(m_grid->horizontalHeader()->height());
    const int count = m_grid->model()->columnCount();
    for (int c = 0; c < count; ++c) {
        const bool hidden = (columns >= 0 && c >= columns) || m_grid->isColumnHidden(c);
        if (pane->isColumnHidden(c) != hidden) pane->setColumnHidden(c, hidden);
        if (!hidden && pane->columnWidth(c) != m_grid->columnWidth(c)) pane->setColumnWidth(c, m_grid->columnWidth(c));
    }
    for (int r = 0; r < qMin(rows, m_grid->model()->rowCount()); ++r) {
        pane->setRowHidden(r, m_grid->isRowHidden(r));
        pane->setRowHeight(r, m_grid->rowHeight(r));
    }
    pane->setGeometry(area);
    pane->doItemsLayout(); // its scroll ranges as the grid's before it takes the grid's place
    QScrollBar* across = pane->horizontalScrollBar();
    if (across->maximum() < m_grid->horizontalScrollBar()->maximum())
        across->setRange(across->minimum(), m_grid->horizontalScrollBar()->maximum());
    across->setValue(columns >= 0 ? 0 : m_grid->horizontalScrollBar()->value());
    pane->verticalScrollBar()->setValue(rows >= 0 ? 0 : m_grid->verticalScrollBar()->value());
    pane->show();
    pane->raise();
}

void FrozenPanes::update()
{
    if (!m_grid->model()) return;
    if (wholeColumns()) {
        QScrollBar* across = m_grid->horizontalScrollBar();
        // The view scrolled by the pixel ends with the last column at the right edge; here the end is the
        // first place with a column beside the frozen ones from which the last is in view (the room past it
        // empty). Set again whenever the view sets its own, or the columns change (that change lays the panes).
        const QList<int> places = columnPlaces();
        const int natural = m_grid->horizontalHeader()->length() - m_grid->viewport()->width();
        const int end = natural > 0 ? placeAtOrAbove(places, natural) : 0;
        if (across->maximum() > 0 && across->maximum() != end) {
            across->setRange(across->minimum(), end);
            return;
        }
        // Columns widened or narrowed, the window resized, a place set from elsewhere: on to the nearest
        // place with a whole column beside the frozen ones (that move lays the panes).
        const int at = across->value();
        const int below = placeAtOrBelow(places, at), above = placeAtOrAbove(places, at);
        const int place = above <= across->maximum() && above - at < at - below ? above : below;
        if (place != at && place >= across->minimum() && place <= across->maximum()) {
            across->setValue(place);
            return;
        }
    }
    const QRect view = m_grid->viewport()->geometry();
    const int high = qMin(rowsHeight(), view.height());
    const int wide = qMin(columnsWidth(), view.width());
    const bool rows = high > 0 && m_grid->verticalScrollBar()->value() > 0;
    const bool columns = wide > 0 && m_grid->horizontalScrollBar()->value() > 0;
    if (rows) {
        if (!m_rowsPane) m_rowsPane = makePane("frozenRows", false);
        place(m_rowsPane, QRect(view.x(), view.y(), view.width(), high), m_rows, -1, false);
    } else if (m_rowsPane) {
        m_rowsPane->hide();
    }
    if (columns) {
        if (!m_columnsPane) m_columnsPane = makePane("frozenColumns", true);
        const QHeaderView* header = m_grid->horizontalHeader();
        const int captions = header->isHidden() ? 0 : header->height();
        place(m_columnsPane, QRect(view.x(), view.y() - captions, wide, view.height() + captions), -1, m_columns,
              captions > 0);
    } else if (m_columnsPane) {
        m_columnsPane->hide();
    }
    if (rows && columns) {
        if (!m_corner) m_corner = makePane("frozenCorner", false);
        place(m_corner, QRect(view.x(), view.y(), wide, high), m_rows, m_columns, false);
    } else if (m_corner) {
        m_corner->hide();
    }
}

bool FrozenPanes::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid) {
        // Home goes to the start of the row (Ctrl+Home of the table): the names with the first columns
        // beside them, as an unscrolled grid shows them.
        if (event->type() == QEvent::KeyPress && m_columns > 0 && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Home)
            m_grid->horizontalScrollBar()->setValue(0);
        return QObject::eventFilter(watched, event);
    }
    if (watched == m_grid->viewport()) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move) update();
        return QObject::eventFilter(watched, event);
    }
    // A pane's own viewport: the wheel scrolls the grid.
    if (event->type() == QEvent::Wheel) {
        QApplication::sendEvent(m_grid->viewport(), event);
        return true;
    }
    if (m_columnsPane && watched == m_columnsPane->viewport()) {
        const QEvent::Type type = event->type();
        const bool held = type == QEvent::MouseMove && static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
            type == QEvent::MouseButtonDblClick || held) {
            passToGrid(static_cast<QMouseEvent*>(event));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void FrozenPanes::passToGrid(QMouseEvent* event)
{
    // The place of the table under the mouse, where the grid lays it out: the pane shows its columns
    // unscrolled sideways, the grid scrolled.
    QWidget* paneView = m_columnsPane->viewport();
    QWidget* gridView = m_grid->viewport();
    const QPoint shift(m_columnsPane->horizontalHeader()->offset() - m_grid->horizontalHeader()->offset(),
                       m_columnsPane->verticalHeader()->offset() - m_grid->verticalHeader()->offset());
    const QPoint at = gridView->mapFrom(m_grid, paneView->mapTo(m_grid, event->position().toPoint())) + shift;
    QMouseEvent passed(event->type(), at, event->scenePosition(), event->globalPosition(), event->button(),
                       event->buttons(), event->modifiers(), event->pointingDevice());
    passed.setTimestamp(event->timestamp());
    // A drag down the names scrolls nothing sideways: to the grid the mouse lies left of its view.
    const bool autoScroll = m_grid->hasAutoScroll();
    if (event->type() == QEvent::MouseMove) m_grid->setAutoScroll(false);
    QApplication::sendEvent(gridView, &passed);
    m_grid->setAutoScroll(autoScroll);
    event->setAccepted(passed.isAccepted());
}
