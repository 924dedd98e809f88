/*
 * Keeps a roll of staff or students in step with the search, the filter pills and edits made
 * elsewhere. Typing schedules a delayed load and a pick starts one at once; both answers end in
 * loaded(), which swaps in the new records or keeps the old ones and notes an error. putFirst(),
 * replace() and drop() edit the records held in roll_ without a load, while reload() and recheck()
 * ask for them again. The view, its painter and the open action share roll_, and the subclass
 * shows each outcome in redraw().
 */
#include "ui/institute/people/record_roll_page.h"

#include "core/memory.h"
#include "core/unsure_writes.h"
#include "ui/institute/people/person_row.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/overlays.h"
#include "ui/widgets/pickers.h"
#include "ui/widgets/roll_view.h"

#include <algorithm>

namespace ilv {

namespace {
constexpr int kSearchDelayMs = 300;
} // namespace

// Both lambdas copy the row function, because the options need not outlive the constructor.
template <typename Record>
RecordRollPage<Record>::RecordRollPage(const Options &o, QWidget *parent)
    : RollPage(o.title, o.searchHint, parent),
      roll_(new Roll<Record>({.key = [](const Record &r) { return r.id; },
                              .text = [row = o.row](const Record &r) { return row(r).accessibleText(); }})),
      load_(this, kSearchDelayMs), loadFailed_(o.loadFailed)
{
    roll_->setSelectable(o.selectable);
    auto *rows = new RollPainter<Record>(
        *roll_, PersonRow::height(o.tags),
        [row = o.row](QPainter &p, const RollCell &cell, const Record &r) { row(r).paint(p, cell); });
    rows->setKeepsRows(true);
    view()->setRoll(roll_, rows);

    connect(searchField(), &QLineEdit::textChanged, this, [this] {
        redraw();
        load_.schedule([this] { return request(); }, [this](Outcome<QList<Record>> r) { loaded(std::move(r)); });
    });
    connect(addButton(), &QAbstractButton::clicked, this, [this] {
        if (addAction_)
            addAction_();
    });
    connect(view(), &RollView::recordActivated, this, [this](int record) {
        // The index is tested against the records held now, so an activation before the first load
        // or past the end opens nothing.
        if (loaded_ && openAction_ && record >= 0 && record < roll_->recordCount())
            openAction_(roll_->records(), record);
    });
}

template <typename Record> const QList<Record> &RecordRollPage<Record>::rows() const { return roll_->records(); }

template <typename Record> void RecordRollPage<Record>::addFilter(FilterPill *pill, QString *value)
{
    filters_.push_back(value);
    connect(pill, &FilterPill::changed, this, [this, pill, value](const QString &v) {
        *value = v;
        // The value is written before redraw() and load(), as filtered() and the request read it
        // from there.
        pill->setValue(v);
        redraw();
        load();
    });
    addPill(pill);
}

template <typename Record> bool RecordRollPage<Record>::filtered() const
{
    // filters_ holds pointers to the subclass's own strings, so the answer follows their present
    // values and those strings must live as long as the page.
    return std::any_of(filters_.begin(), filters_.end(), [](const QString *f) { return !f->isEmpty(); }) ||
           !searchField()->text().isEmpty();
}

template <typename Record> void RecordRollPage<Record>::load()
{
    load_.start([this] { return request(); }, [this](Outcome<QList<Record>> r) { loaded(std::move(r)); });
}

template <typename Record> QCoro::Task<std::optional<Outcome<QList<Record>>>> RecordRollPage<Record>::loadNext()
{
    return load_.next([this] { return request(); });
}

template <typename Record> QCoro::Task<> RecordRollPage<Record>::refreshRoll()
{
    if (std::optional<Outcome<QList<Record>>> r = co_await step(this, loadNext()))
        loaded(std::move(*r));
}

template <typename Record> void RecordRollPage<Record>::loaded(Outcome<QList<Record>> r)
{
    if (r.ok()) {
        // The roll it replaces is freed on a worker.
        QList<Record> old = roll_->records();
        // The copy in `old` shares its data with the roll, so it is cheap and keeps the old
        // records alive through this call.
        roll_->setRecords(std::move(r.value()));
        memory::releaseOffThread(std::move(old));
        // Runs while loaded_ still has its former value, so an override can tell a first load from
        // a later one.
        rollReplaced();
        loaded_ = true;
        error_.clear();
        // A roll cut by a search or filter proves nothing about a record missing from it.
        const QStringList checked = std::exchange(rechecks_, {});
        // The ids were taken out of rechecks_ above, so one successful load settles them, with one
        // message however many are gone. A failed load leaves them waiting for the next.
        if (!filtered() && std::any_of(checked.begin(), checked.end(), [this](const QString &id) {
                return std::none_of(roll_->records().begin(), roll_->records().end(),
                                    [&](const Record &r) { return r.id == id; });
            }))
            showMessage(this, unsure::recordedText());
    } else {
        // The records and loaded_ stay as they were, so rows already loaded remain usable beside
        // the error.
        error_ = r.message(loadFailed_);
    }
    redraw();
}

template <typename Record> void RecordRollPage<Record>::reload()
{
    load();
    countsStale();
}

template <typename Record> void RecordRollPage<Record>::recheck(const QString &id)
{
    rechecks_.push_back(id);
    reload();
}

template <typename Record> void RecordRollPage<Record>::putFirst(const Record &record)
{
    // Works on a copy, which prepend() detaches from the roll's list. An id already in the roll is
    // not looked for.
    QList<Record> next = roll_->records();
    next.prepend(record);
    roll_->setRecords(std::move(next));
    loaded_ = true;
    redraw();
    countsStale();
}

template <typename Record> void RecordRollPage<Record>::replace(const Record &record)
{
    roll_->replace(record);
    redraw();
}

template <typename Record> void RecordRollPage<Record>::drop(const QString &id)
{
    // The current row's record gone, the one now in its place (else the
    // last) is current: Return and the arrows go on from there.
    const int current = view()->currentRecord();
    const bool wasCurrent = current >= 0 && roll_->keyOf(current) == id;
    roll_->remove(id);
    // With five records and the last one current at index 4, four remain and index 3 becomes
    // current; a removal at index 1 keeps 1.
    if (wasCurrent && roll_->recordCount() > 0)
        view()->setCurrentRecord(qMin(current, roll_->recordCount() - 1));
    redraw();
    countsStale();
}

template <typename Record> typename RecordRollPage<Record>::Callbacks RecordRollPage<Record>::callbacks()
{
    return {guard(this, [this](Record r) { putFirst(r); }), guard(this, [this](Record r) { replace(r); }),
            guard(this, [this](QString id) { drop(id); }), guard(this, [this] { reload(); }),
            guard(this, [this](QString id) { recheck(id); })};
}

// The members are defined in this file, so another record type needs its line here and its extern
// line in the header.
template class RecordRollPage<Staff>;
template class RecordRollPage<Student>;

} // namespace ilv
