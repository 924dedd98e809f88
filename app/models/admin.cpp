#include "models/admin.h"

#include "core/json.h"
#include "models/log_entry.h"

namespace ilv {

namespace {

// Numbers only: a numeric text reads 0.
qint64 count(const json::object &o, std::string_view key) { return dec::integer(o, key, dec::Numbers::Only); }

// A JSON number as a real number; anything else, a numeric text too, is none.
std::optional<double> percent(const json::object &o, std::string_view key)
{
    const json::value *v = dec::field(o, key);
    if (!v || !v->is_number())
        return std::nullopt;
    return dec::real(v, dec::Numbers::Only);
}

} // namespace

AdminOverview AdminOverview::fromJson(const json::object &o)
{
    AdminOverview r;
    r.staff = count(o, "staff");
    r.students = count(o, "students");
    r.seats = count(o, "seats");
    r.linked = count(o, "linked");
    return r;
}

AccessArea AccessArea::fromJson(const json::object &o)
{
    AccessArea r;
    r.key = dec::text(o, "key");
    r.label = dec::text(o, "label");
    r.desc = dec::text(o, "desc");
    r.sensitive = dec::flag(o, "sensitive");
    return r;
}

AccessStaff AccessStaff::fromJson(const json::object &o)
{
    AccessStaff r;
    r.name = dec::text(o, "name");
    r.access = dec::texts(o, "access");
    return r;
}

AccessRequest AccessRequest::fromJson(const json::object &o)
{
    AccessRequest r;
    r.id = dec::text(o, "id");
    r.staff = dec::text(o, "staff");
    r.staffId = dec::text(o, "staffId");
    r.role = dec::text(o, "role");
    r.areaLabel = dec::text(o, "areaLabel");
    r.sensitive = dec::flag(o, "sensitive");
    r.reason = dec::text(o, "reason");
    r.status = dec::text(o, "status");
    r.at = readPointInTime(o, "at");
    return r;
}

RequestQueue RequestQueue::fromJson(const json::object &o)
{
    RequestQueue r;
    r.pending = count(o, "pending");
    r.approved = count(o, "approved");
    r.declined = count(o, "declined");
    r.requests = dec::records<AccessRequest>(o, "requests");
    return r;
}

FeesSummary FeesSummary::fromJson(const json::object &o)
{
    FeesSummary r;
    r.year = dec::text(o, "year");
    r.students = count(o, "students");
    r.settled = count(o, "settled");
    r.billed = count(o, "billed");
    r.collected = count(o, "collected");
    r.outstanding = count(o, "outstanding");
    r.pct = percent(o, "pct");
    return r;
}

SalaryCredit SalaryCredit::fromJson(const json::object &o)
{
    SalaryCredit r;
    r.status = dec::text(o, "status");
    return r;
}

SalaryStaff SalaryStaff::fromJson(const json::object &o)
{
    SalaryStaff r;
    r.name = dec::text(o, "name");
    r.staffId = dec::text(o, "staffId");
    r.role = dec::text(o, "role");
    r.monthlySalary = count(o, "monthlySalary");
    // Only an object is a credit; any other value is none, without failing.
    const json::value *m = dec::field(o, "thisMonth");
    if (m && m->is_object())
        r.thisMonth = SalaryCredit::fromJson(m->get_object());
    return r;
}

SalarySummary SalarySummary::fromJson(const json::object &o)
{
    SalarySummary r;
    r.month = count(o, "month");
    r.year = count(o, "year");
    r.payroll = count(o, "payroll");
    r.paid = count(o, "paid");
    r.pending = count(o, "pending");
    r.paidCount = count(o, "paidCount");
    r.pendingCount = count(o, "pendingCount");
    r.staff = dec::records<SalaryStaff>(o, "staff");
    return r;
}

ActivityEvent ActivityEvent::fromJson(const json::object &o)
{
    ActivityEvent r;
    r.kind = dec::text(o, "kind");
    r.title = dec::text(o, "title");
    r.detail = dec::text(o, "detail");
    r.at = readPointInTime(o, "at");
    return r;
}

AdminPanel AdminPanel::fromJson(const json::object &o)
{
    AdminPanel r;
    r.overview = AdminOverview::fromJson(dec::object(o, "overview"));
    r.areas = dec::records<AccessArea>(o, "areas");
    r.staff = dec::records<AccessStaff>(o, "staff");
    r.requests = RequestQueue::fromJson(dec::object(o, "requests"));
    r.fees = FeesSummary::fromJson(dec::object(o, "fees"));
    r.salary = SalarySummary::fromJson(dec::object(o, "salary"));
    r.events = dec::records<ActivityEvent>(o, "events");
    return r;
}

} // namespace ilv
