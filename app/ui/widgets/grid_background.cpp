#include "ui/widgets/grid_background.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>

namespace ilv {

namespace {

// The colour `stroke` gives over `below`, computed by the raster engine
// itself so it matches a blended stroke to the bit.
QColor over(QColor below, QColor stroke)
{
    QImage img(64, 1, QImage::Format_RGB32);
    img.fill(below);
    QPainter p(&img);
    p.fillRect(QRect(0, 0, 64, 1), stroke);
    p.end();
    return img.pixelColor(32, 0);
}

} // namespace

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

GridPainter::Shades GridPainter::shades(QColor paper) const
{
    Shades s;
    s.paper = paper;
    s.minor = over(paper, minorColor());
    s.major = over(paper, majorColor());
    for (int v = 0; v < 2; ++v)
        for (int h = 0; h < 2; ++h)
            s.cross[v][h] = over(v ? s.major : s.minor, h ? majorColor() : minorColor());
    return s;
}

void GridPainter::paint(QPainter &painter, const QRect &area, QPoint origin, const Shades &s)
{
    painter.fillRect(area, s.paper);
    // One logical pixel from each position, so lines stay crisp at any ratio.
    const QList<GridLine> cols = lines(area.width() - 1, origin.x() + area.x());
    const QList<GridLine> rows = lines(area.height() - 1, origin.y() + area.y());
    for (const GridLine &c : cols)
        painter.fillRect(QRect(area.x() + c.pos, area.y(), 1, area.height()), c.major ? s.major : s.minor);
    for (const GridLine &r : rows) {
        const int y = area.y() + r.pos;
        painter.fillRect(QRect(area.x(), y, area.width(), 1), r.major ? s.major : s.minor);
        for (const GridLine &c : cols)
            painter.fillRect(QRect(area.x() + c.pos, y, 1, 1), s.cross[c.major][r.major]);
    }
}

void GridTile::paint(QPainter &painter, const QRect &area, QPoint origin, const GridPainter::Shades &shades)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    if (ratio != std::floor(ratio) || ratio < 1) {
        GridPainter::paint(painter, area, origin, shades);
        return;
    }
    // One period each way: the picture stays under the allocator's own-pages
    // threshold at a ratio of 1 and costs a quarter of the memory of two.
    const int side = kPeriod;
    if (tile_.isNull() || tile_.devicePixelRatio() != ratio || !(shades_ == shades)) {
        tile_ = QPixmap(QSize(side, side) * ratio);
        tile_.setDevicePixelRatio(ratio);
        QPainter p(&tile_);
        GridPainter::paint(p, QRect(0, 0, side, side), QPoint(), shades);
        p.end();
        shades_ = shades;
    }
    // Copies of the tile, each a plain copy of its pixels: a tiled fill of
    // an area this tall is spread over a pool of threads, started for it.
    const auto within = [side](int v) { return ((v % side) + side) % side; };
    const int left = area.x() - within(origin.x() + area.x());
    const int top = area.y() - within(origin.y() + area.y());
    for (int y = top; y <= area.bottom(); y += side)
        for (int x = left; x <= area.right(); x += side) {
            const QRect piece = QRect(x, y, side, side).intersected(area);
            const QRectF from(QPointF(piece.topLeft() - QPoint(x, y)) * ratio, QSizeF(piece.size()) * ratio);
            painter.drawPixmap(piece.topLeft(), tile_, from);
        }
}

bool GridPainter::shouldRepaint(const GridPainter &old) const { return old.line_ != line_ || old.dark_ != dark_; }

GridBackground::GridBackground(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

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
    if (!painter_ || painter.shouldRepaint(*painter_) || shades_.paper != b.paper) {
        painter_ = painter;
        shades_ = painter.shades(b.paper);
    }
    const QPoint origin = window() == this ? QPoint() : mapTo(window(), QPoint());
    tile_.paint(p, e->rect(), origin, shades_);
}

} // namespace ilv
