/*
 * Turns the admin panel's JSON into plain records. AdminPanel::fromJson takes one object holding
 * all the sections and passes each to a dec helper with the record type to build; the request
 * queue and the salary summary nest a further list in the same way. Fields are looked up by name
 * and kept as read: no totals are computed and nothing is cross-checked between sections.
 */
#include "models/admin.h"

#include "core/json.h"

namespace ilv {

namespace {
// Numbers only: a numeric text reads 0.
constexpr auto Only = dec::Numbers::Only;
} // namespace

AdminOverview AdminOverview::fromJson(const json::object &o)
{
    AdminOverview r;
    r.staff = dec::integer(o, "staff", Only);
    r.students = dec::integer(o, "students", Only);
    r.seats = dec::integer(o, "seats", Only);
    r.linked = dec::integer(o, "linked", Only);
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
    r.at = dec::pointInTime(o, "at");
    return r;
}

// The three counts come from the payload, not from the list, so they need not add up to
// requests.size(): pending 12 beside two listed records is kept as it is.
RequestQueue RequestQueue::fromJson(const json::object &o)
{
    RequestQueue r;
    r.pending = dec::integer(o, "pending", Only);
    r.approved = dec::integer(o, "approved", Only);
    r.declined = dec::integer(o, "declined", Only);
    r.requests = dec::records<AccessRequest>(o, "requests");
    return r;
}

// outstanding is read, not worked out from the other two amounts: billed 100, collected 60 and
// outstanding 50 keeps the 50, not 40.
FeesSummary FeesSummary::fromJson(const json::object &o)
{
    FeesSummary r;
    r.year = dec::text(o, "year");
    r.students = dec::integer(o, "students", Only);
    r.settled = dec::integer(o, "settled", Only);
    r.billed = dec::integer(o, "billed", Only);
    r.collected = dec::integer(o, "collected", Only);
    r.outstanding = dec::integer(o, "outstanding", Only);
    r.pct = dec::optNumber(o, "pct");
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
    r.monthlySalary = dec::integer(o, "monthlySalary", Only);
    // Only an object is a credit; any other value is none, without failing.
    const json::value *m = dec::field(o, "thisMonth");
    // The pointer is tested first, and is_object() must hold before get_object() is called. When
    // either test fails, as for a text or a JSON null, thisMonth keeps its initial value.
    if (m && m->is_object())
        r.thisMonth = SalaryCredit::fromJson(m->get_object());
    return r;
}

SalarySummary SalarySummary::fromJson(const json::object &o)
{
    SalarySummary r;
    r.month = dec::integer(o, "month", Only);
    r.year = dec::integer(o, "year", Only);
    r.payroll = dec::integer(o, "payroll", Only);
    r.paid = dec::integer(o, "paid", Only);
    r.pending = dec::integer(o, "pending", Only);
    r.paidCount = dec::integer(o, "paidCount", Only);
    r.pendingCount = dec::integer(o, "pendingCount", Only);
    r.staff = dec::records<SalaryStaff>(o, "staff");
    return r;
}

ActivityEvent ActivityEvent::fromJson(const json::object &o)
{
    ActivityEvent r;
    r.kind = dec::text(o, "kind");
    r.title = dec::text(o, "title");
    r.detail = dec::text(o, "detail");
    r.at = dec::pointInTime(o, "at");
    return r;
}

// Keys repeat at different depths with different shapes: the top "staff" is a list of AccessStaff,
// salary's "staff" a list of SalaryStaff and overview's "staff" a number, while the top "requests"
// is an object whose own "requests" is the list.
AdminPanel AdminPanel::fromJson(const json::object &o)
{
    AdminPanel r;
    r.overview = dec::record<AdminOverview>(o, "overview");
    r.areas = dec::records<AccessArea>(o, "areas");
    r.staff = dec::records<AccessStaff>(o, "staff");
    r.requests = dec::record<RequestQueue>(o, "requests");
    r.fees = dec::record<FeesSummary>(o, "fees");
    r.salary = dec::record<SalarySummary>(o, "salary");
    r.events = dec::records<ActivityEvent>(o, "events");
    return r;
}

} // namespace ilv
