/*
 * Turns log entries into the short texts a reader sees and sorts them into days. The functions
 * keep no state: the current time is passed in, so a caller can use one moment for a whole list.
 * Ages count elapsed seconds, whereas day labels and groups go by the local calendar date. A
 * missing time is an accepted input throughout and has its own result in each function.
 */
#include "ui/institute/admin/log_texts.h"

#include "core/json.h"

#include <QHash>
#include <QRegularExpression>

namespace ilv {

QString logAgo(const std::optional<QDateTime> &time, const QDateTime &now)
{
    if (!time)
        return QStringLiteral("never");
    const qint64 secs = time->secsTo(now);
    // A time ahead of now gives a negative difference and also ends here.
    if (secs < 60)
        return QStringLiteral("just now");
    if (secs < 3600)
        return QString::number(secs / 60) + QStringLiteral("m ago");
    // Whole units are cut, not rounded: 7199 seconds give "1h ago", 7200 give "2h ago".
    if (secs < 86400)
        return QString::number(secs / 3600) + QStringLiteral("h ago");
    return QString::number(secs / 86400) + QStringLiteral("d ago");
}

QString logDayLabel(const std::optional<QDateTime> &time, const QDateTime &now)
{
    if (!time || !time->isValid())
        return QStringLiteral("Unknown");
    static const char *const weekdays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                           "Friday", "Saturday", "Sunday"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate day = time->toLocalTime().date();
    // An invalid date has 0 as its weekday and month, which would index before the start of both
    // tables below.
    if (!day.isValid())
        return QStringLiteral("Unknown");
    // Counts midnights, not spans of 24 hours: 23:50 seen at 00:10 is already "Yesterday". A
    // future day counts below zero and gets the weekday form without a year.
    const qint64 count = day.daysTo(now.toLocalTime().date());
    if (count == 0)
        return QStringLiteral("Today");
    if (count == 1)
        return QStringLiteral("Yesterday");
    // Qt numbers weekdays from Monday as 1 and months from January as 1, hence the minus one for
    // each table.
    QString s = QString::fromLatin1(weekdays[day.dayOfWeek() - 1]) + QLatin1Char(' ') +
                QStringLiteral("%1").arg(day.day(), 2, 10, QLatin1Char('0')) + QLatin1Char(' ') +
                QString::fromLatin1(months[day.month() - 1]);
    if (count > 364)
        s += QLatin1Char(' ') + QString::number(day.year());
    return s;
}

QString logClock(const std::optional<QDateTime> &time)
{
    if (!time)
        return {};
    return time->toLocalTime().toString(QStringLiteral("HH:mm"));
}

QString actorInitials(const QString &name)
{
    const QString source = name.isEmpty() ? QStringLiteral("?") : name;
    // Runs of white space count as one break, and leading or trailing ones yield no part.
    const QStringList parts = source.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QString out;
    for (qsizetype i = 0; i < parts.size() && i < 2; ++i) {
        // A whole character, never half of a surrogate pair.
        const QList<uint> ucs = parts[i].toUcs4();
        if (!ucs.isEmpty())
            out += QString::fromUcs4(reinterpret_cast<const char32_t *>(ucs.constData()), 1).toUpper();
    }
    return out;
}

QString detailText(const json::value &v)
{
    const QString dash = QStringLiteral("\u2014");
    if (v.is_null())
        return dash;
    if (v.is_array()) {
        const json::array &a = v.get_array();
        if (a.empty())
            return dash;
        // The elements are not given the dash themselves; it stands only for the value as a whole.
        QStringList parts;
        for (const json::value &e : a)
            parts << dec::textForm(e);
        return parts.join(QStringLiteral(", "));
    }
    const QString s = dec::textForm(v);
    return s.isEmpty() ? dash : s;
}

QString actorLine(const LogActor &actor)
{
    if (!actor.isStaff())
        return QStringLiteral("the institute");
    return actor.staffId.isEmpty() ? QStringLiteral("staff") : actor.staffId + QStringLiteral(" \u00b7 staff");
}

QList<LogDay> groupByDay(const QList<LogEntry> &entries)
{
    QList<LogDay> days;
    // Maps a date's Julian day to its group's index in days. Entries of one day therefore join the
    // same group even when others lie between them: Monday, no time, Monday gives two groups, the
    // first with two entries.
    QHash<qint64, qsizetype> byDay;
    qsizetype untimed = -1;
    for (const LogEntry &e : entries) {
        qsizetype *slot = nullptr;
        std::optional<QDate> date;
        if (e.at) {
            date = e.at->toLocalTime().date();
            auto it = byDay.find(date->toJulianDay());
            if (it == byDay.end())
                it = byDay.insert(date->toJulianDay(), -1);
            // The pointer into the hash stays good because nothing is inserted before its last use
            // in this pass.
            slot = &it.value();
        } else {
            slot = &untimed;
        }
        // A slot of -1 means the day has no group yet; it takes the index the new group is about
        // to get.
        if (*slot < 0) {
            *slot = days.size();
            days.push_back({date, {}});
        }
        days[*slot].entries.push_back(e);
    }
    return days;
}

} // namespace ilv
