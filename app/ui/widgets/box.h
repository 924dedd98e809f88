#pragma once
// A rounded box with a 1-px border; its layout's margins are the space
// inside. paintBox draws the same box for painted elements.
//
//     auto *row = new Box(ColorRole::surface);            // Radius::box, `line` border
//     paintBox(p, rect, Radius::box, b.surface, b.line);  // inside a paintEvent

#include "theme/spacing.h"
#include "theme/tokens.h"

#include <QWidget>

class QPainter;

namespace ilv {

class Box : public QWidget {
    Q_OBJECT
public:
    explicit Box(ColorRole fill = ColorRole::sunken, qreal radius = Radius::box, ColorRole border = ColorRole::line,
                 QWidget *parent = nullptr);
    void setFill(ColorRole fill);
    void setBorder(ColorRole border);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    ColorRole fill_;
    ColorRole border_;
    qreal radius_;
};

// Draws a rounded box with a 1-px border inside `rect`, crisp at any ratio.
void paintBox(QPainter &p, const QRectF &rect, qreal radius, const QColor &fill, const QColor &border,
              qreal borderWidth = 1);

} // namespace ilv
