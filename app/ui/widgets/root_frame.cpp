/*
 * Hosts the application's page stack and lays sheets, dialogs and a timed message bar over it.
 * openOverlay() wraps the caller's content in an OverlayEntry and returns a shared answer handle;
 * Escape, a press on the scrim or closeOverlayOf() all end in answer(), which completes that
 * handle once. An answered entry hides at once but is deleted later, and its destruction clears it
 * from overlays_, the list that stacking, resizing and lookups share. The frame places its
 * children by hand, so each resize and each new overlay has to go through _place() and _layers().
 */
#include "ui/widgets/root_frame.h"

#include "state/appearance.h"
#include "theme/spacing.h"
#include "theme/theme_driver.h"
#include "ui/widgets/accessible.h"
#include "ui/widgets/announce.h"
#include "ui/widgets/app_filter.h"
#include "ui/widgets/click_guard.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/grid_background.h"
#include "ui/widgets/keep_place.h"
#include "ui/widgets/navigation.h"
#include "ui/widgets/text_label.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace ilv {

// One open sheet or dialog: the scrim over the whole frame and the panel
// holding the content. Keeps focus and Tab inside itself.
class OverlayEntry : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSheetRadius = 14;
    static constexpr int kDialogRadius = 12;
    static constexpr int kSheetMaxWidth = 640;
    static constexpr int kDialogMaxWidth = 420;

    // The focus mark is taken in the initialiser list, before show() and _focusFirst() move the
    // focus off the opener. progress_ is still 0 at the first _place(), so a sheet starts just
    // below the frame's bottom edge instead of flashing at its final place. The content is
    // reparented into the panel and so is deleted with the entry.
    OverlayEntry(RootFrame *frame, QWidget *content, RootFrame::OverlayKind kind)
        : QWidget(frame), kind_(kind), answer_(std::make_shared<OverlayAnswer>()),
          previousFocus_(markPlace(QApplication::focusWidget()))
    {
        setFocusPolicy(Qt::ClickFocus); // a click on the scrim keeps the focus inside
        nav::markOverlay(this);
        panel_ = new Panel(this, kind);
        auto *l = new QVBoxLayout(panel_);
        l->setContentsMargins({});
        l->setSpacing(0);
        content_ = content;
        content->setParent(panel_);
        l->addWidget(content);
        auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        esc->setContext(Qt::WidgetWithChildrenShortcut);
        connect(esc, &QShortcut::activated, this, [this] { answer(std::nullopt); });
        setGeometry(frame->rect());
        animation_ = new QVariantAnimation(this);
        animation_->setDuration(kind == RootFrame::OverlayKind::Dialog ? 150 : 220);
        animation_->setEasingCurve(QEasingCurve::OutCubic);
        animation_->setStartValue(0.0);
        animation_->setEndValue(1.0);
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            progress_ = v.toDouble();
            _place();
            update();
        });
        show();
        raise();
        _place();
        animation_->start();
        _focusFirst();
    }

    std::shared_ptr<OverlayAnswer> answerHandle() const { return answer_; }
    QWidget *content() const { return content_; }

    // Only the first call counts; a second Escape or press during the wait for deletion returns
    // early. The entry hides before the focus goes back, and completes the handle last, so whoever
    // waits finds the overlay gone and the focus restored. deleteLater() is needed because the
    // call can come from the entry's own shortcut or mouse handler.
    void answer(std::optional<QVariant> value)
    {
        if (answered_)
            return;
        answered_ = true;
        hide();
        // The opener, or the control that took its place in a rebuild.
        if (QWidget *back = findAgain(previousFocus_, true); back && back->isVisible())
            giveFocusBack(back);
        deleteLater();
        answer_->complete(std::move(value));
    }
    // The frame goes: whoever waits hears nothing.
    void abandon()
    {
        // Set here too, so a later answer() returns early and never completes an abandoned handle.
        answered_ = true;
        answer_->abandon();
    }

    // Runs on every animation step, resize and content change, so it works from the current
    // progress_. In a 1000 x 800 frame a Sheet is 640 wide at x 180 and at most 680 high; with 300
    // of content, y is 650 at half progress and 500 at the end. A Dialog is 420 wide, or 352 in a
    // frame 400 wide, and 200 high it drops from y 312 to 300... no further than 12 pixels in all.
    void _place()
    {
        const QRect area = parentWidget() ? parentWidget()->rect() : rect();
        setGeometry(area);
        const bool sheet = kind_ != RootFrame::OverlayKind::Dialog;
        const int w = qMin(area.width(), sheet ? kSheetMaxWidth : qMin(kDialogMaxWidth, area.width() - 48));
        const int maxH = kind_ == RootFrame::OverlayKind::Sheet ? int(area.height() * 0.85)
                         : sheet                                ? area.height()
                                                                : area.height() - 48;
        QLayout *l = panel_->layout();
        // Wrapped text needs its height worked out for the width just chosen; the plain size hint
        // would assume another width.
        int h = l->hasHeightForWidth() ? l->totalHeightForWidth(w) : l->totalSizeHint().height();
        // In a frame lower than 48 pixels a dialog's maxH is negative; the inner qMax keeps the
        // upper bound from falling below the lower one.
        h = qBound(0, h, qMax(0, maxH));
        const int x = (area.width() - w) / 2;
        if (sheet) {
            // The panel has its full height from the start and only its top edge moves, so the
            // content is not laid out anew at each step.
            const int y = area.height() - int(h * progress_);
            panel_->setGeometry(x, y, w, h);
        } else {
            panel_->setGeometry(x, (area.height() - h) / 2 + int(12 * (1 - progress_)), w, h);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // The alpha follows the animation from 0 to int(0.32 * 255) = 81.
        p.fillRect(rect(), QColor(0, 0, 0, int(0.32 * 255 * progress_)));
    }
    // Presses that the panel's widgets leave unhandled arrive here as well, hence the geometry
    // test. Accepting in both cases keeps the press from going on to the frame.
    void mousePressEvent(QMouseEvent *e) override
    {
        if (!panel_->geometry().contains(e->position().toPoint()))
            answer(std::nullopt);
        e->accept();
    }
    void wheelEvent(QWheelEvent *e) override { e->accept(); }
    void resizeEvent(QResizeEvent *) override { _placeLater(); }
    // Qt passes a child's Tab up through its parents, so this decides for everything in the panel.
    // It returns true even with nothing to focus, since false would let the focus search go on
    // outside.
    bool focusNextPrevChild(bool next) override
    {
        // Tab stays inside the panel.
        QList<QWidget *> chain;
        // The focus chain is a ring through the whole window, so widgets outside the panel are
        // filtered out and the walk ends when it meets the panel again.
        for (QWidget *w = panel_->nextInFocusChain(); w && w != panel_; w = w->nextInFocusChain())
            if (w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && panel_->isAncestorOf(w))
                chain.append(w);
        if (chain.isEmpty())
            return true;
        qsizetype i = chain.indexOf(QApplication::focusWidget());
        // Going back adds size - 1 rather than subtracting 1, so the index stays positive: with
        // three widgets, back from 0 is (0 + 2) % 3 = 2. Focus outside the chain gives -1 and
        // enters at the first or last widget.
        i = i < 0 ? (next ? 0 : chain.size() - 1) : (i + (next ? 1 : chain.size() - 1)) % chain.size();
        chain.at(i)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }

private:
    class Panel : public QWidget {
    public:
        Panel(OverlayEntry *parent, RootFrame::OverlayKind kind) : QWidget(parent), entry_(parent), kind_(kind) {}

    protected:
        bool event(QEvent *e) override
        {
            const bool done = QWidget::event(e);
            // The content changed its size: place the panel again.
            if (e->type() == QEvent::LayoutRequest)
                entry_->_place();
            return done;
        }
        void paintEvent(QPaintEvent *) override
        {
            // A tall sheet's content draws its own surface.
            if (kind_ == RootFrame::OverlayKind::TallSheet)
                return;
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const BrandTokens &b = BrandContext::brand(this);
            QPainterPath path;
            if (kind_ == RootFrame::OverlayKind::Sheet) {
                // Top corners rounded only.
                const qreal r = kSheetRadius;
                // The rounded rect reaches r below the panel and is then cut at its edge: for a
                // height of 300 the lower corners curve between 300 and 314, all of it clipped
                // away.
                path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, r), r, r);
                QPainterPath clip;
                clip.addRect(rect());
                path = path.intersected(clip);
            } else {
                path.addRoundedRect(QRectF(rect()), kDialogRadius, kDialogRadius);
            }
            p.fillPath(path, b.surface);
        }

    private:
        OverlayEntry *entry_;
        RootFrame::OverlayKind kind_;
    };

    void _placeLater()
    {
        // _place() sets the entry's own geometry, so it waits for the event loop rather than
        // running inside the resize. With this as context, the call is dropped if the entry is
        // deleted first.
        QTimer::singleShot(0, this, [this] { _place(); });
    }
    // The content's focus proxy wins, then the first widget in the panel that Tab can reach.
    // Failing both, the entry takes the focus itself, because the Escape shortcut works only while
    // the focus is on the entry or inside it.
    void _focusFirst()
    {
        QWidget *target = content_->focusProxy();
        if (!target)
            for (QWidget *w = panel_->nextInFocusChain(); w && w != panel_; w = w->nextInFocusChain())
                if (panel_->isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() &&
                    (w->focusPolicy() & Qt::TabFocus)) {
                    target = w;
                    break;
                }
        if (target)
            target->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
    }

    RootFrame::OverlayKind kind_;
    std::shared_ptr<OverlayAnswer> answer_;
    PlaceMark previousFocus_;
    Panel *panel_;
    QWidget *content_;
    QVariantAnimation *animation_;
    // Runs from 0 to 1 with the animation; both the panel's position and the scrim's darkness
    // derive from it.
    qreal progress_ = 0;
    bool answered_ = false;
};

namespace {
// A sheet or dialog as screen readers hear it: a modal dialog (an alert
// dialog when it asks a question) named by its title, its content's
// description as its own.
class OverlayAccessible : public QAccessibleWidget {
public:
    explicit OverlayAccessible(OverlayEntry *entry) : QAccessibleWidget(entry) {}
    QWidget *content() const { return static_cast<OverlayEntry *>(widget())->content(); }
    QAccessible::Role role() const override
    {
        return content()->property(a11y::kQuestion).isValid() ? QAccessible::AlertMessage : QAccessible::Dialog;
    }
    // A text set on the entry itself wins. Otherwise the description is the question or the
    // content's own description, and the name is tried in turn from the content's accessible name,
    // a visible label marked as title, and the topmost visible label with text. Other kinds of
    // text stay empty.
    QString text(QAccessible::Text t) const override
    {
        QString s = QAccessibleWidget::text(t);
        if (!s.isEmpty())
            return s;
        QWidget *c = content();
        if (t == QAccessible::Description)
            return c->property(a11y::kQuestion).isValid() ? c->property(a11y::kQuestion).toString()
                                                          : c->accessibleDescription();
        if (t != QAccessible::Name)
            return s;
        if (!c->accessibleName().isEmpty())
            return c->accessibleName();
        const QList<QLabel *> labels = c->findChildren<QLabel *>();
        for (const QWidget *w : labels)
            if (const QVariant title = w->property(a11y::kOverlayTitle); title.isValid() && w->isVisibleTo(c))
                return title.toString();
        // Else the first text it shows at the top.
        const QLabel *top = nullptr;
        // Labels may sit in different nested parents, so their tops are compared in the content's
        // coordinates. With labels at y 40 and 12 the second wins; on a tie the one found first
        // stays.
        for (const QLabel *l : labels)
            if (l->isVisibleTo(c) && !l->text().trimmed().isEmpty() &&
                (!top || l->mapTo(c, QPoint()).y() < top->mapTo(c, QPoint()).y()))
                top = l;
        return top ? top->text() : s;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.modal = true;
        return s;
    }
};

QAccessibleInterface *overlayAccessible(const QString &className, QObject *object)
{
    // The name has to match the meta-object's, namespace included, so renaming or moving the class
    // means changing this string. The cast below rests on this test.
    if (className == QLatin1String("ilv::OverlayEntry") && object && object->isWidgetType())
        return new OverlayAccessible(static_cast<OverlayEntry *>(object));
    return nullptr;
}

// The pages under a sheet or dialog stop showing, and show again when it
// goes.
void coverChanged(NavStack *stack)
{
    // The state in this event names which flags changed, not their new values, so the same event
    // serves for covering and uncovering.
    QAccessible::State changed;
    changed.offscreen = true;
    QAccessibleStateChangeEvent event(stack, changed);
    QAccessible::updateAccessibility(&event);
    if (QWidget *top = stack->top()) {
        QAccessibleStateChangeEvent onTop(top, changed);
        QAccessible::updateAccessibility(&onTop);
    }
}
} // namespace

// MessageBar

MessageBar::MessageBar(QWidget *parent)
    : QWidget(parent), label_(new TextLabel({}, T::body(ColorRole::onAccent).withSize(TextSize::figure))),
      timer_(new QTimer(this))
{
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(Space::margins(Space::l, Space::ml));
    l->addWidget(label_);
    timer_->setSingleShot(true);
    timer_->setInterval(kShownMs);
    connect(timer_, &QTimer::timeout, this, &QWidget::hide);
    setAttribute(Qt::WA_NoMousePropagation);
    // Without an explicit hide() the bar would appear together with its parent.
    hide();
    // Gone in seconds: told to assistive technology as it shows.
    markAlert(this, Reveal::No);
}

// The text is set before place(), which derives the height from it, and before alertChanged(), so
// the new name is the one announced. Starting the running timer again gives a replacing message
// its full time.
void MessageBar::showText(const QString &text)
{
    label_->setText(text);
    setAccessibleName(text);
    place();
    show();
    raise();
    alertChanged(this); // a new message over one still shown
    timer_->start();
}

QString MessageBar::text() const { return isVisible() ? label_->text() : QString(); }

// At most 560 wide and 16 clear of the bottom: a frame 1000 wide gives x 220, one 400 wide gives a
// width of 368 at x 16. The height follows from the text as wrapped at that width.
void MessageBar::place()
{
    if (!parentWidget())
        return;
    const QRect area = parentWidget()->rect();
    const int margin = 16;
    const int w = qMin(560, area.width() - 2 * margin);
    const int h = layout()->totalHeightForWidth(w);
    setGeometry((area.width() - w) / 2, area.height() - margin - h, w, h);
}

void MessageBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintBox(p, rect(), Radius::box, BrandContext::brand(this).accent, Qt::transparent);
}

void MessageBar::mousePressEvent(QMouseEvent *) { hide(); }

// RootFrame

RootFrame::RootFrame(const Appearance &appearance, QWidget *parent)
    : QWidget(parent), appearance_(appearance), background_(new GridBackground(this)), stack_(new NavStack),
      message_(nullptr), theme_(nullptr)
{
    setObjectName(QStringLiteral("RootFrame"));
    background_->setChild(stack_);
    background_->setShowGrid(appearance_.showGrid());
    connect(&appearance_, &Appearance::changed, this, [this] { background_->setShowGrid(appearance_.showGrid()); });
    message_ = new MessageBar(this);
    theme_ = new ThemeDriver(appearance_, this);
    // The kit's application filter is the frame's while it lives: the
    // frame's listener, then the click guard's, after the focus follower's.
    filter_ = AppFilter::get();
    filter_->takeOver(this);
    filter_->listen(AppFilter::Order::frame, this, [this](QObject *w, QEvent *e) { return eventFilter(w, e); });
    new ClickGuard(this);
    // The static initialiser installs the factory once per process, however many frames are
    // created; the comma expression only supplies a value to store.
    static const bool described = (QAccessible::installFactory(overlayAccessible), true);
    Q_UNUSED(described);
    followUserFocus();
    _layers();
}

RootFrame::~RootFrame()
{
    // Listening stops first, so no application event reaches the frame while it is being torn
    // down.
    if (filter_) {
        filter_->stopListening(this);
        filter_->handBack(this);
    }
    // Open sheets and dialogs, and the pages as the stack goes, answer nothing.
    const auto overlays = overlays_;
    for (const auto &o : overlays)
        if (o) {
            // The connected lambda uses overlays_ and stack_, and the entries are deleted as child
            // widgets only after the frame's members are gone.
            disconnect(o, &QObject::destroyed, this, nullptr); // they go after the frame's own parts
            static_cast<OverlayEntry *>(o.data())->abandon();
        }
    overlays_.clear();
}

RootFrame *RootFrame::of(const QWidget *from)
{
    for (const QWidget *w = from; w; w = w->parentWidget())
        if (auto *f = qobject_cast<RootFrame *>(const_cast<QWidget *>(w)))
            return f;
    return nullptr;
}

void RootFrame::setHome(QWidget *home) { stack_->setHome(home); }
QWidget *RootFrame::home() const { return stack_->home(); }

// An answered entry stays in overlays_, hidden, until its deletion, so the visibility test is what
// leaves it out. While the frame itself is hidden the result is empty.
QList<QWidget *> RootFrame::overlays() const
{
    QList<QWidget *> out;
    for (const auto &o : overlays_)
        if (o && o->isVisible())
            out.append(o);
    return out;
}

// Entries are appended as they open, so the last visible one is the topmost.
QWidget *RootFrame::topOverlayContent() const
{
    const auto open = overlays();
    return open.isEmpty() ? nullptr : static_cast<OverlayEntry *>(open.last())->content();
}

// The returned handle is shared, so it outlives the entry that completes it.
std::shared_ptr<OverlayAnswer> RootFrame::openOverlay(QWidget *content, OverlayKind kind)
{
    auto *entry = new OverlayEntry(this, content, kind);
    overlays_.append(entry);
    connect(entry, &QObject::destroyed, this, [this] {
        // Qt clears QPointers before it emits destroyed, so the entry that is going is already
        // null here.
        overlays_.removeIf([](const QPointer<QWidget> &p) { return p.isNull(); });
        coverChanged(stack_);
    });
    _layers();
    coverChanged(stack_);
    return entry->answerHandle();
}

// Climbs from the given widget, itself included, to the nearest entry. True means an entry was
// found, even if it had been answered before and this answer is dropped; an empty answer counts as
// a dismissal, as with Escape.
bool RootFrame::closeOverlayOf(QWidget *inside, std::optional<QVariant> answer)
{
    for (QWidget *w = inside; w; w = w->parentWidget())
        if (auto *entry = dynamic_cast<OverlayEntry *>(w)) {
            entry->answer(std::move(answer));
            return true;
        }
    return false;
}

void RootFrame::resizeEvent(QResizeEvent *)
{
    background_->setGeometry(rect());
    for (const auto &o : overlays_)
        if (o)
            static_cast<OverlayEntry *>(o.data())->_place();
    message_->place();
}

// Raising in opening order leaves the newest overlay above the older ones, and the message bar,
// raised last, above them all.
void RootFrame::_layers()
{
    for (const auto &o : overlays_)
        if (o)
            o->raise();
    message_->raise();
}

bool RootFrame::eventFilter(QObject *watched, QEvent *event)
{
    // Every button of the application: the pointing hand, the theme's
    // button font and Enter to press it.
    switch (event->type()) {
    // Polish reaches a widget before it is first shown. The two attribute tests keep a cursor or
    // font that was set explicitly.
    case QEvent::Polish:
        if (auto *b = qobject_cast<QAbstractButton *>(watched)) {
            if (!b->testAttribute(Qt::WA_SetCursor))
                b->setCursor(Qt::PointingHandCursor);
            if (qobject_cast<QPushButton *>(b) && !b->testAttribute(Qt::WA_SetFont))
                b->setFont(T::label(ColorRole::ink, TextSize::compact).font());
        }
        break;
    case QEvent::KeyPress: {
        auto *k = static_cast<QKeyEvent *>(event);
        auto *b = qobject_cast<QAbstractButton *>(watched);
        // Tappable and Button are left to their own key handling. Ignoring auto-repeat makes a
        // held Enter click once, and returning true keeps the button from also handling the key.
        if (b && !qobject_cast<Tappable *>(b) && !qobject_cast<Button *>(b) && b->hasFocus() && b->isEnabled() &&
            (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !k->isAutoRepeat()) {
            b->click();
            return true;
        }
        break;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ilv

#include "root_frame.moc"
