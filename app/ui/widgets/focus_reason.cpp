#include "ui/widgets/focus_reason.h"

#include "ui/widgets/app_filter.h"
#include "ui/widgets/scroll_column.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace ilv {

namespace {
// Room kept around a control Tab scrolls into view.
constexpr int kTabMargin = 16;

bool byKeyboard(Qt::FocusReason r)
{
    return r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::ShortcutFocusReason;
}

// The application's one focus follower: the reason of the user's last
// focus change, and the widget that last took the focus with its reason.
class FocusFollower : public QObject {
public:
    using QObject::QObject;

    Qt::FocusReason user = Qt::OtherFocusReason;
    QPointer<QWidget> last;
    Qt::FocusReason lastReason = Qt::OtherFocusReason;
    // The filter it listens on.
    QPointer<AppFilter> on;

    bool see(QObject *watched, QEvent *e)
    {
        switch (e->type()) {
        case QEvent::KeyPress: {
            // Not only spontaneous ones: while a screen reader listens, the
            // AT-SPI bridge holds each key and posts a copy of it once the
            // reader has let it pass.
            input_ = Input::keys;
            // The focus a Tab moves comes while it is handled, before this
            // turn of the event loop ends.
            const int key = static_cast<QKeyEvent *>(e)->key();
            if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !tabbing_) {
                tabbing_ = true;
                QTimer::singleShot(0, this, [this] { tabbing_ = false; });
            }
            break;
        }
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
            if (watched->isWidgetType())
                _focusIn(static_cast<QWidget *>(watched), static_cast<QFocusEvent *>(e)->reason());
            break;
        default: break;
        }
        return false;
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
        // A control Tab reaches shows: Qt scrolls only the scroll area the
        // Tab passed through, and into the whole viewport, floating bar and
        // button included. After the scroll areas' own move; not for focus
        // the program gives back with a Tab's reason (a rebuilt card's).
        if ((r == Qt::TabFocusReason || r == Qt::BacktabFocusReason) && tabbing_)
            QTimer::singleShot(0, w, [w] {
                if (QApplication::focusWidget() == w)
                    scrollIntoView(w, kTabMargin);
            });
        // Activation of the window and popups only give back a focus the
        // user placed, so they keep its reason.
        const bool handBack = r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason;
        if (!(handBack && last == w)) {
            last = w;
            lastReason = handBack ? Qt::OtherFocusReason : r;
        }
    }

    // What the user last pressed.
    enum class Input { none, keys, pointer };
    Input input_ = Input::none;
    // A Tab or Shift+Tab press is being handled.
    bool tabbing_ = false;
};

QPointer<FocusFollower> g_follower;

} // namespace

void followUserFocus()
{
    if (!qApp)
        return;
    if (!g_follower)
        g_follower = new FocusFollower(qApp);
    AppFilter *filter = AppFilter::get();
    if (g_follower->on == filter)
        return;
    g_follower->on = filter;
    FocusFollower *follower = g_follower;
    filter->listen(AppFilter::Order::focus, follower,
                   [follower](QObject *w, QEvent *e) { return follower->see(w, e); });
}

Qt::FocusReason lastUserFocusReason() { return g_follower ? g_follower->user : Qt::OtherFocusReason; }

Qt::FocusReason focusReasonOf(const QWidget *w)
{
    return g_follower && w && g_follower->last == w ? g_follower->lastReason : Qt::OtherFocusReason;
}

void giveFocusBack(QWidget *w)
{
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
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason: return user != Qt::MouseFocusReason;
    case Qt::OtherFocusReason:
    case Qt::ActiveWindowFocusReason: return byKeyboard(user);
    default: return false;
    }
}

} // namespace ilv
