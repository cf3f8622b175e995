#pragma once
// Paints a page document: onto any painter (the preview widget, a printer), to an image, or to a
// PDF file. Items are placed by their millimetres, whatever the device's resolution.

#include "platform/PageDocument.h"

#include <QRectF>
#include <QString>

#include <functional>

class QPainter;
class QPagedPaintDevice;

class PageRenderer {
public:
    // Told after each page painted on a device (`done` of `count`); false stops the work there.
    using Progress = std::function<bool(int done, int count)>;

    // Paints page `index` so that the paper fills `targetRect` (device coordinates of the painter).
    // White paper is not filled; callers that want it fill the rectangle first.
    static void paintPage(QPainter& painter, const PageDocument& doc, int index, const QRectF& targetRect);

    // The page as an image at the given resolution, on white paper.
    static QImage renderPage(const PageDocument& doc, int index, double dpi);

    // Paints pages first..last (1-based, inclusive) on a paged device, one device page each,
    // starting on the device's current page. The device's page layout is set from the document.
    // False (with a reason) when the painter cannot start on the device or `progress` stopped it
    // (the reason then empty).
    static bool paintPages(QPagedPaintDevice& device, const PageDocument& doc, int first, int last,
                           QString* error = nullptr, const Progress& progress = {});

    // Writes pages first..last (1-based; last 0 means the last page) as a PDF file. The file is
    // written under a temporary name and renamed (AtomicFile), so a failure or a stop keeps an older
    // file as it was and leaves no new one; the error names the file and the cause.
    static bool writePdf(const PageDocument& doc, const QString& path, QString* error = nullptr, int first = 1,
                         int last = 0, const Progress& progress = {});
};
