#pragma once
// The syllabus tree of one scope: grades hold subjects (activities in the
// extra scope), subjects hold regulations, regulations hold chapters and
// chapters hold topics with their teaching hours.
//
// Children live in std::list so that a record handed to a screen keeps its
// address while its siblings are added or removed; the editing operations
// find a record by its address. The whole tree is replaced only by a load.

#include "core/json_fwd.h"

#include <QByteArray>
#include <QString>

#include <list>
#include <optional>

namespace ilv {

enum class SyllabusScope { curriculum, extra };

// "curriculum" / "extra".
QString scopeName(SyllabusScope scope);
// The scope of a name, or none.
std::optional<SyllabusScope> scopeFromName(const QString &name);

template <typename T> using SyllabusList = std::list<T>;

// "id-c" followed by the next value of the run's one counter.
QString newId();
// Moves the counter past an identifier of the form "id-c<n>", so that later
// identifiers never equal it. Other identifiers are left alone.
void noteSyllabusId(const QString &id);

struct Topic {
    QString id;
    QString name;
    qint64 hours = 0;

    static Topic fromJson(const json::object &o);
    json::object toJson() const;
};

struct Chapter {
    QString id;
    QString name;
    SyllabusList<Topic> topics;

    // The sum of its topics' hours.
    qint64 hours() const;

    static Chapter fromJson(const json::object &o);
    json::object toJson() const;
};

struct Regulation {
    QString id;
    QString name;
    SyllabusList<Chapter> chapters;

    qint64 totalHours() const;
    qint64 topicCount() const;

    static Regulation fromJson(const json::object &o);
    json::object toJson() const;
};

struct Subject {
    QString id;
    QString name;
    SyllabusList<Regulation> regulations;
    bool open = false; // card expanded; never sent

    static Subject fromJson(const json::object &o);
    json::object toJson() const;
};

struct Grade {
    QString id;
    QString name;
    SyllabusList<Subject> subjects;
    bool open = false; // card expanded; never sent

    static Grade fromJson(const json::object &o);
    json::object toJson() const;
};

using SyllabusTree = SyllabusList<Grade>;

// A whole tree from the value under "grades" (absent or null: empty). Every
// identifier of the form "id-c<n>" in it is noted first, so identifiers given
// to records without one never equal one stored in the same tree.
SyllabusTree syllabusFromJson(const json::value *grades);
json::array syllabusToJson(const SyllabusTree &grades);
// The body of a save, {"grades": …}, written straight as text: the bytes of
// serialising {"grades": syllabusToJson(grades)}.
QByteArray syllabusSaveBody(const SyllabusTree &grades);

} // namespace ilv
