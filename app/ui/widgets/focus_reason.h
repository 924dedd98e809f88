#pragma once
// The user's focus changes, as the application's one focus filter sees
// them: why a widget took the focus, and whether that focus shows the
// keyboard ring. A control made anew takes the focus back with the reason
// its forerunner had, so a keyboard ring stays one.
//
//     const Qt::FocusReason reason = focusReasonOf(QApplication::focusWidget());

#include <Qt>

class QWidget;

namespace ilv {

// The reason of the user's last change of focus (Tab, Shift+Tab, a click, a
// shortcut); Qt::OtherFocusReason before any. Focus the program gives back
// (a closed sheet or page, a rebuilt card) goes with it: giveFocusBack.
Qt::FocusReason lastUserFocusReason();
void giveFocusBack(QWidget *w);
// Whether focus that came for `reason` shows the keyboard ring: Tab,
// Shift+Tab and shortcuts do, a click does not, and focus the program gives
// (a restore, a window activated) does when the user's last focus change
// came from the keyboard.
bool showsKeyboardFocus(Qt::FocusReason reason);
// Starts following the user's focus changes (once per application; the kit's
// controls and the frame call it).
void followUserFocus();

// Why `w` last took the focus (OtherFocusReason when unknown).
Qt::FocusReason focusReasonOf(const QWidget *w);

} // namespace ilv
