#pragma once
// A card under a cover band: `surface` with a 1-px `line` border, the band
// in `accent` across its top with a caption at its right end, and an avatar
// of the name overlapping the band's lower edge. The owner lays its content
// out below the avatar (contentTop()).
//
//     auto *card = new CoverCard(name, {.band = 56, .avatar = 54});
//     auto *l = new QVBoxLayout(card);
//     l->setContentsMargins(16, card->contentTop() + 6, 16, 16);

#include "theme/tokens.h"

#include <QWidget>

namespace ilv {

class Avatar;

struct CoverStyle {
    int band = 64;
    int avatar = 56;
    qreal captionSize = TextSize::caption;
    qreal captionOpacity = 0.8;
};

class CoverCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOverlap = 22;
    static constexpr int kInset = 16;

    CoverCard(const QString &name, const CoverStyle &style, QWidget *parent = nullptr);

    // The avatar's lower edge.
    int contentTop() const { return style_.band - kOverlap + style_.avatar; }
    Avatar *avatar() const { return avatar_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    CoverStyle style_;
    Avatar *avatar_;
};

} // namespace ilv
