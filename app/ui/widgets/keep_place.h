#pragma once
// Keeping the user's place while a screen replaces its cards.
//
// A control that a rebuild makes anew carries a place key: its record's key
// and its role, unique within its screen ("year:2026-2027/import"). A card
// may carry one too, so that focus lost with a control the new card lacks
// stays in the card.
//
//     setPlaceKey(chip, QStringLiteral("year:") + name + QStringLiteral("/import"));
//
//     void Screen::redraw()
//     {
//         KeepPlace keep(scroll_);  // the focused control, its focus reason, the scroll position
//         ... replace the cards ...
//         keep.reveal(openedCard);  // only when the screen means to move
//     }                             // the control with that key takes the focus back with its
//                                   // reason (a keyboard ring stays one); the scroll stays
//
// A sheet or dialog opened from a control answers through runForPlace: the
// answer reaches the control or, when a rebuild replaced it meanwhile, the
// control that now carries its key, so the choice is applied once.

#include "core/async.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class QAbstractScrollArea;

namespace ilv {

void setPlaceKey(QWidget *control, const QString &key);
QString placeKey(const QWidget *w);
// The visible widget under `root` with that key, else none.
QWidget *findPlace(const QWidget *root, const QString &key);
// The screen a control belongs to: its page, else its window.
QWidget *placeOwner(QWidget *w);

// Where a control stands: the control, its screen, and the keys of the
// control and of its keyed ancestors, nearest first.
struct PlaceMark {
    QPointer<QWidget> widget;
    QPointer<QWidget> owner;
    QStringList keys;
    bool keyed = false; // the first key is the control's own
    Qt::FocusReason reason = Qt::OtherFocusReason;
};
PlaceMark markPlace(QWidget *w);
// The marked control if it is still shown, else the shown control with its
// key; with `within`, else the first focusable control of the nearest keyed
// ancestor still shown.
QWidget *findAgain(const PlaceMark &mark, bool within = false);
// Gives `w` the focus with `reason`; a text field takes it without the
// keyboard's select-all.
void focusWith(QWidget *w, Qt::FocusReason reason);

class KeepPlace {
public:
    // `area` scrolls the cards; `root` holds the controls being replaced
    // (the area's content by default). Without an area, the scroll area
    // that `root` lies in, if any.
    explicit KeepPlace(QAbstractScrollArea *area, QWidget *root = nullptr);
    ~KeepPlace();
    KeepPlace(const KeepPlace &) = delete;
    KeepPlace &operator=(const KeepPlace &) = delete;

    // After the rebuild, scrolls `w` (a card the screen opened or added)
    // into view, moving as little as possible.
    void reveal(QWidget *w);
    // When the focused control went and nothing took its key (or the focus
    // waited on `root` since an earlier rebuild), the first control of `w`
    // that takes focus gets it; without one, `w` itself when it carries a
    // place key (a row where keys do nothing).
    void fallback(QWidget *w) { fallback_ = w; }

private:
    class Parker;
    QPointer<QAbstractScrollArea> area_;
    QPointer<QWidget> root_;
    PlaceMark focus_;
    int value_ = 0;
    int anchorY_ = 0; // the focused control's top in the viewport
    QPointer<QWidget> reveal_;
    QPointer<QWidget> fallback_;
    bool waiting_ = false; // the focus was parked on `root`
    std::unique_ptr<Parker> parker_;
};

// Runs `task`, a sheet or dialog opened from `control`, for the control's
// screen: `done(control, outcome)` gets the control, or the one that took its
// place key while the task ran; nothing runs when neither is shown.
template <typename T, typename Fn> void runForPlace(QWidget *control, QCoro::Task<T> &&task, Fn done)
{
    PlaceMark mark = markPlace(control);
    QObject *context = mark.owner ? static_cast<QObject *>(mark.owner.data()) : control;
    within(context).run(std::move(task), [mark, done = std::move(done)](Outcome<T> r) mutable {
        if (QWidget *now = findAgain(mark))
            done(now, std::move(r));
    });
}

} // namespace ilv
