#pragma once
// How a screen tells its outcomes where the user is, and to assistive
// technology.
//
// - A failure or refusal is a failure callout (Callout::failure or an
//   ErrorSlot): an alert that announces itself whenever its text appears or
//   changes and brings itself into view in every scroll area around it.
//   Screens put it either inside the scrolled content (it is scrolled to) or
//   in a place fixed to the viewport beside the control that acted; it stays
//   until the screen clears it at the next action.
// - Busy and status texts ("SAVING…", "checking…") are live statuses:
//   markStatus() once, then every change of the label's text is told.
// - A field's own error is tied to it with setFieldError(): it becomes the
//   field's description while it stands, and the message shown for it is an
//   alert.
//
//     auto *state = new TextLabel(QStringLiteral("SAVED"), T::label(ColorRole::muted));
//     markStatus(state);
//     setFieldError(amount_, QStringLiteral("Enter an amount."));
//     setFieldError(amount_, {});                             // the field's own description again
//
// Under Qt 6.4 the AT-SPI bridge forwards showing changes, name and
// description changes and focus, and drops Alert events: an alert here is the
// alert role shown (object:state-changed:showing) with its message as its
// name; the Alert event is posted too, for the platforms that take it.

#include <QString>

class QLabel;
class QWidget;

namespace ilv {

// Makes `w`, whose accessible name is its message, an alert: exposed in the
// alert role, told whenever it shows a message it has not told since it was
// last hidden, and then (with `reveal`) brought into view. Callout::failure
// makes its callouts alerts; a callout's setText tells a new message.
enum class Reveal { Yes, No };
void markAlert(QWidget *w, Reveal reveal = Reveal::Yes);
// A callout that switches between a failure and a confirmation is an alert
// only while it shows the failure.
void unmarkAlert(QWidget *w);
bool isAlert(const QWidget *w);
// A marked alert's message may have changed: told when it is new.
void alertChanged(QWidget *w);
// Tells assistive technology that `w`, an alert, has just appeared or
// changed its message.
void announceAlert(QWidget *w);
// Called with each alert told, whether or not assistive technology listens
// (the suite's screen checks record them).
using AlertHook = void (*)(QWidget *w, const QString &message);
void setAlertHook(AlertHook hook);
// Once the layouts have settled, scrolls every scroll area that holds `w` so
// that `w` shows (its top first when it is taller than the viewport).
void bringIntoView(QWidget *w);
// Whether `w` shows whole in its window: visible and inside every widget
// around it (a scroll area's viewport included).
bool isInView(const QWidget *w);
// A label whose text is a live status: exposed as a status, each change of
// its text told. Call before the label is first shown.
void markStatus(QLabel *label);
// Whether `w` was marked a live status.
bool isStatus(const QWidget *w);
// The error of `field` for assistive technology: its description while the
// error stands; an empty error gives the field its own description back.
void setFieldError(QWidget *field, const QString &error);

} // namespace ilv
