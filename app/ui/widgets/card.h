#pragma once
// The card: a surface with a 1-px border and rounded corners.
//
//     auto *card = new Card;
//     card->setFill(ColorRole::sunken);

#include "theme/spacing.h"
#include "theme/tokens.h"

#include <QFrame>

namespace ilv {

// A card: `surface`, 1-px `line` border, corner radius 10.
class Card : public QFrame {
    Q_OBJECT
public:
    explicit Card(QWidget *parent = nullptr);
    void setFill(ColorRole fill)
    {
        fill_ = fill;
        update();
    }
    void setBorder(ColorRole border)
    {
        border_ = border;
        update();
    }
    void setRadius(qreal r)
    {
        radius_ = r;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    ColorRole fill_ = ColorRole::surface;
    ColorRole border_ = ColorRole::line;
    qreal radius_ = Radius::panel;
};

} // namespace ilv
