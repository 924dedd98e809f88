/*
 * Lays equal tiles out row by row, with the column count and aspect ratio coming from the caller's
 * functions. Nothing is cached: each answer is worked out from the width passed in, so the
 * rectangles, the total height and the visible range agree when asked for the same width.
 */
#include "ui/widgets/lazy_tile_grid.h"

#include <QtGlobal>

namespace ilv {

LazyTileGrid::LazyTileGrid(Columns columns, Aspect aspect, int gap, QWidget *parent)
    : LazyArea(parent), columns_(std::move(columns)), aspect_(std::move(aspect)), gap_(gap)
{
}

void LazyTileGrid::addTile(QWidget *tile) { addKeptItem(tile); }

int LazyTileGrid::_tileWidth(int w) const
{
    const int cols = qMax(1, columns_(w));
    return qMax(0, (w - (cols - 1) * gap_) / cols);
}

int LazyTileGrid::_tileHeight(int w) const { return qRound(_tileWidth(w) / aspect_(qMax(1, columns_(w)))); }

QRect LazyTileGrid::itemRect(int index, int width) const
{
    const int cols = qMax(1, columns_(width));
    const int tw = _tileWidth(width);
    const int th = _tileHeight(width);
    return {(index % cols) * (tw + gap_), (index / cols) * (th + gap_), tw, th};
}

int LazyTileGrid::contentHeight(int width) const
{
    const int cols = qMax(1, columns_(width));
    const qint64 rows = (qint64(count()) + cols - 1) / cols;
    return int(qMin<qint64>(rows * _tileHeight(width) + (rows - 1) * gap_, QWIDGETSIZE_MAX));
}

std::pair<int, int> LazyTileGrid::itemsWithin(int top, int bottom, int width) const
{
    if (bottom < 0 || count() == 0)
        return {0, 0};
    const int cols = qMax(1, columns_(width));
    const int step = qMax(1, _tileHeight(width) + gap_);
    const qint64 firstRow = qMax(0, top) / step;
    // The end is exclusive, hence the extra row. With 7 tiles in 3 columns and a step of 89, 100
    // to 200 starts at row 1 and ends before row 3, so tiles 3 up to, not including, 7.
    const qint64 lastRow = qMax(0, bottom) / step + 1;
    return {int(qMin<qint64>(firstRow * cols, count())), int(qMin<qint64>(lastRow * cols, count()))};
}

} // namespace ilv
