/*
 * Switches one pane between a spinner, a failure and the caller's content by showing and hiding
 * widgets in a single column. The show calls end in _show, which records the state and makes or
 * deletes the spinner. Content and failure can be made ahead in any state, so both take their
 * visibility from state_ when they are set up.
 */
#include "ui/widgets/load_pane.h"

#include "theme/spacing.h"
#include "ui/widgets/callout.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/empty_note.h"
#include "ui/widgets/scroll_column.h"

#include <QVBoxLayout>

namespace ilv {

QWidget *LoadPane::partWaiting()
{
    auto *box = new Card;
    box->setFill(ColorRole::sunken);
    box->setFixedHeight(96);
    auto *l = new QVBoxLayout(box);
    l->addWidget(new Spinner(Spinner::kSmall), 0, Qt::AlignCenter);
    return box;
}

// Setting the width after the delegated constructor is in time: that one only shows loading, and
// the width is first read in _makeFailure.
LoadPane::LoadPane(int failureWidth, QWidget *parent) : LoadPane(Look::Page, parent) { failureWidth_ = failureWidth; }

LoadPane::LoadPane(Look look, QWidget *parent) : QWidget(parent), look_(look)
{
    setObjectName(QStringLiteral("LoadPane"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins({});
    layout_->setSpacing(0);
    _show(State::Loading);
}

void LoadPane::showLoading() { _show(State::Loading); }

void LoadPane::showFailure(const QString &text)
{
    _makeFailure();
    if (note_)
        note_->setText(text);
    else
        failure_->setText(text);
    _show(State::Failed);
}

void LoadPane::showContent() { _show(State::Content); }

void LoadPane::showContent(QWidget *content)
{
    setContent(content);
    _show(State::Content);
}

void LoadPane::setContent(QWidget *content)
{
    // Setting the same widget again must stop here, or the delete below would destroy the content
    // being kept.
    if (content == content_)
        return;
    delete content_;
    content_ = content;
    if (!content_)
        return;
    layout_->addWidget(content_, 1);
    content_->setVisible(state_ == State::Content);
}

Callout *LoadPane::failure()
{
    _makeFailure();
    return failure_;
}

void LoadPane::_makeFailure()
{
    if (failureHost_)
        return;
    if (look_ == Look::Part) {
        failureHost_ = note_ = new EmptyNote(QString());
    } else {
        failureHost_ = new QWidget;
        auto *l = new QVBoxLayout(failureHost_);
        l->setContentsMargins(Space::margins(Space::xxl));
        failure_ = Callout::failure(QString());
        failure_->setObjectName(QStringLiteral("LoadFailure"));
        l->addStretch(1);
        addCentred(l, failure_, failureWidth_);
        l->addStretch(1);
    }
    // failure() can get here while the pane is loading or showing content, so the new host must
    // start hidden then.
    failureHost_->setVisible(state_ == State::Failed);
    layout_->addWidget(failureHost_, 1);
}

void LoadPane::_show(State state)
{
    state_ = state;
    // A repeated showLoading keeps the spinner already there.
    if (state == State::Loading && !spinner_) {
        spinner_ = look_ == Look::Part ? partWaiting() : new FullScreenSpinner;
        layout_->insertWidget(0, spinner_, 1);
    } else if (state != State::Loading) {
        delete spinner_;
        spinner_ = nullptr;
    }
    if (failureHost_)
        failureHost_->setVisible(state == State::Failed);
    if (content_)
        content_->setVisible(state == State::Content);
    if (spinner_)
        spinner_->show();
}

} // namespace ilv
