#include "ui/widgets/side_strip.h"

#include "theme/tokens.h"
#include "ui/widgets/ilv_icon.h"

#include <QApplication>
#include <algorithm>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

namespace ilv {

namespace {
// Room kept beside an item scrolled into view.
constexpr int kKeepMargin = 24;

// The round arrow at an end: `surface` with a `line` ring and a `muted`
// chevron, pointing the way more of the row lies.
class EdgeCue : public QWidget {
public:
    static constexpr int kSize = 20;

    EdgeCue(bool end, QScrollBar *bar, QWidget *parent) : QWidget(parent), end_(end), bar_(bar)
    {
        setObjectName(end ? QStringLiteral("StripMoreAfter") : QStringLiteral("StripMoreBefore"));
        setFixedSize(kSize, kSize);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const BrandTokens &b = BrandContext::brand(this);
        p.setPen(QPen(b.line, 1));
        p.setBrush(b.surface);
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        paintIcon(p, Icon::chevronRight, QRectF(4, 4, kSize - 8, kSize - 8), b.muted, end_ ? 0 : 180);
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        if (e->button() != Qt::LeftButton) {
            e->ignore();
            return;
        }
        const int page = std::max(40, bar_->pageStep() * 2 / 3);
        bar_->setValue(bar_->value() + (end_ ? page : -page));
        e->accept();
    }

private:
    bool end_;
    QScrollBar *bar_;
};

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
    QScrollBar *bar = horizontalScrollBar();
    cues_[0] = new EdgeCue(false, bar, this);
    cues_[1] = new EdgeCue(true, bar, this);
    connect(bar, &QScrollBar::valueChanged, this, &SideStrip::_placeCues);
    connect(bar, &QScrollBar::rangeChanged, this, &SideStrip::_placeCues);
    // Tab, a click or a screen's own focus call may land on an item out of
    // view: the focused item is brought into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && widget() && widget()->isAncestorOf(now))
            ensureWidgetVisible(now, kKeepMargin, 0);
    });
}

QRect SideStrip::visibleRow() const
{
    if (!widget())
        return {};
    return QRect(widget()->mapFrom(viewport(), QPoint(0, 0)), viewport()->size());
}

void SideStrip::_placeCues()
{
    const QScrollBar *bar = horizontalScrollBar();
    const bool more[2] = {bar->value() > bar->minimum(), bar->value() < bar->maximum()};
    const int y = (height() - EdgeCue::kSize) / 2;
    cues_[0]->move(0, y);
    cues_[1]->move(width() - EdgeCue::kSize, y);
    for (int i = 0; i < 2; ++i) {
        cues_[i]->setVisible(more[i]);
        if (more[i])
            cues_[i]->raise();
    }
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
    _placeCues();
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
        if (!kept_ || !widget() || !widget()->isAncestorOf(kept_))
            return;
        // The least scroll that shows the item, whatever the strip showed
        // before: an item that fits from the start leaves the start in
        // view (a resize through a narrower width keeps nothing cut).
        const QRect item(kept_->mapTo(widget(), QPoint(0, 0)), kept_->size());
        QScrollBar *bar = horizontalScrollBar();
        const int least = item.right() + 1 + kKeepMargin - viewport()->width();
        const int most = item.left() - kKeepMargin;
        bar->setValue(std::max(0, std::min(least, std::max(0, most))));
    });
}

} // namespace ilv
