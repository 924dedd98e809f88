/*
 * Carries the keyboard focus and the scroll position over a rebuild that replaces widgets. Widgets
 * are registered under string keys in one table shared by all screens; a mark notes the focused
 * widget and the keys from it upwards, and those keys later lead to its successor. KeepPlace takes
 * the mark and the scroll value in its constructor, lets a Parker catch the focus while old
 * widgets are hidden, and restores both in its destructor. So it must be created before the old
 * widgets go and end after the new ones are in their layouts.
 */
#include "ui/widgets/keep_place.h"

#include "ui/widgets/controls.h"
#include "ui/widgets/focus_reason.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QHash>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>

namespace ilv {

namespace {

const char *const kKeyProperty = "ilvPlaceKey";

// Keyed widgets by key; a widget leaves when it is destroyed.
QMultiHash<QString, QObject *> &registry()
{
    static QMultiHash<QString, QObject *> keyed;
    return keyed;
}

bool shownUnder(const QWidget *w, const QWidget *root)
{
    return w && root && (w == root || root->isAncestorOf(w)) && w->isVisibleTo(root) && !w->isHidden();
}

bool takesFocus(const QWidget *w) { return w->isEnabled() && (w->focusPolicy() & Qt::TabFocus); }

QWidget *firstFocusable(QWidget *w, const QWidget *root)
{
    if (takesFocus(w))
        return w;
    // Walks the object tree, not the Tab chain, so "first" follows the order of the children. Only
    // descendants are tested for being shown; callers pass a `w` that already is.
    for (QWidget *c : w->findChildren<QWidget *>())
        if (takesFocus(c) && shownUnder(c, root))
            return c;
    return nullptr;
}

bool inLayout(const QLayout *l, const QWidget *w)
{
    // A nested layout's widgets are children of the same parent widget as the outer layout's, so
    // the search has to go down into nested layouts.
    for (int i = 0; i < l->count(); ++i) {
        QLayoutItem *it = l->itemAt(i);
        if (it->widget() == w || (it->layout() && inLayout(it->layout(), w)))
            return true;
    }
    return false;
}

// Shows what layouts would show on a later turn (new children of shown
// widgets) and lays everything out now, so positions and the scroll range
// are those of the new cards.
void settle(QWidget *root)
{
    if (!root || !root->isVisible())
        return;
    for (QWidget *c : root->findChildren<QWidget *>()) {
        QWidget *parent = c->parentWidget();
        // Hidden without ExplicitShowHide means nobody has called show() or hide() yet; a widget
        // that code hid on purpose stays hidden.
        if (!c->isWindow() && c->testAttribute(Qt::WA_WState_Hidden) &&
            !c->testAttribute(Qt::WA_WState_ExplicitShowHide) && parent && parent->isVisible() && parent->layout() &&
            inLayout(parent->layout(), c))
            c->show();
    }
    // The null receiver delivers pending layout requests of every widget, not just those under
    // `root`. Laying out a child can make its parent ask again, hence several passes, with a fixed
    // bound.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

} // namespace

void setPlaceKey(QWidget *control, const QString &key)
{
    followUserFocus();
    const QString old = placeKey(control);
    if (old == key)
        return;
    // The old entry must go while the old key is still known. The destroyed handler reads the
    // property when it runs, so it removes the entry under the latest key.
    if (!old.isEmpty())
        registry().remove(old, control);
    else
        QObject::connect(control, &QObject::destroyed,
                         [control] { registry().remove(control->property(kKeyProperty).toString(), control); });
    control->setProperty(kKeyProperty, key);
    registry().insert(key, control);
}

QString placeKey(const QWidget *w) { return w ? w->property(kKeyProperty).toString() : QString(); }

QWidget *findPlace(const QWidget *root, const QString &key)
{
    if (key.isEmpty())
        return nullptr;
    // Several widgets can share a key for a while: a card hidden and waiting for deleteLater() and
    // its replacement are both registered. The shown test picks the replacement.
    for (auto it = registry().constFind(key); it != registry().cend() && it.key() == key; ++it) {
        auto *w = static_cast<QWidget *>(it.value());
        if (shownUnder(w, root))
            return w;
    }
    return nullptr;
}

// A page (by its class name: navigation's pages keep their place marks, so
// this file stays below it) or the window.
QWidget *placeOwner(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget())
        if (p->inherits("ilv::Page") || p->isWindow())
            return p;
    return nullptr;
}

PlaceMark markPlace(QWidget *w)
{
    followUserFocus();
    PlaceMark m;
    m.widget = w;
    m.owner = placeOwner(w);
    m.reason = focusReasonOf(w);
    m.keyed = !placeKey(w).isEmpty();
    // Stops below the owner, whose own key is not taken. A button keyed "a/import" in a card keyed
    // "a" gives {"a/import", "a"}; an unkeyed button there gives {"a"} with `keyed` false.
    for (QWidget *p = w; p && p != m.owner; p = p->parentWidget())
        if (const QString k = placeKey(p); !k.isEmpty())
            m.keys << k;
    return m;
}

QWidget *findAgain(const PlaceMark &mark, bool within)
{
    const QWidget *root = mark.owner ? mark.owner.data() : (mark.widget ? mark.widget->window() : nullptr);
    if (!root)
        return nullptr;
    if (shownUnder(mark.widget, root))
        return mark.widget;
    for (qsizetype i = 0; i < mark.keys.size(); ++i) {
        QWidget *w = findPlace(root, mark.keys.at(i));
        if (!w)
            continue;
        // Only the first key of a keyed control names the control itself; any other hit is an
        // ancestor, which counts only with `within`. An ancestor with nothing to focus passes the
        // search on to the next one out.
        if (i == 0 && mark.keyed)
            return w;
        if (!within)
            return nullptr;
        if (QWidget *f = firstFocusable(w, root))
            return f;
    }
    return nullptr;
}

void focusWith(QWidget *w, Qt::FocusReason reason)
{
    const bool text = qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w) ||
                      qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w);
    // QLineEdit selects its whole text on Tab and shortcut reasons, so the next keystroke would
    // replace it; a mouse reason does not select and is kept.
    if (text && reason != Qt::MouseFocusReason)
        reason = Qt::OtherFocusReason;
    w->setFocus(reason);
}

// Moves the focus out of a control the moment the rebuild hides it, to a
// widget that stays, so Qt does not hand it to the next control (scrolling
// that into view) or to nothing.
class KeepPlace::Parker : public QObject {
public:
    // The park takes the focus with the reason the control had, so a later
    // rebuild hands it on with that reason.
    Parker(QWidget *watched, QWidget *park, Qt::FocusReason reason) : watched_(watched), park_(park), reason_(reason)
    {
        watched->installEventFilter(this);
    }
    ~Parker() override
    {
        if (watched_)
            watched_->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // Hide reaches the control before Qt looks for another one to focus, so hasFocus() still
        // holds here. Returning false lets the control handle the event as usual.
        if (e->type() == QEvent::Hide && watched == watched_ && park_ && watched_->hasFocus())
            park_->setFocus(reason_);
        return false;
    }

private:
    QPointer<QWidget> watched_;
    QPointer<QWidget> park_;
    Qt::FocusReason reason_;
};

KeepPlace::KeepPlace(QAbstractScrollArea *area, QWidget *root) : area_(area)
{
    if (!root && area)
        root = qobject_cast<QScrollArea *>(area) ? static_cast<QScrollArea *>(area)->widget() : area->viewport();
    // The innermost scroll area wins, and only if `root` lies in its scrolled content.
    if (!area && root)
        for (QWidget *p = root->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
            if (auto *s = qobject_cast<QScrollArea *>(p); s && s->widget() && s->widget()->isAncestorOf(root)) {
                area_ = s;
                break;
            }
    root_ = root;
    if (area_)
        value_ = area_->verticalScrollBar()->value();
    if (!root)
        return;
    // The window's own focus widget is known even while another window is active, unlike the
    // application's.
    QWidget *fw = root->window()->focusWidget();
    // An earlier rebuild left the focus on `root`. There is no control to mark, so only fallback()
    // can place it; the reason is still passed on.
    if (fw == root) {
        waiting_ = true;
        focus_.reason = focusReasonOf(root);
        return;
    }
    if (!fw || !root->isAncestorOf(fw))
        return;
    focus_ = markPlace(fw);
    if (area_)
        anchorY_ = fw->mapTo(area_->viewport(), QPoint(0, 0)).y();
    parker_ = std::make_unique<Parker>(fw, root, focus_.reason);
}

KeepPlace::~KeepPlace()
{
    // Must come first: new cards not yet shown would fail the shown tests, and an outdated scroll
    // range would clamp the values set below.
    settle(root_);
    QWidget *target = nullptr;
    if (focus_.widget || !focus_.keys.isEmpty() || waiting_) {
        QWidget *now = root_ ? root_->window()->focusWidget() : nullptr;
        // Focus that has meanwhile moved to some other control is left alone.
        if (!now || now == root_) {
            target = waiting_ ? nullptr : findAgain(focus_, true);
            // A control found again but disabled meanwhile cannot hold it.
            if (target && !target->isEnabled())
                target = nullptr;
            if (!target && fallback_ && shownUnder(fallback_, root_)) {
                target = firstFocusable(fallback_, root_);
                if (!target && !placeKey(fallback_).isEmpty())
                    target = fallback_;
            }
            if (target && target != now)
                focusWith(target, focus_.reason);
        } else if (now == focus_.widget) {
            target = now;
        }
    }
    parker_.reset();
    if (!area_)
        return;
    QScrollBar *bar = area_->verticalScrollBar();
    QWidget *viewport = area_->viewport();
    // Anchoring needs a bar that counts pixels, as QScrollArea's does, and a control whose top was
    // in view before. With its top at 120 before and 180 now, a bar at 300 goes to 360, and the
    // control is back at 120.
    const bool anchored = target && !waiting_ && qobject_cast<QScrollArea *>(area_.data()) && anchorY_ >= 0 &&
                          anchorY_ < viewport->height() && viewport->isAncestorOf(target) &&
                          (target == focus_.widget || placeKey(target) == focus_.keys.value(0));
    if (anchored)
        bar->setValue(bar->value() + target->mapTo(viewport, QPoint(0, 0)).y() - anchorY_);
    else
        bar->setValue(value_);
    if (reveal_ && viewport->isAncestorOf(reveal_) && reveal_->isVisible()) {
        constexpr int kMargin = 16;
        const int top = reveal_->mapTo(viewport, QPoint(0, 0)).y();
        const int bottom = top + reveal_->height();
        // The smaller step wins, so a card too tall to fit stops with its top at the margin. In a
        // viewport 400 high, a card from 350 to 450 scrolls by min(66, 334) = 66; one from 100 to
        // 700 by min(316, 84) = 84.
        if (bottom + kMargin > viewport->height())
            bar->setValue(bar->value() + qMin(bottom + kMargin - viewport->height(), top - kMargin));
        else if (top < kMargin)
            bar->setValue(bar->value() + top - kMargin);
    }
}

// Only remembers the widget; the destructor scrolls, after the old position is restored. The last
// call counts, and a widget deleted before then is ignored.
void KeepPlace::reveal(QWidget *w) { reveal_ = w; }

} // namespace ilv
