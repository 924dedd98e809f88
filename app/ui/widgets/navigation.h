#pragma once
// Pages and the navigation stack.
//
// A page is a transparent widget; with a title it gets a title bar with a
// back control, and Esc goes back too. Screens lay their content out in
// body():
//
//     class GradePage : public Page {
//     public:
//         GradePage() : Page(QStringLiteral("Grade 1")) { new QVBoxLayout(body()); ... }
//     };
//
// Opening a page, and a page that answers a value (ResultPage<T>):
//
//     nav::show(this, new DetailPage(...));                      // nothing to hear back
//     nav::push(this, new DetailPage(...), [this] { reload(); }); // when it closes
//     nav::push(this, new GradePage(...), [this](std::optional<bool> r) { if (r && *r) reload(); });
//     std::optional<bool> r = co_await nav::push(from, gradePage);   // in a free coroutine
//
// A ResultPage closes itself with its answer; back, Esc or any other way
// out answers none:
//
//     finish(true);
//
// Callbacks follow the contract of core/async.h: a later turn of the event
// loop, only while the widget that pushed still exists, and nothing when
// the frame itself goes (an awaiting coroutine gets Abandoned).

#include "core/async.h"
#include "core/completion.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/keep_place.h"
#include "ui/widgets/text_label.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QHBoxLayout;
class QShortcut;
class QStackedLayout;
class QVBoxLayout;

namespace ilv {

class TitleBar;

class Page : public QWidget {
    Q_OBJECT
public:
    explicit Page(const QString &title = {}, QWidget *parent = nullptr);

    QString title() const { return title_; }
    // Shows the title bar (made on first use) with this title.
    void setTitle(const QString &title);
    TitleBar *titleBar() const { return titleBar_; }
    // Where the page's content goes.
    QWidget *body() const { return body_; }

    // The back control and Esc: pops this page without a result. Override
    // to answer something else or to ask first.
    virtual void back();

    // The control that takes the focus when the page is given it (pushed,
    // or shown again). Unlike a focus proxy it keeps the page out of the
    // Tab chain, so Tab from the last control goes on to Back.
    void setFocusTarget(QWidget *w) { focusTarget_ = w; }

    // Presented as a full-screen dialog (a form that creates or edits a
    // record): the title bar's control is a cross, "Close", rather than the
    // back arrow; it and Esc still call back().
    void presentAsDialog();

protected:
    void focusInEvent(QFocusEvent *e) override;

private:
    QPointer<QWidget> focusTarget_;
    QString title_;
    TitleBar *titleBar_ = nullptr;
    QWidget *body_;
    QVBoxLayout *layout_;
    QShortcut *escape_;
};

// The app bar: `paper`, a 1-px `line` border at the bottom, an optional back
// control, the title in T::title at 16 and actions at the right.
class TitleBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;

    explicit TitleBar(const QString &title, bool withBack = true, QWidget *parent = nullptr);
    void setTitle(const QString &title);
    QString title() const;
    void setBackVisible(bool on);
    IconButton *backButton() const { return back_; }
    // The back control as a cross named "Close" (a full-screen dialog's).
    void setClosesDialog();
    // Adds a control at the right end.
    void addAction(QWidget *action);

Q_SIGNALS:
    void backClicked();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    IconButton *back_;
    TextLabel *title_;
    QHBoxLayout *actions_;
};

using NavAnswer = Completion<QVariant>;

// The pages of one frame, the home screen at the bottom; only the top one
// is shown. The frame makes it; screens use the functions of nav below.
class NavStack : public QWidget {
    Q_OBJECT
public:
    explicit NavStack(QWidget *parent = nullptr);
    ~NavStack() override;

    // The stack `from` lies on, else the one of its window (a sheet or a
    // dialog lies beside the stack), else none.
    static NavStack *of(const QWidget *from);

    void setHome(QWidget *home);
    QWidget *home() const;
    // The home screen counts as one.
    int depth() const { return int(entries_.size()); }
    QWidget *top() const;
    // The answer completes with the page's result when it is popped (empty
    // when it goes any other way).
    std::shared_ptr<NavAnswer> push(Page *page);
    // Pops `page` and whatever lies above it; false when it is not pushed.
    bool pop(QWidget *page, const QVariant &result);
    // Takes `page` alone off the stack, the pages above it staying where
    // they are; false when it is not pushed.
    bool remove(QWidget *page, const QVariant &result);

Q_SIGNALS:
    void changed();

private:
    struct Entry {
        QPointer<QWidget> widget;
        std::shared_ptr<NavAnswer> answer;
        PlaceMark opener; // what had focus below it
    };
    qsizetype _indexOf(const QWidget *page) const;
    // Takes the page of `e` out and answers `result`.
    void _drop(Entry &e, const QVariant &result);
    void _show();
    void _forget(QObject *gone);

    QStackedLayout *layout_;
    QList<Entry> entries_;
    bool closing_ = false;
};

namespace nav {

// Pushes `page` (taken over) onto the stack of the frame `from` lies in;
// completes when it is popped.
[[nodiscard]] QCoro::Task<> push(QWidget *from, Page *page);
// The same, calling `closed` when it is popped.
void push(QWidget *from, Page *page, std::function<void()> closed);
// Pushes without waiting for anything.
void show(QWidget *from, Page *page);
// Pops the page `page` is (or lies in) and anything above it, answering
// `result` to whoever pushed it. False when it is not on a stack.
bool pop(QWidget *page, const QVariant &result = {});
// Takes the page `page` is (or lies in) off its stack and leaves the pages
// above it (a form opened over it meanwhile) where they are; on top, the
// same as pop. For work that ends a page on its own, later than the user.
bool remove(QWidget *page, const QVariant &result = {});
// How many screens the stack holds, the home screen included (0: no frame).
int depth(const QWidget *from);
// Esc while the focus lies in `w` (or inside it) first asks `close`, which
// answers true when it closed something of `w` (an inline form, an open
// card) or cleared it (a field with text); false lets Esc go on outwards, to
// an enclosing one and at last to the page, which goes back. The innermost
// open thing closes first.
//
//     nav::onEscape(addRow, [this] { if (!adding_) return false; cancel(); return true; });
void onEscape(QWidget *w, std::function<bool()> close);
// Offers Esc to the closers from the focused control outwards up to
// `page`; true when one of them took it.
bool escapeInside(QWidget *page);
// Marks `w` as a sheet or dialog laid over the pages beside it: while it is
// shown, the pages it does not hold report themselves covered to assistive
// technology.
void markOverlay(QWidget *w);

namespace detail {
// The page's raw answer: empty when it closed without one.
[[nodiscard]] QCoro::Task<QVariant> answerOf(QWidget *from, Page *page);

template <typename T> QCoro::Task<std::optional<T>> typed(QCoro::Task<QVariant> raw)
{
    const QVariant v = co_await std::move(raw);
    if (v.metaType() != QMetaType::fromType<T>())
        co_return std::nullopt;
    co_return v.value<T>();
}
} // namespace detail

} // namespace nav

// A page that answers a value of type T to whoever pushed it.
template <typename T> class ResultPage : public Page {
public:
    using Result = T;
    using Page::Page;

    // Pops this page (and anything above it) answering `value`.
    void finish(T value) { nav::pop(this, QVariant::fromValue(std::move(value))); }
};

namespace nav {

// The typed forms for a ResultPage: none when it closed without answering.
template <typename T> [[nodiscard]] QCoro::Task<std::optional<T>> push(QWidget *from, ResultPage<T> *page)
{
    return detail::typed<T>(detail::answerOf(from, page));
}

template <typename T>
void push(QWidget *from, ResultPage<T> *page, std::type_identity_t<std::function<void(std::optional<T>)>> done)
{
    within(from).run(push(from, page), [done = std::move(done)](Outcome<std::optional<T>> r) {
        if (r.ok() && done)
            done(std::move(r.value()));
    });
}

} // namespace nav

} // namespace ilv
