#include "ui/widgets/controls.h"

#include "ui/widgets/text_label.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace ilv {

void paintBox(QPainter &p, const QRectF &rect, qreal radius, const QColor &fill, const QColor &border,
              qreal borderWidth)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal half = borderWidth / 2;
    const QRectF r = rect.adjusted(half, half, -half, -half);
    p.setPen(border.alpha() ? QPen(border, borderWidth) : QPen(Qt::NoPen));
    p.setBrush(fill.alpha() ? QBrush(fill) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(r, qMax<qreal>(0, radius - half), qMax<qreal>(0, radius - half));
    p.restore();
}

// Tappable

Tappable::Tappable(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void Tappable::setText(const QString &text)
{
    QAbstractButton::setText(text);
    setAccessibleName(text);
}

void Tappable::keyPressEvent(QKeyEvent *e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !e->isAutoRepeat()) {
        click();
        e->accept();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void Tappable::focusInEvent(QFocusEvent *e)
{
    keyboardFocus_ = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason ||
                     e->reason() == Qt::ShortcutFocusReason;
    QAbstractButton::focusInEvent(e);
    update();
}

void Tappable::focusOutEvent(QFocusEvent *e)
{
    QAbstractButton::focusOutEvent(e);
    update();
}

void Tappable::enterEvent(QEnterEvent *e)
{
    hovered_ = true;
    QAbstractButton::enterEvent(e);
    update();
}

void Tappable::leaveEvent(QEvent *e)
{
    hovered_ = false;
    QAbstractButton::leaveEvent(e);
    update();
}

void Tappable::paintFocusRing(QPainter &p, const QRectF &rect, qreal radius) const
{
    if (!showsFocus())
        return;
    paintBox(p, rect, radius, Qt::transparent, BrandContext::brand(this).ink, 1.5);
}

// Button

Button::Button(const QString &text, Kind kind, QWidget *parent) : QPushButton(text, parent), kind_(kind)
{
    static const char *const kinds[] = {"filled", "outlined", "text"};
    setProperty("kind", QString::fromLatin1(kinds[kind]));
    setFont(kind == Text ? T::small(ColorRole::muted).font() : T::label(ColorRole::ink, 11).font());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
    setAccessibleName(text);
}

void Button::setIcon(Icon icon, int size)
{
    icon_ = icon;
    iconSize_ = size;
    setIconSize(QSize(size, size));
    _refreshIcon();
}

void Button::_refreshIcon()
{
    if (!icon_)
        return;
    const BrandTokens &b = BrandContext::brand(this);
    const QColor c = kind_ == Filled ? b.onAccent : kind_ == Text ? b.muted : b.ink;
    QPushButton::setIcon(iconFor(*icon_, iconSize_, c));
}

void Button::setBusy(bool busy)
{
    if (busy == busy_)
        return;
    busy_ = busy;
    setEnabled(!busy);
    if (busy) {
        if (!spinTimer_) {
            spinTimer_ = new QTimer(this);
            spinTimer_->setInterval(16);
            connect(spinTimer_, &QTimer::timeout, this, [this] {
                spin_ = std::fmod(spin_ + 6, 360);
                update();
            });
        }
        spinTimer_->start();
    } else if (spinTimer_) {
        spinTimer_->stop();
    }
    update();
}

void Button::keyPressEvent(QKeyEvent *e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !e->isAutoRepeat()) {
        click();
        e->accept();
        return;
    }
    QPushButton::keyPressEvent(e);
}

void Button::changeEvent(QEvent *e)
{
    QPushButton::changeEvent(e);
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange)
        _refreshIcon();
}

void Button::paintEvent(QPaintEvent *e)
{
    if (!busy_) {
        QPushButton::paintEvent(e);
        return;
    }
    QPainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    style()->drawControl(QStyle::CE_PushButton, &option, &p, this);
    const BrandTokens &b = BrandContext::brand(this);
    const qreal s = 14;
    const QRectF arc(width() / 2.0 - s / 2, height() / 2.0 - s / 2, s, s);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kind_ == Filled ? b.muted : b.ink, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(arc.adjusted(1, 1, -1, -1), int(-spin_ * 16), 270 * 16);
}

// IconButton

IconButton::IconButton(Icon icon, const QString &name, int size, ColorRole color, QWidget *parent)
    : Tappable(parent), icon_(icon), size_(size), role_(color)
{
    setAccessibleName(name);
    setFixedSize(sizeHint());
}

QSize IconButton::sizeHint() const { return {size_ + 16, size_ + 16}; }

void IconButton::setRotation(qreal degrees)
{
    rotation_ = degrees;
    update();
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const BrandTokens &b = BrandContext::brand(this);
    if (hovered() || isDown()) {
        QColor h = b.ink;
        h.setAlphaF(isDown() ? 0.10 : 0.06);
        paintBox(p, rect(), 8, h, Qt::transparent);
    }
    QColor c = b.color(role_);
    if (!isEnabled())
        c = b.muted;
    paintIcon(p, icon_, QRectF(rect()).adjusted(8, 8, -8, -8), c, rotation_);
    paintFocusRing(p, rect(), 8);
}

// Switch

Switch::Switch(const QString &name, QWidget *parent) : Tappable(parent)
{
    setCheckable(true);
    setAccessibleName(name);
    setFixedSize(sizeHint());
}

void Switch::checkStateSet()
{
    Tappable::checkStateSet();
    knob_ = isChecked() ? 1 : 0;
    update();
}

void Switch::nextCheckState()
{
    Tappable::nextCheckState();
    _animate();
}

void Switch::_animate()
{
    if (!animation_) {
        animation_ = new QVariantAnimation(this);
        animation_->setDuration(150);
        animation_->setEasingCurve(QEasingCurve::InOutQuad);
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            knob_ = v.toDouble();
            update();
        });
    }
    animation_->stop();
    animation_->setStartValue(knob_);
    animation_->setEndValue(isChecked() ? 1.0 : 0.0);
    animation_->start();
}

void Switch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BrandTokens &b = BrandContext::brand(this);
    const QRectF track = QRectF(rect()).adjusted(1, 2, -1, -2);
    const bool on = isChecked();
    QColor fill = on ? b.accent : b.sunken;
    QColor border = on ? b.accent : b.line;
    if (!isEnabled()) {
        fill.setAlphaF(0.4);
        border.setAlphaF(0.4);
    }
    paintBox(p, track, track.height() / 2, fill, border);
    const qreal d = track.height() - 6;
    const qreal x = track.left() + 3 + knob_ * (track.width() - 6 - d);
    p.setPen(Qt::NoPen);
    p.setBrush(knob_ > 0.5 ? b.onAccent : b.muted);
    p.drawEllipse(QRectF(x, track.top() + 3, d, d));
    paintFocusRing(p, QRectF(rect()).adjusted(-0.5, 0.5, 0.5, -0.5), track.height() / 2 + 1);
}

// Spinner

Spinner::Spinner(int size, ColorRole color, QWidget *parent)
    : QWidget(parent), size_(size), role_(color), timer_(new QTimer(this))
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Loading"));
    timer_->setInterval(16);
    connect(timer_, &QTimer::timeout, this, [this] {
        angle_ = std::fmod(angle_ + 6, 360);
        update();
    });
}

void Spinner::showEvent(QShowEvent *) { timer_->start(); }
void Spinner::hideEvent(QHideEvent *) { timer_->stop(); }

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = size_ >= 24 ? 3.5 : 2;
    const QRectF r = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    QColor c = BrandContext::brand(this).color(role_);
    QColor trough = c;
    trough.setAlphaF(0.12);
    p.setPen(QPen(trough, stroke));
    p.drawEllipse(r);
    p.setPen(QPen(c, stroke, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(r, int(-angle_ * 16), 100 * 16);
}

FullScreenSpinner::FullScreenSpinner(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Spinner"));
    auto *l = new QVBoxLayout(this);
    l->addWidget(new Spinner(Spinner::kLarge), 0, Qt::AlignCenter);
}

// Card

Card::Card(QWidget *parent) : QFrame(parent) {}

void Card::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const BrandTokens &b = BrandContext::brand(this);
    paintBox(p, rect(), radius_, b.color(fill_), b.color(border_));
}

Rule::Rule(ColorRole color, QWidget *parent) : QWidget(parent), role_(color)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Rule::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), BrandContext::brand(this).color(role_));
}

} // namespace ilv
