#pragma once
// Follows the theme mode of the Appearance: applies the light or the
// dark theme (the system's preference for "system") and animates a change
// over 200 ms: the old token set stands for the first half and the new one
// from half-time on, every widget repainting at the flip. Colours are never
// mixed between the two sets.

#include "state/appearance.h"
#include "theme/app_theme.h"

#include <QObject>
#include <QPointer>

#include <optional>

class QVariantAnimation;
class QWidget;

namespace ilv {

class ThemeDriver : public QObject {
    Q_OBJECT
public:
    static constexpr int kDurationMs = 200;

    // Applies the current mode at once. `frame` is the window content that
    // the change animates over; the driver is its child.
    ThemeDriver(const Appearance &appearance, QWidget *frame);
    ~ThemeDriver() override;

    static const BrandTokens &tokensFor(ThemeMode mode);
    bool animating() const { return animation_ != nullptr; }

Q_SIGNALS:
    // After the token set has flipped and every widget was asked to repaint.
    void switched();

private:
    void _follow();
    void _step(double t);
    void _flip();
    void _finish();

    const Appearance &appearance_;
    QPointer<QWidget> frame_;
    QVariantAnimation *animation_ = nullptr;
    std::optional<BrandTokens> pending_;
};

} // namespace ilv
