/*
 * Copies the amounts of a fee reply into rows, terms, payments and a summary, adding nothing up
 * here. A term's state is worked out instead: status() takes it from the paid flag, started() and
 * the current Clock time, so two calls on the same term can differ. A payment is tied to its term
 * by the term's name alone.
 */
#include "models/fees.h"

#include "core/clock.h"
#include "core/json.h"

namespace ilv {

FeeSummary FeeSummary::fromJson(const json::object &o)
{
    FeeSummary s;
    s.students = dec::integer(o, "students");
    s.net = dec::integer(o, "net");
    s.collected = dec::integer(o, "collected");
    s.balance = dec::integer(o, "balance");
    s.overdueAmount = dec::integer(o, "overdueAmount");
    s.paid = dec::integer(o, "paid");
    s.pending = dec::integer(o, "pending");
    s.overdue = dec::integer(o, "overdue");
    return s;
}

bool FeeTerm::started() const
{
    const auto start = dayStart(startDate);
    // The missing date is tested first, since *start may be read only when there is a value. A
    // start equal to the current moment counts as started.
    return !start || *start <= Clock::now();
}

TermStatus FeeTerm::status() const
{
    // The order of the tests decides: a paid term stays paid even if its start date lies ahead,
    // and an unpaid term that has not started is upcoming whatever its due date.
    if (paid)
        return TermStatus::paid;
    if (!started())
        return TermStatus::upcoming;
    const auto due = dayStart(dueDate);
    if (!due)
        return TermStatus::pending;
    return *due < Clock::now() ? TermStatus::overdue : TermStatus::pending;
}

FeeTerm FeeTerm::fromJson(const json::object &o)
{
    FeeTerm t;
    t.name = dec::text(o, "name");
    t.startDate = dec::date(o, "startDate");
    t.dueDate = dec::date(o, "dueDate");
    t.remarks = dec::text(o, "remarks");
    t.concession = dec::text(o, "concession");
    t.amount = dec::integer(o, "amount");
    t.paid = dec::flag(o, "paid");
    return t;
}

Payment Payment::fromJson(const json::object &o)
{
    // The braces fill the fields by position: date, mode, termName. All three are texts, so a
    // swapped pair would still compile.
    return {dec::date(o, "date"), dec::text(o, "mode"), dec::text(o, "termName")};
}

QString FeeRow::concession() const
{
    for (const FeeTerm &t : terms)
        if (!t.concession.isEmpty())
            return t.concession;
    return {};
}

std::optional<Payment> FeeRow::paymentFor(const QString &termName) const
{
    for (const Payment &p : payments)
        if (p.termName == termName)
            return p;
    return std::nullopt;
}

FeeRow FeeRow::fromJson(const json::object &o)
{
    FeeRow r;
    r.id = dec::text(o, "_id");
    r.fullName = dec::text(o, "fullName");
    r.instituteId = dec::text(o, "instituteId");
    r.className = dec::text(o, "className");
    r.section = dec::text(o, "section");
    r.academicYear = dec::text(o, "academicYear");
    r.status = dec::text(o, "status");
    r.discount = dec::integer(o, "discount");
    r.net = dec::integer(o, "net");
    r.paid = dec::integer(o, "paid");
    r.balance = dec::integer(o, "balance");
    r.nextDue = dec::integer(o, "nextDue");
    r.nextDueDate = dec::date(o, "nextDueDate");
    r.terms = dec::records<FeeTerm>(o, "terms");
    r.payments = dec::records<Payment>(o, "payments");
    return r;
}

FeesView FeesView::fromJson(const json::object &o) { return fromJson(o, dec::records<FeeRow>(o, "rows")); }

// Takes the rows by value and moves them in, so a caller that has decoded them already can hand
// them over; only "summary" is read from the reply here.
FeesView FeesView::fromJson(const json::object &o, QList<FeeRow> rows)
{
    FeesView v;
    v.rows = std::move(rows);
    v.summary = dec::record<FeeSummary>(o, "summary");
    return v;
}

} // namespace ilv
