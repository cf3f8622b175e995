#include "shell/ClickRules.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

namespace {

class OfferedSelection : public QObject {
public:
    explicit OfferedSelection(QLineEdit* box) : QObject(box), m_box(box) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::FocusIn:
            m_armed = true;
            return false;
        case QEvent::FocusOut:
            m_armed = false;
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* m = static_cast<QMouseEvent*>(e);
            const bool offered = m_armed && m->button() == Qt::LeftButton && m->modifiers() == Qt::NoModifier &&
                                 !m_box->text().isEmpty() && m_box->selectedText() == m_box->text();
            m_armed = false;
            // The press would place the caret and drop the selection; the release and any move while the
            // button is down go with it.
            m_swallowing = offered;
            return offered;
        }
        case QEvent::MouseMove:
            return m_swallowing;
        case QEvent::MouseButtonRelease:
            if (!m_swallowing) return false;
            m_swallowing = false;
            return true;
        default:
            return false;
        }
    }

private:
    QLineEdit* m_box;
    bool m_armed = false;
    bool m_swallowing = false;
};

// The widget a click at `global` gives the focus to, as the application gives it: the widget under it or
// the nearest of its parents that takes the focus on a click.
QWidget* clickFocusTarget(QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) return w;
        if (w->isWindow()) break;
    }
    return nullptr;
}

void takeKeyboard(QWidget* under, const QPoint& global)
{
    // Not while another popup is open, nor into a window a modal one blocks.
    const QWidget* modal = QApplication::activeModalWidget();
    if (!under->isVisible() || QApplication::activePopupWidget() || (modal && modal != under->window())) return;
    // As a click would: its window active again (the popup may have held the activation).
    if (!under->window()->isActiveWindow()) under->window()->activateWindow();
    // On a grid's cell: that cell becomes the current one (a cell being edited left as a click leaves it).
    if (auto* view = qobject_cast<QAbstractItemView*>(under->parentWidget()); view && under == view->viewport()) {
        const QModelIndex clicked = view->indexAt(under->mapFromGlobal(global));
        if (clicked.isValid() && clicked != view->currentIndex()) view->setCurrentIndex(clicked);
        const QWidget* focus = QApplication::focusWidget();
        if (focus != view && !view->isAncestorOf(focus)) view->setFocus(Qt::MouseFocusReason);
        return;
    }
    if (QWidget* target = clickFocusTarget(under)) target->setFocus(Qt::MouseFocusReason);
}

class ClosingClick : public QObject {
public:
    explicit ClosingClick(QWidget* popup) : QObject(popup), m_popup(popup) { popup->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::MouseButtonPress) return false;
        const auto* m = static_cast<QMouseEvent*>(e);
        if (m_popup->rect().contains(m->position().toPoint())) return false;
        const QPoint global = m->globalPosition().toPoint();
        QPointer<QWidget> under = QApplication::widgetAt(global);
        if (!under || under->window() == m_popup) return false;
        // Once the popup has closed and given the focus back to the widget it came from.
        QMetaObject::invokeMethod(
            qApp, [under, global] { if (under) takeKeyboard(under, global); }, Qt::QueuedConnection);
        return false;
    }

private:
    QWidget* m_popup;
};

} // namespace

void keepOfferedSelection(QLineEdit* box) { new OfferedSelection(box); }

void keyboardFollowsClosingClick(QWidget* popup) { new ClosingClick(popup); }
