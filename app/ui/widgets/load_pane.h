#pragma once
// The body of a page that loads its record: a spinner while it loads, the
// failure centred at the column's width when the load failed, else the
// page's content.
//
//     pane_ = new LoadPane;
//     pane_->setContent(list);            // or showContent(new View(record))
//     pane_->showLoading();
//     ...
//     r.ok() ? pane_->showContent() : pane_->showFailure(r.message(kLoadFailed));
//
// One state shows at a time. The spinner exists only while loading; the
// failure callout (named "LoadFailure") is made at the first failure.
//
// A part of a page that loads by itself (the account's profile) takes the
// part's look: a sunken box with a small spinner while it loads, the failure
// as a note in its place.
//
//     profile_ = new LoadPane(LoadPane::Look::Part);
//
// A card that switches its own states shows the part's waiting alone:
//
//     body_->addWidget(LoadPane::partWaiting());

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace ilv {

class Callout;
class EmptyNote;

class LoadPane : public QWidget {
    Q_OBJECT
public:
    // The width a failure stands at.
    static constexpr int kFailureWidth = 520;

    enum class State { Loading, Failed, Content };
    enum class Look { Page, Part };

    explicit LoadPane(int failureWidth = kFailureWidth, QWidget *parent = nullptr);
    explicit LoadPane(Look look, QWidget *parent = nullptr);

    State state() const { return state_; }
    // What shows while it loads, else none.
    QWidget *waiting() const { return spinner_; }

    void showLoading();
    void showFailure(const QString &text);
    // Shows the content set before (none: an empty pane).
    void showContent();
    // Replaces the content, deleting the one before, and shows it.
    void showContent(QWidget *content);

    // Replaces the content without changing what shows; nullptr drops it.
    void setContent(QWidget *content);
    QWidget *content() const { return content_; }
    // The failure's callout (made on first use), for a name of the page's own;
    // none in a part's pane, whose failure is a note.
    Callout *failure();

    // What a part's pane shows while it loads: a sunken box with a small spinner.
    static QWidget *partWaiting();

private:
    void _show(State state);
    void _makeFailure();

    QVBoxLayout *layout_;
    Look look_ = Look::Page;
    int failureWidth_ = kFailureWidth;
    State state_ = State::Loading;
    QWidget *spinner_ = nullptr;
    QWidget *failureHost_ = nullptr;
    Callout *failure_ = nullptr;
    EmptyNote *note_ = nullptr;
    QPointer<QWidget> content_;
};

} // namespace ilv
