#pragma once
// What assistive technology is told of a screen's outcomes. The screen
// checks record each alert the kit tells (setAlertHook) from the start of
// every test program, and fail a failure shown (a strong callout with the
// warning triangle) that is not an alert or was never told as one.
//
//     QTRY_COMPARE(shownAlertFault(page, "Could not save that."), QString());

#include <QString>
#include <QStringList>

class QWidget;

namespace ilv::test {

// Failures shown under `window` that are not alerts, or were never told.
QStringList alertFaults(QWidget *window);
// The messages told as alerts so far, oldest first.
QStringList toldAlerts();
// Empty when the message `text` shows as an outcome must: a widget under
// `root` in the alert role named `text`, whole in view, told as an alert;
// else what is wrong.
QString shownAlertFault(const QWidget *root, const QString &text);
// Whether `w` shows whole: visible and inside every widget around it (each
// scroll area's viewport included), so its window shows all of it.
bool inView(const QWidget *w);

} // namespace ilv::test
