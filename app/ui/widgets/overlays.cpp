/*
 * Lays sheets, dialogs and short messages over the window's frame and turns the answer an overlay
 * closes with into a coroutine result. The sheet and dialog functions go through open(), which
 * hands the content to the RootFrame of `from`, and awaitAnswer() then waits on the answer shared
 * with that frame. Content ends its own overlay with closeOverlay() or dismissOverlay(), naming a
 * widget inside it. The confirmation dialog takes the same path and narrows the answer to a bool,
 * while the callback forms run the coroutine forms within the life of `from`.
 */
#include "ui/widgets/overlays.h"

#include "ui/widgets/accessible.h"

#include "core/async.h"
#include "theme/spacing.h"
#include "ui/widgets/root_frame.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ilv {

namespace {

// Takes over `content` in both cases: without a frame it is deleted at once and the answer comes
// back already completed with none, so callers wait the same way and must not touch `content`
// afterwards.
std::shared_ptr<OverlayAnswer> open(QWidget *from, QWidget *content, RootFrame::OverlayKind kind)
{
    RootFrame *frame = RootFrame::of(from);
    if (!frame) {
        delete content;
        auto none = std::make_shared<OverlayAnswer>();
        none->complete(std::nullopt);
        return none;
    }
    return frame->openOverlay(content, kind);
}

// The pointer is taken by value so that the suspended coroutine keeps the answer alive until it
// completes.
QCoro::Task<std::optional<QVariant>> awaitAnswer(std::shared_ptr<OverlayAnswer> answer)
{
    co_return co_await answer->wait();
}

// A dismissed dialog has no value and the text button answers false; both come out as no.
QCoro::Task<bool> yesOrNo(QCoro::Task<std::optional<QVariant>> dialog)
{
    const std::optional<QVariant> answer = co_await std::move(dialog);
    co_return answer.has_value() && answer->toBool();
}

// The confirmation dialog's content.
QWidget *confirmContent(const QString &title, const QString &message, const QString &action,
                        const ConfirmOptions &options)
{
    auto *box = new QWidget;
    if (!options.name.isEmpty())
        box->setObjectName(options.name);
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(Space::xxl, Space::section, Space::xl, Space::l);
    l->setSpacing(0);
    // A dialog without a title starts with its message.
    // Heard as an alert dialog named by its title (else its message), the
    // question as its description, before the focus reaches a button.
    a11y::markQuestion(box, message);
    if (!title.isEmpty()) {
        auto *t = new TextLabel(title, T::title(ColorRole::ink));
        a11y::markOverlayTitle(t, title);
        l->addWidget(t);
        l->addSpacing(Space::m);
    } else {
        box->setAccessibleName(message);
    }
    auto *m = new TextLabel(message, T::body(ColorRole::ink2));
    l->addWidget(m);
    l->addSpacing(Space::xl);
    auto *row = new QHBoxLayout;
    row->setSpacing(Space::s);
    row->addStretch();
    auto *cancel = new Button(options.cancel, Button::Text);
    auto *act = new Button(action.toUpper(), Button::Filled);
    row->addWidget(cancel);
    row->addWidget(act);
    l->addLayout(row);
    // Each button passes itself as the widget inside the overlay, so neither handler needs to know
    // the frame or the box.
    QObject::connect(cancel, &QAbstractButton::clicked, cancel, [cancel] { closeOverlay(cancel, false); });
    QObject::connect(act, &QAbstractButton::clicked, act, [act] { closeOverlay(act, true); });
    if (options.focusAction)
        box->setFocusProxy(act);
    return box;
}

} // namespace

QCoro::Task<std::optional<QVariant>> showSheet(QWidget *from, QWidget *content)
{
    return awaitAnswer(open(from, content, RootFrame::OverlayKind::Sheet));
}

void showSheet(QWidget *from, QWidget *content, std::function<void(std::optional<QVariant>)> done)
{
    // A dismissal is still an ok outcome, so `done` is called with none; it stays uncalled only
    // when the outcome itself is not ok.
    within(from).run(showSheet(from, content), [done = std::move(done)](Outcome<std::optional<QVariant>> r) {
        if (r.ok() && done)
            done(r.value());
    });
}

QCoro::Task<std::optional<QVariant>> showTallSheet(QWidget *from, QWidget *content)
{
    return awaitAnswer(open(from, content, RootFrame::OverlayKind::TallSheet));
}

QCoro::Task<std::optional<QVariant>> showDialog(QWidget *from, QWidget *content)
{
    return awaitAnswer(open(from, content, RootFrame::OverlayKind::Dialog));
}

bool closeOverlay(QWidget *inside, const QVariant &answer) { return RootFrame::closeOverlayOf(inside, answer); }

bool dismissOverlay(QWidget *inside) { return RootFrame::closeOverlayOf(inside, std::nullopt); }

QCoro::Task<bool> confirmDialog(QWidget *from, QString title, QString message, QString action, ConfirmOptions options)
{
    // The content is built during this call, before the task is returned, so confirmContent() can
    // take its strings by reference.
    return yesOrNo(showDialog(from, confirmContent(title, message, action, options)));
}

void confirmDialog(QWidget *from, const QString &title, const QString &message, const QString &action,
                   std::function<void(bool)> done)
{
    within(from).run(confirmDialog(from, title, message, action), [done = std::move(done)](Outcome<bool> r) {
        if (r.ok() && done)
            done(r.value());
    });
}

void showMessage(QWidget *from, const QString &text)
{
    // Without a frame the text is dropped silently.
    if (RootFrame *frame = RootFrame::of(from))
        frame->messageBar()->showText(text);
}

namespace {
// Tells the scroll area's own layout when its content asks for another
// size (a message shown inside it), so the sheet around it grows.
class ContentSize : public QObject {
public:
    explicit ContentSize(QScrollArea *area) : QObject(area), area_(area) {}

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // The event is only observed: returning false lets the content handle its own layout
        // request as usual.
        if (e->type() == QEvent::LayoutRequest && watched == area_->widget())
            area_->updateGeometry();
        return false;
    }

private:
    QScrollArea *area_;
};
} // namespace

FitScroll::FitScroll(QWidget *content)
{
    content->installEventFilter(new ContentSize(this));
    setWidget(content);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Has to follow setWidget(), which turns the content's background filling on; the sheet's
    // surface would otherwise be covered.
    content->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QSize FitScroll::sizeHint() const
{
    // The height is asked for at the viewport's real width once there is one, so wrapped text
    // counts with the lines it takes there; before that the content's preferred width stands in.
    QWidget *w = widget();
    const int width = viewport()->width() > 0 ? viewport()->width() : w->sizeHint().width();
    const int h = w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height();
    return {w->sizeHint().width(), h};
}

QWidget *sheetTitle(const QString &title)
{
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins({});
    l->setSpacing(0);
    auto *t = new TextLabel(title.toUpper(), T::label(ColorRole::muted, TextSize::compact));
    t->setMaxLines(1);
    // Assistive technology gets the title as written, not the upper-cased text on screen.
    a11y::markOverlayTitle(t, title);
    t->setContentsMargins(Space::l, Space::l, Space::l, Space::sm);
    l->addWidget(t);
    l->addWidget(new Rule(ColorRole::line));
    return box;
}

} // namespace ilv
