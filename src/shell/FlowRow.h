#pragma once
// A row of a screen that keeps each of its parts whole: the parts stand side by side at their own
// widths while the width holds them, and a part that does not fit moves onto a further line, so a
// total or a count beside a grid is never cut, however narrow its window is made. A group (a caption
// and its figure) stays together on one line. The row needs no more width than its widest part.

#include <QLayout>
#include <QList>

class FlowRow : public QLayout {
public:
    explicit FlowRow(QWidget* parent = nullptr);
    ~FlowRow() override;

    // Widgets kept side by side on one line, `spacing` apart (-1: the style's).
    void addGroup(const QList<QWidget*>& widgets, int spacing = -1);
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
    bool m_spread = false;
};
