#pragma once
// Text functions shared by every screen: amounts in rupees, the age of a
// moment, counted nouns and the initials of a name. No widgets involved.

#include <QDateTime>
#include <QString>

#include <optional>

namespace ilv {

// An amount of rupees, grouped the Indian way, without decimals:
// 1234567 reads "₹12,34,567", -2500 reads "-₹2,500". Every 64-bit value
// is formatted exactly.
QString money(qint64 amount);

// The age of `time` at `now` (the present moment when not given): "42s ago",
// "5m ago", "3h ago", "29d ago", from 30 days on the time's own date
// ("5 Mar 2025"); "" for no time. A time in the future is "0s ago".
QString since(const std::optional<QDateTime> &time, const std::optional<QDateTime> &now = std::nullopt);

// A count with its noun: "1 student", "3 students", "0 students". The plural
// adds "s" unless `pluralForm` gives another ("2 activities").
QString plural(qint64 count, const QString &noun, const QString &pluralForm = {});
// The noun alone, as plural() would write it after `count`.
QString pluralNoun(qint64 count, const QString &noun, const QString &pluralForm = {});

// Up to two upper-cased initials of the first two words; "?" for none.
// Initials are whole characters, never halves of a surrogate pair.
QString initialsOf(const QString &name);

// A grade's name as a heading: "Grade " before it ("10" reads "Grade 10"),
// unless the name already begins with the word ("Grade 1" stays as it is).
QString gradeTitle(const QString &name);

} // namespace ilv
