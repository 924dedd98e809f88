#pragma once
// The window's content: the one backdrop (paper and the grid, following the
// Appearance) with, on it, the navigation stack, the layer of sheets
// and dialogs (over a scrim) and the floating message at the bottom. There
// is one frame per application; screens reach it through the functions of
// ui/widgets/navigation.h and ui/widgets/overlays.h, never directly.
//
//     auto *frame = new RootFrame(settings, host);   // follows its Appearance, drives the theme
//     frame->setHome(new Root);
//
// Tests build one around the screen under test the same way.

#include "core/completion.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <optional>

namespace ilv {

class AppFilter;
class NavStack;
class Appearance;
class ThemeDriver;
class GridBackground;
class TextLabel;

using OverlayAnswer = Completion<std::optional<QVariant>>;

// The floating message at the bottom of the window.
class MessageBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShownMs = 4000;

    explicit MessageBar(QWidget *parent = nullptr);
    void showText(const QString &text);
    QString text() const;
    void place();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;

private:
    TextLabel *label_;
    class QTimer *timer_;
};

class RootFrame : public QWidget {
    Q_OBJECT
public:
    explicit RootFrame(const Appearance &appearance, QWidget *parent = nullptr);
    ~RootFrame() override;

    // The frame `from` lies in, or none.
    static RootFrame *of(const QWidget *from);

    void setHome(QWidget *home);
    QWidget *home() const;
    NavStack *stack() const { return stack_; }
    GridBackground *background() const { return background_; }
    ThemeDriver *theme() const { return theme_; }
    MessageBar *messageBar() const { return message_; }
    // Open sheets and dialogs, the newest last.
    QList<QWidget *> overlays() const;
    // The content of the newest open sheet or dialog.
    QWidget *topOverlayContent() const;

    // A tall sheet may take the whole height; its content sets its height
    // (sizeHint) and paints its own surface.
    enum class OverlayKind { Sheet, Dialog, TallSheet };
    // Shows `content` (taken over) as a sheet or a dialog. The answer is
    // none when it is dismissed (a click outside it, Esc).
    std::shared_ptr<OverlayAnswer> openOverlay(QWidget *content, OverlayKind kind);
    // Closes the sheet or dialog that `inside` lies in; false when none.
    static bool closeOverlayOf(QWidget *inside, std::optional<QVariant> answer);

protected:
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class OverlayEntry;
    void _layers();

    const Appearance &appearance_;
    GridBackground *background_;
    NavStack *stack_;
    MessageBar *message_;
    ThemeDriver *theme_;
    QList<QPointer<QWidget>> overlays_;
    QPointer<AppFilter> filter_;
};

} // namespace ilv
