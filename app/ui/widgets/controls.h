#pragma once
// Small controls of the kit: buttons, the switch, spinners and the card.
//
// Every interactive element takes focus with Tab, acts on Enter or Space,
// shows the pointing hand and is named by its visible text.
//
//     auto *save = new Button(QStringLiteral("SAVE"), Button::Filled);
//     auto *cancel = new Button(QStringLiteral("CANCEL"));            // outlined
//     auto *grid = new Switch(QStringLiteral("Grid background"));
//     auto *busy = new Spinner(Spinner::kSmall);

#include "theme/tokens.h"
#include "ui/widgets/ilv_icon.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QFrame>
#include <QPushButton>

#include <optional>

class QTimer;
class QVariantAnimation;

namespace ilv {

// The reason of the user's last change of focus (Tab, Shift+Tab, a click, a
// shortcut); Qt::OtherFocusReason before any. Focus the program gives back
// (a closed sheet or page, a rebuilt card) goes with it: giveFocusBack.
Qt::FocusReason lastUserFocusReason();
void giveFocusBack(QWidget *w);
// Whether focus that came for `reason` shows the keyboard ring: Tab,
// Shift+Tab and shortcuts do, a click does not, and focus the program gives
// (a restore, a window activated) does when the user's last focus change
// came from the keyboard.
bool showsKeyboardFocus(Qt::FocusReason reason);
// Starts following the user's focus changes (once per application; the kit's
// controls and the frame call it).
void followUserFocus();

// Base of the kit's own clickable elements: focus by Tab, Enter and Space
// click, pointing hand, accessible name from text().
class Tappable : public QAbstractButton {
    Q_OBJECT
public:
    explicit Tappable(QWidget *parent = nullptr);
    void setText(const QString &text);
    // One of a set the user picks one from (a destination, a tab, an
    // option): screen readers hear it as `role`, selected or not.
    void setSelectedState(bool selected, QAccessible::Role role = QAccessible::PageTab);
    std::optional<bool> selectedState() const { return selected_; }
    QAccessible::Role selectedRole() const { return selectedRole_; }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    // Shown while focus came from the keyboard.
    bool showsFocus() const { return keyboardFocus_ && hasFocus(); }
    bool hovered() const { return hovered_; }
    // A 1.5-px ink ring inside `rect`, when focus is shown.
    void paintFocusRing(QPainter &p, const QRectF &rect, qreal radius) const;

private:
    bool keyboardFocus_ = false;
    bool hovered_ = false;
    std::optional<bool> selected_;
    QAccessible::Role selectedRole_ = QAccessible::PageTab;
};

// Sizes of the buttons, for sizing and painting alike.
struct ButtonMetrics {
    static constexpr qreal radius = 8;
    static constexpr qreal border = 1;
    static constexpr qreal focusBorder = 1.5;
    static constexpr int iconGap = 4;
    static constexpr int busyRing = 15;
    static constexpr qreal busyStroke = 1.8;
    // A filled button's `accent` while pressed and while hovered.
    static constexpr qreal pressedFill = 0.80;
    static constexpr qreal hoveredFill = 0.90;
    static int padX(int kind) { return kind == 0 ? 18 : kind == 1 ? 16 : 10; }
    static int padY(int kind) { return kind == 2 ? 8 : 14; }
};

// The kit's push button, painted from the tokens: filled (`accent`),
// outlined (`line` border) or text only.
//
// Busy or unavailable, a button takes no press but keeps the focus the user
// gave it, so the next key goes where it went before; once the focus leaves,
// it is disabled as usual.
class Button : public QPushButton {
    Q_OBJECT
public:
    enum Kind { Filled, Outlined, Text };

    explicit Button(const QString &text, Kind kind = Outlined, QWidget *parent = nullptr);
    Kind kind() const { return kind_; }
    // A leading icon in the button's text colour (after the text in a
    // right-to-left button).
    void setIcon(Icon icon, int size = 14);
    // A progress ring in place of the text while busy; no press meanwhile.
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    // Unavailable: drawn disabled and takes no press.
    void setAvailable(bool on);
    // Whether a press would act now: enabled, available and not busy.
    bool isAvailable() const { return isEnabled() && available_ && !busy_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool hitButton(const QPoint &pos) const override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;

private:
    void _apply();
    bool _inert() const { return busy_ || !available_; }

    Kind kind_;
    std::optional<Icon> icon_;
    int iconSize_ = 14;
    bool busy_ = false;
    bool available_ = true;
    bool keyboardFocus_ = false;
    bool hovered_ = false;
    qreal spin_ = 0;
    QTimer *spinTimer_ = nullptr;
};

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

// An on/off switch; its accessible name is the setting it changes.
class Switch : public Tappable {
    Q_OBJECT
public:
    explicit Switch(const QString &name = {}, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {40, 24}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void _animate();
    qreal knob_ = 0;
    QVariantAnimation *animation_ = nullptr;
};

// A turning progress arc in `ink` (or another role).
class Spinner : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLarge = 32;
    static constexpr int kSmall = 14;

    explicit Spinner(int size = kLarge, ColorRole color = ColorRole::ink, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    int size_;
    ColorRole role_;
    qreal angle_ = 0;
    QTimer *timer_;
};

// An empty screen with a centred progress indicator.
class FullScreenSpinner : public QWidget {
    Q_OBJECT
public:
    explicit FullScreenSpinner(QWidget *parent = nullptr);
};

// A card: `surface`, 1-px `line` border, corner radius 10.
class Card : public QFrame {
    Q_OBJECT
public:
    explicit Card(QWidget *parent = nullptr);
    void setFill(ColorRole fill)
    {
        fill_ = fill;
        update();
    }
    void setBorder(ColorRole border)
    {
        border_ = border;
        update();
    }
    void setRadius(qreal r)
    {
        radius_ = r;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    ColorRole fill_ = ColorRole::surface;
    ColorRole border_ = ColorRole::line;
    qreal radius_ = 10;
};

// A horizontal 1-px rule in `line` (or `rule`).
class Rule : public QWidget {
    Q_OBJECT
public:
    explicit Rule(ColorRole color = ColorRole::line, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    ColorRole role_;
};

// Draws a rounded box with a 1-px border inside `rect`, crisp at any ratio.
void paintBox(QPainter &p, const QRectF &rect, qreal radius, const QColor &fill, const QColor &border,
              qreal borderWidth = 1);

} // namespace ilv
