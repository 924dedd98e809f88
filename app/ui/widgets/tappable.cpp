/*
 * Gives self-painting buttons their keyboard, hover and focus behaviour, and describes them to
 * screen readers. Setters store accessible state as dynamic properties on the widget, or in
 * members for selection, and announce a change; the accessible interface reads the same values
 * back whenever it is asked. A factory registered with Qt creates that interface for buttons, and
 * a simpler one for plain containers that were given a role.
 */
#include "ui/widgets/tappable.h"

#include "ui/widgets/a11y_events.h"
#include "ui/widgets/accessible.h"
#include "ui/widgets/box.h"
#include "ui/widgets/focus_reason.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

namespace ilv {

namespace {
// These names are the only link between the setters in a11y and the accessible classes: both sides
// must use the same constant.
const char *const kRoleProperty = "_ilv_accessibleRole";
const char *const kCheckedProperty = "_ilv_checked";
const char *const kCheckedRoleProperty = "_ilv_checkedRole";
const char *const kExpandedProperty = "_ilv_expanded";
const char *const kBusyProperty = "_ilv_busy";

// Tells a property that was never set (nullopt) from one set to false; state() relies on this to
// leave out states that do not apply.
std::optional<bool> flag(const QObject *o, const char *name)
{
    const QVariant v = o->property(name);
    return v.isValid() ? std::optional<bool>(v.toBool()) : std::nullopt;
}

// What a screen reader hears of a Tappable: a button (a check box when it
// toggles) named by its text, pressed, checked and selected as it is.
class TappableAccessible : public QAccessibleWidget {
public:
    explicit TappableAccessible(Tappable *t) : QAccessibleWidget(t) {}
    Tappable *tappable() const { return static_cast<Tappable *>(widget()); }
    QAccessible::Role role() const override
    {
        // The first match wins: a role set explicitly, then the role of a selectable item, then
        // the one given with a11y::setChecked, then the button's own checkable state. A selectable
        // item with an explicit role therefore reports the explicit one.
        const Tappable *t = tappable();
        if (const QVariant r = t->property(kRoleProperty); r.isValid())
            return QAccessible::Role(r.toInt());
        if (t->selectedState())
            return t->selectedRole();
        if (a11y::checkedOf(t))
            return QAccessible::Role(t->property(kCheckedRoleProperty).toInt());
        if (t->isCheckable())
            return t->autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
        return QAccessible::Button;
    }
    QString text(QAccessible::Text kind) const override
    {
        QString s = QAccessibleWidget::text(kind);
        // An accessible name set on the widget wins; the button's text only fills in for an empty
        // one.
        if (kind == QAccessible::Name && s.isEmpty())
            s = tappable()->text();
        return s;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const Tappable *t = tappable();
        s.pressed = t->isDown();
        if (t->isCheckable()) {
            s.checkable = true;
            s.checked = t->isChecked();
        }
        // Runs after the button's own check state and overrides it. A widget with a selected state
        // skips this, so it is heard as selected or not, rather than also as checked.
        if (const std::optional<bool> checked = a11y::checkedOf(t); checked && !t->selectedState()) {
            s.checkable = true;
            s.checked = *checked;
        }
        if (const std::optional<bool> selected = t->selectedState()) {
            s.selectable = true;
            s.selected = *selected;
        }
        // Without a stored value neither expanded nor collapsed is reported; with one, exactly one
        // of the two is true.
        if (const std::optional<bool> expanded = a11y::expandedOf(t)) {
            s.expandable = true;
            s.expanded = *expanded;
            s.collapsed = !*expanded;
        }
        s.busy = a11y::busyOf(t).value_or(false);
        return s;
    }
    QStringList actionNames() const override
    {
        const Tappable *t = tappable();
        // The main action comes first in the list: toggle for anything that has a check state,
        // press for the rest.
        return QStringList{t->isCheckable() || a11y::checkedOf(t) ? toggleAction() : pressAction()} +
               QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        // Both names lead to click(), so an assistive tool triggers the same signals as the user
        // does.
        if (action == pressAction() || action == toggleAction())
            tappable()->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

// A container given a role. Qt says a widget has the focus when its focus
// proxy has it; a screen reader hears only the control that holds it.
class ContainerAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (s.focused && QApplication::focusWidget() != widget())
            s.focused = false;
        return s;
    }
};

// Qt asks first with the object's own class name, then with those of its base classes, until a
// factory answers. A subclass of Tappable with no interface of its own thus arrives here under the
// name "ilv::Tappable". The static_cast depends on that name, so renaming the class or its
// namespace means changing the string too.
QAccessibleInterface *tappableAccessible(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("ilv::Tappable"))
        return new TappableAccessible(static_cast<Tappable *>(object));
    // A plain container given a role; asked first for its own class.
    if (className == QLatin1String(object->metaObject()->className()) && !qobject_cast<Tappable *>(object))
        if (const QVariant role = object->property(kRoleProperty); role.isValid())
            return new ContainerAccessible(static_cast<QWidget *>(object), QAccessible::Role(role.toInt()));
    return nullptr;
}

void installTappableFactory()
{
    // A static local is initialised once, so the factory is registered a single time however many
    // widgets call this.
    static const bool described = (QAccessible::installFactory(tappableAccessible), true);
    Q_UNUSED(described);
}

void stateChanged(QObject *object, QAccessible::State changed) { a11y::tellStates(object, changed); }
} // namespace

namespace a11y {

void setContainerRole(QWidget *container, QAccessible::Role role)
{
    installTappableFactory();
    container->setProperty(kRoleProperty, int(role));
}

void setChecked(Tappable *t, bool checked, QAccessible::Role role)
{
    // The old value is read before the property is overwritten. Never set counts as false here, so
    // a first call with false is stored without an announcement.
    const std::optional<bool> was = checkedOf(t);
    t->setProperty(kCheckedProperty, checked);
    t->setProperty(kCheckedRoleProperty, int(role));
    if (was.value_or(false) != checked) {
        // The bits in `changed` name which states differ, not their new values: checked is true
        // here also when the box was just cleared.
        QAccessible::State changed;
        changed.checked = true;
        stateChanged(t, changed);
    }
}

std::optional<bool> checkedOf(const Tappable *t) { return flag(t, kCheckedProperty); }

void setExpanded(Tappable *t, bool expanded)
{
    const std::optional<bool> was = expandedOf(t);
    t->setProperty(kExpandedProperty, expanded);
    // Compares the optionals themselves, so unlike setChecked and setBusy the first call announces
    // even false: the widget has just become expandable.
    if (was != expanded) {
        QAccessible::State changed;
        changed.expanded = true;
        changed.collapsed = true;
        stateChanged(t, changed);
    }
}

std::optional<bool> expandedOf(const Tappable *t) { return flag(t, kExpandedProperty); }

void setBusy(Tappable *t, bool busy)
{
    const std::optional<bool> was = busyOf(t);
    t->setProperty(kBusyProperty, busy);
    if (was.value_or(false) != busy) {
        QAccessible::State changed;
        changed.busy = true;
        stateChanged(t, changed);
    }
}

std::optional<bool> busyOf(const Tappable *t) { return flag(t, kBusyProperty); }

// Stores the role without announcing it. It outranks the roles given by setSelectedState and
// setChecked.
void setRole(Tappable *t, QAccessible::Role role) { t->setProperty(kRoleProperty, int(role)); }

void markOverlayTitle(QWidget *label, const QString &title) { label->setProperty(kOverlayTitle, title); }

void markQuestion(QWidget *content, const QString &question) { content->setProperty(kQuestion, question); }

} // namespace a11y

RoleBox::RoleBox(QAccessible::Role role, QWidget *parent) : QWidget(parent) { a11y::setContainerRole(this, role); }

Tappable::Tappable(QWidget *parent) : QAbstractButton(parent)
{
    installTappableFactory();
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    followUserFocus();
}

void Tappable::setSelectedState(bool selected, QAccessible::Role role)
{
    // As in a11y::setChecked, a first call with false is silent, yet it makes the widget
    // selectable from then on.
    const bool was = selected_.value_or(false);
    selected_ = selected;
    selectedRole_ = role;
    if (was != selected) {
        QAccessible::State changed;
        changed.selected = true;
        stateChanged(this, changed);
    }
}

void Tappable::setText(const QString &text)
{
    // The base setText is not virtual: a call through a QAbstractButton pointer leaves the
    // accessible name as it was.
    QAbstractButton::setText(text);
    setAccessibleName(text);
}

void Tappable::keyPressEvent(QKeyEvent *e)
{
    // Auto-repeat is left out so that holding Enter clicks once. Other keys, Space among them, go
    // to the base class.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !e->isAutoRepeat()) {
        click();
        e->accept();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void Tappable::focusInEvent(QFocusEvent *e)
{
    // Set before the base handler and the repaint, because showsFocus() reads it. It is not
    // cleared on focus out, where hasFocus() already turns the ring off.
    keyboardFocus_ = showsKeyboardFocus(e->reason());
    QAbstractButton::focusInEvent(e);
    update();
}

void Tappable::focusOutEvent(QFocusEvent *e)
{
    QAbstractButton::focusOutEvent(e);
    update();
}

void Tappable::enterEvent(QEnterEvent *e)
{
    hovered_ = true;
    QAbstractButton::enterEvent(e);
    update();
}

void Tappable::leaveEvent(QEvent *e)
{
    hovered_ = false;
    QAbstractButton::leaveEvent(e);
    update();
}

void Tappable::paintFocusRing(QPainter &p, const QRectF &rect, qreal radius) const
{
    if (!showsFocus())
        return;
    // The fill is transparent, so the ring can be drawn over what the subclass has painted
    // already.
    paintBox(p, rect, radius, Qt::transparent, BrandContext::brand(this).ink, 1.5);
}

} // namespace ilv
