/*
 * Places equal tiles by hand: the width picks the columns, and heightForWidth() and resizeEvent()
 * both use _tileH(), so the height asked for matches the rows laid out.
 */
#include "ui/institute/profile/figure_grid.h"

#include <QtMath>

namespace ilv {

namespace {
constexpr int kGap = 8;
}

FigureGrid::FigureGrid(const QList<QWidget *> &tiles, const Shape &shape, QWidget *parent)
    : QWidget(parent), tiles_(tiles), shape_(shape)
{
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    for (QWidget *t : tiles_)
        t->setParent(this);
}

int FigureGrid::_tileH(int w) const
{
    const int c = columnsFor(w);
    return qRound((w - (c - 1) * kGap) / qreal(c) / shape_.aspect);
}

int FigureGrid::heightForWidth(int w) const
{
    if (tiles_.isEmpty())
        return 0;
    const int c = columnsFor(w);
    // Rounds up: 7 tiles in 3 columns take (7 + 2) / 3 = 3 rows.
    const int rows = int((tiles_.size() + c - 1) / c);
    return rows * _tileH(w) + (rows - 1) * kGap;
}

void FigureGrid::resizeEvent(QResizeEvent *)
{
    const int c = columns();
    const qreal tw = (width() - (c - 1) * kGap) / qreal(c);
    const int th = _tileH(width());
    for (int i = 0; i < tiles_.size(); ++i) {
        const int x = qRound((i % c) * (tw + kGap));
        // Rounding each edge from its exact position keeps rounding errors from adding up along a
        // row.
        const int x2 = qRound((i % c) * (tw + kGap) + tw);
        tiles_[i]->setGeometry(x, (i / c) * (th + kGap), x2 - x, th);
    }
}

} // namespace ilv
