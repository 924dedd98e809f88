#include "ui/widgets/tappable.h"

#include "ui/widgets/box.h"
#include "ui/widgets/focus_reason.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>

namespace ilv {

namespace {
// What a screen reader hears of a Tappable: a button (a check box when it
// toggles) named by its text, pressed, checked and selected as it is.
class TappableAccessible : public QAccessibleWidget {
public:
    explicit TappableAccessible(Tappable *t) : QAccessibleWidget(t) {}
    Tappable *tappable() const { return static_cast<Tappable *>(widget()); }
    QAccessible::Role role() const override
    {
        const Tappable *t = tappable();
        if (t->selectedState())
            return t->selectedRole();
        if (t->isCheckable())
            return t->autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
        return QAccessible::Button;
    }
    QString text(QAccessible::Text kind) const override
    {
        QString s = QAccessibleWidget::text(kind);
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
        if (const std::optional<bool> selected = t->selectedState()) {
            s.selectable = true;
            s.selected = *selected;
        }
        return s;
    }
    QStringList actionNames() const override
    {
        return QStringList{tappable()->isCheckable() ? toggleAction() : pressAction()} +
               QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action == pressAction() || action == toggleAction())
            tappable()->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface *tappableAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("ilv::Tappable") && object && object->isWidgetType())
        return new TappableAccessible(static_cast<Tappable *>(object));
    return nullptr;
}
} // namespace

Tappable::Tappable(QWidget *parent) : QAbstractButton(parent)
{
    static const bool described = (QAccessible::installFactory(tappableAccessible), true);
    Q_UNUSED(described);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    followUserFocus();
}

void Tappable::setSelectedState(bool selected, QAccessible::Role role)
{
    const bool was = selected_.value_or(false);
    selected_ = selected;
    selectedRole_ = role;
    if (was != selected) {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void Tappable::setText(const QString &text)
{
    QAbstractButton::setText(text);
    setAccessibleName(text);
}

void Tappable::keyPressEvent(QKeyEvent *e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !e->isAutoRepeat()) {
        click();
        e->accept();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void Tappable::focusInEvent(QFocusEvent *e)
{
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
    paintBox(p, rect, radius, Qt::transparent, BrandContext::brand(this).ink, 1.5);
}

} // namespace ilv
