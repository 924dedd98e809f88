/*
 * Decodes the activity log's reply and derives the tone and labels for showing its entries.
 * LogsData::fromJson walks the "areas" and "groups" objects key by key into lists of pairs, which
 * keeps the reply's order; rowsFor and countFor then search those lists by class key. The counts
 * are taken from the reply and not compared with the number of entries decoded.
 */
#include "models/log_entry.h"

#include "core/json.h"

namespace ilv {

namespace {
// The number mode for the counts of LogsData, named once so that they all follow the same rule.
constexpr auto Only = dec::Numbers::Only;
}

LogActor LogActor::fromJson(const json::object &o)
{
    LogActor a;
    a.name = dec::text(o, "name");
    a.kind = dec::text(o, "kind");
    a.staffId = dec::text(o, "staffId");
    return a;
}

LogEntry LogEntry::fromJson(const json::object &o)
{
    LogEntry e;
    e.action = dec::text(o, "action");
    e.summary = dec::text(o, "summary");
    e.at = dec::pointInTime(o, "at");
    e.actor = dec::record<LogActor>(o, "actor");
    const json::object &target = dec::object(o, "target");
    e.targetKind = dec::text(target, "kind");
    e.targetLabel = dec::text(target, "label");
    // Kept whole instead of field by field, as an object the entry owns, so hasMore and later
    // readers do not depend on o staying alive.
    e.details = dec::object(o, "details");
    return e;
}

QList<LogEntry> LogsData::rowsFor(const QString &key) const
{
    // A linear search in reply order; were a key listed twice, the first pair would win.
    for (const auto &g : groups)
        if (g.first == key)
            return g.second;
    return {};
}

qint64 LogsData::countFor(const QString &key) const
{
    for (const auto &a : areas)
        if (a.first == key)
            return a.second;
    return 0;
}

LogsData LogsData::fromJson(const json::object &o)
{
    LogsData d;
    for (const auto &kv : dec::object(o, "areas"))
        d.areas.push_back({dec::fromUtf8(kv.key()), dec::integer(&kv.value(), Only)});
    d.total = dec::integer(o, "total", Only);
    const json::object &actors = dec::object(o, "actors");
    d.byInstitute = dec::integer(actors, "institute", Only);
    d.byStaff = dec::integer(actors, "staff", Only);
    d.latest = dec::pointInTime(o, "latest");
    for (const auto &kv : dec::object(o, "groups")) {
        const std::string_view key(kv.key().data(), kv.key().size());
        d.groups.push_back(
            {dec::fromUtf8(kv.key()),
             dec::records<LogEntry>(&kv.value(), key, [](const json::object &e) { return LogEntry::fromJson(e); })});
    }
    return d;
}

LogTone toneOf(const QString &action)
{
    static const QStringList created{
        QStringLiteral("added"),     QStringLiteral("enrolled"),  QStringLiteral("granted"),
        QStringLiteral("payment"),   QStringLiteral("saved"),     QStringLiteral("scheduled"),
        QStringLiteral("taught"),    QStringLiteral("activated"), QStringLiteral("included"),
        QStringLiteral("requested"), QStringLiteral("approved"),
    };
    static const QStringList removed{
        QStringLiteral("removed"),     QStringLiteral("revoked"),  QStringLiteral("dropped"),
        QStringLiteral("unscheduled"), QStringLiteral("untaught"), QStringLiteral("deactivated"),
        QStringLiteral("declined"),
    };
    static const QStringList notable{QStringLiteral("generated"), QStringLiteral("reassigned")};
    // contains compares whole words, so "unscheduled" does not match "scheduled". No word stands
    // in two lists, so the order of the tests does not affect the result; a word in none of them,
    // such as "edited", ends as changed.
    if (created.contains(action))
        return LogTone::created;
    if (removed.contains(action))
        return LogTone::removed;
    if (notable.contains(action))
        return LogTone::notable;
    return LogTone::changed;
}

QString prettyLogKey(const QString &key)
{
    QString spaced;
    // Room for the longest case, where each character is a capital and gets a blank before it.
    spaced.reserve(key.size() * 2);
    for (QChar c : key) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            spaced += QLatin1Char(' ');
        spaced += c;
    }
    if (spaced.isEmpty())
        return key;
    // A key that starts with a capital would otherwise keep a leading blank.
    qsizetype i = 0;
    // For "DueDate" spaced is " Due Date", i stops at 1 and the result is "Due Date".
    while (i < spaced.size() && spaced.at(i).isSpace())
        ++i;
    // A key made only of blanks has no letter to raise; it goes back as it came, which also keeps
    // at(i) below in range.
    if (i == spaced.size())
        return key;
    return spaced.at(i).toUpper() + spaced.mid(i + 1);
}

} // namespace ilv
