// The syllabus trees of both scopes, the exam plan of the exam cell and the
// library of question-bank templates.

#include "admin.h"
#include "seed.h"
#include "standin.h"
#include "world.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <array>

namespace standin {

namespace {

QString u8(const char *s) { return QString::fromUtf8(s); }

// Compares the e-mail exactly, case included. The account that matches starts with seeded trees,
// other accounts with empty ones.
bool isDemoInstitute(const User &u) { return u.email == QLatin1String(seed::kInstituteEmail); }

// --- syllabus ---------------------------------------------------------------

struct RegulationSeed {
    // A plain pointer is enough, as the names come from string literals that live for the whole
    // run.
    const char *name;
    QStringList chapters;
};

struct SubjectSeed {
    const char *name;
    QList<RegulationSeed> regulations;
};

// The subjects and their chapters are the same for each grade except for the first Mathematics
// chapter, which carries the grade: grade 3 gets "Numbers up to 3000". English is the one subject
// with two regulations, so the seed also covers a subject that branches at that level.
QList<SubjectSeed> curriculumSubjects(int grade)
{
    return {
        {"Mathematics",
         {{"CBSE",
           {QStringLiteral("Numbers up to %1").arg(grade * 1000), QStringLiteral("Addition and Subtraction"),
            QStringLiteral("Multiplication"), QStringLiteral("Shapes and Patterns"), QStringLiteral("Measurement"),
            QStringLiteral("Data Handling")}}}},
        {"English",
         {{"CBSE",
           {QStringLiteral("Reading Together"), QStringLiteral("Naming Words"), QStringLiteral("Poems of the Seasons"),
            QStringLiteral("Story Time"), QStringLiteral("Letter Writing")}},
          {"Grammar", {QStringLiteral("Nouns and Pronouns"), QStringLiteral("Tenses")}}}},
        {"Science",
         {{"CBSE",
           {QStringLiteral("Plants Around Us"), QStringLiteral("Animals and Their Homes"), QStringLiteral("Our Body"),
            QStringLiteral("Water"), QStringLiteral("Air and Weather")}}}},
        {"Social Studies",
         {{"CBSE",
           {QStringLiteral("My Family"), QStringLiteral("Our Neighbourhood"), QStringLiteral("Maps and Directions"),
            QStringLiteral("Festivals of India")}}}},
        {"Hindi", {{"CBSE", {QStringLiteral("Varnamala"), QStringLiteral("Kavita"), QStringLiteral("Kahani")}}}},
    };
}

QList<SubjectSeed> activities(int grade)
{
    QList<SubjectSeed> out = {
        {"Karate", {{"Belt levels", {QStringLiteral("White belt"), QStringLiteral("Yellow belt")}}}},
        {"Yoga", {{"Foundations", {QStringLiteral("Breathing"), QStringLiteral("Standing asanas")}}}},
        {"Drawing", {{"Sketching", {QStringLiteral("Lines and shapes"), QStringLiteral("Shading")}}}},
    };
    // Grades 1 to 5 get three activities, grades 6 to 10 get Robotics as a fourth.
    if (grade >= 6)
        out.push_back({"Robotics", {{"Club", {QStringLiteral("Sensors"), QStringLiteral("Motors")}}}});
    return out;
}

// Hands out ids from one counter shared by all prefixes, so the number alone is unique within a
// run of the seed. The first chapter seeded takes "tp-1", "tp-2" and "tp-3" for its topics and
// then "ch-4" for itself.
struct SyllabusIds {
    int next = 0;
    QString operator()(const char *prefix) { return QStringLiteral("%1-%2").arg(u8(prefix)).arg(++next); }
};

// Builds the tree from the leaves up: a record is created after its children, which are moved into
// it. That is why children carry lower id numbers than their parent. The shape matches what
// cleanRecord produces, so seeded and saved trees can be read by the same code.
json::array seedTree(SyllabusIds &ids, bool curriculum)
{
    static const std::array<const char *, 3> topicNames = {"Concepts", "Worked examples", "Practice"};
    json::array grades;
    for (std::size_t gi = 0; gi < seed::kGrades.size(); ++gi) {
        const int n = int(gi) + 1;
        json::array subjects;
        // The chosen function returns a temporary list, which the loop keeps alive until it ends.
        for (const SubjectSeed &s : curriculum ? curriculumSubjects(n) : activities(n)) {
            json::array regulations;
            for (const RegulationSeed &r : s.regulations) {
                json::array chapters;
                for (int ci = 0; ci < r.chapters.size(); ++ci) {
                    json::array topics;
                    // Activities stop after two topics and so go without "Practice". Hours run
                    // from 1 to 3: in the first chapter of grade 1 (ci 0, n 1) the three topics
                    // get 2, 3 and 1.
                    const int topicCount = curriculum ? 3 : 2;
                    for (int ti = 0; ti < topicCount; ++ti)
                        topics.push_back(json::object{{"id", str(ids("tp"))},
                                                      {"name", topicNames[std::size_t(ti)]},
                                                      {"hours", 1 + (ci + n + ti) % 3}});
                    chapters.push_back(json::object{
                        {"id", str(ids("ch"))}, {"name", str(r.chapters[ci])}, {"topics", std::move(topics)}});
                }
                regulations.push_back(
                    json::object{{"id", str(ids("rg"))}, {"name", r.name}, {"chapters", std::move(chapters)}});
            }
            subjects.push_back(
                json::object{{"id", str(ids("sb"))}, {"name", s.name}, {"regulations", std::move(regulations)}});
        }
        grades.push_back(
            json::object{{"id", str(ids("gr"))}, {"name", seed::kGrades[gi]}, {"subjects", std::move(subjects)}});
    }
    return grades;
}

// The key under which a record of a given level keeps its children: 0 is a grade, 1 a subject, 2 a
// regulation, 3 a chapter. Level 4, a topic, has no entry, which is how cleanRecord recognises it.
// The order therefore defines the tree, and the entries must be literals because data() is read as
// a null-terminated string.
const std::array<std::string_view, 4> kChildKeys = {"subjects", "regulations", "chapters", "topics"};

// A record of a saved tree, checked and rebuilt with the known keys only:
// every level is an object with a text "id" and "name"; the child list, when
// present, is a list; a topic's "hours" is a whole number.
json::object cleanRecord(const json::value &v, std::size_t level)
{
    // Works down the tree recursively and throws at the first bad record. Nothing is stored here,
    // so a refusal deep inside the tree leaves the saved one untouched.
    if (!v.is_object())
        fail(400, QStringLiteral("Every syllabus record must be an object"));
    const json::object &o = v.get_object();
    json::object out;
    for (const char *key : {"id", "name"}) {
        const json::value *f = o.if_contains(key);
        if (f && !f->is_null() && !f->is_string())
            fail(400, QStringLiteral("\"%1\" must be a text").arg(u8(key)));
        if (f && f->is_string())
            checkLength(qstr(f->get_string()), QStringLiteral("A syllabus \"%1\"").arg(u8(key)));
        // A missing or null id or name is stored as an empty text instead of being refused;
        // readers such as syllabusSubjects have to cope with blank names.
        out[key] = f && f->is_string() ? f->get_string() : json::string();
    }
    // The level decides the kind of record, not its content. Recursion ends at level 4 at the
    // latest, however deep the input is nested, because a topic's children are not read.
    if (level < kChildKeys.size()) {
        const json::value *children = o.if_contains(kChildKeys[level]);
        json::array list;
        if (children && !children->is_null()) {
            if (!children->is_array())
                fail(400, QStringLiteral("\"%1\" must be a list").arg(u8(kChildKeys[level].data())));
            for (const json::value &c : children->get_array())
                list.push_back(cleanRecord(c, level + 1));
        }
        // Written even when the input had no such key, so a saved record above topic level has its
        // child list, if need be an empty one.
        out[kChildKeys[level]] = std::move(list);
    } else {
        const json::value *hours = o.if_contains("hours");
        // requireInt is called only for a value that is present and not null, so it serves here as
        // a kind check: 2 and 2.0 pass, 2.5 is a 400. Absent or null hours become 0.
        out["hours"] = hours && !hours->is_null() ? requireInt(o, "hours") : 0;
    }
    return out;
}

// --- exam plan --------------------------------------------------------------

// The plan follows the year tree: its years, grades and their exams.
json::object planJson(const QList<YearExams> &years)
{
    // Reads the exams through the pointer in each GradeExams, which must not be null. A route can
    // therefore change an exam list found by findGrade and pass the same plan here to answer with
    // the new state.
    json::array ys;
    for (const YearExams &y : years) {
        json::array gs;
        for (const GradeExams &g : y.grades) {
            json::array es;
            for (const Exam &e : *g.exams) {
                // Tags grouped by subject, in the order each subject was first tagged.
                QStringList order;
                for (const ExamTag &t : e.tags)
                    if (!order.contains(t.subject))
                        order << t.subject;
                // Goes over the tags once per subject. Tags for Science, English and Science again
                // come out as Science with two chapters, followed by English with one.
                json::array subjects;
                for (const QString &s : order) {
                    json::array chapters;
                    for (const ExamTag &t : e.tags)
                        if (t.subject == s)
                            chapters.push_back(
                                json::object{{"regulation", str(t.regulation)}, {"name", str(t.chapter)}});
                    subjects.push_back(json::object{{"name", str(s)}, {"chapters", std::move(chapters)}});
                }
                // An exam that has no date yet is sent with null, so a client need not treat an
                // empty text as a date.
                es.push_back(json::object{{"id", str(e.id)},
                                          {"name", str(e.name)},
                                          {"date", e.date.isEmpty() ? json::value(nullptr) : json::value(str(e.date))},
                                          {"subjects", std::move(subjects)}});
            }
            // Both keys carry the same text, and it is the one the exam routes expect back as
            // "grade", since findGrade compares against it.
            gs.push_back(json::object{{"name", str(g.grade)}, {"grade", str(g.grade)}, {"exams", std::move(es)}});
        }
        ys.push_back(json::object{{"year", str(y.year)}, {"grades", std::move(gs)}});
    }
    return json::object{{"years", std::move(ys)}};
}

// --- library ----------------------------------------------------------------

struct LibraryTemplate {
    QString id;
    QString slug;
    QString title;
    QString exam;
    QStringList subjects;
    // The counts and the price are 64-bit integers so that they go into the JSON as whole numbers.
    qint64 questionCount = 0;
    qint64 price = 0;
    // Is 0 when ratingCount is 0, meaning not rated; seeded ratings otherwise lie between 3.0 and
    // 5.0.
    double ratingAverage = 0;
    qint64 ratingCount = 0;
    qint64 salesCount = 0;
    int created = 0; // larger is newer

    // Leaves out created, which serves the "newest" sort and is not part of the reply.
    json::object toJson() const
    {
        json::array subs;
        for (const QString &s : subjects)
            subs.push_back(str(s));
        return json::object{
            {"_id", str(id)},
            {"slug", str(slug)},
            {"title", str(title)},
            {"shortDescription", str(QStringLiteral("%1 questions with worked solutions.").arg(questionCount))},
            {"category", "question-bank"},
            {"exam", str(exam)},
            {"subjects", std::move(subs)},
            {"questionCount", questionCount},
            {"price", price},
            {"ratingAverage", ratingAverage},
            {"ratingCount", ratingCount},
            {"salesCount", salesCount}};
    }
};

struct ExamSubjects {
    const char *exam;
    QStringList subjects;
};

// Eight exams with three subjects each. seedLibrary divides by 8 and by 24 on that basis, so
// adding an exam or a subject means changing those divisors too. The order here is also the order
// in which the filter route lists the exams.
const QList<ExamSubjects> &libraryExams()
{
    static const QList<ExamSubjects> e = {
        {"JEE Main", {QStringLiteral("Physics"), QStringLiteral("Chemistry"), QStringLiteral("Mathematics")}},
        {"JEE Advanced", {QStringLiteral("Physics"), QStringLiteral("Chemistry"), QStringLiteral("Mathematics")}},
        {"NEET", {QStringLiteral("Biology"), QStringLiteral("Physics"), QStringLiteral("Chemistry")}},
        {"CBSE Class 10", {QStringLiteral("Mathematics"), QStringLiteral("Science"), QStringLiteral("English")}},
        {"CBSE Class 12", {QStringLiteral("Physics"), QStringLiteral("Accountancy"), QStringLiteral("Economics")}},
        {"CUET", {QStringLiteral("General Test"), QStringLiteral("English"), QStringLiteral("Economics")}},
        {"NTSE", {QStringLiteral("Mental Ability"), QStringLiteral("Science"), QStringLiteral("Social Science")}},
        {"Olympiad", {QStringLiteral("Mathematics"), QStringLiteral("Science"), QStringLiteral("Reasoning")}},
    };
    return e;
}

// Derives every field from the index, without random numbers, so each run offers the same library
// and tests can rely on particular entries. Index 30, for instance, becomes "NTSE Mental Ability
// Topic Drill Vol. 2" with 590 questions, price 289 and 151 ratings averaging 4.8.
QList<LibraryTemplate> seedLibrary(int count)
{
    static const std::array<const char *, 6> kinds = {"Chapter-wise Question Bank",
                                                      "Mock Test Series",
                                                      "Previous Year Papers",
                                                      "Revision Sprint",
                                                      "Topic Drill",
                                                      "Formula Practice"};
    QList<LibraryTemplate> out;
    for (int i = 0; i < count; ++i) {
        const ExamSubjects &e = libraryExams()[i % libraryExams().size()];
        LibraryTemplate t;
        t.id = QStringLiteral("tpl-%1").arg(i + 1);
        t.created = i;
        // The exam changes with each template, the subject after each round of eight: indexes 0 to
        // 7 take their exam's first subject, 8 to 15 the second, 16 to 23 the third, and 24 starts
        // over.
        const QString subject = e.subjects[(i / 8) % e.subjects.size()];
        const QString kind = u8(kinds[std::size_t((i / 3) % int(kinds.size()))]);
        // Hits indexes 49, 99 and so on, giving "Study Planner Vol. 1", "Vol. 2" and onwards. With
        // an empty exam, these entries drop out as soon as a request filters by exam.
        if (i % 50 == 49) {
            // A bare template: no exam, subjects or questions.
            t.title = QStringLiteral("Study Planner Vol. %1").arg(i / 50 + 1);
        } else {
            t.exam = u8(e.exam);
            t.subjects = {subject};
            // Index 0 gets all three subjects, index 4 two and index 1 one. The offsets 1 and 2
            // wrap around a list of three, so a subject is not added twice.
            if (i % 4 == 0)
                t.subjects << e.subjects[(i / 8 + 1) % e.subjects.size()];
            if (i % 12 == 0)
                t.subjects << e.subjects[(i / 8 + 2) % e.subjects.size()];
            // Exam and subject together repeat after 24 templates, which is when the volume goes
            // up. Titles therefore stay distinct, and so do the slugs made from them.
            t.title = QStringLiteral("%1 %2 %3 Vol. %4").arg(t.exam, subject, kind).arg(i / 24 + 1);
            // Ranges from 40 to 599.
            t.questionCount = 40 + (i * 37) % 560;
        }
        // "NTSE Mental Ability Topic Drill Vol. 2" becomes
        // "ntse-mental-ability-topic-drill-vol-2".
        t.slug = t.title.toLower().replace(QLatin1Char(' '), QLatin1Char('-')).remove(QLatin1Char('.'));
        // Every ninth template costs 0, the others 99 to 1498, which gives the price sorts both
        // ties and a spread.
        t.price = i % 9 == 0 ? 0 : 99 + (i * 53) % 1400;
        // The added 1 keeps 0 for the templates picked out by the remainder 3. The next line
        // depends on this, as it takes a count of 0 to mean that there is no average.
        t.ratingCount = i % 7 == 3 ? 0 : (i * 13) % 240 + 1;
        t.ratingAverage = t.ratingCount ? 3.0 + double((i * 37) % 21) / 10.0 : 0.0;
        t.salesCount = i % 11 == 5 ? 0 : (i * 71) % 3000 + 1;
        out.push_back(t);
    }
    return out;
}

// --- one institute's data ------------------------------------------------------

struct InstituteData {
    // Both trees are lists of grades kept in the form the client receives, so the GET route
    // returns them without conversion.
    json::array curriculum;
    json::array extra;

    // Anything other than "extra" selects the curriculum, so the scope has to pass requireScope
    // first. The reference is writable, and the PUT route replaces the tree through it.
    json::array &tree(const QString &scope) { return scope == QLatin1String("extra") ? extra : curriculum; }
};

void seedDemo(InstituteData &d)
{
    // One counter serves both trees, which keeps their ids from overlapping.
    SyllabusIds ids;
    d.curriculum = seedTree(ids, true);
    d.extra = seedTree(ids, false);
}

// The data this domain keeps in the State slot, which creates it with its default constructor.
// Trees are kept per account under the user id, while the library is one list shared by all
// accounts.
struct SyllabusData {
    QHash<QString, InstituteData> byUser;
    QList<LibraryTemplate> library;
    bool librarySeeded = false;

    // Creates an account's trees on first access and seeds them at that moment only; a demo
    // institute that later saves an empty tree keeps it empty. The reference points into a QHash,
    // where inserting another account may move entries, so use it within the same handler and do
    // not hold on to it.
    InstituteData &of(const User &u)
    {
        auto it = byUser.find(u.id);
        if (it == byUser.end()) {
            InstituteData d;
            if (isDemoInstitute(u))
                seedDemo(d);
            it = byUser.insert(u.id, std::move(d));
        }
        return *it;
    }

    const QList<LibraryTemplate> &templates(bool large)
    {
        // The size is settled by the first call, and the flag is ignored afterwards. Since the
        // list does not change once seeded, the search route can work with pointers into it.
        if (!librarySeeded) {
            library = seedLibrary(large ? 1200 : 300);
            librarySeeded = true;
        }
        return library;
    }
};

QString requireScope(const Request &req)
{
    // An absent parameter turns into an empty text and fails the check below, so there is no
    // default scope.
    const QString scope = req.queryValue(QStringLiteral("scope")).value_or(QString());
    if (scope != QLatin1String("curriculum") && scope != QLatin1String("extra"))
        fail(400, QStringLiteral("\"scope\" must be curriculum or extra"));
    return scope;
}

// Looks for the year before the grade, and compares both exactly, case included. The result is the
// list behind the pointer in the plan, so changes made to it show up in planJson(plan).
QList<Exam> &findGrade(QList<YearExams> &plan, const QString &year, const QString &grade)
{
    for (YearExams &y : plan) {
        if (y.year != year)
            continue;
        for (GradeExams &g : y.grades)
            if (g.grade == grade)
                return *g.exams;
        // Reached inside the matching year, so the message tells a wrong grade from a wrong year.
        fail(404, QStringLiteral("Grade not found"));
    }
    fail(404, QStringLiteral("Academic year not found"));
}

// The reference points into the list and is no longer valid once an exam is added or removed.
Exam &findExam(QList<Exam> &exams, const QString &examId)
{
    for (Exam &e : exams)
        if (e.id == examId)
            return e;
    fail(404, QStringLiteral("Exam not found"));
}

// A whole query number between lo and hi, or the fallback when absent.
int queryNumber(const Request &req, const QString &key, int fallback, int lo, int hi)
{
    const std::optional<QString> v = req.queryValue(key);
    if (!v)
        return fallback;
    // toInt fails alike for words, fractions and numbers too large for an int, so these get the
    // same 400 as a value out of range. The fallback itself is not checked against lo and hi.
    bool okNumber = false;
    const int n = v->toInt(&okNumber);
    if (!okNumber || n < lo || n > hi)
        fail(400, QStringLiteral("\"%1\" must be a whole number from %2 to %3").arg(key).arg(lo).arg(hi));
    return n;
}

// A write of the exam plan, in the activity log.
void logExam(Standin &s, const User &me, const QString &action, const QString &summary, const QString &exam,
             json::object details)
{
    // Fills in the entries shared by the exam routes. They call it after the change has been made,
    // so a request that was refused leaves no entry.
    recordChange(s, me, {QStringLiteral("exams"), action, summary, QStringLiteral("exam"), exam, std::move(details)});
}

} // namespace

// Lists the curriculum's subject names across the grades, in the order they first appear. The
// seeded tree has ten grades but yields five names. The comparison is case-sensitive, and an
// institute that has saved nothing yet gets an empty list unless it is the demo one.
QStringList syllabusSubjects(Standin &s, const User &institute)
{
    QStringList out;
    for (const json::value &g : s.state().slot<SyllabusData>().of(institute).curriculum) {
        const json::value *subjects = g.is_object() ? g.get_object().if_contains("subjects") : nullptr;
        if (!subjects || !subjects->is_array())
            continue;
        for (const json::value &sub : subjects->get_array()) {
            const json::value *name = sub.is_object() ? sub.get_object().if_contains("name") : nullptr;
            if (!name || !name->is_string())
                continue;
            // cleanRecord stores names untrimmed, so blanks are removed here before names are
            // compared; "Hindi " and "Hindi" count as one subject.
            const QString n = qstr(name->get_string()).trimmed();
            if (!n.isEmpty() && !out.contains(n))
                out << n;
        }
    }
    return out;
}

// The handlers capture s by reference, so it must outlive them. They check the account before
// reading the input, so a caller who is not signed in gets a 401 even with a malformed body. The
// syllabus and exam routes need an institute account, the library routes any signed-in user.
void registerSyllabusRoutes(Standin &s)
{
    // --- syllabus ---
    s.get("/syllabus", [&s](Request &req) {
        const User &me = s.requireInstitute(req);
        const QString scope = requireScope(req);
        InstituteData &d = s.state().slot<SyllabusData>().of(me);
        return ok(json::object{{"scope", str(scope)}, {"grades", d.tree(scope)}});
    });
    s.put("/syllabus", [&s](Request &req) {
        const User &me = s.requireInstitute(req);
        const QString scope = requireScope(req);
        const json::object body = bodyObject(req);
        json::array grades;
        // The whole new tree is checked and built before the stored one is touched, so one bad
        // record refuses the save and leaves the old tree in place.
        for (const json::value &g : requireArray(body, "grades"))
            grades.push_back(cleanRecord(g, 0));
        // Has to be taken before the list is moved away below.
        const qint64 gradeCount = qint64(grades.size());
        InstituteData &d = s.state().slot<SyllabusData>().of(me);
        // A save replaces the entire tree of that scope and merges nothing; an empty list clears
        // it.
        d.tree(scope) = std::move(grades);
        const bool extra = scope == QLatin1String("extra");
        recordChange(s, me,
                     {QStringLiteral("syllabus"), QStringLiteral("saved"),
                      extra ? QStringLiteral("Saved the extra-curricular syllabus")
                            : QStringLiteral("Saved the curriculum syllabus"),
                      QStringLiteral("scope"), scope, json::object{{"grades", gradeCount}}});
        return ok(json::object{{"ok", true}, {"scope", str(scope)}});
    });

    // --- exam plan: the exams of the year tree ---
    s.get("/exams/plan", [&s](Request &req) {
        const User &me = s.requireInstitute(req);
        return ok(planJson(treeExams(s, me)));
    });
    s.post("/exams/exams", [&s](Request &req) {
        const User &me = s.requireInstitute(req);
        const json::object body = bodyObject(req);
        const QString year = requireText(body, "year");
        const QString grade = requireText(body, "grade");
        const QString name = requireText(body, "name");
        QList<YearExams> plan = treeExams(s, me);
        QList<Exam> &exams = findGrade(plan, year, grade);
        // Names are compared within one grade of one year, so "Term 1" blocks "term 1" there but
        // may be used again in another grade.
        for (const Exam &e : exams)
            if (e.name.compare(name, Qt::CaseInsensitive) == 0)
                fail(409, QStringLiteral("An exam with that name already exists"));
        // A new exam starts without a date or tags; the PATCH route sets the date and the chapter
        // routes add the tags.
        exams.push_back({newExamId(s, me), name, QString(), {}});
        logExam(s, me, QStringLiteral("added"), QStringLiteral("Added %1").arg(name), name,
                json::object{{"year", str(year)}, {"grade", str(grade)}});
        return ok(planJson(plan));
    });
    s.del("/exams/exams", [&s](Request &req) {
        const User &me = s.requireInstitute(req);
        const json::object body = bodyObject(req);
        QList<YearExams> plan = treeExams(s, me);
        const QString grade = requireText(body, "grade");
        QList<Exam> &exams = findGrade(plan, requireText(body, "year"), grade);
        const Exam &e = findExam(exams, requireText(body, "examId"));
        // Copies, because the removal below ends the life of the exam that e refers to, while the
        // name is still needed for the log.
        const QString id = e.id, name = e.name;
        exams.removeIf([&id](const Exam &x) { return x.id == id; });
        logExam(s, me, QStringLiteral("removed"), QStringLiteral("Removed %1").arg(name), name,
                json::object{{"grade", str(grade)}});
        return ok(planJson(plan));
    });
    s.patch("/exams/exams", [&s](Request &req) {
        const User &me = s.requireInstitute(req);
        const json::object body = bodyObject(req);
        QList<YearExams> plan = treeExams(s, me);
        const QString grade = requireText(body, "grade");
        Exam &e = findExam(findGrade(plan, requireText(body, "year"), grade), requireText(body, "examId"));
        const QString date = requireText(body, "date");
        // The date is stored as the text that was sent, so its form is checked here. As
        // requireText refuses an empty text, this route can move a date but not clear it.
        if (!strictDate(date).isValid())
            fail(400, QStringLiteral("\"date\" must be a date YYYY-MM-DD"));
        e.date = date;
        logExam(s, me, QStringLiteral("scheduled"), QStringLiteral("Scheduled %1").arg(e.name), e.name,
                json::object{{"date", str(date)}, {"grade", str(grade)}});
        return ok(planJson(plan));
    });
    // Builds the handler for adding or for removing a tag, as the two differ in one step and in
    // the wording of the log. The handler keeps its own copy of add, because the parameter is gone
    // by the time a request arrives.
    const auto tagRoute = [&s](bool add) {
        return [&s, add](Request &req) {
            const User &me = s.requireInstitute(req);
            const json::object body = bodyObject(req);
            QList<YearExams> plan = treeExams(s, me);
            const QString grade = requireText(body, "grade");
            Exam &e = findExam(findGrade(plan, requireText(body, "year"), grade), requireText(body, "examId"));
            const ExamTag tag{requireText(body, "subject"), requireText(body, "regulation"),
                              requireText(body, "chapter")};
            // Adding a tag that is there and removing one that is not both leave the list as it
            // is. Such a request still succeeds and is logged, so a client can safely repeat it.
            if (add) {
                if (!e.tags.contains(tag))
                    e.tags.push_back(tag);
            } else {
                e.tags.removeAll(tag);
            }
            // Reads "Tagged Water for Term 1" or "Untagged Water from Term 1". Passing the four
            // texts in one arg call keeps a "%1" inside a chapter name from being taken for a
            // placeholder.
            logExam(s, me, add ? QStringLiteral("tagged") : QStringLiteral("untagged"),
                    QStringLiteral("%1 %2 %3 %4")
                        .arg(add ? QStringLiteral("Tagged") : QStringLiteral("Untagged"), tag.chapter,
                             add ? QStringLiteral("for") : QStringLiteral("from"), e.name),
                    e.name,
                    json::object{{"subject", str(tag.subject)},
                                 {"regulation", str(tag.regulation)},
                                 {"chapter", str(tag.chapter)},
                                 {"grade", str(grade)}});
            return ok(planJson(plan));
        };
    };
    s.post("/exams/chapters", tagRoute(true));
    s.del("/exams/chapters", tagRoute(false));

    // --- library (both kinds of workspace) ---
    s.get("/templates/filters", [&s](Request &req) {
        // Called for its 401 alone; the user is not needed.
        s.requireUser(req);
        json::array exams;
        for (const ExamSubjects &e : libraryExams())
            exams.push_back(e.exam);
        return ok(json::object{{"exams", std::move(exams)}});
    });
    s.get("/templates", [&s](Request &req) {
        s.requireUser(req);
        const QString sort = req.queryValue(QStringLiteral("sort")).value_or(QStringLiteral("popular"));
        static const QStringList sorts = {QStringLiteral("popular"), QStringLiteral("newest"), QStringLiteral("rating"),
                                          QStringLiteral("priceLow"), QStringLiteral("priceHigh")};
        if (!sorts.contains(sort))
            fail(400, QStringLiteral("Unknown sort \"%1\"").arg(sort));
        const int page = queryNumber(req, QStringLiteral("page"), 1, 1, 100000);
        const int limit = queryNumber(req, QStringLiteral("limit"), 12, 1, 50);
        const QString q = req.queryValue(QStringLiteral("q")).value_or(QString()).trimmed();
        const QString exam = req.queryValue(QStringLiteral("exam")).value_or(QString());

        // Pointers into the shared library, so that sorting swaps pointers and leaves the library
        // in its own order for the next request.
        QList<const LibraryTemplate *> hits;
        for (const LibraryTemplate &t : s.state().slot<SyllabusData>().templates(s.large())) {
            if (!exam.isEmpty() && t.exam != exam)
                continue;
            // A search text may occur in the title, the exam or one of the subjects, without
            // regard to case. The subjects count on their own because a title names just the first
            // of them.
            if (!q.isEmpty() && !t.title.contains(q, Qt::CaseInsensitive) && !t.exam.contains(q, Qt::CaseInsensitive) &&
                std::none_of(t.subjects.begin(), t.subjects.end(),
                             [&q](const QString &x) { return x.contains(q, Qt::CaseInsensitive); }))
                continue;
            hits.push_back(&t);
        }
        const auto by = [&sort](const LibraryTemplate *a, const LibraryTemplate *b) {
            if (sort == QLatin1String("newest"))
                return a->created > b->created;
            // Equal averages are decided by the number of ratings, so 4.8 from 151 ratings comes
            // before 4.8 from 20.
            if (sort == QLatin1String("rating"))
                return a->ratingAverage != b->ratingAverage ? a->ratingAverage > b->ratingAverage
                                                            : a->ratingCount > b->ratingCount;
            if (sort == QLatin1String("priceLow"))
                return a->price < b->price;
            if (sort == QLatin1String("priceHigh"))
                return a->price > b->price;
            // Stands for "popular", the one sort left, since unknown values were refused above.
            return a->salesCount > b->salesCount;
        };
        // Stable, so templates that tie, such as those priced 0, keep the library's order and a
        // client paging through the results sees them in a consistent sequence.
        std::stable_sort(hits.begin(), hits.end(), by);

        const qint64 total = hits.size();
        // Rounds up: 25 hits at 12 a page make (25 + 11) / 12 = 3 pages. No hits still count as
        // one page, so page 1 exists in every result.
        const qint64 pages = std::max<qint64>(1, (total + limit - 1) / limit);
        json::array items;
        // Page 3 of those 25 hits runs from index 24 to 25 and holds one template. A page past the
        // end gives an empty list, not an error.
        for (qint64 i = qint64(page - 1) * limit; i < std::min<qint64>(total, qint64(page) * limit); ++i)
            items.push_back(hits[i]->toJson());
        return ok(json::object{
            {"templates", std::move(items)},
            {"pagination", json::object{{"page", page}, {"pages", pages}, {"total", total}, {"limit", limit}}}});
    });
}

} // namespace standin
