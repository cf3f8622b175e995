#include "shell/AccountBox.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QToolTip>

namespace {

// The code of an account's text: what stands before its first blank.
QString codeOf(const QString& text)
{
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    return blank < 0 ? text : text.left(blank);
}

// The least width of the text's room that shows the code whole with the "…" after it.
int codeRoom(const QString& text, const QFontMetrics& fm)
{
    return fm.horizontalAdvance(codeOf(text) + QChar(0x2026)) + 2;
}

// An edit box's room for its text, as the edit lays it out.
QRect editTextRoom(const QLineEdit* box, QStyleOptionFrame* panel)
{
    panel->initFrom(box);
    panel->rect = box->rect();
    panel->lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, panel, box) : 0;
    panel->midLineWidth = 0;
    panel->state |= QStyle::State_Sunken;
    if (box->isReadOnly()) panel->state |= QStyle::State_ReadOnly;
    panel->features = QStyleOptionFrame::None;
    const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, panel, box);
    constexpr int sideMargin = 2, topMargin = 1; // the edit's own margins around its text
    return contents.marginsRemoved(box->textMargins()).adjusted(sideMargin, topMargin, -sideMargin, -topMargin);
}

// A list's room for its current text, as the style draws it.
QRect comboTextRoom(const QStyleOptionComboBox& option, const QWidget* box)
{
    return box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box)
        .adjusted(1, 0, -1, 0);
}

QStyleOptionComboBox comboOption(const QComboBox* box)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    option.currentText = box->currentText();
    option.subControls = QStyle::SC_All;
    return option;
}

// Draws a list's current text as an account is shown; the rest as the application's style draws it.
class CodeFirstStyle : public QProxyStyle {
public:
    CodeFirstStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        if (element != CE_ComboBoxLabel || !combo || combo->editable) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionComboBox shown(*combo);
        shown.currentText = accountShown(combo->currentText, combo->fontMetrics,
                                         comboTextRoom(*combo, widget).width());
        QProxyStyle::drawControl(element, &shown, painter, widget);
    }
};

QStyle* codeFirstStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new CodeFirstStyle;
        style->setParent(qApp);
    }
    return style;
}

// Keeps a box's least width at its code's and shows the whole text where the box shows part of it.
class CodeFirst : public QObject {
public:
    CodeFirst(QWidget* box) : QObject(box), m_box(box), m_designed(box->minimumWidth()) { keepCodeRoom(); }

    void keepCodeRoom()
    {
        const QString text = wholeText();
        const int frame = m_box->width() - textRoom().width(); // the box's width around its text's room
        const int least = text.isEmpty() ? 0 : codeRoom(text, m_box->fontMetrics()) + frame;
        m_box->setMinimumWidth(qMax(m_designed, least));
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::Paint: return paintEdit();
        case QEvent::ToolTip:
            if (!isCut()) return false;
            QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), wholeText(), m_box);
            return true;
        case QEvent::FontChange:
        case QEvent::StyleChange: keepCodeRoom(); return false;
        default: return false;
        }
    }

private:
    QString wholeText() const
    {
        if (auto* edit = qobject_cast<QLineEdit*>(m_box)) return edit->text();
        return static_cast<QComboBox*>(m_box.data())->currentText();
    }

    QRect textRoom() const
    {
        if (auto* edit = qobject_cast<QLineEdit*>(m_box)) {
            QStyleOptionFrame panel;
            return editTextRoom(edit, &panel);
        }
        return comboTextRoom(comboOption(static_cast<QComboBox*>(m_box.data())), m_box);
    }

    bool isCut() const { return m_box->fontMetrics().horizontalAdvance(wholeText()) > textRoom().width(); }

    // An edit box whose text does not fit is drawn showing its start; one showing a selection is left to
    // the edit (the selection scrolls it as the user drags).
    bool paintEdit()
    {
        auto* edit = qobject_cast<QLineEdit*>(m_box);
        if (!edit || edit->hasSelectedText() || (edit->hasFocus() && !edit->isReadOnly()) || !isCut()) return false;
        QStyleOptionFrame panel;
        const QRect room = editTextRoom(edit, &panel);
        QPainter p(edit);
        edit->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, edit);
        p.setClipRect(room);
        p.setPen(edit->palette().color(edit->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
        const QString shown = accountShown(edit->text(), edit->fontMetrics(), room.width());
        p.drawText(room, Qt::AlignLeft | Qt::AlignVCenter, shown);
        return true;
    }

    QPointer<QWidget> m_box;
    int m_designed; // the least width the screen gave the box
};

} // namespace

QString accountShown(const QString& text, const QFontMetrics& fm, int width)
{
    if (fm.horizontalAdvance(text) <= width) return text;
    return fm.elidedText(text, Qt::ElideRight, width);
}

void showsAccount(QLineEdit* box)
{
    auto* rule = new CodeFirst(box);
    box->installEventFilter(rule);
    QObject::connect(box, &QLineEdit::textChanged, rule, [rule] { rule->keepCodeRoom(); });
}

void showsAccount(QComboBox* box)
{
    box->setStyle(codeFirstStyle());
    auto* rule = new CodeFirst(box);
    box->installEventFilter(rule);
    QObject::connect(box, &QComboBox::currentTextChanged, rule, [rule] { rule->keepCodeRoom(); });
}
