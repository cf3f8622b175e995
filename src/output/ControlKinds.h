#pragma once
// What a screen's controls mean to report templates, by the exact class name of each control
// (metaObject()->className(): a subclass is a kind of its own). One table serves three things:
//   - the values a template reads by a control's name (fields: edits, memos, combo boxes, date
//     fields, pictures, and what layers above add);
//   - the names the designer offers as fields;
//   - the page generated from a screen's controls when it has no template (generateLayout).
// The table knows Qt's and the shell's controls; layers above add their own classes (a voucher's
// picture control, a currency edit) with ControlKinds::add, once, from their registration units.

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;
class ReportTemplate;

struct ControlKind {
    enum Layout {
        Nothing,
        Text,        // a memo named like the control, holding its text
        CheckBox,    // a picture: box, caption, tick (drawing A)
        RadioButton, // a picture: circle, caption, dot (drawing B)
        DatePicker,  // a memo with a generated name: the date
        MaskedEdit,  // a memo with a generated name: the text
        Panel,       // a picture: a frame when the panel has one, its caption (drawing C)
        GroupBox,    // a picture 16 higher: a silver frame with the caption in it (drawing D)
        Shape,       // a picture: a line, rectangle or ellipse (drawing E)
        Label,       // a memo named like the label, automatic width, the label's alignment
        Image,       // a picture of the control's picture
    };
    Layout layout = Nothing;
    bool field = false;                            // served to templates by name
    std::function<QString(const QWidget&)> text;   // the value, or the memo's text
    std::function<QImage(const QWidget&)> picture; // Image kinds
};

namespace ControlKinds {
// Adds (or replaces) the kind of one class.
void add(const QString& className, const ControlKind& kind);
// Adds a picture control class: a field whose value for templates is the picture it holds.
void addPictureControl(const QString& className, std::function<QImage(const QWidget&)> picture);
// The kind of a control's exact class; null for a class the table does not know.
const ControlKind* of(const QWidget& control);

// The controls of a form in order (every control it holds, nested ones included).
QList<QWidget*> controlsOf(const QWidget& form);
// The value of the first field control of that name; nothing when no field control has it.
std::optional<QString> fieldValue(const QWidget& form, const QString& name);
// The picture of the first picture control of that name (a null image for none).
QImage picture(const QWidget& form, const QString& name);
// The names of the form's field controls, in order.
QStringList fieldNames(const QWidget& form);

// Converts the controls of `container` into report objects on the page named Page1 (nothing when
// the report has no such page): every control it holds (byComponents) or its direct children.
// Each lands where it shows within the container, moved by x and y report units.
void generateLayout(ReportTemplate& report, QWidget& container, double x, double y, bool byComponents);
// One control, at its place within `container` (its parent when none), moved by x and y.
void generateControl(ReportTemplate& report, QWidget& control, double x, double y, QWidget* container = nullptr);
} // namespace ControlKinds
