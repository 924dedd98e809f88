/*
 * Builds the parts of a profile page and runs the pager that shows one record at a time. Paging, a
 * changed record, a failure and a removal come together in draw(), which queues redrawNow(). That
 * makes a new body when the position has changed, and otherwise updates the existing one: callout,
 * names, header if its content differs, then the subclass's updateBody(). The position i_, the
 * text in error_ and the mark in removal_ are the state that redraws read, so a change to one of
 * them is followed by draw() or shown directly.
 */
#include "ui/institute/people/profile_frame.h"

#include "core/async.h"
#include "theme/spacing.h"
#include "ui/widgets/common.h"
#include "ui/widgets/error_slot.h"
#include "ui/widgets/layout_clear.h"
#include "ui/widgets/overlays.h"
#include "ui/widgets/tab_order.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/keep_place.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/text_label.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <optional>

namespace ilv {

namespace {

constexpr int kMaxWidth = 720;
constexpr int kChevron = 15;
constexpr int kAvatar = 54;

// The removal's busy mark and its two steps.
const QString kRemoval = QStringLiteral("removal");
const QString kAsk = QStringLiteral("ask");
const QString kSend = QStringLiteral("send");

// A chevron of the paging bar: ink, or muted at 30 % when disabled.
IconButton *pageChevron(const QString &name, bool up)
{
    auto *chevron =
        new IconButton(Icon::chevronDown, name, {.size = kChevron, .color = ColorRole::ink, .disabledOpacity = 0.3});
    if (up)
        chevron->setRotation(180);
    return chevron;
}

} // namespace

namespace profile {

// A value of blanks alone is dropped, but a kept value goes on untrimmed. The order stays, and an
// empty result is left to the caller.
QList<Row> shownRows(const QList<Row> &rows)
{
    QList<Row> out;
    for (const Row &r : rows)
        if (!r.value.trimmed().isEmpty())
            out.push_back(r);
    return out;
}

// Filters the rows itself, so callers pass the full list. The widget comes back without a parent,
// and the caller has to put it somewhere that owns it.
QWidget *groupChild(const QList<Row> &rows, int labelWidth)
{
    const QList<Row> shown = shownRows(rows);
    if (shown.isEmpty())
        return new EmptyNote(QStringLiteral("Nothing recorded."));
    auto *box = new QWidget;
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins({});
    grid->setHorizontalSpacing(Space::sm);
    grid->setVerticalSpacing(Space::s);
    grid->setColumnMinimumWidth(0, labelWidth);
    grid->setColumnStretch(1, 1);
    int r = 0;
    for (const Row &row : shown) {
        auto *label = new TextLabel(row.label.toUpper(), T::label(ColorRole::muted, TextSize::caps));
        // The fixed width, equal to the column's minimum, keeps the values of groups made with one
        // labelWidth on a common left edge, however short their labels are.
        label->setFixedWidth(labelWidth);
        auto *value = new TextLabel(row.value, T::small(ColorRole::ink));
        grid->addWidget(label, r, 0, Qt::AlignTop);
        grid->addWidget(value, r, 1);
        ++r;
    }
    return box;
}

CollapseCard *makeGroup(const QString &title) { return new CollapseCard(title, {}); }

void fillGroup(CollapseCard *group, const QList<Row> &rows, int labelWidth)
{
    // Counted through the same filter as the content, so the badge matches the visible rows: three
    // rows with one blank give 2.
    group->setBadge(int(shownRows(rows).size()));
    group->setChild(groupChild(rows, labelWidth));
}

QString capitalised(const QString &text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

// Tests for empty without trimming, unlike shownRows(): "A", "" and "B" with ", " give "A, B",
// while a part of one blank stays and keeps its separator.
QString joinShown(const QStringList &parts, const QString &sep)
{
    QStringList out;
    for (const QString &p : parts)
        if (!p.isEmpty())
            out.push_back(p);
    return out.join(sep);
}

QWidget *tagRow(const Tags &tags, int spacing)
{
    auto *box = new QWidget;
    auto *flow = new FlowLayout(box, spacing);
    flow->setContentsMargins({});
    for (const auto &[text, tone] : tags)
        flow->addWidget(new Tag(text, tone));
    return box;
}

// The layout is returned without a parent, so the caller must add it to another layout or set it
// on a widget. The title's stretch pushes the tag to the right edge.
QHBoxLayout *headRow(const QString &title, bool current, bool oneLine)
{
    auto *top = new QHBoxLayout;
    top->setSpacing(Space::s);
    auto *label = new TextLabel(title, T::title(ColorRole::ink).withSize(TextSize::body));
    if (oneLine)
        label->setMaxLines(1);
    top->addWidget(label, 1);
    if (current)
        top->addWidget(new Tag(QStringLiteral("current"), TagTone::outline), 0, Qt::AlignVCenter);
    return top;
}

// The slot is a widget of its own, so its content can be cleared and filled again without moving
// the neighbours in `into` or finding an index there.
QVBoxLayout *slotIn(QVBoxLayout *into)
{
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins({});
    l->setSpacing(0);
    into->addWidget(box);
    return l;
}

void refill(QVBoxLayout *slot, QWidget *w, int gap)
{
    clearLayout(slot);
    // The gap comes with the widget, so an empty slot takes no height from the column.
    if (w) {
        slot->addWidget(w);
        slot->addSpacing(gap);
    }
}

// Both callbacks are copied into the button connections and called unchecked, so neither may be
// empty. The buttons go when the header is filled again; their place keys stay the same, which
// lets the focus pass from the old button to the new one.
QWidget *header(const QString &name, const QString &line, const Tags &tags, std::function<void()> edit,
                std::function<void()> remove)
{
    auto *card = new Card;
    card->setObjectName(QStringLiteral("ProfileHeader"));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(Space::margins(Space::l));
    col->setSpacing(Space::ml);

    auto *top = new QHBoxLayout;
    top->setSpacing(Space::ml);
    top->addWidget(new Avatar(name, kAvatar), 0, Qt::AlignTop);
    auto *who = new QVBoxLayout;
    who->setSpacing(Space::xxs);
    auto *title = new TextLabel(name, T::display(ColorRole::ink).withSize(TextSize::personName));
    title->setObjectName(QStringLiteral("ProfileName"));
    who->addWidget(title);
    auto *sub = new TextLabel(line, T::mono(ColorRole::muted, TextSize::compact));
    sub->setObjectName(QStringLiteral("ProfileLine"));
    who->addWidget(sub);
    who->addSpacing(Space::xxs);
    QWidget *tagBox = tagRow(tags);
    tagBox->setObjectName(QStringLiteral("ProfileTags"));
    who->addWidget(tagBox);
    top->addLayout(who, 1);
    col->addLayout(top);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(Space::s);
    auto *editButton = new Button(QStringLiteral("EDIT"), Button::Filled);
    auto *bin = new Button(QString(), Button::Outlined);
    bin->setIcon(Icon::bin, 15);
    bin->setAccessibleName(QStringLiteral("Delete"));
    bin->setObjectName(QStringLiteral("ProfileDelete"));
    setPlaceKey(editButton, QStringLiteral("profile/edit"));
    setPlaceKey(bin, QStringLiteral("profile/delete"));
    QObject::connect(editButton, &QAbstractButton::clicked, editButton, [edit] { edit(); });
    QObject::connect(bin, &QAbstractButton::clicked, bin, [remove] { remove(); });
    actions->addWidget(editButton, 1);
    actions->addWidget(bin);
    col->addLayout(actions);
    return card;
}

// Marker

Marker::Marker(bool on, QWidget *parent) : QWidget(parent), on_(on) { setFixedSize(10, 10); }

void Marker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const BrandTokens &b = BrandContext::brand(this);
    paintBox(p, rect(), 2, on_ ? b.ink : Qt::transparent, on_ ? b.ink : b.muted);
}

} // namespace profile

// ProfilePager

ProfilePager::ProfilePager(int count, int index, QWidget *parent)
    : Page(QStringLiteral(" "), parent), count_(count), i_(std::clamp(index, 0, std::max(0, count - 1))),
      prev_(nullptr), next_(nullptr)
{
    // The title label is found by its type, here and in redrawNow(). Another TextLabel placed
    // before it in the title bar would be taken instead.
    if (TextLabel *t = titleBar()->findChild<TextLabel *>())
        t->setTextStyle(T::mono(ColorRole::muted, TextSize::figure));
    auto *prev = pageChevron(QStringLiteral("Previous"), false);
    auto *next = pageChevron(QStringLiteral("Next"), true);
    titleBar()->addAction(prev);
    titleBar()->addAction(next);
    prev_ = prev;
    next_ = next;
    // The step is worked out from i_ at the time of the press, and go() drops what falls outside
    // the range. The shortcuts below therefore need no enabling or disabling at the ends.
    connect(prev, &QAbstractButton::clicked, this, [this] { go(i_ - 1); });
    connect(next, &QAbstractButton::clicked, this, [this] { go(i_ + 1); });
    for (auto [key, step] :
         {std::pair{Qt::Key_Left, -1}, {Qt::Key_PageUp, -1}, {Qt::Key_Right, 1}, {Qt::Key_PageDown, 1}}) {
        auto *s = new QShortcut(QKeySequence(key), this);
        // The keys work only while the focus is on the pager or inside it. This is why redrawNow()
        // takes the focus back when a rebuild has removed the focused control.
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, [this, step] { go(i_ + step); });
    }

    auto *outer = new QVBoxLayout(body());
    outer->setContentsMargins({});
    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroll_);
    // It holds the focus for the paging keys when its focused control went
    // with a rebuild, but is no Tab stop of its own.
    setFocusPolicy(Qt::ClickFocus);
    setAccessibleName(QStringLiteral("Profile"));
    // Only the bar is set up here. The body needs heading() and buildBody(), which are pure
    // virtual and cannot be reached until the subclass is constructed, so body_ stays null until
    // the first redraw.
    _bar();
}

void ProfilePager::_bar()
{
    titleBar()->setTitle(QString::number(i_ + 1) + QStringLiteral(" of ") + QString::number(count_));
    // With nine records, index 0 disables Previous and index 8 disables Next; a single record
    // disables both.
    prev_->setEnabled(i_ > 0);
    next_->setEnabled(i_ < count_ - 1);
}

void ProfilePager::go(int position)
{
    if (position < 0 || position >= count_ || position == i_)
        return;
    // The bar changes at once but the body on a later turn, so in moved() index() is already the
    // new position while bodyWidget() is still the old body.
    i_ = position;
    _bar();
    draw();
    moved();
}

void ProfilePager::confirmRemoval(const QString &name, const QString &message, const QString &id,
                                  const std::function<QCoro::Task<void>(const QString &)> &removal,
                                  std::function<void(QString)> deleted, const QString &fallback)
{
    // Either mark stops a second call, the open question as well as the running request, so one
    // removal at a time can be under way for this pager.
    if (!removal_.isEmpty())
        return;
    removal_.replace(kRemoval, kAsk);
    within(this).run(confirmDialog(this, QStringLiteral("Delete ") + name + QStringLiteral("?"), message,
                                   QStringLiteral("Delete"), {.cancel = QStringLiteral("CANCEL")}),
                     [this, id, removal, deleted = std::move(deleted), fallback](Outcome<bool> yes) {
                         // A dialog that failed counts as a no. The mark has to be cleared on this
                         // path, or later presses would be ignored.
                         if (!yes.ok() || !yes.value()) {
                             removal_.clear();
                             return;
                         }
                         clearError();
                         // The mark changes before the redraw because redrawNow() reads it to show
                         // the trash-can button as busy.
                         removal_.replace(kRemoval, kSend);
                         draw();
                         // The application as context: the list must hear of the removal
                         // also after the pager has gone.
                         within(QCoreApplication::instance())
                             .run(removal(id),
                                  [self = QPointer(this), deleted, id, fallback, unsure = onUnsure_](Outcome<void> r) {
                                      // From here the pager may be gone, so `self` is tested
                                      // before its uses, and the callbacks are copies held by the
                                      // lambda. A lost answer is handled before success and
                                      // failure because it is neither: the pager closes without
                                      // `deleted` being called.
                                      if (r.writeUncertain()) {
                                          // It may have gone through: the list is read
                                          // again and shows which.
                                          if (self) {
                                              showMessage(self, r.message(fallback));
                                              nav::remove(self);
                                          }
                                          if (unsure)
                                              unsure(id);
                                          return;
                                      }
                                      if (r.ok()) {
                                          // The list is told first and `self` tested afterwards,
                                          // so the pager may also go during that call. The mark is
                                          // not cleared, as the pager is closing.
                                          if (deleted)
                                              deleted(id);
                                          // The pager alone: a form opened above it meanwhile
                                          // stays with what was typed in it.
                                          if (self)
                                              nav::remove(self);
                                          return;
                                      }
                                      if (self) {
                                          self->error_ = r.message(fallback);
                                          // Clearing the mark allows another try; the redraw then
                                          // ends the busy state and shows the error.
                                          self->removal_.clear();
                                          self->draw();
                                      }
                                  });
                     });
}

void ProfilePager::clearError()
{
    error_.reset();
    // The callout is emptied directly, without waiting for a redraw. It does not exist before the
    // first body is built.
    if (errorSlot_)
        errorSlot_->setError({});
}

void ProfilePager::draw()
{
    if (pending_)
        return;
    pending_ = true;
    // Queued with the pager as context, so the call is dropped if the pager is destroyed before
    // its turn comes.
    QMetaObject::invokeMethod(
        this, [this] { redrawNow(); }, Qt::QueuedConnection);
}

bool ProfilePager::_focusInside() const
{
    const QWidget *f = QApplication::focusWidget();
    return f && (f == this || isAncestorOf(f));
}

void ProfilePager::redrawNow()
{
    // Reset before the work starts, so a draw() asked for during this redraw queues another one
    // and is not lost.
    pending_ = false;
    // Without records there is nothing to ask heading() for: RecordPager::shown() would read past
    // the end of an empty list.
    if (count_ == 0)
        return;
    // Read before anything is rebuilt, since the check at the end needs to know whether the focus
    // was inside to begin with.
    const bool focused = _focusInside();
    const Heading h = heading();
    // The same record drawn again keeps the focused control (by its place
    // key) and the scroll position; another record starts at the top.
    std::optional<KeepPlace> keep;
    if (bodyIndex_ == i_ && body_)
        keep.emplace(scroll_);
    if (bodyIndex_ != i_ || !body_) {
        bodyIndex_ = i_;
        auto *content = new QWidget;
        content->setAutoFillBackground(false);
        auto *centre = new QHBoxLayout(content);
        keepBarRoom(scroll_, centre, {16, 16, 16, 40});
        body_ = new QWidget;
        body_->setObjectName(QStringLiteral("Profile:") + h.id);
        body_->setMaximumWidth(kMaxWidth);
        body_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto *column = new QVBoxLayout(body_);
        column->setContentsMargins({});
        column->setSpacing(0);
        callout_ = profile::slotIn(column);
        // Above the header: an action's failure is brought into view there.
        errorSlot_ = new ErrorSlot(12);
        callout_->addWidget(errorSlot_);
        header_ = profile::slotIn(column);
        // The new header slot is empty. Forgetting the last heading makes the comparison below
        // differ, so the header is built even when two records have equal headings.
        headerShows_.reset();
        // Runs once for a body, with i_ already at the shown record and the header slot still
        // empty. updateBody() follows in the same redraw and again in later ones.
        buildBody(column);
        column->addStretch(1);
        centre->addStretch(1);
        // The huge stretch gives the body nearly the whole width until it reaches kMaxWidth; the
        // side stretches then share the rest. With 1000 px of room the body takes 720 and each
        // side 140.
        centre->addWidget(body_, 100000);
        centre->addStretch(1);
        // The old body goes with its content widget.
        scroll_->setWidget(content);
        // Set again because QScrollArea::setWidget() turns the background fill on for the widget
        // it is given.
        content->setAutoFillBackground(false);
    }
    // Filled from error_ on each redraw, because a new body brings a new, empty slot. An empty
    // string stands for no error.
    errorSlot_->setError(error_.value_or(QString()));
    // Whose profile it is: the page's name, and the title's with the place
    // in the list.
    const QString whose = h.name.isEmpty() ? QStringLiteral("Profile") : QStringLiteral("Profile of ") + h.name;
    // Set only when it differs, so assistive technology is not told of a name change on redraws
    // that change nothing.
    if (accessibleName() != whose)
        setAccessibleName(whose);
    if (TextLabel *t = titleBar()->findChild<TextLabel *>()) {
        // Built from the visible text, not from the last accessible name, so the person's name
        // does not pile up over redraws: "2 of 9" becomes the name, a comma and "2 of 9".
        const QString said = h.name.isEmpty() ? t->text() : h.name + QStringLiteral(", ") + t->text();
        if (t->accessibleName() != said)
            t->setAccessibleName(said);
    }
    if (headerShows_ != h) {
        headerShows_ = h;
        profile::refill(header_,
                        profile::header(
                            h.name, h.line, h.tags, [this] { edit(); }, [this] { remove(); }),
                        18);
    }
    // Looked up by object name because the header may just have been replaced. The busy state is
    // set outside the block above, as a removal can start or end while the heading stays the same.
    if (auto *bin = body_->findChild<Button *>(QStringLiteral("ProfileDelete")))
        bin->setBusy(removal_.isBusy(kRemoval, kSend));
    updateBody();
    // The header is filled in after the body: Tab reaches EDIT and Delete
    // (at the top) before the cards below.
    orderTabsByLayout(this);
    // Ended here, after the header, the body and the Tab order are done, so the place is put back
    // among the final controls and before the focus check below.
    keep.reset();
    // The focused control went with what was rebuilt, and nothing took its
    // key: the pager holds the focus for the paging keys.
    if (focused && (!_focusInside() || QApplication::focusWidget() == scroll_->widget()))
        setFocus(Qt::OtherFocusReason);
}

} // namespace ilv
