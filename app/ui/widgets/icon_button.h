#pragma once
// A button that is an icon alone.
//
//     new IconButton(Icon::back, QStringLiteral("Back"));

#include "theme/tokens.h"
#include "ui/widgets/ilv_icon.h"
#include "ui/widgets/tappable.h"

namespace ilv {

struct IconButtonOptions {
    // The icon's side; the button adds 8 px around it.
    int size = 20;
    ColorRole color = ColorRole::ink2;
};

// An icon-only button; the name is its accessible name ("Back", "Close").
class IconButton : public Tappable {
    Q_OBJECT
public:
    using Options = IconButtonOptions;
    //     new IconButton(Icon::cross, QStringLiteral("Close"), {.size = 16, .color = ColorRole::muted});
    IconButton(Icon icon, const QString &name, const Options &options = {}, QWidget *parent = nullptr);
    void setRotation(qreal degrees);
    // Another icon and name for the same control.
    void setGlyph(Icon icon, const QString &name);
    // The button's size around an icon of `iconSize`.
    static QSize sizeFor(int iconSize) { return {iconSize + 16, iconSize + 16}; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Icon icon_;
    int size_;
    ColorRole role_;
    qreal rotation_ = 0;
};

} // namespace ilv
