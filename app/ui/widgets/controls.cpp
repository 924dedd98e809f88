/*
 * Implements the clickable controls, the spinners, the card and the rule, and works out whether a
 * focused control should show a ring. One event filter on the application records how the user
 * last pressed and moved the focus; Tappable and Button install it when constructed and ask it,
 * through showsKeyboardFocus(), each time they gain the focus. IconButton and Switch build on
 * Tappable, while Button stems from QPushButton and repeats the key, focus and hover handling with
 * its own rules for being busy or unavailable. Painting reads the stored state and takes colours
 * from the current brand tokens, with paintBox() drawing boxes and rings alike.
 */
#include "ui/widgets/controls.h"

#include "ui/widgets/focus_reason.h"
#include "ui/widgets/text_label.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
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
    // Saving and restoring leaves the caller's pen, brush and render hints as they were, so boxes
    // can be drawn in the middle of other painting.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal half = borderWidth / 2;
    // A pen is centred on its path, so half of the border would fall outside the rectangle. Moving
    // the path in keeps it all inside: with a radius of 8 and a border of 1, the path is inset by
    // 0.5 and has a radius of 7.5.
    const QRectF r = rect.adjusted(half, half, -half, -half);
    // A fully transparent colour turns the pen or brush off, so callers can draw only a ring or
    // only a fill.
    p.setPen(border.alpha() ? QPen(border, borderWidth) : QPen(Qt::NoPen));
    p.setBrush(fill.alpha() ? QBrush(fill) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(r, qMax<qreal>(0, radius - half), qMax<qreal>(0, radius - half));
    p.restore();
}

// The user's focus changes

namespace {
bool byKeyboard(Qt::FocusReason r)
{
    return r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason;
}

// The application's one focus filter: the reason of the user's last focus
// change, and the widget that last took the focus with its reason.
class FocusFollower : public QObject {
public:
    using QObject::QObject;

    // The reason of the last focus change credited to the user; a mouse press counts even when no
    // focus moves.
    Qt::FocusReason user = Qt::OtherFocusReason;
    // A guarded pointer: it becomes null when the widget is destroyed, so a later widget at the
    // same address is not taken for it.
    QPointer<QWidget> last;
    Qt::FocusReason lastReason = Qt::OtherFocusReason;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
            // Only events from the window system count, not those sent by the program. A key alone
            // leaves `user` as it is; it takes a focus change to set that.
            if (e->spontaneous())
                input_ = Input::keys;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A click is mouse use even where it moves no focus (a row, a
            // day cell): focus the program gives afterwards shows no ring.
            if (e->spontaneous()) {
                input_ = Input::pointer;
                user = Qt::MouseFocusReason;
            }
            break;
        case QEvent::FocusIn:
            // The filter sees the events of all kinds of objects in the application, so the type
            // is checked before the cast.
            if (watched->isWidgetType())
                _focusIn(static_cast<QWidget *>(watched), static_cast<QFocusEvent *>(e)->reason());
            break;
        default: break;
        }
        // The base filter returns false, so events are merely watched and still reach their
        // targets.
        return QObject::eventFilter(watched, e);
    }

private:
    void _focusIn(QWidget *w, Qt::FocusReason r)
    {
        // A click gives its focus before the press reaches this filter.
        if (r == Qt::MouseFocusReason)
            input_ = Input::pointer;
        // A focus change for a keyboard reason counts only after a key: a
        // widget hidden under a click hands its focus on "by Tab", which the
        // user did not press.
        if ((byKeyboard(r) && input_ == Input::keys) || r == Qt::MouseFocusReason)
            user = r;
        // Activation of the window and popups only give back a focus the
        // user placed, so they keep its reason.
        const bool handBack = r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason;
        // When a window is activated again, the widget that had the focus keeps its old reason:
        // one reached by Tab still counts as reached by Tab. If another widget gets the focus that
        // way, its reason is unknown and becomes OtherFocusReason.
        if (!(handBack && last == w)) {
            last = w;
            lastReason = handBack ? Qt::OtherFocusReason : r;
        }
    }

    // What the user last pressed.
    enum class Input { none, keys, pointer };
    // Starts at none, so keyboard reasons seen before the first key press are not credited to the
    // user.
    Input input_ = Input::none;
};

// The application object owns the follower. When that goes, this pointer turns null and
// followUserFocus() can install a new one.
QPointer<FocusFollower> g_follower;

} // namespace

void followUserFocus()
{
    // May be called from every constructor: a second filter is never added while one exists.
    // Before there is an application, it does nothing.
    if (g_follower || !qApp)
        return;
    g_follower = new FocusFollower(qApp);
    qApp->installEventFilter(g_follower);
}

Qt::FocusReason lastUserFocusReason() { return g_follower ? g_follower->user : Qt::OtherFocusReason; }

// Declared in focus_reason.h.
Qt::FocusReason focusReasonOf(const QWidget *w)
{
    // Answers only for the widget that last took the focus; for all others, and for null, the
    // reason is OtherFocusReason.
    return g_follower && w && g_follower->last == w ? g_follower->lastReason : Qt::OtherFocusReason;
}

void giveFocusBack(QWidget *w)
{
    // Passes on the user's own last reason, so after work by key the ring comes back with the
    // focus, and after a click it does not.
    if (w)
        w->setFocus(lastUserFocusReason());
}

bool showsKeyboardFocus(Qt::FocusReason reason)
{
    const Qt::FocusReason user = lastUserFocusReason();
    switch (reason) {
    // After a click, focus handed on by Tab (a hidden control's) is no
    // keyboard move of the user's.
    case Qt::TabFocusReason:
    // The user's own reason is the check here: after a mouse press the ring stays away, even
    // though Qt reports Tab.
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason: return user != Qt::MouseFocusReason;
    case Qt::OtherFocusReason:
    // Focus set by the program or by activating the window carries no hint of its own, so it
    // follows the user's last way of moving. A field focused by code after a Tab shows its ring;
    // after a click it does not.
    case Qt::ActiveWindowFocusReason: return byKeyboard(user);
    default: return false;
    }
}

// Tappable

namespace {
// What a screen reader hears of a Tappable: a button (a check box when it
// toggles) named by its text, pressed, checked and selected as it is.
class TappableAccessible : public QAccessibleWidget {
public:
    explicit TappableAccessible(Tappable *t) : QAccessibleWidget(t) {}
    Tappable *tappable() const { return static_cast<Tappable *>(widget()); }
    QAccessible::Role role() const override
    {
        const Tappable *t = tappable();
        // A selected state comes before being checkable, because such a control was given its role
        // explicitly in setSelectedState().
        if (t->selectedState())
            return t->selectedRole();
        if (t->isCheckable())
            return t->autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
        return QAccessible::Button;
    }
    QString text(QAccessible::Text kind) const override
    {
        QString s = QAccessibleWidget::text(kind);
        // An accessible name set by hand wins; the button's text only fills in for a missing one.
        if (kind == QAccessible::Name && s.isEmpty())
            s = tappable()->text();
        return s;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const Tappable *t = tappable();
        s.pressed = t->isDown();
        if (t->isCheckable()) {
            s.checkable = true;
            s.checked = t->isChecked();
        }
        // The optional has three cases: not set means the control is not selectable at all, which
        // differs from selectable but not selected.
        if (const std::optional<bool> selected = t->selectedState()) {
            s.selectable = true;
            s.selected = *selected;
        }
        return s;
    }
    QStringList actionNames() const override
    {
        return QStringList{tappable()->isCheckable() ? toggleAction() : pressAction()} +
               QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        // Both names lead to a click, which also toggles a checkable button, so a client may use
        // either one whatever actionNames() offers.
        if (action == pressAction() || action == toggleAction())
            tappable()->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface *tappableAccessible(const QString &className, QObject *object)
{
    // Qt tries the class names from the object's own class up through its bases, so subclasses
    // such as Switch get here under this name as well. Null lets Qt go on to its other factories.
    if (className == QLatin1String("ilv::Tappable") && object && object->isWidgetType())
        return new TappableAccessible(static_cast<Tappable *>(object));
    return nullptr;
}
} // namespace

Tappable::Tappable(QWidget *parent) : QAbstractButton(parent)
{
    // A static local is initialised once, so the factory is installed with the first Tappable and
    // not again for later ones. The comma expression merely supplies a value for it.
    static const bool described = (QAccessible::installFactory(tappableAccessible), true);
    Q_UNUSED(described);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    followUserFocus();
}

void Tappable::setSelectedState(bool selected, QAccessible::Role role)
{
    // A state that was never set counts as not selected: a first call with false makes the control
    // selectable without announcing a change.
    const bool was = selected_.value_or(false);
    selected_ = selected;
    selectedRole_ = role;
    if (was != selected) {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void Tappable::setText(const QString &text)
{
    QAbstractButton::setText(text);
    // Replaces any accessible name set earlier, so a control that needs a different one must set
    // it after its text.
    setAccessibleName(text);
}

void Tappable::keyPressEvent(QKeyEvent *e)
{
    // The base class answers to Space but not to Return and Enter. Repeats are left out, so
    // holding the key down clicks once.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !e->isAutoRepeat()) {
        click();
        e->accept();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void Tappable::focusInEvent(QFocusEvent *e)
{
    // Decided at this moment and then kept. The application's filter sees the event before the
    // widget does, so the user's reason is already up to date.
    keyboardFocus_ = showsKeyboardFocus(e->reason());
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
    // `kinds` is indexed by the enum, so its strings must stay in the order of the Kind values.
    setProperty("kind", QString::fromLatin1(kinds[kind]));
    setFont(kind == Text ? T::small(ColorRole::muted).font() : T::label(ColorRole::ink, 11).font());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter in some other
    // field could then press this one.
    setAutoDefault(false);
    setAccessibleName(text);
    followUserFocus();
}

void Button::setIcon(Icon icon, int size)
{
    icon_ = icon;
    iconSize_ = size;
    updateGeometry();
    update();
}

void Button::setBusy(bool busy)
{
    if (busy == busy_)
        return;
    busy_ = busy;
    if (busy) {
        if (!spinTimer_) {
            spinTimer_ = new QTimer(this);
            spinTimer_->setInterval(16);
            connect(spinTimer_, &QTimer::timeout, this, [this] {
                // Six degrees every 16 ms make 60 steps a turn, so a bit under a second. fmod
                // keeps the angle below 360 however long the work lasts.
                spin_ = std::fmod(spin_ + 6, 360);
                update();
            });
        }
        // The timer is created on first use and kept; stopping it while idle avoids needless
        // repaints.
        spinTimer_->start();
    } else if (spinTimer_) {
        spinTimer_->stop();
    }
    _apply();
}

void Button::setAvailable(bool on)
{
    if (on == available_)
        return;
    available_ = on;
    _apply();
}

void Button::_apply()
{
    // Disabling the focused widget would hand the focus to the next one:
    // while focused, an inert button stays enabled and refuses presses.
    if (_inert()) {
        // Lets go of a press that was under way, so that its release does not count as a click.
        setDown(false);
        // The window's focus widget, active window or not.
        if (window()->focusWidget() != this)
            setEnabled(false);
    } else {
        // The enabled state belongs to this method, and a caller's own setEnabled(false) would be
        // undone here. Use setAvailable() to turn a button off.
        setEnabled(true);
    }
    update();
}

// An inert button can still be enabled while it has the focus, so mouse presses are turned away
// here.
bool Button::hitButton(const QPoint &pos) const { return !_inert() && QPushButton::hitButton(pos); }

void Button::keyPressEvent(QKeyEvent *e)
{
    if (_inert() && (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        // Accepted although nothing happens: an ignored key would travel on to the parent, where a
        // dialog could press its default button.
        e->accept();
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !e->isAutoRepeat()) {
        click();
        e->accept();
        return;
    }
    QPushButton::keyPressEvent(e);
}

void Button::keyReleaseEvent(QKeyEvent *e)
{
    // The press may have come before the button turned inert, so its release has to be swallowed
    // too.
    if (_inert() && e->key() == Qt::Key_Space) {
        e->accept();
        return;
    }
    QPushButton::keyReleaseEvent(e);
}

void Button::focusInEvent(QFocusEvent *e)
{
    keyboardFocus_ = showsKeyboardFocus(e->reason());
    QPushButton::focusInEvent(e);
    update();
}

void Button::focusOutEvent(QFocusEvent *e)
{
    QPushButton::focusOutEvent(e);
    // Catches up on what _apply() put off. The focus has already moved on, so disabling the button
    // no longer sends it elsewhere.
    if (_inert())
        setEnabled(false);
    update();
}

void Button::enterEvent(QEnterEvent *e)
{
    hovered_ = true;
    QPushButton::enterEvent(e);
    update();
}

void Button::leaveEvent(QEvent *e)
{
    hovered_ = false;
    QPushButton::leaveEvent(e);
    update();
}

QSize Button::sizeHint() const
{
    const QFontMetrics fm(font());
    int w = fm.horizontalAdvance(text());
    int h = fm.height();
    if (icon_) {
        // The gap counts only between an icon and a text. With text 40, icon 16, gap 6, padding 12
        // and border 1 the width is 62 + 2 * 13 = 88. Being busy plays no part, so the button does
        // not change size when the ring appears.
        w += iconSize_ + (text().isEmpty() ? 0 : ButtonMetrics::iconGap);
        h = qMax(h, iconSize_);
    }
    const int border = int(ButtonMetrics::border);
    return {w + 2 * (ButtonMetrics::padX(kind_) + border), h + 2 * (ButtonMetrics::padY(kind_) + border)};
}

QSize Button::minimumSizeHint() const { return sizeHint(); }

void Button::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BrandTokens &b = BrandContext::brand(this);
    // Both are checked because an unavailable button stays enabled as long as it holds the focus,
    // and must look switched off all the same.
    const bool off = !isEnabled() || !available_;
    const bool lit = !off && !busy_;
    const QRectF r(rect());
    auto tint = [](QColor c, qreal a) {
        c.setAlphaF(a);
        return c;
    };
    QColor fill = Qt::transparent;
    QColor border = Qt::transparent;
    QColor ink;
    switch (kind_) {
    case Filled:
        // Busy keeps the accent: the ring in `onAccent` shows the work.
        if (off && !busy_) {
            fill = tint(b.muted, 0.22);
            ink = b.muted;
        } else {
            // In this branch `lit` is false only for a busy button, which thus keeps the plain
            // accent and ignores hovering and pressing.
            fill = !lit       ? b.accent
                   : isDown() ? tint(b.accent, ButtonMetrics::pressedFill)
                   : hovered_ ? tint(b.accent, ButtonMetrics::hoveredFill)
                              : b.accent;
            border = fill;
            ink = b.onAccent;
        }
        break;
    case Outlined:
        border = b.line;
        ink = off || busy_ ? b.muted : b.ink;
        if (lit && (isDown() || hovered_))
            fill = tint(b.ink, isDown() ? 0.08 : 0.04);
        break;
    case Text:
        ink = b.muted;
        if (lit && (isDown() || hovered_))
            fill = tint(b.ink, 0.05);
        break;
    }
    paintBox(p, r, ButtonMetrics::radius, fill, border, ButtonMetrics::border);
    // The flag is not cleared when the focus leaves, hence the second test. The ring goes over the
    // normal border.
    if (keyboardFocus_ && hasFocus())
        paintBox(p, r, ButtonMetrics::radius, Qt::transparent, b.ink, ButtonMetrics::focusBorder);

    if (busy_) {
        const qreal s = ButtonMetrics::busyRing;
        const qreal w = ButtonMetrics::busyStroke;
        // Half the stroke lies outside the path, so the rectangle is one stroke smaller than the
        // ring: a ring of 16 with a stroke of 2 runs along a circle 14 wide.
        const QRectF ring(width() / 2.0 - s / 2 + w / 2, height() / 2.0 - s / 2 + w / 2, s - w, s - w);
        p.setPen(QPen(kind_ == Filled ? b.onAccent : b.ink, w, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt counts arcs in sixteenths of a degree, anticlockwise. The negative start angle makes
        // the three-quarter ring turn clockwise.
        p.drawArc(ring, int(-spin_ * 16), 270 * 16);
        // The ring stands in place of icon and text.
        return;
    }

    const QFontMetrics fm(font());
    const int textWidth = fm.horizontalAdvance(text());
    const int gap = icon_ && !text().isEmpty() ? ButtonMetrics::iconGap : 0;
    const int group = textWidth + (icon_ ? iconSize_ + gap : 0);
    const bool iconAfter = layoutDirection() == Qt::RightToLeft;
    // Icon, gap and text are centred as one group: in 100 pixels, 16 + 6 + 40 = 62 starts at 19,
    // and the text at 41. In a right-to-left layout the text comes first and the icon follows it.
    qreal x = (width() - group) / 2.0;
    if (icon_ && !iconAfter) {
        paintIcon(p, *icon_, QRectF(qRound(x), (height() - iconSize_) / 2, iconSize_, iconSize_), ink);
        x += iconSize_ + gap;
    }
    p.setFont(font());
    p.setPen(ink);
    // The spare pixel makes up for rounding x, which could otherwise clip the last letter.
    p.drawText(QRectF(qRound(x), 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               text());
    if (icon_ && iconAfter) {
        x += textWidth + gap;
        paintIcon(p, *icon_, QRectF(qRound(x), (height() - iconSize_) / 2, iconSize_, iconSize_), ink);
    }
}

// IconButton

IconButton::IconButton(Icon icon, const QString &name, const Options &options, QWidget *parent)
    : Tappable(parent), icon_(icon), size_(options.size), role_(options.color)
{
    setAccessibleName(name);
    // Relies on size_ having been set in the initialiser list, since sizeHint() works from it.
    setFixedSize(sizeHint());
}

QSize IconButton::sizeHint() const { return sizeFor(size_); }

void IconButton::setGlyph(Icon icon, const QString &name)
{
    icon_ = icon;
    // Glyph and name change together, so a button whose action switches is not announced by its
    // former name.
    setAccessibleName(name);
    update();
}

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
    // The glyph gets what an inset of 8 leaves on each side: 20 pixels in a button of 36.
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
    // Called when the program sets the state: the knob jumps to its end without animation.
    knob_ = isChecked() ? 1 : 0;
    update();
}

void Switch::nextCheckState()
{
    // Runs for a click. Qt does not call checkStateSet() from within it, so knob_ still holds the
    // old position and the animation has somewhere to start from.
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
    // Starting again from the present position lets a second click halfway turn the knob round
    // without a jump.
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
    // The knob keeps 3 pixels from the track on every side. In a track of 40 by 22 it is 16 wide
    // and travels 40 - 6 - 16 = 18, so its left edge goes from 3 to 21.
    const qreal x = track.left() + 3 + knob_ * (track.width() - 6 - d);
    p.setPen(Qt::NoPen);
    // The knob changes colour as it passes the middle, while the track takes its new colour at
    // once.
    p.setBrush(knob_ > 0.5 ? b.onAccent : b.muted);
    p.drawEllipse(QRectF(x, track.top() + 3, d, d));
    paintFocusRing(p, QRectF(rect()).adjusted(-0.5, 0.5, 0.5, -0.5), track.height() / 2 + 1);
}

// Spinner

Spinner::Spinner(int size, ColorRole color, QWidget *parent)
    : QWidget(parent), size_(size), role_(color), timer_(new QTimer(this))
{
    setFixedSize(size, size);
    // Clicks go through to whatever lies beneath the spinner.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Loading"));
    timer_->setInterval(16);
    connect(timer_, &QTimer::timeout, this, [this] {
        angle_ = std::fmod(angle_ + 6, 360);
        update();
    });
}

// The timer runs only while the spinner is shown, so a hidden one costs no repaints.
void Spinner::showEvent(QShowEvent *) { timer_->start(); }
void Spinner::hideEvent(QHideEvent *) { timer_->stop(); }

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = size_ >= 24 ? 3.5 : 2;
    // Inset by half the stroke, so that the round line is not cut off at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    QColor c = BrandContext::brand(this).color(role_);
    QColor trough = c;
    trough.setAlphaF(0.12);
    p.setPen(QPen(trough, stroke));
    p.drawEllipse(r);
    p.setPen(QPen(c, stroke, Qt::SolidLine, Qt::RoundCap));
    // An arc of 100 degrees over the faint full circle; the minus sign turns it clockwise, as in
    // Button.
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
    // The card stores roles rather than colours and looks them up at each paint.
    paintBox(p, rect(), radius_, b.color(fill_), b.color(border_));
}

Rule::Rule(ColorRole color, QWidget *parent) : QWidget(parent), role_(color)
{
    // A horizontal line by default. CollapseCard makes an upright one by calling setFixedSize()
    // afterwards, which replaces this height.
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Rule::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), BrandContext::brand(this).color(role_));
}

} // namespace ilv
