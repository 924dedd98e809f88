#include "ui/widgets/side_strip.h"

#include <QEvent>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

namespace ilv {

namespace {
// Room kept beside an item scrolled into view.
constexpr int kKeepMargin = 24;
} // namespace

SideStrip::SideStrip(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

void SideStrip::keepInView(QWidget *item)
{
    kept_ = item;
    _scheduleKeep();
}

void SideStrip::wheelEvent(QWheelEvent *e)
{
    // Pixels from a touchpad as they come; a wheel's notch (120) moves 60 px.
    const QPoint d = e->pixelDelta().isNull() ? e->angleDelta() / 2 : e->pixelDelta();
    const int step = d.x() != 0 ? d.x() : d.y();
    QScrollBar *bar = horizontalScrollBar();
    const int before = bar->value();
    bar->setValue(before - step);
    if (bar->value() != before)
        e->accept();
    else
        e->ignore();
}

void SideStrip::resizeEvent(QResizeEvent *e)
{
    QScrollArea::resizeEvent(e);
    _scheduleKeep();
}

bool SideStrip::eventFilter(QObject *watched, QEvent *e)
{
    // The scroll area already watches its row.
    if (watched == widget() && (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest))
        _scheduleKeep();
    return QScrollArea::eventFilter(watched, e);
}

void SideStrip::_scheduleKeep()
{
    if (keepScheduled_ || !kept_)
        return;
    keepScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        keepScheduled_ = false;
        if (kept_ && widget() && widget()->isAncestorOf(kept_))
            ensureWidgetVisible(kept_, kKeepMargin, 0);
    });
}

} // namespace ilv
