#include "ui/widgets/navigation.h"

#include "core/async.h"
#include "theme/spacing.h"
#include "ui/widgets/a11y_events.h"
#include "ui/widgets/keep_place.h"
#include "ui/widgets/tab_order.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace ilv {

// Page

namespace {
const char *const kOverlayMark = "ilvOverlay";

// Whether a sheet or dialog lies over the page (or the stack): a shown
// overlay beside it, under one of its ancestors, that does not hold it.
bool covered(const QWidget *page)
{
    for (const QWidget *w = page->parentWidget(); w; w = w->parentWidget())
        for (const QObject *child : w->children())
            if (child->property(kOverlayMark).toBool()) {
                const auto *overlay = static_cast<const QWidget *>(child);
                if (overlay->isVisible() && !overlay->isAncestorOf(page))
                    return true;
            }
    return false;
}

const char *const kTitleName = "TitleBarTitle";

// A page as screen readers hear it: a pane named by its title, not showing
// while a sheet or dialog covers it.
class PageAccessible : public QAccessibleWidget {
public:
    explicit PageAccessible(Page *page) : QAccessibleWidget(page, QAccessible::Pane) {}
    QString text(QAccessible::Text t) const override
    {
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && s.isEmpty())
            s = static_cast<const Page *>(widget())->title();
        return s;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (covered(static_cast<const Page *>(widget())))
            s.offscreen = true;
        // Focused only itself, not through the control it passes the focus
        // to (its focus proxy).
        if (s.focused && QApplication::focusWidget() != widget())
            s.focused = false;
        return s;
    }
};

// The stack, home screen included, is not showing while a sheet or dialog
// covers it.
class StackAccessible : public QAccessibleWidget {
public:
    explicit StackAccessible(NavStack *stack) : QAccessibleWidget(stack) {}
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (covered(widget()))
            s.offscreen = true;
        return s;
    }
};

QAccessibleInterface *pageAccessible(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("ilv::Page"))
        return new PageAccessible(static_cast<Page *>(object));
    if (className == QLatin1String("ilv::NavStack"))
        return new StackAccessible(static_cast<NavStack *>(object));
    return nullptr;
}

void describePages()
{
    static const bool described = (QAccessible::installFactory(pageAccessible), true);
    Q_UNUSED(described);
}

// The first control of `page` Tab reaches, outside its title bar.
QWidget *firstControl(Page *page)
{
    for (QWidget *w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain())
        if (page->isAncestorOf(w) && !(page->titleBar() && page->titleBar()->isAncestorOf(w)) && w->isVisibleTo(page) &&
            w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            return w;
    return nullptr;
}
} // namespace

Page::Page(const QString &title, QWidget *parent) : QWidget(parent), body_(new QWidget), layout_(new QVBoxLayout(this))
{
    describePages();
    layout_->setContentsMargins({});
    layout_->setSpacing(0);
    layout_->addWidget(body_, 1);
    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape_->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape_, &QShortcut::activated, this, [this] {
        if (nav::escapeInside(this))
            return;
        if (nav::depth(this) > 1)
            back();
    });
    if (!title.isEmpty())
        setTitle(title);
}

void Page::setTitle(const QString &title)
{
    title_ = title;
    if (!titleBar_) {
        titleBar_ = new TitleBar(title, true);
        layout_->insertWidget(0, titleBar_);
        connect(titleBar_, &TitleBar::backClicked, this, [this] { back(); });
    } else {
        titleBar_->setTitle(title);
    }
}

void Page::back() { nav::pop(this); }

void Page::focusInEvent(QFocusEvent *e)
{
    if (focusTarget_ && focusTarget_->isVisibleTo(this) && focusTarget_->isEnabled())
        a11y::handFocus(focusTarget_, e->reason());
    else if (QWidget *title = titleBar_ && titleBar_->isVisibleTo(this) && !title_.isEmpty()
                                  ? titleBar_->findChild<QWidget *>(QLatin1String(kTitleName))
                                  : nullptr)
        // The title: a screen reader says where the user is, and Tab goes
        // on to the first control.
        a11y::handFocus(title, e->reason());
    else if (QWidget *first = firstControl(this))
        a11y::handFocus(first, e->reason());
    else
        QWidget::focusInEvent(e);
}

void Page::presentAsDialog()
{
    if (!titleBar_)
        setTitle(title_);
    titleBar_->setClosesDialog();
}

// TitleBar

TitleBar::TitleBar(const QString &title, bool withBack, QWidget *parent)
    : QWidget(parent),
      back_(new IconButton(Icon::arrowRight, QStringLiteral("Back"), {.size = 20, .color = ColorRole::ink})),
      title_(new TextLabel(title, T::title(ColorRole::ink).withSize(TextSize::headline)))
{
    setFixedHeight(kHeight);
    title_->setObjectName(QLatin1String(kTitleName));
    back_->setRotation(180);
    if (!withBack)
        back_->hide();
    title_->setMaxLines(1);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 12, 1);
    row->setSpacing(Space::xs);
    row->addWidget(back_);
    row->addSpacing(withBack ? 2 : 8);
    row->addWidget(title_, 1);
    actions_ = new QHBoxLayout;
    actions_->setSpacing(Space::xs);
    row->addLayout(actions_);
    connect(back_, &QAbstractButton::clicked, this, &TitleBar::backClicked);
}

void TitleBar::setTitle(const QString &title) { title_->setText(title); }
QString TitleBar::title() const { return title_->text(); }
void TitleBar::setBackVisible(bool on) { back_->setVisible(on); }

void TitleBar::setClosesDialog()
{
    back_->setGlyph(Icon::cross, QStringLiteral("Close"));
    back_->setRotation(0);
}

void TitleBar::addAction(QWidget *action)
{
    actions_->addWidget(action);
    orderTabsByLayout(this); // an action added after the page's content is still reached before it
}

void TitleBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const BrandTokens &b = BrandContext::brand(this);
    p.fillRect(rect(), b.paper);
    p.fillRect(QRect(0, height() - 1, width(), 1), b.line);
}

// nav

namespace nav {

namespace {
std::shared_ptr<NavAnswer> start(QWidget *from, Page *page)
{
    NavStack *stack = NavStack::of(from);
    if (!stack) {
        delete page;
        auto none = std::make_shared<NavAnswer>();
        none->complete(QVariant());
        return none;
    }
    return stack->push(page);
}

QCoro::Task<QVariant> awaitAnswer(std::shared_ptr<NavAnswer> answer) { co_return co_await answer->wait(); }

QCoro::Task<> awaitClose(std::shared_ptr<NavAnswer> answer) { co_await answer->wait(); }
} // namespace

QCoro::Task<QVariant> detail::answerOf(QWidget *from, Page *page) { return awaitAnswer(start(from, page)); }

QCoro::Task<> push(QWidget *from, Page *page) { return awaitClose(start(from, page)); }

void push(QWidget *from, Page *page, std::function<void()> closed)
{
    within(from).run(push(from, page), [closed = std::move(closed)](Outcome<void> r) {
        if (r.ok() && closed)
            closed();
    });
}

void show(QWidget *from, Page *page) { start(from, page); }

namespace {
// The page `w` is (or lies in) taken off its stack by `take`.
bool takeOff(QWidget *w, const QVariant &result, bool (NavStack::*take)(QWidget *, const QVariant &))
{
    NavStack *stack = NavStack::of(w);
    if (!stack)
        return false;
    for (; w; w = w->parentWidget())
        if (qobject_cast<Page *>(w) && (stack->*take)(w, result))
            return true;
    return false;
}
} // namespace

bool pop(QWidget *page, const QVariant &result) { return takeOff(page, result, &NavStack::pop); }

bool remove(QWidget *page, const QVariant &result) { return takeOff(page, result, &NavStack::remove); }

namespace {
// A closer for Esc, a child of the widget it closes something of.
class EscapeHook : public QObject {
public:
    EscapeHook(QWidget *w, std::function<bool()> close) : QObject(w), close_(std::move(close)) {}
    bool close() const { return close_ && close_(); }

private:
    std::function<bool()> close_;
};
} // namespace

void onEscape(QWidget *w, std::function<bool()> close)
{
    if (w)
        new EscapeHook(w, std::move(close));
}

bool escapeInside(QWidget *page)
{
    QWidget *focus = QApplication::focusWidget();
    if (!page || !focus || (focus != page && !page->isAncestorOf(focus)))
        return false;
    for (QWidget *w = focus; w && w != page; w = w->parentWidget())
        for (QObject *child : w->children())
            if (auto *hook = dynamic_cast<EscapeHook *>(child); hook && hook->close())
                return true;
    return false;
}

void markOverlay(QWidget *w) { w->setProperty(kOverlayMark, true); }

int depth(const QWidget *from)
{
    const NavStack *stack = NavStack::of(from);
    return stack ? stack->depth() : 0;
}

} // namespace nav

// NavStack

NavStack::NavStack(QWidget *parent) : QWidget(parent), layout_(new QStackedLayout(this))
{
    describePages();
    layout_->setContentsMargins({});
    entries_.append(Entry{});
}

NavStack *NavStack::of(const QWidget *from)
{
    for (const QWidget *w = from; w; w = w->parentWidget())
        if (auto *stack = qobject_cast<NavStack *>(const_cast<QWidget *>(w)))
            return stack;
    return from ? from->window()->findChild<NavStack *>() : nullptr;
}

NavStack::~NavStack()
{
    // Whoever waits for a page hears nothing: the frame went.
    closing_ = true;
    const auto entries = entries_;
    entries_.clear();
    // Every child, also a home replaced earlier: their destruction follows
    // this one's and must not call back into it.
    for (QObject *child : children())
        disconnect(child, nullptr, this, nullptr);
    for (const Entry &e : entries)
        if (e.answer)
            e.answer->abandon();
}

void NavStack::setHome(QWidget *home)
{
    Entry &first = entries_.first();
    if (first.widget == home)
        return;
    if (first.widget) {
        // The replaced home stays a hidden child, no longer followed.
        disconnect(first.widget, &QObject::destroyed, this, &NavStack::_forget);
        layout_->removeWidget(first.widget);
        first.widget->hide();
    }
    first.widget = home;
    if (home) {
        layout_->insertWidget(0, home);
        connect(home, &QObject::destroyed, this, &NavStack::_forget);
    }
    _show();
}

QWidget *NavStack::home() const { return entries_.first().widget; }

QWidget *NavStack::top() const { return entries_.last().widget; }

std::shared_ptr<NavAnswer> NavStack::push(Page *page)
{
    auto answer = std::make_shared<NavAnswer>();
    if (closing_ || !page) {
        delete page;
        if (closing_)
            answer->abandon();
        else
            answer->complete(QVariant());
        return answer;
    }
    entries_.append(Entry{page, answer, markPlace(QApplication::focusWidget())});
    layout_->addWidget(page);
    connect(page, &QObject::destroyed, this, &NavStack::_forget);
    _show();
    page->setFocus(Qt::OtherFocusReason);
    Q_EMIT changed();
    return answer;
}

qsizetype NavStack::_indexOf(const QWidget *page) const
{
    for (qsizetype i = 1; i < entries_.size(); ++i)
        if (entries_.at(i).widget == page)
            return i;
    return -1;
}

void NavStack::_drop(Entry &e, const QVariant &result)
{
    if (e.widget) {
        disconnect(e.widget, &QObject::destroyed, this, &NavStack::_forget);
        layout_->removeWidget(e.widget);
        e.widget->hide();
        e.widget->deleteLater();
    }
    e.answer->complete(result);
}

bool NavStack::pop(QWidget *page, const QVariant &result)
{
    const qsizetype at = _indexOf(page);
    if (at < 0)
        return false;
    const PlaceMark opener = entries_.at(at).opener;
    while (entries_.size() > at) {
        Entry e = entries_.takeLast();
        _drop(e, entries_.size() == at ? result : QVariant());
    }
    _show();
    // Back to the control that opened the page, or the one that took its
    // place when the screen beneath was rebuilt meanwhile; when neither is
    // there, to the screen now on top.
    QWidget *back = findAgain(opener, true);
    if (back && back->isVisible() && back->isEnabled())
        giveFocusBack(back);
    else if (QWidget *now = top())
        giveFocusBack(now);
    Q_EMIT changed();
    return true;
}

bool NavStack::remove(QWidget *page, const QVariant &result)
{
    const qsizetype at = _indexOf(page);
    if (at < 0)
        return false;
    if (at == entries_.size() - 1)
        return pop(page, result);
    Entry e = entries_.takeAt(at);
    // The page above gives the focus back to what opened the removed one.
    Entry &above = entries_[at];
    if (!above.opener.widget || e.widget->isAncestorOf(above.opener.widget))
        above.opener = e.opener;
    _drop(e, result);
    _show();
    Q_EMIT changed();
    return true;
}

void NavStack::_forget(QObject *gone)
{
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (entries_.at(i).widget || i == 0)
            continue;
        // A page deleted by someone else: it answers nothing.
        Entry e = entries_.takeAt(i);
        e.answer->complete(QVariant());
        --i;
    }
    Q_UNUSED(gone);
    _show();
    Q_EMIT changed();
}

void NavStack::_show()
{
    for (qsizetype i = entries_.size() - 1; i >= 0; --i)
        if (QWidget *w = entries_.at(i).widget) {
            layout_->setCurrentWidget(w);
            return;
        }
}

} // namespace ilv
