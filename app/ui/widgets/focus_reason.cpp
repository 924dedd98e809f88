#include "ui/widgets/focus_reason.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QWidget>

namespace ilv {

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

    Qt::FocusReason user = Qt::OtherFocusReason;
    QPointer<QWidget> last;
    Qt::FocusReason lastReason = Qt::OtherFocusReason;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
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
            if (watched->isWidgetType())
                _focusIn(static_cast<QWidget *>(watched), static_cast<QFocusEvent *>(e)->reason());
            break;
        default: break;
        }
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
        if (!(handBack && last == w)) {
            last = w;
            lastReason = handBack ? Qt::OtherFocusReason : r;
        }
    }

    // What the user last pressed.
    enum class Input { none, keys, pointer };
    Input input_ = Input::none;
};

QPointer<FocusFollower> g_follower;

} // namespace

void followUserFocus()
{
    if (g_follower || !qApp)
        return;
    g_follower = new FocusFollower(qApp);
    qApp->installEventFilter(g_follower);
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
