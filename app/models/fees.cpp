#include "models/fees.h"

#include "core/clock.h"
#include "core/json.h"

namespace ilv {

namespace {

QString _str(const json::object &o, std::string_view key) { return dec::text(o, key); }
QString ymd(const json::object &o, std::string_view key) { return dec::datePart(dec::field(o, key), 10, true); }
qint64 _num(const json::object &o, std::string_view key) { return dec::integer(o, key); }

} // namespace

FeeSummary FeeSummary::fromJson(const json::object &o)
{
    FeeSummary s;
    s.students = _num(o, "students");
    s.net = _num(o, "net");
    s.collected = _num(o, "collected");
    s.balance = _num(o, "balance");
    s.overdueAmount = _num(o, "overdueAmount");
    s.paid = _num(o, "paid");
    s.pending = _num(o, "pending");
    s.overdue = _num(o, "overdue");
    return s;
}

bool FeeTerm::started() const
{
    const auto start = dayStart(startDate);
    return !start || *start <= Clock::now();
}

TermStatus FeeTerm::status() const
{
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
    t.name = _str(o, "name");
    t.startDate = ymd(o, "startDate");
    t.dueDate = ymd(o, "dueDate");
    t.remarks = _str(o, "remarks");
    t.concession = _str(o, "concession");
    t.amount = _num(o, "amount");
    t.paid = dec::flag(o, "paid");
    return t;
}

Payment Payment::fromJson(const json::object &o) { return {ymd(o, "date"), _str(o, "mode"), _str(o, "termName")}; }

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
    r.id = _str(o, "_id");
    r.fullName = _str(o, "fullName");
    r.instituteId = _str(o, "instituteId");
    r.className = _str(o, "className");
    r.section = _str(o, "section");
    r.academicYear = _str(o, "academicYear");
    r.status = _str(o, "status");
    r.discount = _num(o, "discount");
    r.net = _num(o, "net");
    r.paid = _num(o, "paid");
    r.balance = _num(o, "balance");
    r.nextDue = _num(o, "nextDue");
    r.nextDueDate = ymd(o, "nextDueDate");
    r.terms = dec::records<FeeTerm>(o, "terms");
    r.payments = dec::records<Payment>(o, "payments");
    return r;
}

FeesView FeesView::fromJson(const json::object &o)
{
    FeesView v;
    v.rows = dec::records<FeeRow>(o, "rows");
    v.summary = FeeSummary::fromJson(dec::object(o, "summary"));
    return v;
}

} // namespace ilv
