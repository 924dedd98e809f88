#pragma once
// Telling assistive technology that a control's states changed, so that a
// screen reader hears a card open, a tab chosen, a button go busy.
//
//     QAccessible::State changed;
//     changed.expanded = true;
//     a11y::tellStates(header, changed);      // after the state itself changed
//
// Qt posts the state-change event; under Qt 6.4 the AT-SPI bridge forwards
// only its checked, active, enabled and focused states. A selected state is
// also told as a selection event (which the bridge forwards as
// object:state-changed:selected); expanded and busy are sent to the bridge's
// own accessibility bus connection as the AT-SPI state-changed signal it
// would send for them.

#include <QAccessible>

class QObject;
class QWidget;

namespace ilv::a11y {

void tellStates(QObject *object, QAccessible::State changed);

// Hands the focus to `to` from the focus-in of a container that passes it
// on. Qt tells the container's focus after its focus-in returns, later than
// `to`'s; `to`'s is told once more after that, so that the last focus event
// names the control that holds the focus.
void handFocus(QWidget *to, Qt::FocusReason reason);

} // namespace ilv::a11y
