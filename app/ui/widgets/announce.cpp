#include "ui/widgets/announce.h"

#include "ui/widgets/focus_reason.h"
#include "ui/widgets/scroll_column.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <optional>

namespace ilv {

namespace {

constexpr char kStatus[] = "ilvLiveStatus";
constexpr char kAlert[] = "ilvAlert";
constexpr char kOwnDescription[] = "ilvOwnDescription";
AlertHook alertHook = nullptr;
// Room kept around a message scrolled into view.
constexpr int kViewMargin = 16;

// A live status: a status bar named by the label's text. QLabel::setText
// tells every change of the name.
class StatusAccessible : public QAccessibleWidget {
public:
    explicit StatusAccessible(QLabel *label) : QAccessibleWidget(label, QAccessible::StatusBar) {}
    QString text(QAccessible::Text kind) const override
    {
        QString s = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && s.isEmpty())
            s = static_cast<const QLabel *>(widget())->text();
        return s;
    }
};

QAccessibleInterface *statusAccessible(const QString &className, QObject *object)
{
    // Asked once per class up the chain; the most derived one answers.
    if (!object || !object->isWidgetType() || !object->property(kStatus).toBool())
        return nullptr;
    if (className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (auto *label = qobject_cast<QLabel *>(object))
        return new StatusAccessible(label);
    return nullptr;
}

// An alert's message: its accessible name, else a label's text.
QString messageOf(const QWidget *w)
{
    QString s = w->accessibleName();
    if (s.isEmpty())
        if (const auto *label = qobject_cast<const QLabel *>(w))
            s = label->text();
    return s;
}

void tellAlert(QWidget *w, bool showing);

// Tells a marked widget's new messages as it shows them.
class AlertWatch : public QObject {
public:
    AlertWatch(QWidget *w, Reveal reveal) : QObject(w), reveal_(reveal) { w->installEventFilter(this); }
    // `showing`: the widget is being shown, and Qt tells that itself.
    void check(bool showing = false)
    {
        auto *w = static_cast<QWidget *>(parent());
        if (!w->isVisible())
            return;
        const QString message = messageOf(w);
        if (message.isEmpty() || told_ == message)
            return;
        told_ = message;
        tellAlert(w, showing);
        if (reveal_ == Reveal::Yes)
            bringIntoView(w);
    }
    void forget() { told_.reset(); }
    void setReveal(Reveal reveal) { reveal_ = reveal; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == parent()) {
            if (e->type() == QEvent::Show && !e->spontaneous())
                check(true);
            // Hidden itself, not with its page under a pushed one: shown
            // again, it is a new message.
            else if (e->type() == QEvent::Hide && static_cast<QWidget *>(o)->isHidden())
                told_.reset();
        }
        return false;
    }

private:
    Reveal reveal_;
    std::optional<QString> told_;
};

AlertWatch *watchOf(const QWidget *w)
{
    // Not a Q_OBJECT: found by its type, not by the meta-object.
    if (w)
        for (QObject *child : w->children())
            if (auto *watch = dynamic_cast<AlertWatch *>(child))
                return watch;
    return nullptr;
}

// An alert: the alert role, named by its message.
class AlertAccessible : public QAccessibleWidget {
public:
    explicit AlertAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::AlertMessage) {}
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? messageOf(widget()) : QAccessibleWidget::text(kind);
    }
    QAccessible::Role role() const override
    {
        // Without a message (yet) it is no alert: shown so, it would be
        // heard as an empty one.
        return isAlert(widget()) && !messageOf(widget()).isEmpty() ? QAccessible::AlertMessage : QAccessible::Client;
    }
};

QAccessibleInterface *alertAccessible(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType() || !object->property(kAlert).isValid())
        return nullptr;
    if (className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    return new AlertAccessible(static_cast<QWidget *>(object));
}

// An interface made before the widget was marked (a name set while it was
// built) goes, so that the next one asked for reads the mark.
void dropMadeInterface(QWidget *w)
{
    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

} // namespace

void markAlert(QWidget *w, Reveal reveal)
{
    static const bool installed = (QAccessible::installFactory(alertAccessible), true);
    Q_UNUSED(installed);
    if (!w)
        return;
    const bool first = !w->property(kAlert).isValid();
    w->setProperty(kAlert, true);
    if (first)
        dropMadeInterface(w);
    if (AlertWatch *watch = watchOf(w)) {
        watch->setReveal(reveal);
        watch->forget();
        watch->check();
        return;
    }
    (new AlertWatch(w, reveal))->check();
}

void unmarkAlert(QWidget *w)
{
    if (!w || !isAlert(w))
        return;
    // The property stays (invalid would drop the interface's role choice).
    w->setProperty(kAlert, false);
    delete watchOf(w);
}

bool isAlert(const QWidget *w) { return w && w->property(kAlert).toBool(); }

void alertChanged(QWidget *w)
{
    if (AlertWatch *watch = watchOf(w))
        watch->check();
}

void setAlertHook(AlertHook hook) { alertHook = hook; }

void announceAlert(QWidget *w) { tellAlert(w, false); }

namespace {

void tellAlert(QWidget *w, bool showing)
{
    if (!w)
        return;
    if (alertHook)
        alertHook(w, messageOf(w));
    if (!QAccessible::isActive())
        return;
    // Qt posts the showing change of a widget being shown right after its
    // show event: a second one would be heard twice.
    if (!showing) {
        QAccessibleEvent shown(w, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
    QAccessibleEvent alert(w, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

// The focus a scroll to `message` took out of view, or that a control
// hidden meanwhile still holds, goes to the message (Tab goes on from there), with
// the reason it had: a keyboard ring stays one.
void keepFocusInView(QWidget *message, bool scrolled)
{
    QWidget *window = message->window();
    QWidget *focus = window->focusWidget();
    if (!focus || !window->isAncestorOf(focus) || focus == message || message->isAncestorOf(focus))
        return;
    if (focus->isVisible() && !(scrolled && !isInView(focus)))
        return;
    const Qt::FocusReason reason = focusReasonOf(focus);
    if (message->focusPolicy() == Qt::NoFocus)
        message->setFocusPolicy(Qt::ClickFocus);
    message->setFocus(reason);
}

} // namespace

void bringIntoView(QWidget *w)
{
    if (!w)
        return;
    QTimer::singleShot(0, w, [target = QPointer(w)] {
        // Later: the layouts that take the message in have yet to run.
        const bool scrolled = scrollIntoView(target, kViewMargin);
        if (!target || !target->isVisible())
            return;
        keepFocusInView(target, scrolled);
    });
}

bool isInView(const QWidget *w)
{
    if (!w || !w->isVisible())
        return false;
    const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (!QRect(p->mapToGlobal(QPoint(0, 0)), p->size()).contains(r))
            return false;
    return true;
}

void markStatus(QLabel *label)
{
    static const bool installed = (QAccessible::installFactory(statusAccessible), true);
    Q_UNUSED(installed);
    if (!label->property(kStatus).toBool()) {
        label->setProperty(kStatus, true);
        dropMadeInterface(label);
    }
}

bool isStatus(const QWidget *w) { return w && w->property(kStatus).toBool(); }

void setFieldError(QWidget *field, const QString &error)
{
    if (!field)
        return;
    const QVariant own = field->property(kOwnDescription);
    if (error.isEmpty()) {
        if (own.isValid()) {
            field->setAccessibleDescription(own.toString());
            field->setProperty(kOwnDescription, QVariant());
        }
        return;
    }
    if (!own.isValid())
        field->setProperty(kOwnDescription, field->accessibleDescription());
    const QString hint = field->property(kOwnDescription).toString();
    field->setAccessibleDescription(hint.isEmpty() ? error : error + QStringLiteral(" ") + hint);
}

} // namespace ilv
