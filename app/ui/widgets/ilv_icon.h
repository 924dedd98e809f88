#pragma once
// The inline icons: 45 SVG drawings on a 24-unit box, stroked in the
// colour they are drawn with.
//
//     new IlvIcon(Icon::calendar, 16, ColorRole::muted);   // follows the theme
//     paintIcon(painter, Icon::tick, rect, brand.ink);     // inside a paintEvent
//     button->setIcon(iconFor(Icon::plus, 14, brand.onAccent));
//
// Rendered pixmaps are cached per icon, size, colour and pixel ratio.

#include "theme/tokens.h"

#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include <optional>

namespace ilv {

enum class Icon {
    tick,
    tickCircle,
    circle,
    alertCircle,
    warning,
    cross,
    plus,
    bin,
    pencil,
    disk,
    upload,
    arrowDown,
    arrowRight,
    chevronRight,
    chevronDown,
    search,
    calendar,
    grid,
    eye,
    eyeOff,
    lock,
    user,
    users,
    cap,
    book,
    clipboard,
    receipt,
    scales,
    crossingArrows,
    sparkle,
    star,
    trophy,
    barChart,
    globe,
    monitor,
    institution,
    hubUsers,
    hubFolder,
    hubCap,
    hubBook,
    hubCard,
    hubClipboardTick,
    hubBuilding,
    hubShieldTick,
    hubList,
};
inline constexpr int kIconCount = int(Icon::hubList) + 1;

// The complete SVG text, with "currentColor" as its stroke colour.
QByteArray iconSvg(Icon icon);
QString iconName(Icon icon);
// The icon of an activity-log category key; any other key is the circle.
Icon logCategoryIcon(const QString &key);

// The pixel ratio a painter draws at (the device's, or the scale it
// renders with into a finer target).
qreal paintRatio(const QPainter &painter);

// The icon rendered at `size` logical pixels in `color` for `ratio`.
QPixmap iconPixmap(Icon icon, int size, const QColor &color, qreal ratio);
// Draws the icon into `rect` (a square) at the painter's pixel ratio,
// turned by `degrees` about its centre.
void paintIcon(QPainter &painter, Icon icon, const QRectF &rect, const QColor &color, qreal degrees = 0);
// A QIcon for buttons and menus, crisp at pixel ratios 1 and 2. It keeps
// the colour it was made with.
QIcon iconFor(Icon icon, int size, const QColor &color);

class IlvIcon : public QWidget {
    Q_OBJECT
public:
    IlvIcon(Icon icon, int size, ColorRole color = ColorRole::ink2, QWidget *parent = nullptr);
    IlvIcon(Icon icon, int size, const QColor &color, QWidget *parent = nullptr);

    Icon icon() const { return icon_; }
    void setIcon(Icon icon);
    void setColor(ColorRole role);
    void setColor(const QColor &color);
    // Turn in degrees, clockwise.
    void setRotation(qreal degrees);
    QColor color() const;

    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Icon icon_;
    int size_;
    std::optional<ColorRole> role_;
    QColor color_;
    qreal rotation_ = 0;
};

} // namespace ilv
