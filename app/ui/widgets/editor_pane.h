#pragma once
// The body of an editor over a list: a message fixed above the list's
// column (lined up with it, its scroll bar included), and below it either
// the column, scrolling, or a state in its place (a spinner unless given).
//
//     pane_ = new EditorPane(kPaneStyle);
//     pane_->layout()->addWidget(card);
//     ...
//     loaded ? pane_->showContent(c.error()) : pane_->showState();
//
// A failure stays above the list, so it is seen wherever the list is
// scrolled to the control that acted; when it appears the viewport shrinks
// under it, and the control with the focus stays in view.

#include <QMargins>
#include <QWidget>

#include <optional>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace ilv {

class Callout;

struct EditorPaneStyle {
    int maxWidth = 760;
    // Around the message, and around the column inside the scrolled content.
    QMargins messageMargins{16, 16, 16, 0};
    QMargins columnMargins{16, 16, 16, 48};
};

class EditorPane : public QWidget {
public:
    // `state` shows in the column's place (nullptr: a spinner).
    explicit EditorPane(const EditorPaneStyle &style = {}, QWidget *state = nullptr, QWidget *parent = nullptr);

    // The message's callout (a failure's look), for a name or a tone.
    Callout *message() const { return message_; }
    QScrollArea *scroll() const { return scroll_; }
    QWidget *column() const { return column_; }
    // The column's: no margins, no spacing.
    QVBoxLayout *layout() const { return layout_; }

    // Shows the column, and `message` above it when there is one.
    void showContent(const std::optional<QString> &message = std::nullopt);
    // Shows the state, without a message.
    void showState();

private:
    QWidget *messageRow_;
    Callout *message_;
    QStackedWidget *stack_;
    QScrollArea *scroll_;
    QWidget *column_;
    QVBoxLayout *layout_;
};

} // namespace ilv
