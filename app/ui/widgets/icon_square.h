#pragma once
// A rounded square holding an icon or a letter: a screen's or a card's mark.
// An IconSquareStyle says how it looks; screens keep theirs as named
// constants.
//
//     const IconSquareStyle kYearMark{.size = 38, .icon = 19};
//     auto *mark = new IconSquare(Icon::calendar, kYearMark);

#include "theme/spacing.h"
#include "theme/tokens.h"
#include "ui/widgets/ilv_icon.h"

#include <QWidget>

#include <optional>

namespace ilv {

struct IconSquareStyle {
    int size = 34;
    qreal radius = Radius::box;
    ColorRole fill = ColorRole::sunken;
    // The 1-px border; none draws none.
    std::optional<ColorRole> line = ColorRole::line;
    // The icon's side, centred, and its colour (the letter's too).
    qreal icon = 16;
    ColorRole ink = ColorRole::ink2;
    // The letter's face; its colour is `ink`.
    TextStyle letter = T::mono(ColorRole::ink2, TextSize::large, 800);
};

// The accent square with the content in onAccent.
IconSquareStyle accentSquare(int size, qreal icon);

// Takes no pointer: a press goes to what holds it.
class IconSquare : public QWidget {
    Q_OBJECT
public:
    IconSquare(Icon icon, const IconSquareStyle &style, QWidget *parent = nullptr);
    IconSquare(const QString &letter, const IconSquareStyle &style, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {style_.size, style_.size}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    IconSquareStyle style_;
    std::optional<Icon> icon_;
    QString letter_;
};

} // namespace ilv
