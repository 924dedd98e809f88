#pragma once
// A tappable row laid out by its own layout (labels inside it take no
// clicks): hover and press shading, the focus ring, named by setText(). A
// card's header is one, and so is a row that opens what lies below it.
//
//     auto *header = cardHeader(name, T::title(ColorRole::ink), new Tag(count, TagTone::quiet), open);

#include "theme/spacing.h"
#include "theme/tokens.h"
#include "ui/widgets/tappable.h"

#include <QLayout>

#include <optional>

namespace ilv {

class HeaderButton : public Tappable {
    Q_OBJECT
public:
    explicit HeaderButton(QWidget *parent = nullptr);
    void setRadius(qreal r) { radius_ = r; }
    // Draws the row as a box of its own (fill, line-coloured border).
    void setBox(std::optional<ColorRole> fill)
    {
        box_ = fill;
        update();
    }
    // The row is the top of a card with corners of `radius`: its shading
    // reaches the card's edges, square at the bottom while the card is open.
    void setCardTop(qreal radius)
    {
        cardTop_ = true;
        radius_ = radius;
    }
    void setOpenBelow(bool open)
    {
        openBelow_ = open;
        update();
    }

    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    int heightForWidth(int w) const override { return layout() ? layout()->totalHeightForWidth(w) : -1; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal radius_ = Radius::panel;
    std::optional<ColorRole> box_;
    bool cardTop_ = false;
    bool openBelow_ = false;
};

// The header of a card that opens: the title (up to two lines), `count`
// when given (a tag or a text; it takes no clicks), and the chevron of
// `chevron` px, open or closed.
HeaderButton *cardHeader(const QString &title, const TextStyle &style, QWidget *count, bool open, int chevron = 16);

} // namespace ilv
