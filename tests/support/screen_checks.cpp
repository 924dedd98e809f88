#include "support/screen_checks.h"

#include "support/alert_checks.h"
#include "ui/widgets/announce.h"
#include "ui/widgets/accessible.h"
#include "ui/widgets/callout.h"
#include "ui/widgets/chevron.h"
#include "ui/widgets/ilv_icon.h"

#include "ui/widgets/collapse_card.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/navigation.h"
#include "ui/widgets/segmented.h"
#include "ui/widgets/spinner.h"
#include "ui/widgets/tappable.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <cstdio>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

// Besides names and roles, the accessibility check hears states as states:
// a collapse card's header is expandable and expanded as the card is, a
// strip's tabs are page tabs in a page-tab list with one selected, a single
// choice's options radio buttons with one checked, and no description tells
// a state ("collapsed", "current"). No two of a window's buttons share a
// name, the focused control and every page have one, and a field is not
// named by its hint. Every sheet or dialog shown is a modal dialog (a
// confirmation an alert dialog with its question), the page under it not
// showing. One control at most is heard focused. A shown chevron lies in
// an expandable control, expanded as it turns, and a shown spinner on a
// control makes it busy. The Tab round reads a control floating over the
// content (a button over a scrolled column) as a row of its own, at its
// place.

namespace ilv::test {

namespace {

// More rows than any screen shows at once; a long list is read in part.
constexpr int kChildrenRead = 200;
constexpr int kMaxStops = 400;

bool isTabStop(const QWidget *w, const QWidget *window)
{
    return w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

QString textOf(const QWidget *w)
{
    if (!w->accessibleName().isEmpty())
        return w->accessibleName();
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text();
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->placeholderText();
    return w->objectName();
}

// "QScrollArea in ilv::HubPage", "ilv::Button \"SAVE\" in ilv::StaffFormPage".
QString describe(const QWidget *w)
{
    QString out = QString::fromLatin1(w->metaObject()->className());
    const QString text = textOf(w);
    if (!text.isEmpty())
        out += QStringLiteral(" \"%1\"").arg(text);
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        const QString cls = QString::fromLatin1(p->metaObject()->className());
        if (cls.startsWith(QLatin1String("ilv::")) && !cls.startsWith(QLatin1String("ilv::test::"))) {
            out += QStringLiteral(" in ") + cls;
            break;
        }
    }
    return out;
}

struct Walk {
    QSet<const QObject *> reached;
    QStringList faults;
    // The names of the window's buttons, for telling repeats.
    QHash<QString, QStringList> buttons;
    // What reports itself focused: one control at most.
    QStringList focused;
};

QString describe(QAccessibleInterface *iface);

// The class a widget is of, also one without its own meta-object
// ("ilv::(anonymous namespace)::TabButton").
QString typeName(const QObject *o)
{
    const char *mangled = typeid(*o).name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                      &std::free);
    return QString::fromLatin1(status == 0 && plain ? plain.get() : mangled);
}

// A tab of a strip, by its class's name.
bool looksLikeTab(const QObject *o)
{
    const QString name = typeName(o);
    return name.endsWith(QLatin1String("Tab")) || name.endsWith(QLatin1String("TabButton"));
}

QAccessibleInterface *ancestorWithRole(QAccessibleInterface *iface, QAccessible::Role role)
{
    for (QAccessibleInterface *p = iface->parent(); p; p = p->parent())
        if (p->role() == role)
            return p;
    return nullptr;
}

// The words a state is told by, which belong in the states, not the
// description.
const QStringList kStateWords{QStringLiteral("collapsed"), QStringLiteral("expanded"), QStringLiteral("selected"),
                              QStringLiteral("current"),   QStringLiteral("tagged"),   QStringLiteral("untagged")};

// What is wrong with the states of one object as it is heard.
void stateFaults(QAccessibleInterface *iface, Walk &walk)
{
    const QAccessible::State state = iface->state();
    const QAccessible::Role role = iface->role();
    const QObject *o = iface->object();
    const QString description = iface->text(QAccessible::Description).trimmed().toLower();
    if (kStateWords.contains(description))
        walk.faults << QStringLiteral("a state told in the description (\"%1\"): ").arg(description) + describe(iface);
    if (role == QAccessible::PageTab) {
        if (!state.selectable)
            walk.faults << QStringLiteral("a tab without a selected state: ") + describe(iface);
        if (!ancestorWithRole(iface, QAccessible::PageTabList))
            walk.faults << QStringLiteral("a tab outside a page-tab list: ") + describe(iface);
    } else if (o && qobject_cast<const Tappable *>(o) && looksLikeTab(o) && !state.invisible) {
        walk.faults << QStringLiteral("a tab that is not a page tab: ") + describe(iface);
    }
    if (role == QAccessible::RadioButton && !state.checkable)
        walk.faults << QStringLiteral("a single choice without a checked state: ") + describe(iface);
    if (role == QAccessible::PageTabList || (o && qobject_cast<const SegmentedControl *>(o))) {
        // One of a strip's tabs, or of a choice's options, is the chosen one.
        int tabs = 0, chosen = 0;
        QList<QAccessibleInterface *> todo;
        for (int i = 0; i < iface->childCount(); ++i)
            todo << iface->child(i);
        while (!todo.isEmpty()) {
            QAccessibleInterface *c = todo.takeFirst();
            if (!c || c->state().invisible)
                continue;
            const QAccessible::Role r = c->role();
            if (r == QAccessible::PageTab || r == QAccessible::RadioButton) {
                ++tabs;
                chosen += r == QAccessible::PageTab ? c->state().selected : c->state().checked;
            } else if (qobject_cast<const Tappable *>(c->object())) {
                walk.faults << QStringLiteral("an option that is neither a page tab nor a radio button: ") +
                                   describe(c);
            } else {
                for (int i = 0; i < c->childCount(); ++i)
                    todo << c->child(i);
            }
        }
        if (chosen > 1)
            walk.faults << QStringLiteral("%1 of the %2 options chosen in ").arg(chosen).arg(tabs) + describe(iface);
    }
    if (const auto *card = o ? qobject_cast<const CollapseCard *>(o) : nullptr) {
        QAccessibleInterface *header = QAccessible::queryAccessibleInterface(card->header());
        const QAccessible::State hs = header ? header->state() : QAccessible::State();
        if (!hs.expandable || hs.expanded != card->isOpen() || hs.collapsed == card->isOpen())
            walk.faults << QStringLiteral("a collapse card whose header is not expandable, expanded as it is: ") +
                               describe(iface);
    }
    // A field is named by its label; its hint is an example.
    if (const auto *input = o ? qobject_cast<const Input *>(o) : nullptr;
        input && input->hint().contains(QLatin1String("e.g.")) &&
        iface->text(QAccessible::Name).trimmed() == input->hint().trimmed())
        walk.faults << QStringLiteral("a field named by its hint: ") + describe(iface);
    if (o && qobject_cast<const Page *>(o) && iface->text(QAccessible::Name).trimmed().isEmpty())
        walk.faults << QStringLiteral("a page without a name: ") + describe(iface);
    if ((role == QAccessible::Button || role == QAccessible::PushButton) && !state.disabled) {
        const QString name = iface->text(QAccessible::Name).trimmed();
        if (!name.isEmpty())
            walk.buttons[name.toCaseFolded()] << describe(iface);
    }
}

QString describe(QAccessibleInterface *iface)
{
    if (auto *w = qobject_cast<QWidget *>(iface->object()))
        return describe(w);
    QString out = QStringLiteral("item \"%1\"").arg(iface->text(QAccessible::Name));
    for (QAccessibleInterface *p = iface->parent(); p; p = p->parent())
        if (auto *w = qobject_cast<QWidget *>(p->object()))
            return out + QStringLiteral(" of ") + describe(w);
    return out;
}

void visit(QAccessibleInterface *iface, const QWidget *window, Walk &walk, int depth)
{
    if (!iface || !iface->isValid() || depth > 80)
        return;
    const QAccessible::State state = iface->state();
    if (state.invisible)
        return;
    const auto *w = qobject_cast<const QWidget *>(iface->object());
    if (w)
        walk.reached.insert(w);
    // The bare home screen of a test's frame stands in for the screens
    // beneath; it is no control.
    const auto *frame = qobject_cast<const RootFrame *>(window);
    const bool bareHome = w && frame && w == frame->stack()->home() &&
                          QLatin1String(w->metaObject()->className()) == QLatin1String("QWidget");
    const bool stop = w ? !bareHome && (isTabStop(w, window) || state.focused) : state.focusable && !state.disabled;
    if (stop) {
        if (iface->text(QAccessible::Name).trimmed().isEmpty())
            walk.faults << QStringLiteral("no accessible name: ") + describe(iface);
        const QAccessible::Role role = iface->role();
        if (role == QAccessible::NoRole || role == QAccessible::Client)
            walk.faults << QStringLiteral("no accessible role: ") + describe(iface);
    }
    stateFaults(iface, walk);
    // A focused list's current row is focused with it.
    if (state.focused && w)
        walk.focused << describe(iface);
    const int n = qMin(iface->childCount(), kChildrenRead);
    for (int i = 0; i < n; ++i)
        visit(iface->child(i), window, walk, depth + 1);
}

// The child of `ancestor` that holds `w` (or is it).
const QWidget *childHolding(const QWidget *ancestor, const QWidget *w)
{
    while (w->parentWidget() != ancestor)
        w = w->parentWidget();
    return w;
}

// Whether `to` comes before `from` in the reading order: compared by the
// places of the two children of their nearest common ancestor that hold
// them, so a column beside another is read whole and scrolling changes
// nothing.
bool goesBack(const QWidget *from, const QWidget *to)
{
    if (from->isAncestorOf(to) || to->isAncestorOf(from))
        return false;
    const QWidget *common = from->parentWidget();
    while (common && !common->isAncestorOf(to))
        common = common->parentWidget();
    if (!common)
        return false;
    const QRect a = childHolding(common, from)->geometry();
    const QRect b = childHolding(common, to)->geometry();
    // A control floating over the content (a button over a scrolled
    // column) is a row of its own, at its place.
    if (a.contains(b) || b.contains(a))
        return b.top() < a.top();
    const int overlap = qMin(a.bottom(), b.bottom()) - qMax(a.top(), b.top());
    if (overlap > qMin(a.height(), b.height()) / 2) // one row, or columns side by side
        return b.right() <= a.left() + 2;
    return b.top() < a.top() && b.center().y() < a.center().y();
}

QWidget *focused() { return QApplication::focusWidget(); }

struct Told {
    QPointer<QObject> object;
    QString name;
};

QList<Told> &told()
{
    static QList<Told> list;
    return list;
}

// What the kit tells as alerts (the platform's bridge takes it from there
// when assistive technology listens).
void recordAlert(QWidget *w, const QString &message) { told().append({w, message}); }

bool isFailure(const Callout *c)
{
    const auto *icon = c->findChild<IlvIcon *>();
    return c->isStrong() && icon && icon->icon() == Icon::warning;
}

// From the start of the program: a message told before the first window
// is recorded too.
[[maybe_unused]] const bool kWatching = [] {
    setAlertHook(recordAlert);
    return true;
}();

// Sheets and dialogs are modal dialogs, named; a question's dialog is an
// alert dialog that says the question. What lies under them is not
// showing.
QStringList overlayFaults(RootFrame *frame, QWidget *overlay)
{
    QStringList faults;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(overlay);
    const QAccessible::Role role = iface->role();
    if (role != QAccessible::Dialog && role != QAccessible::AlertMessage)
        faults << QStringLiteral("a sheet or dialog without the dialog role: ") + describe(overlay);
    if (role == QAccessible::AlertMessage && iface->text(QAccessible::Description).trimmed().isEmpty())
        faults << QStringLiteral("a confirmation without its question: ") + describe(overlay);
    // The page on top (a bare home screen: the stack it lies in).
    if (QWidget *top = frame->stack()->top()) {
        const QAccessible::State s = QAccessible::queryAccessibleInterface(top)->state();
        const QAccessible::State stack = QAccessible::queryAccessibleInterface(frame->stack())->state();
        if (!s.invisible && !s.offscreen && (qobject_cast<const Page *>(top) || !stack.offscreen))
            faults << QStringLiteral("a page under a sheet or dialog reports showing: ") + describe(top);
    }
    return faults;
}

// Every sheet and dialog a test opens is checked once it is shown, so one
// closed before the test ends is checked too; its faults are told with the
// window's.
QHash<const QObject *, QStringList> &openedFaults()
{
    static QHash<const QObject *, QStringList> faults;
    return faults;
}

class OverlayWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType() &&
            QLatin1String(o->metaObject()->className()) == QLatin1String("ilv::OverlayEntry")) {
            QPointer<QWidget> overlay = static_cast<QWidget *>(o);
            // Its content is in place once the event that showed it is done.
            QTimer::singleShot(0, this, [overlay] {
                auto *frame = overlay ? qobject_cast<RootFrame *>(overlay->parentWidget()) : nullptr;
                if (frame && overlay->isVisible())
                    openedFaults()[frame] << overlayFaults(frame, overlay);
            });
        }
        return false;
    }
};

void watchOverlays() { qApp->installEventFilter(new OverlayWatch(qApp)); }
Q_COREAPP_STARTUP_FUNCTION(watchOverlays)

} // namespace

QStringList toldAlerts()
{
    QStringList out;
    for (const Told &t : std::as_const(told()))
        out << t.name;
    return out;
}

QStringList alertFaults(QWidget *window)
{
    QStringList faults;
    for (const Callout *c : window->findChildren<Callout *>()) {
        if (!c->isVisible() || !isFailure(c) || c->text().isEmpty())
            continue;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(const_cast<Callout *>(c));
        if (!iface || iface->role() != QAccessible::AlertMessage) {
            faults << QStringLiteral("a failure that is not an alert: ") + describe(c);
            continue;
        }
        if (iface->text(QAccessible::Name) != c->text())
            faults << QStringLiteral("an alert not named by its message: ") + describe(c);
        const bool wasTold = std::any_of(told().cbegin(), told().cend(),
                                         [&](const Told &t) { return t.object == c && t.name == c->text(); });
        if (!wasTold)
            faults << QStringLiteral("a failure that appeared without an alert: ") + describe(c);
    }
    return faults;
}

QString shownAlertFault(const QWidget *root, const QString &text)
{
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        if (!iface || iface->role() != QAccessible::AlertMessage || iface->text(QAccessible::Name) != text)
            continue;
        if (!inView(w))
            return QStringLiteral("\"%1\" is out of view").arg(text);
        const bool wasTold =
            std::any_of(told().cbegin(), told().cend(), [&](const Told &t) { return t.object == w && t.name == text; });
        if (!wasTold)
            return QStringLiteral("\"%1\" was never told as an alert").arg(text);
        return {};
    }
    return QStringLiteral("no alert \"%1\" shows").arg(text);
}

bool inView(const QWidget *w) { return isInView(w); }

// The nearest Tappable that holds `w`.
const Tappable *tappableAround(const QWidget *w)
{
    for (const QWidget *p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (const auto *t = qobject_cast<const Tappable *>(p))
            return t;
    return nullptr;
}

QStringList accessibilityFaults(QWidget *window)
{
    Walk walk;
    visit(QAccessible::queryAccessibleInterface(window), window, walk, 0);
    for (const QWidget *w : window->findChildren<QWidget *>())
        if (isTabStop(w, window) && !walk.reached.contains(w))
            walk.faults << QStringLiteral("not in the accessibility tree: ") + describe(w);
    if (QWidget *f = focused(); f && f->window() == window) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(f);
        if (iface && iface->focusChild())
            iface = iface->focusChild();
        const auto *frame = qobject_cast<const RootFrame *>(window);
        const bool bareHome = frame && f == frame->stack()->home() &&
                              QLatin1String(f->metaObject()->className()) == QLatin1String("QWidget");
        if (iface && !bareHome && iface->text(QAccessible::Name).trimmed().isEmpty())
            walk.faults << QStringLiteral("the focus is on something without a name: ") + describe(iface);
    }
    // A chevron turns as the control it lies in opens: that control is
    // expandable, expanded as the chevron shows; a spinner turns on a
    // control busy with a call.
    for (const IlvChevron *chevron : window->findChildren<IlvChevron *>()) {
        if (!chevron->isVisible())
            continue;
        // A bare chevron (the kit's gallery) opens nothing.
        const Tappable *opener = tappableAround(chevron);
        if (!opener)
            continue;
        const std::optional<bool> expanded = a11y::expandedOf(opener);
        if (!expanded || *expanded != chevron->isOpen())
            walk.faults << QStringLiteral("a chevron %1 in a control heard as %2: ")
                                   .arg(chevron->isOpen() ? QStringLiteral("open") : QStringLiteral("closed"),
                                        expanded
                                            ? (*expanded ? QStringLiteral("expanded") : QStringLiteral("collapsed"))
                                            : QStringLiteral("not expandable")) +
                               describe(opener);
    }
    for (const Spinner *spinner : window->findChildren<Spinner *>()) {
        const Tappable *busy = spinner->isVisible() ? tappableAround(spinner) : nullptr;
        if (busy && !a11y::busyOf(busy).value_or(false))
            walk.faults << QStringLiteral("a spinner on a control that is not busy: ") + describe(busy);
    }
    if (walk.focused.size() > 1)
        walk.faults << QStringLiteral("%1 objects heard focused: ").arg(walk.focused.size()) +
                           walk.focused.join(QStringLiteral(", "));
    // The buttons a screen shows are told apart by their names.
    for (auto it = walk.buttons.cbegin(); it != walk.buttons.cend(); ++it)
        if (it.value().size() > 1)
            walk.faults << QStringLiteral("%1 buttons with one name: ").arg(it.value().size()) +
                               it.value().join(QStringLiteral(", "));
    if (auto *frame = qobject_cast<RootFrame *>(window)) {
        for (QWidget *overlay : frame->overlays())
            walk.faults << overlayFaults(frame, overlay);
        walk.faults << openedFaults().take(frame);
    }
    walk.faults.removeDuplicates();
    return walk.faults;
}

QStringList tabOrderFaults(QWidget *window)
{
    QStringList faults;
    if (!window->isVisible())
        return faults;
    // Without the focus there is no round to make (and no event is run here
    // to get it: the test is over).
    if (!window->isActiveWindow())
        return faults;
    QWidget *from = focused() && focused()->window() == window ? focused() : window;
    QTest::keyClick(from, Qt::Key_Tab);
    QWidget *first = focused();
    if (!first || first->window() != window || first == from)
        return faults; // nothing to reach
    QList<QWidget *> round{first};
    for (;;) {
        QWidget *at = focused();
        QTest::keyClick(at, Qt::Key_Tab);
        QWidget *next = focused();
        if (!next || next->window() != window)
            return {QStringLiteral("Tab from %1 leaves the window").arg(describe(at))};
        if (next == at)
            return faults; // the one control there is
        if (next == first)
            break;
        if (round.contains(next))
            return {QStringLiteral("Tab from %1 goes back to %2 and never reaches %3 again")
                        .arg(describe(at), describe(next), describe(first))};
        if (round.size() >= kMaxStops)
            return {QStringLiteral("Tab never comes back to %1").arg(describe(first))};
        round << next;
    }
    // A round in reading order goes back once: from the last control to the
    // first.
    QStringList back;
    for (qsizetype i = 0; i < round.size(); ++i) {
        const QWidget *a = round.at(i);
        const QWidget *b = round.at((i + 1) % round.size());
        if (goesBack(a, b))
            back << QStringLiteral("Tab from %1 goes back to %2").arg(describe(a), describe(b));
    }
    if (back.size() > 1) {
        QStringList stops;
        for (const QWidget *w : std::as_const(round))
            stops << QStringLiteral("  ") + describe(w);
        faults << back << QStringLiteral("the Tab round:") << stops;
    }
    // Shift+Tab: the same round backwards.
    for (qsizetype k = 1; k <= round.size(); ++k) {
        QWidget *at = focused();
        QTest::keyClick(at, Qt::Key_Backtab, Qt::ShiftModifier);
        QWidget *expected = round.at((round.size() - k) % round.size());
        if (focused() != expected) {
            faults << QStringLiteral("Shift+Tab from %1 goes to %2, where Tab comes from %3")
                          .arg(describe(at), focused() ? describe(focused()) : QStringLiteral("nothing"),
                               describe(expected));
            break;
        }
    }
    return faults;
}

bool strictScreenChecks() { return qEnvironmentVariable("ILV_SCREEN_CHECKS") != QLatin1String("print"); }

void auditScreen(QWidget *window)
{
    if (!window || !window->isVisible() || QTest::currentTestFailed())
        return;
    // Places as the screen shows them: a part filled in just before the
    // test ended may not be laid out yet (no event runs here otherwise).
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QStringList faults = accessibilityFaults(window) + alertFaults(window) + tabOrderFaults(window);
    if (faults.isEmpty())
        return;
    const QString text =
        QStringLiteral("keyboard and accessibility checks of the window:\n") + faults.join(QLatin1Char('\n'));
    if (strictScreenChecks())
        QTest::qFail(qPrintable(text), __FILE__, __LINE__);
    else // printed, not a warning: some tests fail on any warning
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

TestFrame::~TestFrame()
{
    if (audit_)
        auditScreen(this);
    openedFaults().remove(this);
}

} // namespace ilv::test
