/*
 * Hands a teacher's seat over to another teacher from a chosen day on. The form gathers the new
 * teacher, the start date and a reason, and sends them once for each press that finds the seat
 * free. What must outlast the form lives in the desk: it holds the busy seats, and its signal
 * keeps the button and the error text up to date. If it is unclear whether the handover was
 * recorded, the seat stays busy and a callback is left with the desk, which settles it when the
 * seats have been read again.
 */
#include "ui/institute/schedule/reassign_form.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/unsure_writes.h"
#include "models/batch_text.h"
#include "services/batch_service.h"
#include "state/app_scope.h"
#include "theme/spacing.h"
#include "ui/institute/academic/academic_pieces.h"
#include "ui/widgets/announce.h"
#include "ui/widgets/common.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/form_fields.h"
#include "ui/widgets/lazy_area.h"
#include "ui/widgets/navigation.h"
#include "ui/widgets/overlays.h"
#include "ui/widgets/pickers.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace ilv {

// Reads "year-month-day" leniently. A part that is no number takes its fallback, so "2024-x-05" is
// 5 January 2024, and values out of range roll over: "2024-13-01" is 1 January 2025 and
// "2024-02-30" is 1 March 2024. Nothing comes back unless there are exactly three parts.
std::optional<QDate> parseSeatDay(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('-'));
    if (text.isEmpty() || parts.size() != 3)
        return std::nullopt;
    const int fallback[3] = {2000, 1, 1};
    int n[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        n[i] = parts[i].toInt(&ok, 10);
        if (!ok)
            n[i] = fallback[i];
    }
    // Counts on from 1 January of the year, which is what makes large months and days roll over.
    // Year 0 does not exist for QDate; the date then stays invalid through both steps and is
    // refused below.
    const QDate d = QDate(n[0], 1, 1).addMonths(n[1] - 1).addDays(qint64(n[2]) - 1);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

namespace {

// A row of the staff sheet: the name, the staff code below it, a check on
// the chosen one.
class StaffOption : public Tappable {
public:
    StaffOption(const Staff &s, bool chosen, QWidget *parent = nullptr) : Tappable(parent), chosen_(chosen)
    {
        setObjectName(QStringLiteral("StaffOption"));
        setText(s.fullName);
        // Checkable so that the button itself carries the chosen state, besides the tick drawn in
        // the row.
        setCheckable(true);
        setChecked(chosen);
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(16, 11, 16, 11);
        l->setSpacing(Space::sm);
        auto *col = new QVBoxLayout;
        col->setSpacing(Space::hair);
        col->addWidget(TextLabel::oneLine(s.fullName, T::body(ColorRole::ink)));
        if (!s.staffId.isEmpty())
            col->addWidget(TextLabel::oneLine(s.staffId, T::small(ColorRole::muted)));
        l->addLayout(col, 1);
        if (chosen)
            l->addWidget(new IlvIcon(Icon::tick, 15, ColorRole::ink), 0, Qt::AlignVCenter);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // The row is a button filled by a layout, so its size has to come from that layout and not
    // from the button's own text.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    // A click must not flip the check: it marks the teacher already chosen, and the click only
    // answers the sheet.
    void nextCheckState() override {}
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (hovered() || isDown())
            p.fillRect(rect(), BrandContext::brand(this).sunken);
        paintFocusRing(p, QRectF(rect()), Radius::control);
    }

private:
    bool chosen_;
};

// The staff sheet's list: as tall as its rows, scrolling beyond the sheet.
// Only the rows near the visible part are made, so a list of thousands opens
// at once.
class StaffSheet : public QScrollArea {
public:
    StaffSheet(const QList<Staff> &staff, const QString &chosen)
    {
        setObjectName(QStringLiteral("StaffSheet"));
        setAccessibleName(QStringLiteral("Taking over")); // the sheet shows no title
        auto *rows = new QWidget;
        auto *l = new QVBoxLayout(rows);
        l->setContentsMargins(Space::margins(0, Space::s));
        l->setSpacing(0);
        // A row is one of two heights, with or without its staff code.
        const auto heightOf = [](bool withCode) {
            Staff probe;
            probe.fullName = QStringLiteral("A");
            probe.staffId = withCode ? QStringLiteral("A") : QString();
            return StaffOption(probe, false).sizeHint().height();
        };
        const int withCode = heightOf(true);
        const int withoutCode = heightOf(false);
        list_ = new LazyColumn(0);
        // Both functions hold their own copy of the list, as rows are made later, while scrolling,
        // when the constructor has long returned. The heights are told without making a row.
        list_->setItems(
            int(staff.size()),
            [staff, withCode, withoutCode](int i, int) {
                return staff.at(i).staffId.isEmpty() ? withoutCode : withCode;
            },
            [staff, chosen](int i) -> QWidget * {
                const Staff &s = staff.at(i);
                auto *row = new StaffOption(s, s.id == chosen);
                // Ends the sheet with the id of this teacher, which arrives in the handler the
                // form gave to showSheet.
                connect(row, &QAbstractButton::clicked, row, [row, id = s.id] { answerOverlay(row, id); });
                return row;
            });
        // Rows join the Tab order in the list's order, wherever they are made.
        connect(list_, &LazyArea::madeChanged, this, [this] {
            const QList<QWidget *> made = list_->madeItems();
            // Links each made row to the one before it. Fewer than two rows need no link, and the
            // loop does not run.
            for (qsizetype i = 1; i < made.size(); ++i)
                setTabOrder(made[i - 1], made[i]);
        });
        l->addWidget(list_);
        l->addStretch();
        setWidget(rows);
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        rows->setAutoFillBackground(false);
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override
    {
        // At least 40 high, so that an empty list still gives a sheet that can be seen.
        const int h = widget()->sizeHint().height();
        return {widget()->sizeHint().width(), qMax(h, 40)};
    }

private:
    LazyColumn *list_;
};

// The form's fields: the new teacher with a chevron, the start date with a
// calendar icon; each opens a sheet of the form's.
const PickFieldStyle kStaffField{.padLeft = 12,
                                 .padRight = 12,
                                 .padY = 11,
                                 .width = 200,
                                 .text = T::body(ColorRole::ink),
                                 .hint = T::body(ColorRole::muted),
                                 .focusBorder = 0};
const PickFieldStyle kStartDayField{.padLeft = 12,
                                    .padRight = 10,
                                    .padY = 11,
                                    .width = 140,
                                    .text = T::body(ColorRole::ink),
                                    .hint = T::body(ColorRole::muted),
                                    .lead = Icon::calendar,
                                    .leadSize = 14,
                                    .chevron = 0,
                                    .focusBorder = 0};

} // namespace

// HandoverDesk

void HandoverDesk::mark(const QString &seatId)
{
    // The key is stored before the signal, since the forms ask for the busy state while they
    // handle it.
    keys_.mark(seatId);
    Q_EMIT changed();
}

void HandoverDesk::unmark(const QString &seatId)
{
    keys_.unmark(seatId);
    Q_EMIT changed();
}

// The callback is only queued here. It runs when the owner of the desk has read the seats and
// calls rechecked().
void HandoverDesk::recheck(Recheck then)
{
    rechecks_ << std::move(then);
    Q_EMIT recheckAsked();
}

void HandoverDesk::rechecked(const std::optional<SeatData> &seats)
{
    // The queue is emptied before the callbacks run. Each runs once, and one that asks for another
    // recheck lands in the new queue instead of changing the list being walked.
    for (const Recheck &then : std::exchange(rechecks_, {}))
        then(seats);
}

// ReassignForm

ReassignForm::ReassignForm(const Seat &seat, const QList<Staff> &candidates, const QString &from, const QString &to,
                           std::function<void()> cancel, std::function<void(const Handover &)> done, HandoverDesk *desk,
                           QWidget *parent)
    : Box(ColorRole::surface, Radius::box, ColorRole::line, parent), seat_(seat), from_(from), to_(to),
      cancel_(std::move(cancel)), done_(std::move(done)), desk_(desk)
{
    setObjectName(QStringLiteral("ReassignForm"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(Space::margins(Space::m));
    l->setSpacing(Space::s);
    l->addWidget(new TextLabel(QStringLiteral("Everything from the start date on moves to the new teacher."),
                               T::small(ColorRole::muted)));
    Labels names;
    // The field holds the staff id as its value and shows the name found for it here.
    for (const Staff &s : candidates)
        names.insert(s.id, s.fullName);
    const QString taking = QStringLiteral("Taking over");
    pick_ = new PickField(
        {.value = staffId_, .labels = names, .hint = taking, .sheet = PickSheet::none, .name = taking}, kStaffField);
    pick_->setObjectName(QStringLiteral("StaffPick"));
    // The sheet gets the current choice at each opening, so the tick is on the teacher picked
    // last.
    connect(pick_, &QAbstractButton::clicked, this, [this, candidates] {
        showSheet<QString>(pick_, new StaffSheet(candidates, staffId_), [this](std::optional<QString> id) {
            // Closed without a choice: the teacher picked before stays.
            if (!id)
                return;
            staffId_ = *id;
            pick_->setValue(*id);
        });
    });
    l->addWidget(pick_);
    auto *halves = new QHBoxLayout;
    halves->setSpacing(Space::s);
    const QString fromDate = QStringLiteral("From date");
    day_ = new PickField({.hint = fromDate, .sheet = PickSheet::none, .name = fromDate}, kStartDayField);
    day_->setObjectName(QStringLiteral("FromDate"));
    connect(day_, &QAbstractButton::clicked, this, &ReassignForm::_pickFrom);
    halves->addWidget(day_, 1);
    reason_ = new Input(QStringLiteral("Reason"));
    reason_->setAccessibleName(QStringLiteral("Reason"));
    reason_->setText(QStringLiteral("Resigned"));
    // Both pick fields take the height of the text input, so the fields line up.
    day_->setFixedHeight(reason_->sizeHint().height());
    pick_->setFixedHeight(reason_->sizeHint().height());
    halves->addWidget(reason_, 1);
    l->addLayout(halves);
    errorText_ = new TextLabel(QString(), T::small(ColorRole::ink));
    errorText_->setObjectName(QStringLiteral("ReassignError"));
    errorText_->hide();
    markAlert(errorText_); // the refusal is told where the form is
    l->addWidget(errorText_);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(Space::s);
    actions->addStretch();
    auto *cancelButton = new Button(QStringLiteral("Cancel"), Button::Text);
    connect(cancelButton, &QAbstractButton::clicked, this, [this] {
        if (cancel_)
            cancel_();
    });
    actions->addWidget(cancelButton);
    go_ = new Button(QStringLiteral("REASSIGN"), Button::Filled);
    connect(go_, &QAbstractButton::clicked, this, &ReassignForm::_go);
    actions->addWidget(go_);
    l->addLayout(actions);
    connect(reason_, &QLineEdit::returnPressed, this, &ReassignForm::_go);
    // Esc anywhere in the form closes it, as Cancel does, and keeps the
    // screen.
    nav::onEscape(this, [this] {
        // Without a cancel action nothing can be closed here, and the key is reported as not
        // handled.
        if (!cancel_)
            return false;
        cancel_();
        return true;
    });
    if (desk_)
        connect(desk_, &HandoverDesk::changed, this, &ReassignForm::_refresh);
    // Sets the button at once, because the form may open while a handover of its seat is still
    // running.
    _refresh();
}

void ReassignForm::setStartDate(const QString &day)
{
    start_ = day;
    // The label has to be known before the value is set, so that the field can show the readable
    // date for it. An empty day clears the field and needs no label.
    if (!day.isEmpty())
        day_->setLabels({{day, prettyDay(day)}});
    day_->setValue(day);
}

QWidget *ReassignForm::firstField() const { return pick_; }

// The first day of the seat's session, or today if that text cannot be read.
QDate ReassignForm::firstDay() const
{
    if (const auto d = parseSeatDay(from_))
        return *d;
    return Clock::now().date();
}

// Falls back to 1 January of next year: on 10 June 2025 that is 1 January 2026.
QDate ReassignForm::lastDay() const
{
    if (const auto d = parseSeatDay(to_))
        return *d;
    return QDate(Clock::now().date().year() + 1, 1, 1);
}

void ReassignForm::_pickFrom()
{
    // The picker orders its bounds itself, so a session that ends before it
    // starts still offers a usable range.
    const QDate first = firstDay();
    within(this).run(form::pickDate(this, first, first, lastDay()), [this](Outcome<std::optional<QDate>> r) {
        // A picker closed without a date leaves the start date as it was.
        if (r.ok() && r.value())
            setStartDate(form::ymd(*r.value()));
    });
}

void ReassignForm::_go()
{
    // One handover of a seat at a time: a press while it runs sends nothing.
    if (!desk_ || isBusy())
        return;
    // Checked before the seat is marked, so an incomplete form neither sends anything nor makes
    // the seat busy.
    if (staffId_.isEmpty() || start_.isEmpty()) {
        error_ = QStringLiteral("Pick the teacher taking over and the date they start.");
        _refresh();
        return;
    }
    // Cleared before mark(), whose signal refreshes the form: the old error goes and the button
    // turns busy in the same step.
    error_.reset();
    desk_->mark(seat_.id);
    // Bound to the desk: a handover that succeeds after Cancel removed the
    // form still reaches the row, and the seat is busy until it ends.
    HandoverDesk *desk = desk_;
    within(desk).run(lookup<BatchService>(this).handover(seat_.id, staffId_, start_, reason_->text().trimmed()),
                     [desk, id = seat_.id, self = QPointer<ReassignForm>(this), done = done_,
                      staff = staffId_](Outcome<Handover> r) {
                         if (r.ok()) {
                             // The done action removes the form before the seat is free.
                             if (done)
                                 done(r.value());
                             desk->unmark(id);
                             return;
                         }
                         // The service's own message is preferred; other failures have only the
                         // general description.
                         if (self) {
                             if (const auto api = r.api())
                                 self->error_ = api->message();
                             else
                                 self->error_ = r.description();
                         }
                         // Only stored so far: the seat stays marked and the desk sends no signal,
                         // so the form has to be refreshed by hand to show the error.
                         if (r.writeUncertain()) {
                             // The seat stays busy until the seats read again
                             // tell whether it went through.
                             if (self)
                                 self->_refresh();
                             desk->recheck([desk, id, self, staff](const std::optional<SeatData> &seats) {
                                 const Seat *seat = nullptr;
                                 if (seats)
                                     for (const Seat &s : seats->seats)
                                         if (s.id == id)
                                             seat = &s;
                                 // The seat must be in the new read with the teacher asked for as
                                 // its current one. A failed read gives no seats and counts as not
                                 // shown, and the error stored above then stays.
                                 const bool shown = seat && seat->current && seat->current->staff == staff;
                                 if (self && shown)
                                     self->error_.reset();
                                 else if (self && seats)
                                     self->error_ = unsure::notShownText();
                                 // Comes after error_ is settled, as the signal makes the form
                                 // show it and frees the button.
                                 desk->unmark(id);
                                 if (!shown)
                                     return;
                                 // There is no Handover to give to the done action, so the form is
                                 // closed the way Cancel does it.
                                 if (self && self->cancel_)
                                     self->cancel_();
                                 // Shown on the desk's parent, since the form may be gone by now.
                                 if (auto *card = qobject_cast<QWidget *>(desk->parent()))
                                     showMessage(card, unsure::recordedText());
                             });
                             return;
                         }
                         // A definite failure: the signal shows the error stored above and lets
                         // the user press again with the same entries.
                         desk->unmark(id);
                     });
}

// Derives the error line and the button from error_ and the busy state alone, so it can be called
// at any time and any number of times.
void ReassignForm::_refresh()
{
    errorText_->setText(error_.value_or(QString()));
    errorText_->setVisible(error_.has_value());
    // Follows the text and the visibility, so that what is announced is the new state.
    alertChanged(errorText_);
    const bool busy = isBusy();
    const QString label = busy ? QStringLiteral("REASSIGNING\u2026") : QStringLiteral("REASSIGN");
    go_->setText(label);
    go_->setAccessibleName(label);
    go_->setAvailable(!busy);
}

} // namespace ilv
