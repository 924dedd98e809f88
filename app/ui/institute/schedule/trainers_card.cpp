/*
 * Shows who holds the teaching seats of a year, past and present, and lets a seat be handed to
 * someone else. The card reads seats and teaching staff in one task, keeps them in seats_ and
 * staff_, and draws its heading, note and rows from these and the flags loaded_ and failed_. Rows
 * exist while the card is open and take new data in place. A finished handover travels from the
 * form to the card, which announces it and reads the year again. The rows share the card's
 * HandoverDesk, which can also ask for that read and is told its result.
 */
#include "ui/institute/schedule/trainers_card.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/memory.h"
#include "models/batch_text.h"
#include "services/batch_service.h"
#include "services/staff_service.h"
#include "state/app_scope.h"
#include "theme/spacing.h"
#include "ui/institute/academic/academic_pieces.h"
#include "ui/widgets/failure_note.h"
#include "ui/widgets/box.h"
#include "ui/widgets/chevron.h"
#include "ui/widgets/chip_label.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/form_fields.h"
#include "ui/widgets/layout_clear.h"
#include "ui/widgets/overlays.h"
#include "ui/widgets/tab_order.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace ilv {

namespace {

// The seat's code on an accent chip.
const ChipStyle kCodeChip{.idle = {ColorRole::accent, ColorRole::accent, ColorRole::onAccent},
                          .radius = 5,
                          .padX = 6,
                          .padY = 2,
                          .wholeMetrics = true,
                          .text = T::mono(ColorRole::onAccent, TextSize::label, 700)};

// One holder of a seat.
QWidget *holderRow(const SeatHolder &h)
{
    // An empty end date marks the present holder, and decides the border, the word "present" in
    // the span and the tag.
    const bool current = h.to.isEmpty();
    auto *row = new Box(ColorRole::surface, Radius::box, current ? ColorRole::ink : ColorRole::line);
    row->setObjectName(QStringLiteral("HolderRow"));
    row->setAccessibleName(h.name);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(Space::margins(Space::sm, Space::s));
    l->setSpacing(Space::sm);
    l->addWidget(new Avatar(h.name, 28), 0, Qt::AlignVCenter);
    auto *col = new QVBoxLayout;
    col->setSpacing(Space::hair);
    col->addWidget(TextLabel::oneLine(h.name, T::body(ColorRole::ink).withWeight(600)));
    QString span =
        prettyDay(h.from) + QStringLiteral(" \u2192 ") + (current ? QStringLiteral("present") : prettyDay(h.to));
    if (!h.note.isEmpty())
        span += QStringLiteral(" \u00b7 ") + h.note;
    auto *spanLabel = TextLabel::oneLine(span, T::small(ColorRole::muted));
    spanLabel->setObjectName(QStringLiteral("HolderSpan"));
    col->addWidget(spanLabel);
    l->addLayout(col, 1);
    l->addWidget(current ? new Tag(QStringLiteral("current"), TagTone::solid)
                         : new Tag(QStringLiteral("handed over"), TagTone::quiet),
                 0, Qt::AlignVCenter);
    return row;
}

} // namespace

// SeatRow

QString SeatRow::changesText(const Seat &seat)
{
    // The first holder is no change, so three holders read "2 changes". One holder or none gives
    // empty text, for which _header() adds no tag.
    const qsizetype k = seat.holders.size() - 1;
    if (k < 1)
        return {};
    return QString::number(k) + (k == 1 ? QStringLiteral(" change") : QStringLiteral(" changes"));
}

SeatRow::SeatRow(const Seat &seat, const QList<Staff> &staff, const QString &from, const QString &to,
                 HandedOver handedOver, HandoverDesk *desk, QWidget *parent)
    : Box(ColorRole::surface, Radius::box, ColorRole::line, parent), seat_(seat), staff_(staff), from_(from), to_(to),
      handedOver_(std::move(handedOver)), desk_(desk)
{
    setObjectName(QStringLiteral("SeatRow"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(1, 1, 1, 1);
    l->setSpacing(0);
    header_ = new TapArea(seat.seatId);
    headerContent_ = new QVBoxLayout(header_);
    headerContent_->setContentsMargins(11, 10, 11, 10);
    connect(header_, &QAbstractButton::clicked, this, [this] {
        open_ = !open_;
        // The form is closed whether the row opens or folds, so a row does not unfold with a form
        // left from before.
        _setReassigning(false);
        body_->setVisible(open_);
        if (chevron_)
            chevron_->setOpen(open_);
    });
    l->addWidget(header_);

    body_ = new QWidget;
    auto *bl = new QVBoxLayout(body_);
    bl->setContentsMargins(Space::m, 0, Space::m, Space::m);
    bl->setSpacing(Space::xs);
    bl->addWidget(new TextLabel(QStringLiteral("HELD BY"), T::label(ColorRole::muted, TextSize::caps)));
    holders_ = new QVBoxLayout;
    holders_->setSpacing(Space::xs);
    bl->addLayout(holders_);
    formSlot_ = new QVBoxLayout;
    formSlot_->setContentsMargins(0, Space::xxs, 0, 0);
    bl->addLayout(formSlot_);
    auto *br = new QHBoxLayout;
    br->addStretch();
    reassign_ = new Button(QStringLiteral("Reassign this seat"), Button::Text);
    reassign_->setAccessibleName(QStringLiteral("Reassign this seat, ") + seat.seatId);
    connect(reassign_, &QAbstractButton::clicked, this, [this] { _setReassigning(true); });
    br->addWidget(reassign_);
    bl->addLayout(br);
    body_->hide();
    l->addWidget(body_);

    _header();
    _body();
}

// Puts a new state, or another seat, into the same row. The header and the holder list are
// rebuilt, while open_ and an open form are left as they are.
void SeatRow::setSeat(const Seat &seat, const QList<Staff> &staff, const QString &from, const QString &to)
{
    seat_ = seat;
    staff_ = staff;
    from_ = from;
    to_ = to;
    header_->setText(seat.seatId);
    reassign_->setAccessibleName(QStringLiteral("Reassign this seat, ") + seat.seatId);
    _header();
    _body();
}

void SeatRow::_header()
{
    clearLayoutLater(headerContent_);
    // The old chevron goes with the cleared layout, so the pointer is dropped here and set again
    // below to one drawn in the state open_ holds.
    chevron_ = nullptr;
    auto *row = new QHBoxLayout;
    row->setSpacing(Space::sm);
    auto *code = new ChipLabel(seat_.seatId, kCodeChip);
    code->setObjectName(QStringLiteral("SeatCode"));
    row->addWidget(code, 0, Qt::AlignVCenter);
    auto *col = new QVBoxLayout;
    col->setSpacing(Space::hair);
    auto *name = TextLabel::oneLine(seat_.current ? seat_.current->name : QStringLiteral("Vacant"),
                                    T::body(ColorRole::ink).withWeight(600));
    name->setObjectName(QStringLiteral("SeatHolderName"));
    col->addWidget(name);
    if (seat_.current) {
        auto *since =
            TextLabel::oneLine(QStringLiteral("since ") + prettyDay(seat_.current->from), T::small(ColorRole::muted));
        since->setObjectName(QStringLiteral("SeatSince"));
        col->addWidget(since);
    }
    row->addLayout(col, 1);
    const QString changes = changesText(seat_);
    if (!changes.isEmpty())
        row->addWidget(new Tag(changes, TagTone::outline), 0, Qt::AlignVCenter);
    chevron_ = new IlvChevron(open_, 16);
    row->addWidget(chevron_, 0, Qt::AlignVCenter);
    headerContent_->addLayout(row);
}

void SeatRow::_body()
{
    clearLayoutLater(holders_);
    for (const SeatHolder &h : seat_.holders)
        holders_->addWidget(holderRow(h));
    // Keeps the button away while the form is open, also when a reload refreshes the row
    // meanwhile.
    reassign_->setVisible(!form_);
}

void SeatRow::_setReassigning(bool on)
{
    // A call that changes nothing stops here: the header asks for closing whether or not there is
    // a form, and a second opening would put another form in the slot.
    if (on == (form_ != nullptr))
        return;
    // The focused control goes: the focus moves into the form, or back to
    // the button that opens it.
    const QWidget *focus = QApplication::focusWidget();
    // Read before the form or the button is hidden, since hiding a focused widget moves the focus
    // away and the answer would be lost.
    const bool focused = focus && (focus == reassign_ || (form_ && form_->isAncestorOf(focus)));
    if (!on) {
        formSlot_->removeWidget(form_);
        form_->hide();
        // Deleted later, because this call can come from the form's own callbacks, which are still
        // running at this point.
        form_->deleteLater();
        form_ = nullptr;
    } else {
        QList<Staff> candidates;
        const QString holder = seat_.current ? seat_.current->staff : QString();
        // The present holder is left out of the choice; a vacant seat offers the full list.
        for (const Staff &s : staff_)
            if (!seat_.current || s.id != holder)
                candidates << s;
        form_ = new ReassignForm(
            seat_, candidates, from_, to_, [this] { _setReassigning(false); },
            [row = QPointer<SeatRow>(this), handedOver = handedOver_, code = seat_.seatId](const Handover &h) {
                // The call outlives the row when the card closes meanwhile;
                // the card, which holds the desk the call is bound to, still
                // hears of it.
                if (row)
                    row->_setReassigning(false);
                // Uses the seat code copied when the form was opened, since the row may by now
                // show a different seat or be gone.
                if (handedOver)
                    handedOver(code, h);
            },
            desk_);
        formSlot_->addWidget(form_);
        // In the Tab order where the button was, not at the window's end:
        // the chain runs on from the header, which holds the row's place
        // (the row itself, taking no focus, is not moved into place).
        const QList<QWidget *> stops = tabStopsByLayout(this);
        for (qsizetype i = 1; i < stops.size(); ++i)
            setTabOrder(stops.at(i - 1), stops.at(i));
    }
    reassign_->setVisible(!form_);
    if (!focused)
        return;
    if (form_) {
        // Once the form shows.
        QMetaObject::invokeMethod(
            form_,
            [form = form_] {
                // The form is the context of this queued call, so a form deleted first takes the
                // call with it. A field that is still hidden, as in a row folded meanwhile, is not
                // given the focus.
                if (form->firstField()->isVisible())
                    form->firstField()->setFocus(Qt::ShortcutFocusReason);
            },
            Qt::QueuedConnection);
    } else {
        reassign_->setFocus(Qt::ShortcutFocusReason);
    }
}

// TrainersCard

namespace {

// Seats first, then the teaching staff; a failed staff read is no staff.
QCoro::Task<TrainersCard::Load> loadSeats(BatchService *batch, StaffService *people, QString year)
{
    // The caller's abort token, for the read sent after the first.
    const std::shared_ptr<AbortToken> token = AbortScope::current();
    // out.seats stays empty unless the read succeeds, which is how _load() tells a failure from a
    // year without seats.
    TrainersCard::Load out;
    bool seatsFailed = false;
    try {
        out.seats = co_await batch->seats(year);
    } catch (...) {
        seatsFailed = true;
    }
    // Without seats the card shows a failure whatever the staff are, so the second request is not
    // sent.
    if (seatsFailed)
        co_return out;
    try {
        const QList<Staff> all =
            co_await AbortScope::within(token, [&] { return people->list(QStringLiteral("active")); });
        // Other staff are dropped here, so the counts, the idle line and the candidates for a seat
        // rest on teaching staff alone.
        for (const Staff &s : all)
            if (s.teaching())
                out.staff << s;
    } catch (...) {
        out.staff.clear();
    }
    co_return out;
}

} // namespace

TrainersCard::TrainersCard(const QString &year, int cardNumber, QWidget *parent)
    : CollapseCard(QStringLiteral("Trainers"), {.subtitle = QStringLiteral("Loading\u2026"), .index = cardNumber},
                   nullptr, parent),
      year_(year)
{
    setObjectName(QStringLiteral("TrainersCard"));
    // The desk belongs to the card and not to a row, so it stays when rows are removed.
    desk_ = new HandoverDesk(this);
    connect(desk_, &HandoverDesk::recheckAsked, this, &TrainersCard::_load);
    content_ = new QWidget;
    auto *l = new QVBoxLayout(content_);
    l->setContentsMargins({});
    l->setSpacing(Space::s);
    note_ = new QVBoxLayout;
    note_->setContentsMargins({});
    l->addLayout(note_);
    list_ = new QVBoxLayout;
    list_->setContentsMargins({});
    list_->setSpacing(Space::s);
    l->addLayout(list_);
    idle_ = new TextLabel(QString(), T::small(ColorRole::muted));
    idle_->setObjectName(QStringLiteral("IdleLine"));
    idle_->hide();
    l->addWidget(idle_);
    setChild(content_);
    // Folding the card removes its rows and unfolding builds new ones, so a row that was open
    // comes back closed.
    connect(this, &CollapseCard::toggled, this, [this] { _rows(); });
    _redraw();
    _load();
}

TrainersCard::~TrainersCard()
{
    // A year's teaching staff can be thousands of members: their pages go
    // back to the system once the client is quiet.
    if (staff_.size() >= memory::kLargeList)
        memory::releaseFreedMemorySoon();
}

// Holders are gathered as a set because one teacher may hold several seats: with 10 staff and 6
// seats held by 5 of them, 5 are idle. Counting the staff outside the set, instead of subtracting
// its size, keeps a holder who is missing from staff_ from lowering the result.
int TrainersCard::idleCount() const
{
    QSet<QString> held;
    if (seats_)
        for (const Seat &s : seats_->seats)
            if (s.current)
                held.insert(s.current->staff);
    int n = 0;
    for (const Staff &s : staff_)
        if (!held.contains(s.id))
            ++n;
    return n;
}

void TrainersCard::_load()
{
    BatchService *batch = &lookup<BatchService>(this);
    StaffService *people = &lookup<StaffService>(this);
    // Latest wins: the reload after a later handover supersedes this one.
    load_.start([batch, people, year = year_] { return loadSeats(batch, people, year); },
                [this](Outcome<Load> r) {
                    if (!r.ok())
                        return;
                    Load &got = r.value();
                    failed_ = !got.seats;
                    if (!got.seats) {
                        // Empty seats make _rows() take the rows away. staff_ keeps its last
                        // content, and failed_ keeps the heading from showing its count.
                        seats_ = SeatData{};
                    } else {
                        seats_ = std::move(got.seats);
                        staff_ = std::move(got.staff);
                    }
                    loaded_ = true;
                    _redraw();
                    // Comes after the redraw, so the rows already show the new seats when the desk
                    // hears of them. A failure is passed as no value, since the empty seats_ would
                    // read as a year without seats.
                    desk_->rechecked(failed_ ? std::nullopt : seats_);
                });
}

void TrainersCard::_retry()
{
    // Clearing loaded_ brings the spinner back. The reload after a handover leaves it set, so the
    // list stays on screen until the answer comes.
    loaded_ = false;
    failed_ = false;
    _redraw();
    _load();
}

void TrainersCard::_handedOver(const QString &seatCode, const Handover &h)
{
    showMessage(this, seatCode + QStringLiteral(" \u2192 ") + h.name + QStringLiteral(" from ") + prettyDay(h.from) +
                          QStringLiteral(". ") + QString::number(h.periods) +
                          QStringLiteral(" period(s) re-assigned."));
    // Reads the year again instead of patching seats_, so the holders, the counts and the idle
    // line agree with the service.
    _load();
}

void TrainersCard::_redraw()
{
    const qsizetype seatCount = seats_ ? seats_->seats.size() : 0;
    if (!loaded_) {
        setSubtitle(QStringLiteral("Loading\u2026"));
        setBadge({});
    } else if (failed_) {
        setSubtitle(QStringLiteral("Not loaded"));
        setBadge({});
    } else {
        setSubtitle(QString::number(seatCount) +
                    (seatCount == 1 ? QStringLiteral(" academic teacher") : QStringLiteral(" academic teachers")) +
                    QStringLiteral(" \u00b7 ") + QString::number(staff_.size()) + QStringLiteral(" teaching staff"));
        // Without seats the badge counts the staff instead: 12 staff and no seats show 12.
        setBadge(seatCount > 0 ? qint64(seatCount) : qint64(staff_.size()));
    }
    clearLayoutLater(note_);
    // The first case that fits gives the note, so a year with neither staff nor seats asks for
    // staff first.
    if (!loaded_)
        note_->addWidget(new Spinner, 0, Qt::AlignHCenter);
    else if (failed_)
        // A failed read is told as one, never as a year without teachers.
        note_->addWidget(new FailureNote(QStringLiteral("Could not load the seats."), this, [this] { _retry(); }));
    else if (staff_.isEmpty())
        note_->addWidget(
            new EmptyNote(QStringLiteral("No teaching staff yet \u2014 add them under Trainers & staff.")));
    else if (seatCount == 0)
        note_->addWidget(new EmptyNote(QStringLiteral("No academic teachers for ") + year_ +
                                       QStringLiteral(" yet \u2014 run Auto generate and they're minted from the "
                                                      "assignment.")));
    const int idle = idleCount();
    // The idle line needs both lists: without seats the whole staff would count as idle.
    const bool rows = loaded_ && !failed_ && !staff_.isEmpty() && seatCount > 0;
    idle_->setVisible(rows && idle > 0);
    idle_->setText(
        QString::number(idle) +
        QStringLiteral(" teaching staff hold no seat this year \u2014 the generator didn't give them periods."));
    _rows();
}

void TrainersCard::_rows()
{
    // When the rows should not show, the list counts as empty and the loop below removes them, so
    // folding, a failed read and an empty year share one path.
    const bool shown = isOpen() && loaded_ && !staff_.isEmpty() && seats_ && !seats_->seats.isEmpty();
    const QList<Seat> seats = shown ? seats_->seats : QList<Seat>();
    // Rows follow their place in the list: an open row stays open and shows
    // the seat now at its place.
    while (rows_.size() > seats.size()) {
        // Taken from the end: five rows for three seats lose the last two, and the others keep
        // their place. The row is hidden at once because its deletion comes later and it is no
        // longer in the layout.
        SeatRow *row = rows_.takeLast();
        list_->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    bool made = false;
    for (qsizetype i = 0; i < seats.size(); ++i) {
        if (i < rows_.size()) {
            // Refreshing in place is what keeps a row unfolded, and its form open, across a
            // reload.
            rows_[i]->setSeat(seats[i], staff_, seats_->from, seats_->to);
        } else {
            auto *row = new SeatRow(
                seats[i], staff_, seats_->from, seats_->to,
                [this](const QString &code, const Handover &h) { _handedOver(code, h); }, desk_);
            list_->addWidget(row);
            rows_ << row;
            made = true;
        }
    }
    if (made) // new rows are reached in their place, before the cards below
        orderTabsByLayout(content_);
}

} // namespace ilv
