/*
 * Shows the admin panel: headcounts, a queue of access requests to approve or decline, and four
 * read-only cards. One load fills panel_, and _redraw turns panel_, error_ and busy_ into what the
 * page shows, building the cards on the first panel and updating them in place afterwards. A
 * button in a request row calls back into the page, which marks the request busy, sends the
 * decision and, where the answer calls for it, loads the panel again. State must be changed before
 * _redraw is called, since nothing else passes it on to the widgets. A failed load leaves the last
 * good panel on screen with the error above the cards.
 */
#include "ui/institute/admin/admin_page.h"

#include "core/async.h"
#include "core/memory.h"
#include "services/admin_service.h"
#include "state/app_scope.h"
#include "theme/spacing.h"
#include "ui/institute/admin/admin_cards.h"
#include "ui/widgets/keep_place.h"
#include "ui/widgets/lazy_tile_grid.h"
#include "ui/widgets/tab_order.h"
#include "ui/widgets/load_pane.h"
#include "ui/widgets/overlays.h"
#include "ui/widgets/refresh.h"
#include "ui/widgets/scroll_column.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace ilv {

namespace {

const QString kUnreachable = QStringLiteral("Could not reach ilvaran.");
constexpr int kGap = 8;

// Two groups on one line, the first at the start and the second at the end;
// when both do not fit, the second goes under the first, still at the end.
class SplitLine : public QWidget {
public:
    // Takes both widgets as children, so they are freed with the line. Their places are set by
    // hand in resizeEvent, since there is no layout here.
    SplitLine(QWidget *lead, QWidget *trail) : lead_(lead), trail_(trail)
    {
        lead->setParent(this);
        trail->setParent(this);
        QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Tells the parent layout that the height depends on the width, so that a narrow row is
        // given room for the second line.
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
    }
    bool hasHeightForWidth() const override { return true; }
    // Must agree with resizeEvent, as both choose the form through fits. With a lead of 120 by 16
    // and a trail of 180 by 34, a width of 400 gives a height of 34, and a width of 300 gives 16 +
    // 8 + 34 = 58.
    int heightForWidth(int w) const override
    {
        const QSize a = lead_->sizeHint();
        const QSize b = trail_->sizeHint();
        return fits(w) ? qMax(a.height(), b.height()) : a.height() + kGap + b.height();
    }
    QSize sizeHint() const override
    {
        const QSize a = lead_->sizeHint();
        const QSize b = trail_->sizeHint();
        return {a.width() + kGap + b.width(), qMax(a.height(), b.height())};
    }
    QSize minimumSizeHint() const override
    {
        // The width is that of the stacked form, so the line may shrink below what both groups
        // need side by side. The height is still that of one line; heightForWidth gives the taller
        // value.
        return {qMax(lead_->minimumSizeHint().width(), trail_->sizeHint().width()), sizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const QSize a = lead_->sizeHint();
        const QSize b = trail_->sizeHint();
        const int w = width();
        if (fits(w)) {
            const int h = qMax(a.height(), b.height());
            // Each group is centred in the height of the taller one: a lead 16 high beside a trail
            // 34 high starts at y = 9.
            lead_->setGeometry(0, (h - a.height()) / 2, qMin(a.width(), w), a.height());
            trail_->setGeometry(w - b.width(), (h - b.height()) / 2, b.width(), b.height());
        } else {
            lead_->setGeometry(0, 0, qMin(a.width(), w), a.height());
            // The end group keeps to the right edge until it is wider than the line; then it
            // starts at 0 and is cut to the width.
            trail_->setGeometry(qMax(0, w - b.width()), a.height() + kGap, qMin(b.width(), w), b.height());
        }
    }

private:
    bool fits(int w) const
    {
        // A start group without width counts as fitting, so a decided request with no time does
        // not leave an empty line above its status. Otherwise the gap counts too: 120 and 180 need
        // 308.
        return lead_->sizeHint().width() == 0 || lead_->sizeHint().width() + kGap + trail_->sizeHint().width() <= w;
    }
    QWidget *lead_;
    QWidget *trail_;
};

// Gives back two things: the new widget, and through the reference the layout to fill. The widget
// has no parent yet; SplitLine adopts it.
QWidget *rowOf(QHBoxLayout *&layout)
{
    auto *w = new QWidget;
    layout = new QHBoxLayout(w);
    layout->setContentsMargins({});
    layout->setSpacing(Space::s);
    return w;
}

} // namespace

// Overview

Overview::Overview(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Overview"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins({});
    grid_ = new LazyTileGrid(
        &Overview::columnsFor, [](int) { return 2.2; }, kGap);
    l->addWidget(grid_);
    // Tiles are kept in the order they are made, and setOverview fills them by that index. A new
    // or moved tile needs the same change there.
    const auto tile = [this](const QString &label, bool highlighted) {
        auto *t = new StatTile(QStringLiteral("0"), label, {.highlighted = highlighted});
        tiles_ << t;
        grid_->addTile(t);
    };
    tile(QStringLiteral("staff"), false);
    tile(QStringLiteral("students"), true);
    tile(QStringLiteral("academic teachers"), false);
    tile(QStringLiteral("with a login"), false);
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void Overview::setOverview(const AdminOverview &o)
{
    tiles_[0]->setValue(QString::number(o.staff));
    tiles_[1]->setValue(QString::number(o.students));
    tiles_[2]->setValue(QString::number(o.seats));
    tiles_[3]->setValue(QString::number(o.linked));
}

// RequestRow

RequestRow::RequestRow(const AccessRequest &r, Decide decide, QWidget *parent) : Card(parent), id_(r.id)
{
    setObjectName(QStringLiteral("RequestRow"));
    setAccessibleName(r.staff);
    // The keys are built from the request's id, so the same row or button can be recognised after
    // setQueue has made new widgets. Request 7 gives "request:7", and its buttons
    // "request:7/decline" and "request:7/approve".
    setPlaceKey(this, QStringLiteral("request:") + r.id);
    setRadius(8);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(13, 12, 13, 11);
    l->setSpacing(9);

    auto *top = new QHBoxLayout;
    top->setSpacing(Space::sm);
    top->addWidget(new Avatar(r.staff, 34), 0, Qt::AlignVCenter);
    auto *who = new QVBoxLayout;
    who->setSpacing(3);
    auto *name = TextLabel::oneLine(r.staff, T::title(ColorRole::ink).withSize(TextSize::body));
    name->setObjectName(QStringLiteral("RequestStaff"));
    who->addWidget(name);
    auto *line = TextLabel::oneLine(codeAndRole(r.staffId, r.role), T::mono(ColorRole::muted, TextSize::label, 500));
    line->setObjectName(QStringLiteral("RequestLine"));
    who->addWidget(line);
    top->addLayout(who, 1);
    auto *area = new Tag(r.areaLabel, r.sensitive ? TagTone::outline : TagTone::quiet);
    area->setObjectName(QStringLiteral("RequestArea"));
    top->addWidget(area, 0, Qt::AlignVCenter);
    l->addLayout(top);

    auto *reason = new TextLabel(r.reason.isEmpty() ? QStringLiteral("\u2014") : r.reason, T::body(ColorRole::ink2));
    reason->setObjectName(QStringLiteral("RequestReason"));
    l->addWidget(reason);
    l->addWidget(new Rule(ColorRole::line));

    // The age and the access note at the start; the buttons or the status
    // at the end, under them when the row is too narrow for both.
    QHBoxLayout *bottom = nullptr;
    QHBoxLayout *end = nullptr;
    QWidget *lead = rowOf(bottom);
    QWidget *trail = rowOf(end);
    auto *age = TextLabel::oneLine(since(r.at).toUpper(), T::label(ColorRole::muted, TextSize::caps));
    age->setObjectName(QStringLiteral("RequestAge"));
    age->setVisible(!age->text().isEmpty()); // no time: what follows starts at the edge
    bottom->addWidget(age, 0, Qt::AlignVCenter);
    // The note is a warning before a decision, so a sensitive request that is already decided
    // keeps only its outlined area tag.
    if (r.sensitive && r.isPending()) {
        auto *grants = TextLabel::oneLine(QStringLiteral("GRANTS ACCESS"), T::label(ColorRole::ink, TextSize::caps));
        grants->setObjectName(QStringLiteral("GrantsAccess"));
        bottom->addWidget(grants, 0, Qt::AlignVCenter);
    }
    if (r.isPending()) {
        decline_ = new Button(QStringLiteral("DECLINE"), Button::Outlined);
        approve_ = new Button(QStringLiteral("APPROVE"), Button::Filled);
        setPlaceKey(decline_, QStringLiteral("request:") + r.id + QStringLiteral("/decline"));
        setPlaceKey(approve_, QStringLiteral("request:") + r.id + QStringLiteral("/approve"));
        // Named by the request they decide: one person may ask for two areas.
        QString whose = r.staff.trimmed().isEmpty() ? r.staffId : r.staff;
        // A blank staff name has been replaced by the staff id, so the spoken name still tells
        // whose request it is, as in "APPROVE, OAK-S-001, Fees".
        if (!r.areaLabel.isEmpty())
            whose += QStringLiteral(", ") + r.areaLabel;
        decline_->setAccessibleName(QStringLiteral("DECLINE, ") + whose);
        approve_->setAccessibleName(QStringLiteral("APPROVE, ") + whose);
        for (Button *b : {decline_, approve_}) {
            b->setFixedHeight(34);
            end->addWidget(b, 0, Qt::AlignVCenter);
        }
        // The handlers run long after the constructor has returned, so they hold copies of the id
        // and the callback, not references to its arguments.
        const QString id = r.id;
        connect(approve_, &QAbstractButton::clicked, this, [decide, id] { decide(id, QStringLiteral("approve")); });
        connect(decline_, &QAbstractButton::clicked, this, [decide, id] { decide(id, QStringLiteral("decline")); });
        // A request without an id cannot be named in a decision.
        if (id.isEmpty()) {
            approve_->setAvailable(false);
            decline_->setAvailable(false);
        }
    } else {
        // Every status other than pending and approved is struck through, a declined one as well
        // as one this code does not know.
        auto *status = new Tag(r.status, r.status == QLatin1String("approved") ? TagTone::solid : TagTone::strike);
        status->setObjectName(QStringLiteral("RequestStatus"));
        end->addWidget(status, 0, Qt::AlignVCenter);
    }
    l->addWidget(new SplitLine(lead, trail));
}

// The ring is drawn after the card so that it lies on top, and is inset by a pixel to leave room
// for its stroke.
void RequestRow::paintEvent(QPaintEvent *e)
{
    Card::paintEvent(e);
    if (!ring_ || !hasFocus())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintBox(p, QRectF(rect()).adjusted(1, 1, -1, -1), Radius::box, Qt::transparent, BrandContext::brand(this).ink,
             1.5);
}

void RequestRow::focusInEvent(QFocusEvent *e)
{
    Card::focusInEvent(e);
    // The reason for the focus is known only in this event, so the answer is stored for painting.
    // Focus that came by a mouse click can then go without a ring.
    ring_ = showsKeyboardFocus(e->reason());
    update();
}

void RequestRow::focusOutEvent(QFocusEvent *e)
{
    Card::focusOutEvent(e);
    ring_ = false;
    update();
}

// Both buttons are made together, so testing one is enough; a decided row has neither. A row
// without an id must return early, since clearing the busy state would otherwise make its DECLINE
// button available again.
void RequestRow::setBusy(bool busy)
{
    if (!approve_ || id_.isEmpty())
        return;
    approve_->setBusy(busy);
    decline_->setAvailable(!busy);
}

// RequestApproval

QList<AccessRequest> RequestApproval::ordered(const QList<AccessRequest> &requests)
{
    QList<AccessRequest> out = requests;
    // Pending requests move to the front and both groups keep the order they came in: approved A,
    // pending B, declined C, pending D becomes B, D, A, C.
    std::stable_partition(out.begin(), out.end(), [](const AccessRequest &r) { return r.isPending(); });
    return out;
}

// The card starts with the queue it is given, and setQueue builds all of its content, so first
// showing and later updates take the same path.
RequestApproval::RequestApproval(const RequestQueue &queue, const BusyKeys &busy, Decide decide, QWidget *parent)
    : CollapseCard(
          QStringLiteral("Request approval"),
          {.subtitle = QStringLiteral("Staff asking for access to a section"), .index = 1, .initiallyOpen = true},
          nullptr, parent),
      decide_(std::move(decide))
{
    setObjectName(QStringLiteral("RequestApproval"));
    setQueue(queue, busy);
}

void RequestApproval::setQueue(const RequestQueue &q, const BusyKeys &busy)
{
    // The rows are made anew: the focused control is found again by its
    // request (its button while still offered), else the focus stays on the
    // request's row, where Return does nothing (on the header it would close
    // the card), else on the header; before the busy marks, since a focused
    // control marked busy stays enabled.
    std::optional<KeepPlace> keep(std::in_place, nullptr, this);
    // The window remembers its focused control even while another window is active, so the place
    // is kept then too. It must be read before the old rows are replaced.
    const QWidget *focus = window()->focusWidget();
    QString focusedRequest;
    for (const RequestRow *row : std::as_const(rows_))
        if (focus && row->isAncestorOf(focus))
            focusedRequest = row->id();
    // The badge and tiles show the queue's own totals; they are not counted from the rows below.
    setBadge(qlonglong(q.pending));
    // The row pointers must be dropped before the new body is built, or later loops would reach
    // rows of the old one.
    rows_.clear();
    auto *body = new QWidget;
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins({});
    l->setSpacing(Space::sm);

    auto *tiles = new QWidget;
    auto *tl = new QHBoxLayout(tiles);
    tl->setContentsMargins({});
    tl->setSpacing(kGap);
    tl->addWidget(
        new StatTile(QString::number(q.pending), QStringLiteral("waiting on you"), {.highlighted = q.pending > 0}), 1);
    tl->addWidget(new StatTile(QString::number(q.approved), QStringLiteral("approved")), 1);
    tl->addWidget(new StatTile(QString::number(q.declined), QStringLiteral("declined"), {.dim = true}), 1);
    l->addWidget(tiles);

    if (q.requests.isEmpty()) {
        l->addWidget(new EmptyNote(QStringLiteral("Nothing to approve. A request appears here when a staff member asks "
                                                  "for a section from their own ilvaran account.")));
    } else {
        for (const AccessRequest &r : ordered(q.requests)) {
            auto *row = new RequestRow(r, decide_);
            rows_ << row;
            l->addWidget(row);
        }
    }
    l->addWidget(
        new TextLabel(QStringLiteral("Approving adds the section to that staff member\u2019s record \u2014 the "
                                     "same grant as adding them to a tile in Staff access control, and saved "
                                     "but not yet enforced."),
                      T::small(ColorRole::muted)));
    setChild(body);
    // A decided request's row may keep the focus once its buttons go: it
    // stands in the Tab chain where it stands on the screen, so Tab goes on
    // from it to what follows, not from the window's first control.
    QList<Qt::FocusPolicy> policies;
    for (RequestRow *row : std::as_const(rows_)) {
        policies << row->focusPolicy();
        row->setFocusPolicy(Qt::TabFocus);
    }
    orderTabsByLayout(this);
    // The rows take Tab only while the order is being worked out; afterwards each gets its own
    // policy back, so Tab does not stop at them. The two lists match by index because rows_ does
    // not change in between.
    for (qsizetype i = 0; i < rows_.size(); ++i)
        rows_.at(i)->setFocusPolicy(policies.at(i));
    QWidget *fallback = header();
    // The header is the fallback unless the focus was in a row whose request is still in the new
    // queue. An empty id matches nothing, as several rows could share it.
    for (RequestRow *row : std::as_const(rows_))
        if (!focusedRequest.isEmpty() && row->id() == focusedRequest)
            fallback = row;
    keep->fallback(fallback);
    // Ending the KeepPlace here, not at the end of the function, puts the focus back before
    // setBusy changes the buttons.
    keep.reset();
    setBusy(busy);
}

// Goes over all rows, so it both sets and clears marks. New rows start idle, which is why setQueue
// ends with this call.
void RequestApproval::setBusy(const BusyKeys &busy)
{
    for (RequestRow *row : std::as_const(rows_))
        row->setBusy(busy.isBusy(row->id()));
}

// AdminPage

AdminPage::AdminPage(QWidget *parent)
    : Page(QStringLiteral("Admin panel"), parent), service_(lookup<AdminService>(this))
{
    setObjectName(QStringLiteral("AdminPage"));
    auto *live = TextLabel::oneLine(QStringLiteral("LIVE"), T::label(ColorRole::muted, TextSize::caps));
    live->setObjectName(QStringLiteral("Live"));
    live_ = live;
    live_->hide();
    titleBar()->addAction(live_);

    auto *bl = new QVBoxLayout(body());
    bl->setContentsMargins({});
    bl->setSpacing(0);
    pane_ = new LoadPane;
    bl->addWidget(pane_, 1);
    auto *listHost = new QWidget;
    pane_->setContent(listHost);
    ScrollColumn col = makeScrollColumn(listHost, 900, {16, 20, 16, 40});
    scroll_ = col.scroll;
    col.layout->setSpacing(0);
    col.layout->addWidget(new SectionLabel(QStringLiteral("Overview")));
    col.layout->addSpacing(Space::m);
    overview_ = new Overview;
    col.layout->addWidget(overview_);
    col.layout->addSpacing(Space::xl);
    inlineError_ = Callout::failure(QString());
    inlineError_->setObjectName(QStringLiteral("PanelError"));
    col.layout->addWidget(inlineError_);
    col.layout->addSpacing(Space::xxs);
    col.layout->addWidget(new SectionLabel(QStringLiteral("Control")));
    col.layout->addSpacing(Space::m);
    // Stays empty until the first panel arrives; _redraw then adds the five cards.
    cards_ = new QVBoxLayout;
    cards_->setContentsMargins({});
    cards_->setSpacing(Space::m);
    col.layout->addLayout(cards_);
    col.layout->addStretch(1);

    refresh_ = new Refresh(scroll_, [this] { return _load(); });
    ilv::within(this).run(_load(), [](Outcome<void>) {});
    // Shows the loading state while the first load is under way. It reads only the current state,
    // so it does no harm if that load has already ended.
    _redraw(false);
}

AdminPage::~AdminPage()
{
    // A large panel's records are freed on a worker, not in this turn.
    if (panel_ && panel_->salary.staff.size() + panel_->staff.size() >= memory::kLargeList) {
        memory::releaseOffThread(std::move(*panel_));
        memory::releaseFreedMemorySoon();
    }
}

// Serves the first load, the refresh gesture and the reload after a decision. Success replaces the
// panel and clears the error; failure sets only the error, so an older panel stays usable.
QCoro::Task<> AdminPage::_load()
{
    Outcome<AdminPanel> r = co_await ilv::run(this, [this] { return service_.load(); });
    if (r.ok()) {
        panel_ = std::move(r.value());
        error_.reset();
    } else {
        error_ = r.message(kUnreachable);
    }
    _redraw(r.ok());
}

// The id and action are taken by value: they then live in the coroutine and stay valid across each
// wait, while the caller's references may not.
QCoro::Task<> AdminPage::_decideThenLoad(QString id, QString action)
{
    Outcome<void> d = co_await ilv::run(this, [&] { return service_.decide(id, action); });
    // A retry refused as decided already, after an answer was lost, is done.
    if (unsure_.done(id, UnsureWrites::Kind::Create, d)) {
        co_await _load(); // the mark stays on until the reload has finished
    } else if (d.writeUncertain()) {
        // It may have gone through: the panel is read back before the
        // buttons return, and tells which.
        error_ = d.message(kUnreachable);
        // Shows the error during the reload; the request is still marked busy, so its buttons stay
        // blocked.
        _redraw(false);
        co_await _load();
        // A request that is no longer in the list counts as decided, just like one listed with
        // another status. If the reload failed, the old panel is searched, where the request is
        // normally still pending.
        const bool pending = panel_ && std::any_of(panel_->requests.requests.begin(), panel_->requests.requests.end(),
                                                   [&](const AccessRequest &r) { return r.id == id && r.isPending(); });
        if (panel_ && !pending) {
            unsure_.forget(id);
            error_.reset();
            showMessage(this, unsure::recordedText());
        } else {
            // A successful reload has cleared error_, so an empty one means the fresh panel still
            // shows the request as pending. If the reload failed, the message of the decision
            // itself is shown instead of the reload's.
            error_ = panel_ && !error_ ? unsure::notShownText() : d.message(kUnreachable);
        }
    } else {
        error_ = d.message(kUnreachable);
    }
    // Reached on every path, so the request can be decided again after a failure. The last redraw
    // then lifts the mark from the buttons.
    busy_.unmark(id, action);
    _redraw(false);
}

void AdminPage::_decide(const QString &id, const QString &action)
{
    // One decision at a time for each request: a second click, or the opposite button, is ignored
    // until the first has ended. Other requests can go ahead meanwhile.
    if (id.isEmpty() || busy_.isBusy(id))
        return;
    // Marked and drawn before the call starts, so that the buttons are blocked from the first
    // moment.
    busy_.mark(id, action);
    error_.reset();
    _redraw(false);
    ilv::within(this).run(_decideThenLoad(id, action), [](Outcome<void>) {});
}

// panelChanged says whether panel_ was just replaced. It matters only once the cards exist,
// because the first panel builds them either way.
void AdminPage::_redraw(bool panelChanged)
{
    const bool loaded = panel_.has_value();
    // A panel outranks an error: the failure view appears only while nothing has ever loaded.
    // Later errors go to the inline callout.
    if (loaded)
        pane_->showContent();
    else if (error_)
        pane_->showFailure(*error_);
    else
        pane_->showLoading();
    live_->setVisible(loaded);
    if (!loaded)
        return;
    inlineError_->setVisible(error_.has_value());
    if (error_)
        inlineError_->setText(*error_);

    const AdminPanel &p = *panel_;
    // The cards are made once and then kept, so a reload does not lose their state, such as which
    // are open.
    if (!requests_) {
        const Decide decide = [this](const QString &id, const QString &action) { _decide(id, action); };
        requests_ = new RequestApproval(p.requests, busy_, decide);
        access_ = new StaffAccess(p.areas, p.staff);
        fees_ = new FeesControl(p.fees);
        salary_ = new SalaryControl(p.salary);
        activity_ = new Activity(p.events);
        for (QWidget *card : std::initializer_list<QWidget *>{requests_, access_, fees_, salary_, activity_})
            cards_->addWidget(card);
        overview_->setOverview(p.overview);
        // The constructors have already been given this panel and the busy marks, so updating the
        // cards now would repeat the work.
        return;
    }
    if (panelChanged) {
        overview_->setOverview(p.overview);
        requests_->setQueue(p.requests, busy_);
        access_->setData(p.areas, p.staff);
        fees_->setSummary(p.fees);
        salary_->setSummary(p.salary);
        activity_->setEvents(p.events);
    } else {
        // With the same panel only the marks can differ. Leaving the rows in place avoids a
        // rebuild and keeps the focus where it is.
        requests_->setBusy(busy_);
    }
}

} // namespace ilv
