#pragma once
// A rounded box with a 1-px border; its layout's margins are the space
// inside.
//
//     auto *row = new Box(ColorRole::surface);      // radius 8, `line` border

#include "theme/tokens.h"

#include <QWidget>

namespace ilv {

class Box : public QWidget {
    Q_OBJECT
public:
    explicit Box(ColorRole fill = ColorRole::sunken, qreal radius = 8, ColorRole border = ColorRole::line,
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

} // namespace ilv
