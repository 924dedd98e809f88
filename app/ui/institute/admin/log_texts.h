#pragma once
// The texts and groups the activity log computes from its entries: ages,
// day headings, clock times, initials, detail values and actors. No widgets
// involved.

#include "models/log_entry.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace ilv {

// "just now", "5m ago", "3h ago", "2d ago"; "never" for no time.
QString logAgo(const std::optional<QDateTime> &time, const QDateTime &now);
// "Today", "Yesterday", "Monday 03 Mar", with the year when over 364 days
// away ("Friday 15 Dec 2023"); "Unknown" for no time.
QString logDayLabel(const std::optional<QDateTime> &time, const QDateTime &now);
// "09:05" in local time; "" for no time.
QString logClock(const std::optional<QDateTime> &time);
// Up to two initials of the name's first two words; "?" for an empty name.
QString actorInitials(const QString &name);
// A detail's value as shown: "—" for null, an empty list or an empty text;
// a list's elements joined with ", ".
QString detailText(const json::value &value);
// "3 · staff" for a staff member, "the institute" for anyone else.
QString actorLine(const LogActor &actor);

// The entries of one local day (or of no time), in the given order.
struct LogDay {
    std::optional<QDate> date; // none: the entries without a time
    QList<LogEntry> entries;
};
// Groups by local date; groups come in the order of their first entries.
QList<LogDay> groupByDay(const QList<LogEntry> &entries);

} // namespace ilv
