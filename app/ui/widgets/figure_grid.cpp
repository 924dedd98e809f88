/*
 * Sizes and places equal tiles in rows. The width fixes the column count, which gives the tile
 * width and from that the tile height. heightForWidth and resizeEvent share these steps, so the
 * height asked for matches the rows laid out.
 */
#include "ui/widgets/figure_grid.h"

#include <QtMath>

#include <cmath>

namespace ilv {

FigureGrid::FigureGrid(const QList<QWidget *> &tiles, const Shape &shape, QWidget *parent)
    : QWidget(parent), tiles_(tiles), shape_(shape)
{
    QSizePolicy sp(shape_.whole ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    for (QWidget *t : tiles_)
        t->setParent(this);
}

qreal FigureGrid::_tileW(int w) const
{
    const int c = columnsFor(w);
    // Integer division drops the rest: 3 columns in 402 px give 386 / 3 = 128, with 2 px left
    // over.
    if (shape_.whole)
        return std::max(0, (w - (c - 1) * kGap) / c);
    return (w - (c - 1) * kGap) / qreal(c);
}

int FigureGrid::_tileH(int w) const
{
    const double aspect = columnsFor(w) == 1 && shape_.singleAspect > 0 ? shape_.singleAspect : shape_.aspect;
    const qreal h = _tileW(w) / aspect;
    return shape_.cutHeight ? int(h) : qRound(h);
}

int FigureGrid::heightForWidth(int w) const
{
    if (tiles_.isEmpty())
        return 0;
    const int c = columnsFor(w);
    // Rounds up: 7 tiles in 3 columns make (7 + 2) / 3 = 3 rows. The column count must not be 0.
    const int rows = int((tiles_.size() + c - 1) / c);
    return rows * _tileH(w) + (rows - 1) * kGap;
}

void FigureGrid::setColumns(int columns)
{
    if (shape_.wide == columns && shape_.narrow == columns)
        return;
    shape_.wide = shape_.narrow = columns;
    updateGeometry();
    // New columns may leave the size unchanged, which brings no resize event, so the tiles are
    // placed here; the handler ignores its argument.
    resizeEvent(nullptr);
}

QSize FigureGrid::minimumSizeHint() const
{
    return shape_.minWidth > 0 ? QSize(shape_.minWidth, heightForWidth(shape_.minWidth)) : QSize(0, 0);
}

void FigureGrid::resizeEvent(QResizeEvent *)
{
    const int c = columns();
    const qreal tw = _tileW(width());
    const int th = _tileH(width());
    for (int i = 0; i < tiles_.size(); ++i) {
        // Rounding both edges rather than the width keeps errors from adding up: 402 px in 3
        // columns gives 0 to 129, 137 to 265 and 273 to 402.
        const int x = qRound((i % c) * (tw + kGap));
        const int x2 = qRound((i % c) * (tw + kGap) + tw);
        tiles_[i]->setGeometry(x, (i / c) * (th + kGap), x2 - x, th);
    }
}

} // namespace ilv
