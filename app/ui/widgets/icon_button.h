#pragma once
// A button that is an icon alone, bare or in a filled box, and busy (a
// small spinner in the icon's place, taking no press).
//
//     new IconButton(Icon::back, QStringLiteral("Back"));

#include "theme/spacing.h"
#include "theme/tokens.h"
#include "ui/widgets/ilv_icon.h"
#include "ui/widgets/tappable.h"

#include <optional>

namespace ilv {

class Spinner;

struct IconButtonOptions {
    // The icon's side; the button adds 8 px around it unless `side` says
    // how big it is.
    int size = 20;
    ColorRole color = ColorRole::ink2;
    int side = 0;
    // A box filled (and edged) in this colour, lighter while pressed, in
    // place of the ink wash under the pointer.
    std::optional<ColorRole> fill = std::nullopt;
    qreal radius = Radius::box;
    // Disabled: the icon muted, at this opacity.
    qreal disabledOpacity = 1;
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
    // Busy, it is disabled and shows a spinner in the icon's colour; screen
    // readers hear "busy".
    void setBusy(bool busy);
    bool isBusy() const { return spinner_ != nullptr; }
    // The button's size around an icon of `iconSize`.
    static QSize sizeFor(int iconSize) { return {iconSize + 16, iconSize + 16}; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Icon icon_;
    Options options_;
    qreal rotation_ = 0;
    Spinner *spinner_ = nullptr;
};

} // namespace ilv
