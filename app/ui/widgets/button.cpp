/*
 * Draws and runs a push button that can be busy or unavailable without giving up the focus.
 * setBusy and setAvailable change their flags and call _apply, which decides between disabling the
 * widget and leaving it enabled but inert. While it is inert, hitButton and the key handlers
 * refuse presses, and focusOutEvent does the disabling that _apply put off. Painting reads the
 * same flags, and an accessible interface reports them to assistive tools.
 */
#include "ui/widgets/button.h"

#include "ui/widgets/a11y_events.h"
#include "ui/widgets/box.h"
#include "ui/widgets/focus_reason.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QTimer>

namespace ilv {

namespace {

// The name the button was given with its first label.
constexpr char kFirstName[] = "ilvFirstName";

// A push button named by its label as it is now (a screen's own name for it
// wins), busy while its call runs.
class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(Button *b) : QAccessibleWidget(b, QAccessible::Button) {}
    Button *button() const { return static_cast<Button *>(widget()); }
    QString text(QAccessible::Text kind) const override
    {
        // The base gives the accessible name set on the widget. If that is empty or still the
        // first label, the current label replaces it; a different name set later is kept.
        QString s = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && (s.isEmpty() || s == button()->property(kFirstName).toString()))
            s = button()->text();
        return s;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const Button *b = button();
        s.pressed = b->isDown();
        s.busy = b->isBusy();
        // An unavailable button that holds the focus is still enabled for Qt, so the base state
        // would not show it as disabled. A busy one is reported as busy and gets no disabled flag
        // here.
        if (!b->isAvailable() && !b->isBusy())
            s.disabled = true;
        return s;
    }
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

// Answers for one class name and returns null for the rest, so that Qt goes on to its other
// factories.
QAccessibleInterface *buttonAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("ilv::Button") && object && object->isWidgetType())
        return new ButtonAccessible(static_cast<Button *>(object));
    return nullptr;
}

} // namespace

Button::Button(const QString &text, Kind kind, QWidget *parent) : QPushButton(text, parent), kind_(kind)
{
    // A function's static is initialised once, so the factory is installed with the first button
    // and not again for later ones.
    static const bool described = (QAccessible::installFactory(buttonAccessible), true);
    Q_UNUSED(described);
    static const char *const kinds[] = {"filled", "outlined", "text"};
    // The array follows the order of Kind, which indexes it; a new kind needs an entry here, in
    // ButtonMetrics and in paintEvent.
    setProperty("kind", QString::fromLatin1(kinds[kind]));
    setFont(kind == Text ? T::small(ColorRole::muted).font() : T::label(ColorRole::ink, TextSize::compact).font());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
    setAccessibleName(text);
    // Until a screen names it otherwise, the name follows the label
    // ("SAVE", then "SAVING…").
    setProperty(kFirstName, text);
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
    // States are told as a set of changed flags, so busy is marked whether it was switched on or
    // off.
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.busy = true;
        a11y::tellStates(this, changed);
    }
    if (busy) {
        // The timer is made at the first busy spell and kept for later ones. The angle is not
        // reset, so the ring goes on from where it stopped.
        if (!spinTimer_) {
            spinTimer_ = new QTimer(this);
            spinTimer_->setInterval(16);
            connect(spinTimer_, &QTimer::timeout, this, [this] {
                // 6 degrees every 16 ms makes a full turn in 60 ticks, about one second.
                spin_ = std::fmod(spin_ + 6, 360);
                update();
            });
        }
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
        // A press under way when the button turns inert is dropped, so it does not stay drawn as
        // held down.
        setDown(false);
        // The window's focus widget, active window or not.
        if (window()->focusWidget() != this)
            setEnabled(false);
    } else {
        setEnabled(true);
    }
    update();
}

// Mouse presses are tested against this, so an inert button that is still enabled for its focus
// does not react to them.
bool Button::hitButton(const QPoint &pos) const { return !_inert() && QPushButton::hitButton(pos); }

void Button::keyPressEvent(QKeyEvent *e)
{
    if (_inert() && (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        // Accepted and not ignored, so that the key does not travel on to a parent and act there.
        e->accept();
        return;
    }
    // Enter clicks on the press itself, without waiting for the release as Space does. The repeats
    // of a held key do not click here again.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !e->isAutoRepeat()) {
        click();
        e->accept();
        return;
    }
    QPushButton::keyPressEvent(e);
}

void Button::keyReleaseEvent(QKeyEvent *e)
{
    // Space acts on release, so the release has to be swallowed too: the button may have turned
    // inert while the key was down.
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
    // The focus has left by now, so disabling can no longer push it on to another widget.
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

// Busy does not enter the measure, so the button keeps its size when the ring replaces the text. A
// filled button with text 40 wide and 16 high asks for 40 + 2 * (18 + 1) = 78 by 16 + 2 * (14 + 1)
// = 46; a 14-px icon adds 14 + 4 to the width.
QSize Button::sizeHint() const
{
    const QFontMetrics fm(font());
    int w = fm.horizontalAdvance(text());
    int h = fm.height();
    if (icon_) {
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
    // A busy button without the focus is disabled as well, so off can be true while busy. That is
    // why the filled look below tests busy_ separately.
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
            // In this branch, not lit means busy, which gets the plain accent with no hover or
            // press tint.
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
    // Drawn over the normal border, and before the busy ring, so a busy button still shows its
    // keyboard focus.
    if (keyboardFocus_ && hasFocus())
        paintBox(p, r, ButtonMetrics::radius, Qt::transparent, b.ink, ButtonMetrics::focusBorder);

    if (busy_) {
        const qreal s = ButtonMetrics::busyRing;
        const qreal w = ButtonMetrics::busyStroke;
        // Inset by half the stroke: a path of 15 - 1.8 = 13.2 keeps the outer edge of the ring at
        // 15.
        const QRectF ring(width() / 2.0 - s / 2 + w / 2, height() / 2.0 - s / 2 + w / 2, s - w, s - w);
        p.setPen(QPen(kind_ == Filled ? b.onAccent : b.ink, w, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise. The minus makes the ring
        // turn clockwise; the arc covers three quarters of the circle.
        p.drawArc(ring, int(-spin_ * 16), 270 * 16);
        return;
    }

    const QFontMetrics fm(font());
    const int textWidth = fm.horizontalAdvance(text());
    const int gap = icon_ && !text().isEmpty() ? ButtonMetrics::iconGap : 0;
    const int group = textWidth + (icon_ ? iconSize_ + gap : 0);
    const bool iconAfter = layoutDirection() == Qt::RightToLeft;
    // Icon, gap and text are centred as one group. At 96 wide, with text of 40 and a 14-px icon,
    // the group is 58 and starts at 19, which is the filled padding plus the border; the text
    // starts at 37.
    qreal x = (width() - group) / 2.0;
    if (icon_ && !iconAfter) {
        paintIcon(p, *icon_, QRectF(qRound(x), (height() - iconSize_) / 2, iconSize_, iconSize_), ink);
        x += iconSize_ + gap;
    }
    p.setFont(font());
    p.setPen(ink);
    p.drawText(QRectF(qRound(x), 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               text());
    if (icon_ && iconAfter) {
        x += textWidth + gap;
        paintIcon(p, *icon_, QRectF(qRound(x), (height() - iconSize_) / 2, iconSize_, iconSize_), ink);
    }
}

} // namespace ilv
