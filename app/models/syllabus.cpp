/*
 * Decodes a syllabus tree, gives identifiers to nodes that lack one, and writes the tree back as
 * JSON values or directly as text. Loading makes two passes: the first moves the shared counter
 * past the identifiers already stored, the second builds the records and draws new identifiers
 * from that counter. The two output paths, toJson and the _write overloads, must keep the same
 * keys in the same order. The counter is a plain variable, so loading and newId must not run on
 * several threads at once.
 */
#include "models/syllabus.h"
#include "core/json.h"
#include "models/sums.h"

#include <array>
#include <string_view>
#include <utility>

namespace ilv {

namespace {

// newId writes this prefix and _ownNumber looks for it; both must use the same one for collisions
// to be noticed.
const QString _prefix = QStringLiteral("id-c");

// The run's one identifier counter: starts at 0 at every start, never stored.
qint64 _counter = 0;

// The number of an identifier exactly as newId writes it ("id-c" and a
// decimal without leading zeros), or none. Longer numbers than 18 digits are
// never reached by the counter, so they cannot collide.
std::optional<qint64> _ownNumber(const QString &id)
{
    if (!id.startsWith(_prefix))
        return std::nullopt;
    const QStringView digits = QStringView(id).mid(_prefix.size());
    // The limit also keeps the arithmetic below in range: the largest 18-digit number is under
    // 10^18, while qint64 reaches about 9.2 * 10^18.
    if (digits.isEmpty() || digits.size() > 18)
        return std::nullopt;
    // "id-c07" can never equal something newId writes, so it is not counted, while "id-c0" is.
    if (digits.size() > 1 && digits.front() == u'0')
        return std::nullopt;
    qint64 n = 0;
    // Compares with the ASCII digits because QChar::isDigit would also accept the digits of other
    // scripts, for which the subtraction is wrong.
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

QString _idOf(const json::object &o)
{
    QString id = dec::text(o, "id");
    if (id.isEmpty())
        return newId();
    // Repeats the first pass of syllabusFromJson, but is needed when a record's fromJson is called
    // on its own.
    noteSyllabusId(id);
    return id;
}

// The child lists below each level, in tree order.
constexpr std::array<std::string_view, 4> _childKeys{"subjects", "regulations", "chapters", "topics"};

// Notes the identifiers of a subtree without decoding it; shapes that do not
// decode are skipped here and fail in the decoding itself.
void _noteIds(const json::value &v, std::size_t level)
{
    if (!v.is_object())
        return;
    const json::object &o = v.get_object();
    if (const json::value *id = dec::field(o, "id"); !dec::isNone(id))
        noteSyllabusId(dec::text(id));
    // Level 0 is a grade, whose children lie under "subjects"; level 4 is a topic, which has none.
    // This ends the recursion and keeps the index inside the array.
    if (level >= _childKeys.size())
        return;
    const json::value *children = dec::field(o, _childKeys[level]);
    if (children && children->is_array())
        for (const json::value &c : children->get_array())
            _noteIds(c, level + 1);
}

// Recurses through T::fromJson, which calls back here for the next level until it reaches Topic.
// The order of the array is kept.
template <typename T> SyllabusList<T> _children(const json::object &o, std::string_view key)
{
    SyllabusList<T> out;
    for (const json::value &e : dec::list(o, key))
        out.push_back(T::fromJson(dec::asObject(e, key)));
    return out;
}

template <typename T> json::array _childrenJson(const SyllabusList<T> &list)
{
    json::array a;
    a.reserve(list.size());
    for (const T &e : list)
        a.push_back(e.toJson());
    return a;
}

// Sets id before name, and callers add their own key last, the order _writeHead and its callers
// follow.
json::object _head(const QString &id, const QString &name)
{
    json::object o;
    o["id"] = dec::toJson(id);
    o["name"] = dec::toJson(name);
    return o;
}

// The text writers, in the members' order of the toJson above.
void _write(QByteArray &out, const Topic &t);
void _write(QByteArray &out, const Chapter &c);
void _write(QByteArray &out, const Regulation &r);
void _write(QByteArray &out, const Subject &s);
void _write(QByteArray &out, const Grade &g);

// The _write overloads must be declared above this template. They sit in the unnamed namespace
// while their argument types belong to ilv, so argument-dependent lookup would not find one
// declared later.
template <typename T> void _writeList(QByteArray &out, const SyllabusList<T> &list)
{
    out.append('[');
    bool first = true;
    for (const T &e : list) {
        // exchange returns the old value, so only the first element goes without a comma; an empty
        // list becomes "[]".
        if (!std::exchange(first, false))
            out.append(',');
        _write(out, e);
    }
    out.append(']');
}

// Leaves the object open; the caller appends the remaining member and the closing brace.
void _writeHead(QByteArray &out, const QString &id, const QString &name)
{
    out.append(R"({"id":)");
    dec::appendString(out, id);
    out.append(R"(,"name":)");
    dec::appendString(out, name);
}

void _write(QByteArray &out, const Topic &t)
{
    _writeHead(out, t.id, t.name);
    out.append(R"(,"hours":)");
    out.append(QByteArray::number(t.hours));
    out.append('}');
}

// A node with children: {"id":…,"name":…,"<key>":[…]}.
template <typename T>
void _writeNode(QByteArray &out, const QString &id, const QString &name, const char *key,
                const SyllabusList<T> &children)
{
    _writeHead(out, id, name);
    // The key goes in without escaping, so it must be a plain literal.
    out.append(R"(,")").append(key).append(R"(":)");
    _writeList(out, children);
    out.append('}');
}

// These keys also appear in _childKeys, fromJson and toJson; a renamed key has to change in all of
// them.
void _write(QByteArray &out, const Chapter &c) { _writeNode(out, c.id, c.name, "topics", c.topics); }
void _write(QByteArray &out, const Regulation &r) { _writeNode(out, r.id, r.name, "chapters", r.chapters); }
void _write(QByteArray &out, const Subject &s) { _writeNode(out, s.id, s.name, "regulations", s.regulations); }
void _write(QByteArray &out, const Grade &g) { _writeNode(out, g.id, g.name, "subjects", g.subjects); }

} // namespace

QString scopeName(SyllabusScope scope)
{
    return scope == SyllabusScope::extra ? QStringLiteral("extra") : QStringLiteral("curriculum");
}

// The match is exact and case-sensitive: "Extra" gives none instead of falling back to a scope.
std::optional<SyllabusScope> scopeFromName(const QString &name)
{
    if (name == QLatin1String("curriculum"))
        return SyllabusScope::curriculum;
    if (name == QLatin1String("extra"))
        return SyllabusScope::extra;
    return std::nullopt;
}

// The counter holds the next unused number, so the first identifier of a run is "id-c0" unless one
// was noted before.
QString newId() { return _prefix + QString::number(_counter++); }

void noteSyllabusId(const QString &id)
{
    // Only ever moves forward: with the counter at 3, "id-c7" sets it to 8 and "id-c2" changes
    // nothing.
    if (auto n = _ownNumber(id); n && *n >= _counter)
        _counter = *n + 1;
}

// --- records -----------------------------------------------------------------

Topic Topic::fromJson(const json::object &o)
{
    Topic t;
    t.id = _idOf(o);
    t.name = dec::text(o, "name");
    t.hours = dec::integer(o, "hours");
    return t;
}

json::object Topic::toJson() const
{
    json::object o = _head(id, name);
    o["hours"] = hours;
    return o;
}

// Summed anew at each call, so edited topics count at once.
qint64 Chapter::hours() const
{
    return saturatingSum(topics, [](const Topic &t) { return t.hours; });
}

Chapter Chapter::fromJson(const json::object &o)
{
    Chapter c;
    c.id = _idOf(o);
    c.name = dec::text(o, "name");
    c.topics = _children<Topic>(o, "topics");
    return c;
}

json::object Chapter::toJson() const
{
    json::object o = _head(id, name);
    o["topics"] = _childrenJson(topics);
    return o;
}

qint64 Regulation::totalHours() const
{
    return saturatingSum(chapters, [](const Chapter &c) { return c.hours(); });
}

qint64 Regulation::topicCount() const
{
    qint64 n = 0;
    for (const Chapter &c : chapters)
        n += qint64(c.topics.size());
    return n;
}

Regulation Regulation::fromJson(const json::object &o)
{
    Regulation r;
    r.id = _idOf(o);
    r.name = dec::text(o, "name");
    r.chapters = _children<Chapter>(o, "chapters");
    return r;
}

json::object Regulation::toJson() const
{
    json::object o = _head(id, name);
    o["chapters"] = _childrenJson(chapters);
    return o;
}

Subject Subject::fromJson(const json::object &o)
{
    Subject s;
    // open is not read, so a decoded subject starts collapsed; the same holds for a grade.
    s.id = _idOf(o);
    s.name = dec::text(o, "name");
    s.regulations = _children<Regulation>(o, "regulations");
    return s;
}

json::object Subject::toJson() const
{
    json::object o = _head(id, name);
    o["regulations"] = _childrenJson(regulations);
    return o;
}

Grade Grade::fromJson(const json::object &o)
{
    Grade g;
    g.id = _idOf(o);
    g.name = dec::text(o, "name");
    g.subjects = _children<Subject>(o, "subjects");
    return g;
}

json::object Grade::toJson() const
{
    json::object o = _head(id, name);
    o["subjects"] = _childrenJson(subjects);
    return o;
}

SyllabusTree syllabusFromJson(const json::value *grades)
{
    const json::array &list = dec::list(grades, "grades");
    // The whole tree must be noted before any record is built. With the counter at 0, a first
    // grade without an identifier and a second with "id-c0" would otherwise both end up as
    // "id-c0"; noted first, the new one becomes "id-c1".
    for (const json::value &g : list)
        _noteIds(g, 0);
    SyllabusTree tree;
    for (const json::value &g : list)
        tree.push_back(Grade::fromJson(dec::asObject(g, "grades")));
    return tree;
}

json::array syllabusToJson(const SyllabusTree &grades) { return _childrenJson(grades); }

// Appends straight to one byte array, without building the JSON values that syllabusToJson would
// need.
QByteArray syllabusSaveBody(const SyllabusTree &grades)
{
    QByteArray out;
    out.append(R"({"grades":)");
    _writeList(out, grades);
    out.append('}');
    return out;
}

} // namespace ilv
