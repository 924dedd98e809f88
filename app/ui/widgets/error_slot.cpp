/*
 * Makes the callout with the first error, reuses it for a new text and deletes it when the text is
 * empty, so a pointer from callout() is good only until the error is cleared.
 */
#include "ui/widgets/error_slot.h"

#include "ui/widgets/callout.h"

#include <QVBoxLayout>

namespace ilv {

ErrorSlot::ErrorSlot(int gap, QWidget *parent) : QWidget(parent)
{
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, gap);
    l->setSpacing(0);
    hide();
}

void ErrorSlot::setError(const QString &text)
{
    // Nothing to do for the same text already showing, or for an empty one without a callout.
    if (text == error_ && (callout_ != nullptr) != text.isEmpty())
        return;
    error_ = text;
    if (text.isEmpty()) {
        delete callout_;
        callout_ = nullptr;
        hide();
        return;
    }
    if (callout_) {
        callout_->setText(text);
        return;
    }
    callout_ = Callout::failure(text);
    if (!calloutName_.isEmpty())
        callout_->setObjectName(calloutName_);
    layout()->addWidget(callout_);
    show();
}

void ErrorSlot::focusError()
{
    if (!callout_)
        return;
    // Lets the callout take the focus without making it a Tab stop.
    callout_->setFocusPolicy(Qt::ClickFocus);
    callout_->setFocus(Qt::OtherFocusReason);
}

} // namespace ilv
