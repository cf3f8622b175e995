/*
 * Maps a widget's exact class name to a ControlKind, and answers two needs from that one table.
 * Reading by name (fieldValue, picture, fieldNames) walks controlsOf and uses only the kinds that
 * suit. Generating a page (generateLayout, then generateControl for each widget) turns the kind's
 * layout into a memo or a drawn picture on the report's first page. The table is shared by the
 * whole program and can be extended through add at run time.
 */
#include "output/ControlKinds.h"

#include "output/ReportTemplate.h"
#include "shell/ALEdit.h"
#include "shell/DateField.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>

namespace {

QHash<QString, ControlKind>& table()
{
    // Built on the first call, so a registration unit may call add during static initialisation
    // and still find the built-in kinds in place; its own entry then replaces or joins them.
    static QHash<QString, ControlKind> kinds = [] {
        QHash<QString, ControlKind> k;
        // The cast is unchecked and relies on the key: a text function may only be registered
        // under a class that really derives from the type it casts to.
        const auto lineText = [](const QWidget& w) { return static_cast<const QLineEdit&>(w).text(); };
        k.insert(QStringLiteral("QLineEdit"), {ControlKind::Text, true, lineText, {}});
        k.insert(QStringLiteral("TALEdit"), {ControlKind::Text, true, lineText, {}});
        k.insert(QStringLiteral("QComboBox"),
                 {ControlKind::Text,
                  true,
                  [](const QWidget& w) { return static_cast<const QComboBox&>(w).currentText(); },
                  {}});
        k.insert(QStringLiteral("QPlainTextEdit"),
                 {ControlKind::Text,
                  true,
                  [](const QWidget& w) { return static_cast<const QPlainTextEdit&>(w).toPlainText(); },
                  {}});
        k.insert(QStringLiteral("QTextEdit"), // rich text: its plain text, printed but no field
                 {ControlKind::Text,
                  false,
                  [](const QWidget& w) { return static_cast<const QTextEdit&>(w).toPlainText(); },
                  {}});
        const auto dateText = [](const QWidget& w) {
            const QDate d = static_cast<const DateField&>(w).date();
            // An invalid date reads as empty text instead of being passed to the formatter.
            return d.isValid() ? DateField::format(d) : QString();
        };
        k.insert(QStringLiteral("DateField"), {ControlKind::DatePicker, true, dateText, {}});
        k.insert(QStringLiteral("QDateEdit"),
                 {ControlKind::DatePicker,
                  true,
                  [](const QWidget& w) { return DateField::format(static_cast<const QDateEdit&>(w).date()); },
                  {}});
        const auto caption = [](const QWidget& w) { return static_cast<const QAbstractButton&>(w).text(); };
        k.insert(QStringLiteral("QCheckBox"), {ControlKind::CheckBox, false, caption, {}});
        k.insert(QStringLiteral("QRadioButton"), {ControlKind::RadioButton, false, caption, {}});
        k.insert(QStringLiteral("QFrame"), {ControlKind::Panel, false, {}, {}});
        k.insert(QStringLiteral("QGroupBox"),
                 {ControlKind::GroupBox,
                  false,
                  [](const QWidget& w) { return static_cast<const QGroupBox&>(w).title(); },
                  {}});
        k.insert(
            QStringLiteral("QLabel"),
            {ControlKind::Label, false, [](const QWidget& w) { return static_cast<const QLabel&>(w).text(); }, {}});
        return k;
    }();
    return kinds;
}

// Panels and picture controls have no text function, and calling an empty std::function would
// throw, so they read as an empty string.
QString textOf(const ControlKind& kind, const QWidget& w) { return kind.text ? kind.text(w) : QString(); }

// Drawings on a bitmap W + 5 wide and H high, as the controls look on paper.
QImage bitmap(int w, int h)
{
    // A control of zero width or height still gets one pixel, because a QImage without area is
    // null and cannot be painted on.
    QImage img(qMax(1, w), qMax(1, h), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    return img;
}

QImage drawCheckBox(const QCheckBox& c, int W, int H)
{
    QImage img = bitmap(W + 5, H);
    QPainter p(&img);
    p.setPen(Qt::black);
    p.setFont(c.font());
    p.drawRect(QRect(QPoint(3, 1), QPoint(16, H - 3)));
    // The caption starts at x = 23, to the right of the box, as in the radio button drawing.
    p.drawText(QRect(23, 1, W, H), Qt::AlignLeft | Qt::AlignTop, c.text());
    // The tick is two strokes scaled to the height: with H = 20 it goes from (3, 3) down to (9,
    // 15) and up to (15, 3).
    if (c.isChecked()) {
        p.drawLine(3, 3, 9, H - 5);
        p.drawLine(9, H - 5, 15, 3);
    }
    return img;
}

QImage drawRadioButton(const QRadioButton& r, int W, int H)
{
    QImage img = bitmap(W + 5, H);
    QPainter p(&img);
    p.setPen(Qt::black);
    p.setFont(r.font());
    p.drawText(QRect(23, 1, W, H), Qt::AlignLeft | Qt::AlignTop, r.text());
    p.drawEllipse(QRect(QPoint(3, 3), QPoint(16, 16)));
    if (r.isChecked()) {
        p.setBrush(Qt::black);
        p.drawEllipse(QRect(QPoint(5, 5), QPoint(13, 13)));
    }
    return img;
}

QImage drawPanel(const QFrame& f, int W, int H)
{
    QImage img = bitmap(W + 5, H);
    QPainter p(&img);
    p.setPen(Qt::black);
    if (f.frameShape() != QFrame::NoFrame) p.drawRect(QRect(QPoint(1, 1), QPoint(W + 5, H)));
    return img;
}

QImage drawGroupBox(const QGroupBox& g, int W, int H)
{
    QImage img = bitmap(W + 5, H);
    QPainter p(&img);
    p.setPen(QColor(0xC0, 0xC0, 0xC0));
    p.drawRect(QRect(QPoint(1, 8), QPoint(W + 5, H)));
    // The blanks around the title widen the white patch, leaving a small gap between the caption
    // and the frame line.
    const QString caption = QStringLiteral(" ") + g.title() + QStringLiteral(" ");
    // boundingRect is relative to the baseline, so its top is negative. Subtracting it brings the
    // patch to y = 1: a top of -12 gives a shift of 13.
    const QRect box =
        p.fontMetrics().boundingRect(caption).translated(5, 1 - p.fontMetrics().boundingRect(caption).top());
    // Must come after the frame and before the text: it wipes the piece of frame line that runs
    // behind the caption.
    p.fillRect(box, Qt::white);
    p.setPen(Qt::black);
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop, caption);
    return img;
}

QImage drawShape(const QFrame& f, int W, int H)
{
    QImage img = bitmap(W + 5, H);
    QPainter p(&img);
    // Unlike the other drawings, a shape takes its colour from the widget's palette.
    p.setPen(f.palette().color(QPalette::WindowText));
    if (H <= 1 || f.frameShape() == QFrame::HLine)
        p.drawLine(0, 0, W + 5, 1);
    else if (f.frameShape() == QFrame::VLine)
        p.drawLine(W / 2, 0, W / 2, H);
    else
        p.drawRect(QRect(QPoint(1, 1), QPoint(W + 5, H)));
    return img;
}

// The memo of a control that shows text.
TemplateObject addMemo(TemplateObject& page, const QString& name, const QRectF& box, const QString& text,
                       const QFont& font)
{
    TemplateObject m = page.addChild(TemplateKind::Memo);
    // An unnamed control leaves the memo with the name it got from addChild.
    if (!name.isEmpty()) m.setName(name);
    m.setGeometry(box);
    m.setFont(font);
    m.setFlag(QStringLiteral("AllowExpressions"), false); // the control's text is printed as it is
    m.setMemoText(text);
    return m;
}

TemplateObject addPicture(TemplateObject& page, const QRectF& box, const QImage& image, bool stretched)
{
    TemplateObject p = page.addChild(TemplateKind::Picture);
    p.setGeometry(box);
    p.setFlag(QStringLiteral("Stretched"), stretched);
    p.setFlag(QStringLiteral("KeepAspectRatio"), false);
    p.setPicture(image);
    return p;
}

// A part of another control (a spin box's edit, a calendar's buttons) or of another window is no
// control of the form's own.
bool isOwnControl(const QWidget& w, const QWidget& container)
{
    // Climbs from the widget to the container. A known ancestor other than a panel or group box
    // claims the widget as its part, so the line edit inside an editable QComboBox is left out. An
    // ancestor whose class is not in the table does not stop the climb, so widgets on a plain
    // QWidget page still count.
    if (w.isWindow()) return false;
    for (const QWidget* p = w.parentWidget(); p && p != &container; p = p->parentWidget()) {
        if (p->isWindow()) return false;
        const ControlKind* k = ControlKinds::of(*p);
        if (k && k->layout != ControlKind::Panel && k->layout != ControlKind::GroupBox) return false;
    }
    return true;
}

// Compares with one exact grey; generateControl uses it to leave such labels off the page.
bool greyText(const QWidget& w) { return w.palette().color(QPalette::WindowText) == QColor(0x80, 0x80, 0x80); }

} // namespace

void ControlKinds::add(const QString& className, const ControlKind& kind) { table().insert(className, kind); }

void ControlKinds::addPictureControl(const QString& className, std::function<QImage(const QWidget&)> picture)
{
    // The text function stays empty, so readers have to test for the Image layout before asking
    // for text, as fieldValue does.
    ControlKind kind;
    kind.layout = ControlKind::Image;
    kind.field = true;
    kind.picture = std::move(picture);
    add(className, kind);
}

const ControlKind* ControlKinds::of(const QWidget& control)
{
    // A subclass declared without Q_OBJECT reports its base's class name and is therefore found
    // under the base's kind. The returned pointer refers into the table, so use it at once and do
    // not hold it across a call to add.
    const auto it = table().constFind(QLatin1String(control.metaObject()->className()));
    return it == table().constEnd() ? nullptr : &it.value();
}

QList<QWidget*> ControlKinds::controlsOf(const QWidget& form)
{
    QList<QWidget*> out;
    for (QWidget* w : form.findChildren<QWidget*>())
        if (isOwnControl(*w, form)) out << w;
    return out;
}

std::optional<QString> ControlKinds::fieldValue(const QWidget& form, const QString& name)
{
    // Without this test an empty name would match the first unnamed field control.
    if (name.isEmpty()) return std::nullopt;
    for (QWidget* w : controlsOf(form)) {
        if (w->objectName() != name) continue;
        const ControlKind* k = of(*w);
        // The search goes on past a control that is no field, so a label sharing an edit's name
        // does not hide the edit.
        if (!k || !k->field) continue;
        // An empty string says the field exists, whereas nullopt says the form has no such field;
        // callers can tell the two apart.
        if (k->layout == ControlKind::Image) return QString(); // a picture gives no text
        return textOf(*k, *w);
    }
    return std::nullopt;
}

QImage ControlKinds::picture(const QWidget& form, const QString& name)
{
    if (name.isEmpty()) return QImage();
    for (QWidget* w : controlsOf(form)) {
        if (w->objectName() != name) continue;
        const ControlKind* k = of(*w);
        // A control of the right name but another kind is passed over, and the search continues.
        if (k && k->layout == ControlKind::Image && k->picture) return k->picture(*w);
    }
    return QImage();
}

QStringList ControlKinds::fieldNames(const QWidget& form)
{
    QStringList names;
    for (QWidget* w : controlsOf(form)) {
        const ControlKind* k = of(*w);
        // A repeated name is listed once, which agrees with fieldValue answering for the first
        // field of that name.
        if (k && k->field && !w->objectName().isEmpty() && !names.contains(w->objectName())) names << w->objectName();
    }
    return names;
}

void ControlKinds::generateLayout(ReportTemplate& report, QWidget& container, double x, double y, bool byComponents)
{
    // The two lists differ in more than depth: controlsOf already drops windows and parts of other
    // controls, while the direct children come unfiltered, hence the window test in the loop.
    const QList<QWidget*> controls =
        byComponents ? controlsOf(container) : container.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : controls)
        if (!w->isWindow()) generateControl(report, *w, x, y, &container);
}

void ControlKinds::generateControl(ReportTemplate& report, QWidget& w, double x, double y, QWidget* container)
{
    TemplateObject page = report.page1();
    const ControlKind* kind = of(w);
    if (page.isNull() || !kind) return;
    QWidget* base = container ? container : w.parentWidget();
    // mapTo needs a real ancestor, so any other base falls back to the position within the
    // widget's own parent. For a widget at (30, 40) in a panel that sits at (100, 10) of the
    // container, the result is (130, 50).
    const QPoint at = base && base->isAncestorOf(&w) ? w.mapTo(base, QPoint(0, 0)) : w.pos();
    // Visibility is judged relative to the base, so a form that is not on screen can still be
    // converted; only controls hidden within it are skipped.
    const bool visible = base ? w.isVisibleTo(base) : !w.isHidden();
    if (!visible) return;
    const int W = w.width(), H = w.height();
    const double left = x + at.x(), top = y + at.y();
    // W + 5 equals the width of the drawn bitmaps, so a stretched drawing of the same height keeps
    // its proportions.
    const QRectF edge(left, top, W + 5, H);

    ControlKind::Layout layout = kind->layout;
    if (layout == ControlKind::Text) {
        // The table goes by class alone, so the input mask is looked at here. The change matters
        // for an empty edit: as Text it leaves nothing on the page, as MaskedEdit it still gets a
        // memo.
        if (auto* line = qobject_cast<QLineEdit*>(&w); line && !line->inputMask().isEmpty())
            layout = ControlKind::MaskedEdit;
    } else if (layout == ControlKind::Panel) {
        // This cast and those in the switch trust the layout: a class added as Panel must be a
        // QFrame, one added as CheckBox a QCheckBox, and so on.
        const auto shape = static_cast<QFrame&>(w).frameShape();
        if (shape == QFrame::HLine || shape == QFrame::VLine) layout = ControlKind::Shape;
    }

    switch (layout) {
    case ControlKind::Nothing: return;
    case ControlKind::Text: {
        const QString text = textOf(*kind, w);
        if (!text.isEmpty()) addMemo(page, w.objectName(), edge, text, w.font());
        return;
    }
    case ControlKind::DatePicker:
    case ControlKind::MaskedEdit:
        // The generated name comes from the report's own free names, so the control's object name
        // does not appear on this memo.
        addMemo(page, report.freeName(QStringLiteral("Memo")), edge, textOf(*kind, w), w.font());
        return;
    case ControlKind::CheckBox: addPicture(page, edge, drawCheckBox(static_cast<QCheckBox&>(w), W, H), true); return;
    case ControlKind::RadioButton:
        addPicture(page, edge, drawRadioButton(static_cast<QRadioButton&>(w), W, H), true);
        return;
    case ControlKind::Panel: addPicture(page, edge, drawPanel(static_cast<QFrame&>(w), W, H), true); return;
    case ControlKind::GroupBox:
        // The drawing is H high and is stretched over a box of H + 16.
        addPicture(page, QRectF(left, top, W + 5, H + 16), drawGroupBox(static_cast<QGroupBox&>(w), W, H), true);
        return;
    case ControlKind::Shape: addPicture(page, edge, drawShape(static_cast<QFrame&>(w), W, H), false); return;
    case ControlKind::Label: {
        const QString text = textOf(*kind, w);
        if (text.isEmpty() || greyText(w)) return;
        TemplateObject m = addMemo(page, w.objectName(), QRectF(left, top, W, H), text, w.font());
        m.setFlag(QStringLiteral("AutoWidth"), true);
        // Only the horizontal part of the label's alignment is kept: right and vertically centred
        // becomes right and top.
        const Qt::Alignment a = static_cast<QLabel&>(w).alignment() & Qt::AlignHorizontal_Mask;
        m.setAlignment(a | Qt::AlignTop);
        return;
    }
    case ControlKind::Image:
        // A kind without a picture function still places an empty picture object at the control's
        // position.
        addPicture(page, QRectF(left, top, W, H), kind->picture ? kind->picture(w) : QImage(), true);
        return;
    }
}
