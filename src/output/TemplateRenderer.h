#pragma once
// Printing a report template: a ReportTemplate and the values a screen serves (TemplateData) in,
// pages out. Each report page of the template runs once:
//   - the report title band opens the first page, the page header follows it there and heads
//     every further page, the page footer closes every page at the page's foot;
//   - each master data band prints once per record of its dataset (ArrayDS: one record per grid
//     row after row 0), or its fixed row count of times; the report summary follows the last one;
//   - a band that does not fit below what is printed starts a new page; a band taller than the
//     page prints once, cut at the page's end;
//   - memos marked to stretch grow with their text and their band grows with them;
//   - objects on the page outside any band print on every page at their place;
//   - the cross view named Cross1 prints the grid exactly as the built-in page lays it out,
//     flowing over as many pages as it needs with its fixed rows repeated;
//   - memo texts fill [name] and [ArrayDS."name"] from the data; a name nobody serves and any other
//     expression print empty. Bar codes, other cross views and objects outside the subset print
//     nothing; a picture that does not decode prints nothing.
//
// The design view lays out one report page as the designer shows it: every band once at its own
// place, marked and named, memos showing their expressions, with the box of each object.

#include "output/ReportTemplate.h"
#include "platform/ReportTable.h"
#include "platform/PageDocument.h"

#include <QImage>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

// The values a template is filled with (the report preview's data contract).
struct TemplateData {
    QString header1, header2, header3;
    bool hasGrid = false;
    ReportTable grid; // the attached grid: row 0 a caption row or empty, records after it
    // The calling screen's fields by name (nothing for a name that is no field).
    std::function<std::optional<QString>(const QString& name)> field;
    // The calling screen's picture control of that name (a null image for none).
    std::function<QImage(const QString& name)> picture;

    // Records of ArrayDS: the grid's rows less the first (never below 0); one without a grid.
    int recordCount() const;
    // The value of a field for a record: header1..3, Column<i> (grid row record + 1), the screen's
    // fields; empty for any other name.
    QString value(const QString& name, int record) const;
};

class TemplateRenderer {
public:
    static PageDocument render(const ReportTemplate& report, const TemplateData& data);

    // Fills the expressions of a memo text for one record.
    static QString expand(const QString& text, const TemplateData& data, int record);

    struct DesignBox {
        TemplateObject object;
        QRectF rectMm; // on the design page
    };
    struct Design {
        PageDocument doc;         // one page
        QVector<DesignBox> boxes; // bands first, then the objects in drawing order
        QPointF originMm;         // where the page's report units start (its top-left margin)
    };
    // The design view of the report page (null page: an empty design).
    static Design design(const TemplateObject& page);
};
