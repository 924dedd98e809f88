#pragma once
// Tiles in columns that depend on the width, each tile as wide as `aspect`
// (of its column count) times its height, `gap` apart both ways. A handful of
// tiles is added for good; a long run of them is made only near the screen.
//
//     auto *grid = new LazyTileGrid([](int w) { return w > 520 ? 3 : 1; },
//                                   [](int) { return 2.4; });
//     grid->setTiles(staff.size(), [&](int i) { return new StaffTile(staff[i]); });

#include "ui/widgets/lazy_area.h"

#include <QRect>
#include <QSize>

#include <functional>
#include <utility>

namespace ilv {

class LazyTileGrid : public LazyArea {
    Q_OBJECT
public:
    using Columns = std::function<int(int width)>;
    using Aspect = std::function<double(int columns)>;

    LazyTileGrid(Columns columns, Aspect aspect, int gap = 8, QWidget *parent = nullptr);
    // Takes the tile over.
    void addTile(QWidget *tile);
    // `count` tiles, each made by `make` while it lies near the screen.
    void setTiles(int count, Make make) { resetItems(count, std::move(make)); }
    // The tiles made now.
    QList<QWidget *> tiles() const { return madeItems(); }
    int columns() const { return columns_(width()); }

    QSize sizeHint() const override { return {600, heightForWidth(600)}; }

protected:
    QRect itemRect(int index, int width) const override;
    int contentHeight(int width) const override;
    std::pair<int, int> itemsWithin(int top, int bottom, int width) const override;

private:
    int _tileWidth(int w) const;
    int _tileHeight(int w) const;
    Columns columns_;
    Aspect aspect_;
    int gap_;
};

} // namespace ilv
