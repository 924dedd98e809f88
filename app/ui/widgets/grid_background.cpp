#include "ui/widgets/grid_background.h"

#include <QPainter>
#include <QResizeEvent>

#include "ui/widgets/ilv_icon.h"

namespace ilv {

QList<GridPainter::GridLine> GridPainter::lines(int extent, int offset)
{
    // Window coordinates: line i stands at i * kStep; `offset` is where the
    // area starts in the window.
    QList<GridLine> out;
    if (extent < 0)
        return out;
    int i = offset > 0 ? (offset + kStep - 1) / kStep : 0;
    for (;; ++i) {
        const int pos = i * kStep - offset;
        if (pos > extent)
            break;
        out.append({pos, i % kMajorEvery == 0});
    }
    return out;
}

QColor GridPainter::minorColor() const
{
    QColor c = line_;
    c.setAlphaF(dark_ ? 0.30 : 0.45);
    return c;
}

QColor GridPainter::majorColor() const
{
    QColor c = line_;
    c.setAlphaF(dark_ ? 0.55 : 0.80);
    return c;
}

void GridPainter::paint(QPainter &painter, QSize size, QPoint origin) const
{
    const QColor minor = minorColor();
    const QColor major = majorColor();
    // One logical pixel from each position, so lines stay crisp at any ratio.
    for (const GridLine &l : lines(size.width(), origin.x()))
        painter.fillRect(QRect(l.pos, 0, 1, size.height()), l.major ? major : minor);
    for (const GridLine &l : lines(size.height(), origin.y()))
        painter.fillRect(QRect(0, l.pos, size.width(), 1), l.major ? major : minor);
}

bool GridPainter::shouldRepaint(const GridPainter &old) const { return old.line_ != line_ || old.dark_ != dark_; }

GridBackground::GridBackground(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void GridBackground::setChild(QWidget *child)
{
    if (child_ == child)
        return;
    delete child_;
    child_ = child;
    if (child_) {
        child_->setParent(this);
        child_->setGeometry(rect());
        child_->show();
    }
}

void GridBackground::setShowGrid(bool show)
{
    if (show == showGrid_)
        return;
    showGrid_ = show;
    update();
}

void GridBackground::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (child_)
        child_->setGeometry(rect());
}

void GridBackground::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    const BrandTokens &b = BrandContext::brand(this);
    if (!showGrid_) {
        p.fillRect(e->rect(), b.paper);
        return;
    }
    const GridPainter painter(b.line, b.dark);
    const qreal ratio = paintRatio(p);
    const QPoint origin = window() == this ? QPoint() : mapTo(window(), QPoint());
    const bool stale = !cachedPainter_ || painter.shouldRepaint(*cachedPainter_) ||
                       cache_.deviceIndependentSize().toSize() != size() || cachedRatio_ != ratio ||
                       cachedOrigin_ != origin || cachedPaper_ != b.paper;
    if (stale) {
        QPixmap pm(size() * ratio);
        pm.setDevicePixelRatio(ratio);
        pm.fill(b.paper);
        QPainter gp(&pm);
        painter.paint(gp, size(), origin);
        gp.end();
        cache_ = pm;
        cachedPainter_ = painter;
        cachedRatio_ = ratio;
        cachedOrigin_ = origin;
        cachedPaper_ = b.paper;
        ++renders_;
    }
    p.drawPixmap(e->rect(), cache_, QRectF(QPointF(e->rect().topLeft()) * ratio, QSizeF(e->rect().size()) * ratio));
}

} // namespace ilv
