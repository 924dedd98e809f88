#pragma once
// Equal tiles in a grid whose columns follow the width it is given: `wide`
// columns above `breakAt` px, `narrow` ones at or below it; tiles are 8 px
// apart both ways and `aspect` times as wide as they are high.
//
//     auto *grid = new FigureGrid(tiles, {.wide = 4, .narrow = 2, .aspect = 1.9});
//     auto *counts = new FigureGrid(tiles, {.wide = 3, .narrow = 2, .breakAt = 420, .aspect = 2.2, .whole = true});

#include <QList>
#include <QWidget>

namespace ilv {

class FigureGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 8;

    struct Shape {
        int wide;
        int narrow;
        int breakAt = 520;
        double aspect = 1;
        // The aspect in a single column (0: `aspect`).
        double singleAspect = 0;
        // Tiles of whole pixels from the left edge, the width's rest left
        // over, rather than tiles spread over the whole width.
        bool whole = false;
        // A tile's height cut to whole pixels rather than rounded.
        bool cutHeight = false;
        // The width its size hints are given at; no minimum without one.
        int hintWidth = 400;
        int minWidth = 0;
    };
    // Takes the tiles over.
    FigureGrid(const QList<QWidget *> &tiles, const Shape &shape, QWidget *parent = nullptr);

    int columnsFor(int width) const { return width > shape_.breakAt ? shape_.wide : shape_.narrow; }
    int columns() const { return columnsFor(width()); }
    // Fixes the columns whatever the width (the owner measures a width of
    // its own).
    void setColumns(int columns);
    const QList<QWidget *> &tiles() const { return tiles_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override { return {shape_.hintWidth, heightForWidth(shape_.hintWidth)}; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    qreal _tileW(int w) const;
    int _tileH(int w) const;

    QList<QWidget *> tiles_;
    Shape shape_;
};

} // namespace ilv
