#include "support/screen_checks.h"

#include "support/alert_checks.h"
#include "ui/widgets/announce.h"
#include "ui/widgets/callout.h"
#include "ui/widgets/ilv_icon.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QTest>

#include <algorithm>

#include <cstdio>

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
};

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
    const bool stop = w ? isTabStop(w, window) : state.focusable && !state.disabled;
    if (stop) {
        if (iface->text(QAccessible::Name).trimmed().isEmpty())
            walk.faults << QStringLiteral("no accessible name: ") + describe(iface);
        const QAccessible::Role role = iface->role();
        if (role == QAccessible::NoRole || role == QAccessible::Client)
            walk.faults << QStringLiteral("no accessible role: ") + describe(iface);
    }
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

QStringList accessibilityFaults(QWidget *window)
{
    Walk walk;
    visit(QAccessible::queryAccessibleInterface(window), window, walk, 0);
    for (const QWidget *w : window->findChildren<QWidget *>())
        if (isTabStop(w, window) && !walk.reached.contains(w))
            walk.faults << QStringLiteral("not in the accessibility tree: ") + describe(w);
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
}

} // namespace ilv::test
