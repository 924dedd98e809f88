/*
 * Keeps the application's tokens in step with the chosen theme mode. _follow() either applies a
 * new set at once or parks it in pending_ and starts an animation, whose steps serve only as a
 * clock. _flip() consumes pending_ so that each parked set is applied once, and _finish() flips
 * whatever is left before it retires the animation.
 */
#include "theme/theme_driver.h"

#include <QApplication>
#include <QVariantAnimation>
#include <QWidget>

namespace ilv {

namespace {

void applyTokens(const BrandTokens &tokens)
{
    AppTheme::_base(tokens).apply();
    // Elements read their colours at paint time.
    for (QWidget *w : QApplication::allWidgets())
        w->update();
}

} // namespace

ThemeDriver::ThemeDriver(const Appearance &appearance, QWidget *frame)
    : QObject(frame), appearance_(appearance), frame_(frame)
{
    SystemScheme::capture();
    applyTokens(tokensFor(appearance_.themeMode()));
    connect(&appearance_, &Appearance::changed, this, &ThemeDriver::_follow);
}

ThemeDriver::~ThemeDriver()
{
    if (animation_) {
        // Deleted here and not left to the QObject parent, which would delete it only after this
        // driver's own members are gone. A set still pending is dropped.
        animation_->disconnect(this);
        delete animation_;
        animation_ = nullptr;
    }
}

const BrandTokens &ThemeDriver::tokensFor(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::Light: return BrandTokens::lightSet();
    case ThemeMode::Dark: return BrandTokens::darkSet();
    case ThemeMode::System: break;
    }
    return SystemScheme::prefersDark() ? BrandTokens::darkSet() : BrandTokens::lightSet();
}

void ThemeDriver::_follow()
{
    const BrandTokens &target = tokensFor(appearance_.themeMode());
    // Completes a running change first: going from light to dark and back within 200 ms applies
    // dark at once, then starts a new animation towards light.
    if (animation_)
        _finish();
    if (target == BrandContext::brand())
        return;
    if (!frame_ || !frame_->isVisible() || frame_->size().isEmpty()) {
        applyTokens(target);
        Q_EMIT switched();
        return;
    }
    // The old set stands until half-time and the new one from then on;
    // nothing is drawn between them, so no colour is ever a mix of both.
    pending_ = target;
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(kDurationMs);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setEasingCurve(QEasingCurve::Linear);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { _step(v.toDouble()); });
    connect(animation_, &QVariantAnimation::finished, this, &ThemeDriver::_finish);
    animation_->start();
}

void ThemeDriver::_step(double t)
{
    const BrandTokens &now = BrandContext::brand();
    // Compares addresses: lerp() returns its own object below 0.5 and the other one from there on,
    // so the flip comes about 100 ms in.
    if (pending_ && &now.lerp(&*pending_, t) != &now)
        _flip();
}

void ThemeDriver::_flip()
{
    if (!pending_)
        return;
    // Copied and cleared before applying, so that a call arriving from within applyTokens() or
    // switched() finds nothing left to flip.
    const BrandTokens target = *pending_;
    pending_.reset();
    applyTokens(target);
    Q_EMIT switched();
}

void ThemeDriver::_finish()
{
    _flip();
    if (animation_) {
        animation_->disconnect(this);
        animation_->stop();
        // Deferred because this may run inside the animation's own finished signal.
        animation_->deleteLater();
        animation_ = nullptr;
    }
}

} // namespace ilv
