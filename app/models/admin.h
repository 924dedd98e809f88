/*
 * Plain value types for one decoded reply, with AdminPanel at the root owning all the others by
 * value, directly or through RequestQueue, SalarySummary and SalaryStaff. Decoding starts at
 * AdminPanel::fromJson, and each type declares its own fromJson over a single JSON object. Times,
 * the fee percentage and the monthly credit are optional, so callers must test them before
 * reading. Status stays raw text, and small predicates interpret it.
 */
#pragma once
// The admin panel: one reply with the overview, the access areas and
// requests, the fee and salary summaries and the recent activity.

#include "core/json_fwd.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ilv {

struct AdminOverview {
    qint64 staff = 0;
    qint64 students = 0;
    qint64 seats = 0;
    qint64 linked = 0;

    static AdminOverview fromJson(const json::object &o);
};

struct AccessArea {
    QString key;
    QString label;
    QString desc;
    bool sensitive = false;

    static AccessArea fromJson(const json::object &o);
};

struct AccessStaff {
    QString name;
    QStringList access; // AccessArea keys

    static AccessStaff fromJson(const json::object &o);
};

struct AccessRequest {
    QString id;
    QString staff;
    QString staffId;
    QString role;
    QString areaLabel;
    bool sensitive = false;
    QString reason;
    QString status;
    std::optional<QDateTime> at;

    // The comparison is exact and case-sensitive, so "Pending" or an unknown status counts as not
    // pending.
    bool isPending() const { return status == QLatin1String("pending"); }

    static AccessRequest fromJson(const json::object &o);
};

struct RequestQueue {
    // The counts are fields of their own; nothing here ties them to requests.size().
    qint64 pending = 0;
    qint64 approved = 0;
    qint64 declined = 0;
    QList<AccessRequest> requests;

    static RequestQueue fromJson(const json::object &o);
};

struct FeesSummary {
    QString year;
    qint64 students = 0;
    qint64 settled = 0;
    qint64 billed = 0;
    qint64 collected = 0;
    qint64 outstanding = 0;
    // Unset differs from 0.0, which is a real percentage.
    std::optional<double> pct;

    static FeesSummary fromJson(const json::object &o);
};

// The admin panel's salary credit (not the staff record's).
struct SalaryCredit {
    QString status;

    static SalaryCredit fromJson(const json::object &o);
};

struct SalaryStaff {
    QString name;
    QString staffId;
    QString role;
    qint64 monthlySalary = 0;
    std::optional<SalaryCredit> thisMonth;

    // False both without a credit and with a credit of another status; testing thisMonth first
    // keeps the dereference valid.
    bool paid() const { return thisMonth && thisMonth->status == QLatin1String("paid"); }

    static SalaryStaff fromJson(const json::object &o);
};

struct SalarySummary {
    // The default 0 therefore names no month.
    qint64 month = 0; // 1-12 name a month, anything else none
    qint64 year = 0;
    qint64 payroll = 0;
    qint64 paid = 0;
    qint64 pending = 0;
    qint64 paidCount = 0;
    qint64 pendingCount = 0;
    QList<SalaryStaff> staff;

    static SalarySummary fromJson(const json::object &o);
};

struct ActivityEvent {
    QString kind;
    QString title;
    QString detail;
    std::optional<QDateTime> at;

    static ActivityEvent fromJson(const json::object &o);
};

struct AdminPanel {
    AdminOverview overview;
    QList<AccessArea> areas;
    QList<AccessStaff> staff;
    RequestQueue requests;
    FeesSummary fees;
    SalarySummary salary;
    QList<ActivityEvent> events; // newest first

    static AdminPanel fromJson(const json::object &o);
};

} // namespace ilv
