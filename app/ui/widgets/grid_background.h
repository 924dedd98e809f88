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

    GridPainter(QColor line, bool dark) : line_(line), dark_(dark) {}

    // The lines across an extent: 0, 26, 52, ... up to and including it.
    static QList<GridLine> lines(int extent, int offset = 0);
    QColor minorColor() const;
    QColor majorColor() const;
    // Paints the grid of an area of `size` whose top-left corner lies at
    // `origin` in the window.
    void paint(QPainter &painter, QSize size, QPoint origin = {}) const;
    bool shouldRepaint(const GridPainter &old) const;

private:
    QColor line_;
    bool dark_;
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
    // How often the grid was drawn afresh (not just copied).
    int gridRenders() const { return renders_; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    QWidget *child_ = nullptr;
    bool showGrid_ = true;
    QPixmap cache_;
    std::optional<GridPainter> cachedPainter_;
    QPoint cachedOrigin_;
    QColor cachedPaper_;
    qreal cachedRatio_ = 0;
    int renders_ = 0;
};

} // namespace ilv
