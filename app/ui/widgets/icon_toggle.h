#pragma once
// A toggle shown as an icon alone: the icon in one colour while on and
// another while off, a fill under the pointer. Its name is its text.
//
//     auto *toggle = new IconToggle(Icon::calendar, QStringLiteral("Calendar"), kCalendarToggle);
//     connect(toggle, &QAbstractButton::toggled, ...);

#include "theme/tokens.h"
#include "ui/widgets/ilv_icon.h"
#include "ui/widgets/tappable.h"

namespace ilv {

struct IconToggleStyle {
    int size = 32;
    int icon = 18;
    qreal radius = 8;
    ColorRole hoverFill = ColorRole::sunken;
    ColorRole on = ColorRole::ink;
    ColorRole off = ColorRole::muted;
};

class IconToggle : public Tappable {
    Q_OBJECT
public:
    IconToggle(Icon icon, const QString &name, const IconToggleStyle &style, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {style_.size, style_.size}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Icon icon_;
    IconToggleStyle style_;
};

} // namespace ilv
