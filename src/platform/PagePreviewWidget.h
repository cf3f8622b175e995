#pragma once
// Shows the pages of a page document one under the other on a grey desk, at a zoom in percent of
// actual size (96 pixels per inch at 100). The current page is the one at the top of the view.

#include <QScrollArea>

class PageDocument;
class PagePreviewSheet;

class PagePreviewWidget : public QScrollArea {
    Q_OBJECT
public:
    explicit PagePreviewWidget(QWidget* parent = nullptr);

    // The document shown (not owned; may be null). Call refresh() after it changed.
    void setDocument(const PageDocument* doc);
    const PageDocument* document() const { return m_doc; }
    void refresh();

    int pageCount() const;
    // 1-based; 0 while there is nothing to show.
    int currentPageNumber() const;
    void goToPage(int number);

    int zoom() const { return m_zoom; }
    void setZoom(int percent);
    int zoomStep() const { return m_zoomStep; }
    void setZoomStep(int step) { m_zoomStep = step; }

    // Where page `index` (0-based) lies on the sheet, in sheet pixels.
    QRectF pageRect(int index) const;

Q_SIGNALS:
    void currentPageChanged(int number);

private:
    friend class PagePreviewSheet;
    void layoutSheet();
    double pixelsPerMm() const;

    const PageDocument* m_doc = nullptr;
    PagePreviewSheet* m_sheet;
    int m_zoom = 80;
    int m_zoomStep = 10;
    int m_current = 0;
};
