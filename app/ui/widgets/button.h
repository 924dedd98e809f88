#pragma once
// The kit's push button and its sizes.
//
//     auto *save = new Button(QStringLiteral("SAVE"), Button::Filled);
//     auto *cancel = new Button(QStringLiteral("CANCEL"));            // outlined
//     save->setBusy(true);                                             // keeps the focus

#include "theme/spacing.h"
#include "ui/widgets/ilv_icon.h"

#include <QPushButton>

#include <optional>

class QTimer;

namespace ilv {

// Sizes of the buttons, for sizing and painting alike.
struct ButtonMetrics {
    static constexpr qreal radius = Radius::box;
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

} // namespace ilv
