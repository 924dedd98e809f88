#pragma once
// Where a form shows its error: a failure callout with a gap below it while
// an error is set, and nothing (no room either) while none is. The callout
// is an alert: told to assistive technology and brought into view when its
// text appears or changes (see announce.h).
//
//     errors_ = new ErrorSlot(12);
//     layout->addWidget(errors_);
//     errors_->setError(r.message(QStringLiteral("Could not save.")));
//     errors_->setError({});                 // gone

#include <QString>
#include <QWidget>

namespace ilv {

class Callout;

class ErrorSlot : public QWidget {
    Q_OBJECT
public:
    // `gap`: the room between the callout and what follows it.
    explicit ErrorSlot(int gap = 0, QWidget *parent = nullptr);

    // Shows `text`; an empty text removes the callout.
    void setError(const QString &text);
    QString error() const { return error_; }
    // The callout while an error shows, else null.
    Callout *callout() const { return callout_; }
    // The object name the callout is given.
    void setCalloutName(const QString &name) { calloutName_ = name; }
    // Gives the focus to the message, where the focused control went out
    // of view as the message was brought into it; Tab goes on from there.
    void focusError();

private:
    QString error_;
    QString calloutName_;
    Callout *callout_ = nullptr;
};

} // namespace ilv
