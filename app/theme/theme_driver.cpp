#include "theme/theme_driver.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QVariantAnimation>
#include <QWidget>

namespace ilv {

namespace {

// The old frame, drawn over the live one while a change runs.
class Snapshot : public QWidget {
public:
    Snapshot(QWidget *parent, QPixmap pixmap) : QWidget(parent), pixmap_(std::move(pixmap))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(parent->rect());
    }
    void setOpacity(double o)
    {
        if (o != opacity_) {
            opacity_ = o;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setOpacity(opacity_);
        p.drawPixmap(0, 0, pixmap_);
    }

private:
    QPixmap pixmap_;
    double opacity_ = 1;
};

void applyTokens(const BrandTokens &tokens)
{
    AppTheme::_base(tokens).apply();
    // Elements read their colours at paint time.
    for (QWidget *w : QApplication::allWidgets())
        w->update();
}

} // namespace

ThemeDriver::ThemeDriver(SettingsController &settings, QWidget *frame)
    : QObject(frame), settings_(settings), frame_(frame)
{
    SystemScheme::capture();
    applyTokens(tokensFor(settings_.themeMode()));
    connect(&settings_, &SettingsController::changed, this, &ThemeDriver::_follow);
}

ThemeDriver::~ThemeDriver()
{
    if (animation_) {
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
    const BrandTokens &target = tokensFor(settings_.themeMode());
    if (animation_)
        _finish();
    if (target == BrandContext::brand())
        return;
    if (!frame_ || !frame_->isVisible() || frame_->size().isEmpty()) {
        applyTokens(target);
        Q_EMIT switched();
        return;
    }
    pending_ = target;
    snapshot_ = new Snapshot(frame_, frame_->grab());
    snapshot_->show();
    snapshot_->raise();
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
    if (pending_ && &now.lerp(&*pending_, t) != &now)
        _flip();
    if (auto *s = static_cast<Snapshot *>(snapshot_.data()))
        s->setOpacity(t < 0.5 ? 1.0 : 2.0 * (1.0 - t));
}

void ThemeDriver::_flip()
{
    if (!pending_)
        return;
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
        animation_->deleteLater();
        animation_ = nullptr;
    }
    delete snapshot_.data();
}

} // namespace ilv
