#pragma once
// TLabel3D: a spare label of the program's control package (no screen places it) that draws its
// text raised, recessed or shadowed, optionally rotated (escapement in degrees), with an
// optional border, and can act as a web or e-mail link opened through the desktop service.

#include <QColor>
#include <QLabel>

class TLabel3D : public QLabel {
    Q_OBJECT
public:
    enum TextStyle { tsNone, tsRaised, tsLightRaised, tsRecessed, tsHeavyRecessed, tsShadow };
    enum BorderType { btDefault, btRecessed, btRaised };
    enum LabelStyle { lsDefault, lsWWWAddress, lsEMailAddress };
    enum EllipsesStyle { esNone, esEnd, esPath };

    explicit TLabel3D(QWidget* parent = nullptr);

    TextStyle textStyle() const { return m_textStyle; }
    void setTextStyle(TextStyle s)
    {
        m_textStyle = s;
        update();
    }
    int shift() const { return m_shift; }
    void setShift(int s)
    {
        m_shift = s;
        update();
    }
    // Degrees, kept within 0..360 (-30 -> 330, 720 -> 360).
    int escapement() const { return m_escapement; }
    void setEscapement(int degrees);
    bool border() const { return m_border; }
    void setBorder(bool on)
    {
        m_border = on;
        update();
    }
    BorderType borderType() const { return m_borderType; }
    void setBorderType(BorderType t)
    {
        m_borderType = t;
        update();
    }
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& c)
    {
        m_borderColor = c;
        update();
    }
    int borderWidth() const { return m_borderWidth; }
    void setBorderWidth(int w)
    {
        m_borderWidth = w;
        update();
    }
    LabelStyle labelStyle() const { return m_labelStyle; }
    void setLabelStyle(LabelStyle s);
    QString address() const { return m_address; }
    void setAddress(const QString& a) { m_address = a; }
    EllipsesStyle ellipsesStyle() const { return m_ellipses; }
    void setEllipsesStyle(EllipsesStyle e)
    {
        m_ellipses = e;
        update();
    }
    // Shadow and highlight colours of the 3-D styles, set together.
    void SetColorRR(const QColor& shadow, const QColor& highlight);
    QColor shadowColor() const { return m_shadow; }
    QColor highlightColor() const { return m_highlight; }
    // The address a click opens ("mailto:" + address for the e-mail style); empty for none.
    QString linkTarget() const;

Q_SIGNALS:
    void mouseEntered();
    void mouseExited();
    void clicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void drawTextAt(QPainter& p, const QPoint& offset, const QColor& color);
    TextStyle m_textStyle = tsRaised;
    int m_shift = 1;
    int m_escapement = 0;
    bool m_border = false;
    BorderType m_borderType = btDefault;
    QColor m_borderColor{255, 0, 0};
    int m_borderWidth = 1;
    LabelStyle m_labelStyle = lsDefault;
    QString m_address;
    EllipsesStyle m_ellipses = esNone;
    QColor m_shadow;
    QColor m_highlight;
    QColor m_savedColor;
    bool m_hover = false;
};
