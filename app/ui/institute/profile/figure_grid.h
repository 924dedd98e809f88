#pragma once
// Equal tiles in a grid whose columns follow the width it is given: `wide`
// columns above `breakAt` px, `narrow` ones at or below it; tiles are 8 px
// apart both ways and `aspect` times as wide as they are high.

#include <QList>
#include <QWidget>

namespace ilv {

class FigureGrid : public QWidget {
public:
    struct Shape {
        int wide;
        int narrow;
        int breakAt = 520;
        double aspect = 1;
    };
    FigureGrid(const QList<QWidget *> &tiles, const Shape &shape, QWidget *parent = nullptr);

    int columnsFor(int width) const { return width > shape_.breakAt ? shape_.wide : shape_.narrow; }
    int columns() const { return columnsFor(width()); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override { return {400, heightForWidth(400)}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    int _tileH(int w) const;

    QList<QWidget *> tiles_;
    Shape shape_;
};

} // namespace ilv
