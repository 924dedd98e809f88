/*
 * Drops a mouse press that follows another too closely in time and place but lands on a different
 * widget. The listener registered in the constructor runs eventFilter, which judges a press when
 * its QWindow receives it and the release when it reaches a widget. The two are linked by
 * dropped_, kept per button.
 */
#include "ui/widgets/click_guard.h"

#include "ui/widgets/app_filter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>

namespace ilv {

ClickGuard::ClickGuard(QObject *parent) : QObject(parent)
{
    filter_ = AppFilter::get();
    filter_->listen(AppFilter::Order::guard, this, [this](QObject *w, QEvent *e) { return eventFilter(w, e); });
}

ClickGuard::~ClickGuard()
{
    // The filter may be destroyed first; the QPointer is then null and there is nothing to
    // unregister from.
    if (filter_)
        filter_->stopListening(this);
}

QWidget *ClickGuard::targetAt(QWindow *window, const QPointF &pos)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *top : windows)
        if (top->windowHandle() == window) {
            QWidget *child = top->childAt(pos.toPoint());
            return child ? child : top;
        }
    return nullptr;
}

bool ClickGuard::eventFilter(QObject *watched, QEvent *e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *window = qobject_cast<QWindow *>(watched);
        if (!window)
            return false; // a widget's copy: decided when the window had it
        auto *me = static_cast<QMouseEvent *>(e);
        // The press that makes a double click reaches no widget: the double
        // click that follows stands for it.
        if (e->type() == QEvent::MouseButtonPress && me->flags().testFlag(Qt::MouseEventCreatedDoubleClick))
            return false;
        dropped_.setFlag(me->button(), false);
        QWidget *target = targetAt(window, me->position());
        const quint64 time = me->timestamp();
        // Timestamps are unsigned, so time >= time_ must come before the subtraction, which would
        // otherwise wrap to a huge gap.
        const bool soon = pressed_ && time >= time_ && time - time_ <= quint64(QApplication::doubleClickInterval());
        const bool near =
            (me->globalPosition() - at_).manhattanLength() <= QGuiApplication::styleHints()->startDragDistance();
        // If the earlier target has been deleted, its QPointer is null and differs from the widget
        // now under the pointer.
        const bool drop = soon && near && target != target_;
        pressed_ = true;
        // Place and time move on even for a dropped press, while target_ does not. With a 400 ms
        // interval, presses at 0, 300 and 600 ms form one burst: the third is measured from the
        // second.
        at_ = me->globalPosition();
        time_ = time;
        if (!drop) {
            target_ = target;
            return false;
        }
        dropped_.setFlag(me->button());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(e);
        // The window's own bookkeeping of the release still runs.
        if (!watched->isWidgetType() || !dropped_.testFlag(me->button()))
            return false;
        dropped_.setFlag(me->button(), false);
        return true;
    }
    default: return false;
    }
}

} // namespace ilv
