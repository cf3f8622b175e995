#pragma once
// A row of a screen that keeps each of its parts whole: the parts stand side by side at their own
// widths while the width holds them, and a part that does not fit moves onto a further line, so a
// total or a count beside a grid is never cut, however narrow its window is made. A group (a caption
// and its figure or box) stays together on one line, never narrower than it needs, so none of its widgets
// is laid over another. The row needs no more width than its widest part (a panel whose own row flows:
// its least width), and its height for a width counts every line, a panel's flowing lines too, so the
// layout holding it gives it the room and no line lies under the widget below it.

#include <QLayout>
#include <QList>

class FlowRow : public QLayout {
public:
    explicit FlowRow(QWidget* parent = nullptr);
    ~FlowRow() override;

    // Widgets kept side by side on one line, `spacing` apart (-1: the style's). A widget given a stretch
    // (`stretches`, in the order of `widgets`; none: 0), an edit box that grows, takes the room its line
    // leaves, shared with the line's other stretching widgets by their stretches as a box row shares it.
    void addGroup(const QList<QWidget*>& widgets, int spacing = -1, const QList<int>& stretches = {});
    // The parts added after this stand at the right end of their lines (a box row's stretch before them).
    void addStretch() { m_rightFrom = int(m_items.size()); }
    // The room a line leaves is shared out after each of its parts, as a stretch after each would share
    // it; otherwise the parts stand from the left.
    void setSpread(bool spread) { m_spread = spread; }

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the parts out in `rect` (placing them when `place`); returns the height they take.
    int arrange(const QRect& rect, bool place) const;
    int gap() const;

    QList<QLayoutItem*> m_items;
    int m_rightFrom = -1; // the first part that stands at the right (-1: none)
    bool m_spread = false;
};
