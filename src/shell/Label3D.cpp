/*
 * Paints a label in layers: background, border, then offset copies of the text in the shadow or
 * highlight colour, and the text itself on top. Most setters just store a value and call update(),
 * and paintEvent reads it all afresh. The label style governs the link side: it sets the cursor,
 * lets enterEvent turn on the hover look, and decides through linkTarget what a left click opens.
 */
#include "shell/Label3D.h"

#include "shell/Services.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

TLabel3D::TLabel3D(QWidget* parent)
    : QLabel(parent), m_shadow(palette().color(QPalette::Dark)), m_highlight(palette().color(QPalette::Light))
{
    setFont(QFont(QStringLiteral("Arial")));
}

void TLabel3D::setEscapement(int degrees)
{
    while (degrees < 0) degrees += 360;
    while (degrees > 360) degrees -= 360;
    // 360 passes both loops unchanged, so 720 ends at 360, not 0; paintEvent then turns a full
    // circle, which looks level.
    m_escapement = degrees;
    update();
}

void TLabel3D::setLabelStyle(LabelStyle s)
{
    m_labelStyle = s;
    setCursor(s == lsDefault ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void TLabel3D::SetColorRR(const QColor& shadow, const QColor& highlight)
{
    m_shadow = shadow;
    m_highlight = highlight;
    update();
}

QString TLabel3D::linkTarget() const
{
    if (m_address.isEmpty() || m_labelStyle == lsDefault) return QString();
    return m_labelStyle == lsEMailAddress ? QStringLiteral("mailto:") + m_address : m_address;
}

void TLabel3D::drawTextAt(QPainter& p, const QPoint& offset, const QColor& color)
{
    QString t = text();
    QRect r = contentsRect().translated(offset);
    // The moved rectangle keeps its width, so the shadow copies and the front text are shortened
    // at the same place.
    if (m_ellipses != esNone)
        t = fontMetrics().elidedText(t, m_ellipses == esEnd ? Qt::ElideRight : Qt::ElideMiddle, r.width());
    p.setPen(color);
    int flags = int(alignment());
    if (wordWrap()) flags |= Qt::TextWordWrap;
    p.drawText(r, flags | Qt::TextExpandTabs, t);
}

void TLabel3D::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (autoFillBackground()) p.fillRect(rect(), palette().color(QPalette::Window));
    if (m_border && m_borderWidth > 0) {
        // One pixel less each way, because an outline drawn at the full rect would lose its right
        // and bottom edges outside the widget.
        const QRect r = rect().adjusted(0, 0, -1, -1);
        if (m_borderType == btDefault) {
            p.setPen(QPen(m_borderColor, m_borderWidth));
            p.drawRect(r);
        } else {
            // Light falls from the top left: a recessed border is gray there and white at the
            // bottom right, a raised one the reverse.
            const QColor first = m_borderType == btRecessed ? Qt::gray : Qt::white;
            const QColor second = m_borderType == btRecessed ? Qt::white : Qt::gray;
            p.setPen(first);
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(second);
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
        }
    }
    // The turn is about the label's centre and comes after the border, which therefore stays
    // upright. QPainter turns clockwise for positive angles, so the minus makes 90 read upwards.
    if (m_escapement != 0) {
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(-m_escapement);
        p.translate(-width() / 2.0, -height() / 2.0);
    }
    // Disabled gray wins over the hover red.
    const QColor fore =
        isEnabled() ? (m_hover ? QColor(Qt::red) : palette().color(QPalette::WindowText)) : QColor(Qt::gray);
    switch (m_textStyle) {
    case tsNone: break;
    case tsRaised: drawTextAt(p, {1, 1}, m_shadow); break;
    case tsLightRaised:
        drawTextAt(p, {1, 1}, m_shadow);
        drawTextAt(p, {-1, -1}, m_highlight);
        break;
    case tsRecessed: drawTextAt(p, {1, 1}, m_highlight); break;
    case tsHeavyRecessed:
        drawTextAt(p, {1, 1}, m_highlight);
        drawTextAt(p, {-1, -1}, m_shadow);
        break;
    case tsShadow: drawTextAt(p, {m_shift, m_shift}, m_shadow); break;
    }
    drawTextAt(p, {0, 0}, fore);
}

void TLabel3D::enterEvent(QEnterEvent* e)
{
    QLabel::enterEvent(e);
    if (m_labelStyle != lsDefault) {
        m_hover = true;
        QFont f = font();
        f.setUnderline(true);
        setFont(f);
    }
    Q_EMIT mouseEntered();
}

void TLabel3D::leaveEvent(QEvent* e)
{
    QLabel::leaveEvent(e);
    // Tests m_hover, not the style, so the underline goes even if the style became lsDefault while
    // the mouse was inside.
    if (m_hover) {
        m_hover = false;
        QFont f = font();
        f.setUnderline(false);
        setFont(f);
    }
    Q_EMIT mouseExited();
}

void TLabel3D::mouseReleaseEvent(QMouseEvent* e)
{
    QLabel::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton) return;
    const QString target = linkTarget();
    if (!target.isEmpty()) DesktopService::current().openUrl(QUrl(target)); // a failure is not reported
    // Emitted for a left release with or without a link.
    Q_EMIT clicked();
}
