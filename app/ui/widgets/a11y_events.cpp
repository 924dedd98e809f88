/*
 * Turns a control's changed states and a handed-on focus into accessibility events. The flags
 * passed in only say which states changed, and their values are read back from the control's
 * accessible interface, so the control must already hold its new state. Qt's own event goes out
 * first, then the selection event and, in AT-SPI builds, the direct bus signals.
 */
#include "ui/widgets/a11y_events.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#ifdef ILV_ATSPI
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#endif

namespace ilv::a11y {

namespace {

#ifdef ILV_ATSPI
// The signal the bridge sends for a state it forwards, on its connection
// ("a11y") and at the path it gives the object.
void sendAtspiState(QAccessibleInterface *iface, const char *state, bool on)
{
    QDBusConnection bus(QStringLiteral("a11y"));
    // This constructor only looks up a connection already opened under that name, so without one
    // nothing is sent.
    if (!bus.isConnected())
        return;
    const QString path = QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(iface));
    QDBusMessage signal =
        QDBusMessage::createSignal(path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("StateChanged"));
    QDBusArgument application;
    application.beginStructure();
    application << bus.baseService() << QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"));
    application.endStructure();
    signal << QString::fromLatin1(state) << int(on) << 0 << QVariant::fromValue(QDBusVariant(QVariant(0)))
           << QVariant::fromValue(application);
    bus.send(signal);
}
#endif

} // namespace

void tellStates(QObject *object, QAccessible::State changed)
{
    QAccessibleStateChangeEvent event(object, changed);
    QAccessible::updateAccessibility(&event);
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    if (!iface)
        return;
    const QAccessible::State now = iface->state();
    // With changed.selected set and now.selected false, a SelectionRemove goes out.
    if (changed.selected) {
        QAccessibleEvent selection(object, now.selected ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
        QAccessible::updateAccessibility(&selection);
    }
#ifdef ILV_ATSPI
    // A collapse is sent too, as "expanded" with 0, but a control that isn't expandable sends
    // nothing.
    if (changed.expanded && now.expandable)
        sendAtspiState(iface, "expanded", now.expanded);
    if (changed.busy)
        sendAtspiState(iface, "busy", now.busy);
#endif
}

void handFocus(QWidget *to, Qt::FocusReason reason)
{
    if (!to)
        return;
    to->setFocus(reason);
    if (!QAccessible::isActive())
        return;
    // With `to` as context, the call is dropped if the widget is destroyed first.
    QTimer::singleShot(0, to, [to] {
        // Focus may have moved on before the timer fires, and telling it then would name the wrong
        // control.
        if (QApplication::focusWidget() != to)
            return;
        QAccessibleEvent focus(to, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    });
}

} // namespace ilv::a11y
