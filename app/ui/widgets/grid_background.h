#pragma once
// The backdrop under every screen: `paper` and, when the grid setting is
// on, a graph-paper grid anchored to the window's top-left corner.

#include "theme/tokens.h"

#include <QPixmap>
#include <QWidget>

#include <optional>

namespace ilv {

class GridPainter {
public:
    static constexpr int kStep = 26;
    static constexpr int kMajorEvery = 5;

    struct GridLine {
        int pos;
        bool major;
        friend bool operator==(const GridLine &, const GridLine &) = default;
    };

    // The opaque colours the strokes give over one paper: a line over the
    // paper, and a horizontal line where it crosses a vertical one
    // (cross[vertical major][horizontal major]).
    struct Shades {
        QColor paper;
        QColor minor;
        QColor major;
        QColor cross[2][2];
        bool operator==(const Shades &) const = default;
    };

    GridPainter(QColor line, bool dark) : line_(line), dark_(dark) {}

    // The lines across an extent: 0, 26, 52, ... up to and including it.
    static QList<GridLine> lines(int extent, int offset = 0);
    QColor minorColor() const;
    QColor majorColor() const;
    Shades shades(QColor paper) const;
    // Paints paper and grid over `area` of a widget whose top-left corner
    // lies at `origin` in the window, in opaque colours only: the picture of
    // the strokes blended over the paper, without blending anything.
    static void paint(QPainter &painter, const QRect &area, QPoint origin, const Shades &shades);
    bool shouldRepaint(const GridPainter &old) const;

private:
    QColor line_;
    bool dark_;
};

// The grid repeats every kStep * kMajorEvery logical pixels both ways: a
// picture of that period, painted once, covers any area with the very pixels
// GridPainter::paint gives, at a fraction of its cost. At a ratio that puts
// the period off the device's pixels it paints directly.
class GridTile {
public:
    static constexpr int kPeriod = GridPainter::kStep * GridPainter::kMajorEvery;

    void paint(QPainter &painter, const QRect &area, QPoint origin, const GridPainter::Shades &shades);

private:
    QPixmap tile_;
    GridPainter::Shades shades_; // the tile's
};

class GridBackground : public QWidget {
    Q_OBJECT
public:
    explicit GridBackground(QWidget *parent = nullptr);

    // The content, laid over the whole area; owned by this widget.
    void setChild(QWidget *child);
    QWidget *child() const { return child_; }
    bool showGrid() const { return showGrid_; }
    void setShowGrid(bool show);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QWidget *child_ = nullptr;
    bool showGrid_ = true;
    // The shades of the last painter and paper.
    std::optional<GridPainter> painter_;
    GridPainter::Shades shades_;
    GridTile tile_;
};

} // namespace ilv
