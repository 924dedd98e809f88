#pragma once
// The activity log: its entries, their tones and the fixed log classes.

#include "core/json.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace ilv {

struct LogActor {
    QString name;
    QString kind;
    QString staffId;

    bool isStaff() const { return kind == QLatin1String("staff"); }

    static LogActor fromJson(const json::object &o);
};

struct LogEntry {
    QString action;
    QString summary;
    std::optional<QDateTime> at;
    LogActor actor;
    QString targetKind;
    QString targetLabel;
    json::object details; // as sent, in the reply's key order

    bool hasMore() const { return !details.empty() || !targetLabel.isEmpty(); }

    static LogEntry fromJson(const json::object &o);
};

struct LogsData {
    QList<QPair<QString, qint64>> areas; // class key -> count, reply order
    qint64 total = 0;
    qint64 byInstitute = 0;
    qint64 byStaff = 0;
    std::optional<QDateTime> latest;
    QList<QPair<QString, QList<LogEntry>>> groups; // class key -> entries, reply order

    // The entries of a class; empty when the reply has none.
    QList<LogEntry> rowsFor(const QString &key) const;
    // The count of a class; 0 when the reply has none.
    qint64 countFor(const QString &key) const;

    static LogsData fromJson(const json::object &o);
};

enum class LogTone { created, changed, removed, notable };

// The tone of an action word (exact, case-sensitive); unknown words are changes.
LogTone toneOf(const QString &action);

struct LogClass {
    QStringView key; // the key of LogsData::areas and ::groups
    QStringView label;
    QStringView icon;
    QStringView description;
};

// The eight log classes, in the order of the logs screen's tabs.
inline constexpr std::array<LogClass, 8> logClasses{{
    {u"trainers", u"Trainers", u"users", u"Staff added, roles assigned, records edited."},
    {u"batches", u"Batches", u"calendar", u"Years, grades, generation, seats and the diary."},
    {u"students", u"Students", u"cap", u"Enrolments and record changes."},
    {u"syllabus", u"Syllabus", u"book", u"Curriculum saves and the year\u2019s portion."},
    {u"fees", u"Fees", u"clipboard", u"Payments and fee structures."},
    {u"exams", u"Exams", u"clipboard", u"Exams added, scheduled and removed."},
    {u"admin", u"Admin panel", u"lock", u"Access granted and revoked."},
    {u"profile", u"Institute profile", u"user", u"Changes to the school\u2019s own profile."},
}};

// A detail's key as a label: "dueDate" -> "Due Date", "amount" -> "Amount".
QString prettyLogKey(const QString &key);

} // namespace ilv
