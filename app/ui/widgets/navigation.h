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
// Opening a page and reading its result:
//
//     nav::push(this, new GradePage(...), [this](const QVariant &r) { if (r.toBool()) reload(); });
//     nav::show(this, new DetailPage(...));                  // result not needed
//     QVariant r = co_await nav::push(from, page);            // in a free coroutine
//
// The page closes itself with its result:
//
//     nav::pop(this, true);
//
// The callback runs only while the widget that pushed still exists, on a
// later turn of the event loop. A page that goes any other way (its stack
// is destroyed) answers an empty QVariant.

#include "ui/widgets/controls.h"
#include "ui/widgets/text_label.h"

#include <QCoro/QCoroTask>
#include <QVariant>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QShortcut;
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

private:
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

namespace nav {

// Pushes `page` (taken over) onto the stack of the frame `from` lies in.
// Completes with the page's result when it is popped.
[[nodiscard]] QCoro::Task<QVariant> push(QWidget *from, Page *page);
// The same, delivering the result to `done` while `from` still exists.
void push(QWidget *from, Page *page, std::function<void(const QVariant &)> done);
// Pushes without waiting for a result.
void show(QWidget *from, Page *page);
// Pops the page `page` is (or lies in) and anything above it, answering
// `result` to whoever pushed it. False when it is not on a stack.
bool pop(QWidget *page, const QVariant &result = {});
// How many screens the stack holds, the home screen included (0: no frame).
int depth(const QWidget *from);

} // namespace nav

} // namespace ilv
