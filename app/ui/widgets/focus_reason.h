#pragma once
// Why a widget took the focus, as the application's focus filter (started
// by followUserFocus, controls.h) saw it: a control made anew takes the
// focus back with the reason its forerunner had, so a keyboard ring stays
// one.
//
//     const Qt::FocusReason reason = focusReasonOf(QApplication::focusWidget());

#include <Qt>

class QWidget;

namespace ilv {

// Why `w` last took the focus (OtherFocusReason when unknown).
Qt::FocusReason focusReasonOf(const QWidget *w);

} // namespace ilv
