// The staff and student rolls of an institute: look-up of platform accounts,
// filters, enrolment, edits, removal, bulk activation and exit, the staff
// histories, academic histories with marks, and fee accounts with their terms
// and payments.

#include "admin.h"
#include "seed.h"
#include "standin.h"
#include "world.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>

namespace standin {

namespace {

// --- small helpers -------------------------------------------------------------

QString today() { return QDate::currentDate().toString(Qt::ISODate); }

QString textOf(const json::object &o, std::string_view key)
{
    const auto it = o.find(key);
    if (it == o.end() || !it->value().is_string())
        return {};
    return qstr(it->value().as_string());
}

bool containsCi(const QString &haystack, const QString &needle)
{
    return haystack.contains(needle, Qt::CaseInsensitive);
}

// A list of texts from a request body (400 for any other element).
json::array textList(const json::object &body, std::string_view key)
{
    json::array out;
    for (const json::value &v : requireArray(body, key)) {
        if (!v.is_string())
            fail(400, QStringLiteral("\"%1\" must be a list of texts")
                          .arg(QString::fromUtf8(key.data(), qsizetype(key.size()))));
        out.push_back(v);
    }
    return out;
}

// Copies the given text keys of a body into a record (absent keys untouched).
void mergeTexts(json::object &rec, const json::object &body, std::initializer_list<const char *> keys)
{
    for (const char *k : keys)
        if (auto v = optionalText(body, k))
            rec[k] = str(v->trimmed());
}

// An optional whole number of a body; absent or null leaves the record.
void mergeInt(json::object &rec, const json::object &body, const char *key)
{
    const auto it = body.find(key);
    if (it == body.end() || it->value().is_null())
        return;
    rec[key] = requireInt(body, key);
}

bool validDate(const QString &s) { return strictDate(s).isValid(); }

// The date fields of a record: empty, a date "YYYY-MM-DD", or such a date
// followed by an ISO time as the seeded records carry them.
void checkDates(const json::object &rec, std::initializer_list<const char *> keys)
{
    for (const char *k : keys) {
        const QString v = textOf(rec, k);
        if (v.isEmpty() || validDate(v))
            continue;
        if (v.size() > 10 && v[10] == QLatin1Char('T') && validDate(v.left(10)) &&
            QDateTime::fromString(v, Qt::ISODateWithMs).isValid())
            continue;
        fail(400, QStringLiteral("\"%1\" must be a date (YYYY-MM-DD).").arg(QString::fromLatin1(k)));
    }
}

// A small deterministic generator, so every start tells the same story.
struct Dice {
    quint32 state;
    explicit Dice(quint32 seed) : state(seed * 2654435761u + 12345u) {}
    quint32 next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    int below(int n) { return int(next() % quint32(n)); }
    template <typename T, std::size_t N> const T &pick(const std::array<T, N> &a)
    {
        return a[std::size_t(below(int(N)))];
    }
};

const std::array<const char *, 40> kFirst = {
    "Aarav",  "Vivaan",  "Aditya", "Vihaan", "Arnav",     "Reyansh", "Kabir", "Ishaan", "Rohan",  "Kiran",
    "Dev",    "Yash",    "Nikhil", "Rahul",  "Siddharth", "Varun",   "Harsh", "Manav",  "Tanmay", "Omkar",
    "Ananya", "Diya",    "Aadhya", "Saanvi", "Myra",      "Kavya",   "Isha",  "Riya",   "Sneha",  "Pooja",
    "Meghna", "Nandini", "Tara",   "Aditi",  "Shreya",    "Lakshmi", "Priya", "Zoya",   "Fatima", "Neha"};
const std::array<const char *, 24> kLast = {"Sharma", "Verma",  "Patil",    "Kulkarni",   "Deshpande", "Joshi",
                                            "Iyer",   "Menon",  "Nair",     "Reddy",      "Rao",       "Gupta",
                                            "Khan",   "Shaikh", "Pawar",    "Jadhav",     "Bhosale",   "Mehta",
                                            "Shah",   "Das",    "Banerjee", "Chatterjee", "Pillai",    "Fernandes"};
const std::array<const char *, 12> kSubjects = {
    "Mathematics", "Physics", "Chemistry", "Biology",          "English", "Hindi",
    "Marathi",     "History", "Geography", "Computer Science", "Art",     "Physical Education"};
const std::array<const char *, 8> kBlood = {"A+", "A-", "B+", "B-", "O+", "O-", "AB+", "AB-"};
const std::array<const char *, 6> kCategory = {"General", "OBC", "SC", "ST", "EWS", "Other"};
const std::array<const char *, 4> kModes = {"Cash", "UPI", "Card", "Bank transfer"};

// The first twenty first names are boys' names.
const char *genderOf(const QString &name)
{
    const QString first = name.section(QLatin1Char(' '), 0, 0);
    for (std::size_t i = 0; i < 20; ++i)
        if (first == QLatin1String(kFirst[i]))
            return "male";
    return "female";
}

QString nameAt(Dice &d)
{
    return QStringLiteral("%1 %2").arg(QString::fromUtf8(d.pick(kFirst)), QString::fromUtf8(d.pick(kLast)));
}

// "Aarav Sharma" -> "Aarav K. Sharma".
QString withInitial(const QString &name, Dice &d)
{
    return name.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ') + QChar(QLatin1Char(char('A' + d.below(26)))) +
           QStringLiteral(". ") + name.section(QLatin1Char(' '), 1);
}

QString handle(const QString &name) { return name.toLower().replace(QLatin1Char(' '), QLatin1Char('.')); }

// The class names of the roll: the grade names of the curriculum.
QString classOf(int gradeIndex) { return QString::fromUtf8(seed::kGrades[std::size_t(gradeIndex)]); }

// The number of a class: "Grade 7" and "7" give 7; 0 when it has none.
int gradeNo(const QString &className)
{
    const QString last = className.trimmed().section(QLatin1Char(' '), -1);
    bool numeric = false;
    const int n = last.toInt(&numeric);
    return numeric ? n : 0;
}

// "2025-2026" -> 2025.
int startYear(const QString &academicYear) { return academicYear.left(4).toInt(); }

// --- fee accounts -----------------------------------------------------------------

struct Term {
    QString name, startDate, dueDate, remarks, concession;
    qint64 amount = 0; // due on this term, after its concession
    bool paid = false;
    qint64 gross = 0; // the class's fee for the term, before any concession
};

struct Paid {
    QString date, mode, termName, note;
    qint64 amount = 0;
};

// Every figure follows from the terms and payments: the total is the terms'
// gross fees, the discount their concessions, the net what the terms ask.
// Payments never pass the net, so collected + balance = net.
struct Account {
    QList<Term> terms;
    QList<Paid> payments;
    qint64 credit = 0; // ad-hoc money not yet settling a whole term
};

// A concession on a term: the term asks that much less, never below zero.
void grantConcession(Term &t, const QString &kind, qint64 off)
{
    t.concession = kind;
    t.amount = std::max<qint64>(0, t.gross - off);
}

// The fee structure of a class for a year: four quarterly terms.
QList<Term> structureFor(const QString &className, const QString &year)
{
    const int y = startYear(year);
    if (y <= 0)
        return {};
    const qint64 quarter = 6000 + 750 * gradeNo(className);
    const auto d = [](int yy, int m, int dd) { return QDate(yy, m, dd).toString(Qt::ISODate); };
    return {
        {QStringLiteral("Term 1"),
         d(y, 6, 1),
         d(y, 6, 30),
         QStringLiteral("Includes admission kit"),
         {},
         quarter,
         false,
         quarter},
        {QStringLiteral("Term 2"), d(y, 9, 1), d(y, 9, 30), {}, {}, quarter, false, quarter},
        {QStringLiteral("Term 3"), d(y, 12, 1), d(y, 12, 31), {}, {}, quarter, false, quarter},
        {QStringLiteral("Term 4"),
         d(y + 1, 3, 1),
         d(y + 1, 3, 31),
         QStringLiteral("Includes exam fee"),
         {},
         quarter,
         false,
         quarter},
    };
}

// The next year's Grade 10 has no fee structure yet.
bool hasStructure(const QString &className, const QString &year)
{
    return !className.isEmpty() && !(year == QLatin1String(seed::kYears[1]) && gradeNo(className) == 10) &&
           !structureFor(className, year).isEmpty();
}

// Ad-hoc credit settles whole unpaid terms in due order.
void settle(Account &a)
{
    QList<Term *> open;
    for (Term &t : a.terms)
        if (!t.paid)
            open << &t;
    std::sort(open.begin(), open.end(), [](Term *x, Term *y) { return x->dueDate < y->dueDate; });
    for (Term *t : open) {
        if (a.credit < t->amount)
            break;
        a.credit -= t->amount;
        t->paid = true;
    }
}

// --- the roll -------------------------------------------------------------------

struct StudentRec {
    json::object rec;
    bool seeded = false; // has a generated academic history
    quint32 seed = 0;
    QHash<QString, Account> fees; // by academic year
};

struct Candidate {
    QString ilvaranId, name, email, phone, city, state, qualification;
    qint64 experienceYears = 0;
    QStringList subjects;
};

struct Roll {
    std::vector<json::object> staff;
    std::vector<StudentRec> students;
    QList<Candidate> candidates; // platform accounts not (yet) on a roll
    // The numbers of the last staff and student codes given: codes run on
    // and never come back after a removal.
    int lastStaffNo = 0;
    int lastStudentNo = 0;

    json::object *staffById(const QString &id)
    {
        for (auto &s : staff)
            if (textOf(s, "_id") == id)
                return &s;
        return nullptr;
    }
    StudentRec *studentById(const QString &id)
    {
        for (auto &s : students)
            if (textOf(s.rec, "_id") == id)
                return &s;
        return nullptr;
    }
};

struct RollData {
    QHash<QString, Roll> byInstitute; // by the institute user's id
};

json::object workEntry(State &st, const QString &inst, const QString &from, const QString &to,
                       std::initializer_list<std::pair<const char *, int>> subjects)
{
    json::array subs;
    for (const auto &[name, batches] : subjects)
        subs.push_back(json::object{{"subject", name}, {"batches", batches}});
    return {{"_id", str(st.newId(QStringLiteral("we")))},
            {"institutionName", str(inst)},
            {"fromYear", str(from)},
            {"toYear", str(to)},
            {"isCurrent", to.isEmpty()},
            {"subjects", std::move(subs)}};
}

const std::array<const char *, 16> kRoles = {
    "Principal", "Vice Principal",     "Head of Department", "Senior Teacher",
    "Teacher",   "Assistant Teacher",  "Lab Assistant",      "Librarian",
    "Counselor", "Physical Education", "Accountant",         "Office Administrator",
    "Clerk",     "Receptionist",       "Support Staff",      "Other"};

// The department of a curriculum subject.
const char *departmentOf(std::string_view subject)
{
    if (subject == "Mathematics")
        return "Mathematics";
    if (subject == "Science")
        return "Science";
    if (subject == "English" || subject == "Hindi")
        return "Languages";
    if (subject == "Social Studies")
        return "Humanities";
    return "Co-curricular";
}

// A curriculum teacher heads the department of its subject when it is the
// first to teach it.
const char *teacherRole(std::size_t index)
{
    const std::string_view subject = seed::kTeachers[index].subjects[0];
    if (subject == "Physical Education")
        return "Physical Education";
    bool first = subject != "Art";
    for (std::size_t i = 0; i < index; ++i)
        first = first && subject != seed::kTeachers[i].subjects[0];
    return first ? "Head of Department" : index % 3 == 0 ? "Senior Teacher" : "Teacher";
}

// The n-th staff record. The first ones are the curriculum's teachers
// (teacher given); the others are mostly teaching up to the thirtieth, then
// support the school.
json::object makeStaff(State &st, Dice &d, int n, const QString &name, const QString &ilvaranId,
                       const seed::Teacher *teacher = nullptr)
{
    const QString inst = QString::fromUtf8(seed::kInstituteName);
    const char *role = teacher                            ? teacherRole(std::size_t(teacher - seed::kTeachers.data()))
                       : n == int(seed::kTeachers.size()) ? "Principal"
                       : n == int(seed::kTeachers.size()) + 1 ? "Vice Principal"
                       : n < 30                               ? (n % 3 == 0   ? "Senior Teacher"
                                                                 : n % 5 == 0 ? "Assistant Teacher"
                                                                              : "Teacher")
                                                              : kRoles[std::size_t(seed::supportRole(n))];
    const bool teaching = teacher || seed::staffTeaches(n);
    const bool leaver = teacher && std::string_view(teacher->id) == seed::kLeaver;
    const bool active = teacher ? !leaver : n % 13 != 12;
    const int joinYear = 2008 + d.below(18);
    const int exp = (2026 - joinYear) + d.below(8);

    json::array subjects, grades, departments;
    if (teacher) {
        for (const char *sub : teacher->subjects)
            if (sub)
                subjects.push_back(sub);
        for (int g = teacher->fromGrade; g <= teacher->toGrade; ++g)
            grades.push_back(seed::kGrades[std::size_t(g - 1)]);
        departments.push_back(departmentOf(teacher->subjects[0]));
    } else if (teaching) {
        const char *main = kSubjects[std::size_t(n % int(kSubjects.size()))];
        subjects.push_back(main);
        if (n % 2 == 0)
            subjects.push_back(kSubjects[std::size_t((n + 3) % int(kSubjects.size()))]);
        for (int g = n % 5; g < int(seed::kGrades.size()); g += 3)
            grades.push_back(seed::kGrades[std::size_t(g)]);
        departments.push_back(n % 4 == 0   ? "Science"
                              : n % 4 == 1 ? "Languages"
                              : n % 4 == 2 ? "Humanities"
                                           : "Mathematics");
    }
    const qint64 salary = teaching ? 32000 + 1500 * (exp % 12) : 18000 + 1000 * (exp % 8);

    // Salary credits: every month from June of the current year until last month.
    // The teacher who left is credited until her last month.
    json::array credits;
    if (active || leaver) {
        const QDate now = QDate::currentDate();
        const QDate end = leaver ? strictDate(QString::fromUtf8(seed::kLeaverExit)).addDays(1) : now;
        QDate m(startYear(QString::fromUtf8(seed::kCurrentYear)), 6, 1);
        int i = 0;
        // The large roll's further members keep their first three months.
        const int months = n < seed::kStaff ? 24 : 3;
        while (m < QDate(end.year(), end.month(), 1) && i < months) {
            const bool last = m.addMonths(1) >= QDate(end.year(), end.month(), 1);
            const bool pending = last && n % 4 == 0 && !leaver;
            credits.push_back(json::object{
                {"_id", str(st.newId(QStringLiteral("sc")))},
                {"month", m.month()},
                {"year", m.year()},
                {"amount", salary},
                {"creditedOn", pending ? json::value(nullptr) : json::value(str(m.addMonths(1).toString(Qt::ISODate)))},
                {"mode", pending ? "" : "Bank transfer"},
                {"status", pending ? "pending" : "paid"},
                {"remarks", m.month() == 10 ? "Includes festival bonus" : ""}});
            m = m.addMonths(1);
            ++i;
        }
    }

    json::array work, activities, achievements;
    if (teaching) {
        work.push_back(workEntry(st, inst, QString::number(joinYear), {},
                                 {{subjects.empty() ? "Mathematics" : subjects[0].as_string().c_str(), 1 + n % 3},
                                  {"Remedial classes", n % 2}}));
        if (n % 3 != 2)
            work.push_back(workEntry(st, QStringLiteral("Riverside Academy"), QString::number(joinYear - 4),
                                     QString::number(joinYear), {{"Mathematics", 2}, {"Science", 1}}));
        if (n % 4 == 1)
            activities.push_back(json::object{{"_id", str(st.newId(QStringLiteral("ec")))},
                                              {"activity", "Chess club"},
                                              {"category", "Games"},
                                              {"role", "Coach"},
                                              {"institutionName", str(inst)}});
        if (n % 5 == 2)
            achievements.push_back(json::object{{"_id", str(st.newId(QStringLiteral("ac")))},
                                                {"title", "Best teacher award"},
                                                {"category", "Teaching"},
                                                {"level", "District"},
                                                {"year", str(QString::number(2015 + n % 10))},
                                                {"description", "For the science fair mentoring programme."}});
    }

    Dice p(quint32(n) + 991);
    json::object o;
    o["_id"] = teacher ? json::value(teacher->id) : json::value(str(st.newId(QStringLiteral("stf"))));
    o["staffId"] = str(QStringLiteral("OAK-S-%1").arg(n + 1, 3, 10, QLatin1Char('0')));
    o["fullName"] = str(name);
    o["email"] = str(handle(name) + QStringLiteral("@oakvantry.example"));
    o["phone"] = str(QStringLiteral("+91 98%1").arg(20000000 + int(p.next() % 7999999)));
    o["gender"] = genderOf(name);
    o["dateOfBirth"] = str(QDate(joinYear - 25 - d.below(10), 1 + d.below(12), 1 + d.below(28)).toString(Qt::ISODate) +
                           QStringLiteral("T00:00:00.000Z"));
    o["role"] = role;
    o["employeeType"] = teaching ? "teaching" : "non-teaching";
    o["department"] = departments.empty() ? json::value("Administration") : departments[0];
    o["qualification"] = teaching ? (n % 3 ? "M.Sc, B.Ed" : "M.A, B.Ed") : "B.Com";
    o["joiningDate"] = str(QDate(joinYear, 6, 1 + n % 20).toString(Qt::ISODate));
    o["exitDate"] = active ? json::value(nullptr) : leaver ? json::value(seed::kLeaverExit) : json::value("2026-03-31");
    o["address"] = str(QStringLiteral("%1 MG Road").arg(10 + n));
    o["city"] = seed::kCity;
    o["state"] = seed::kState;
    o["pincode"] = str(QString::number(411001 + n % 40));
    o["emergencyContact"] = str(QStringLiteral("+91 97%1").arg(30000000 + int(p.next() % 6999999)));
    o["notes"] = n % 7 == 0 ? "Prefers morning periods." : "";
    o["status"] = active ? "active" : "inactive";
    o["departments"] = std::move(departments);
    o["grades"] = std::move(grades);
    o["subjects"] = std::move(subjects);
    o["experienceYears"] = exp;
    o["account"] =
        ilvaranId.isEmpty() ? json::value(nullptr) : json::value(json::object{{"ilvaranId", str(ilvaranId)}});
    o["ilvaranId"] = str(ilvaranId);
    o["monthlySalary"] = salary;
    o["photo"] = nullptr;
    o["salaryCredits"] = std::move(credits);
    o["workExperience"] = std::move(work);
    o["extraCurricular"] = std::move(activities);
    o["achievements"] = std::move(achievements);
    return o;
}

json::object makeStudent(State &st, Dice &d, int n, const QString &name, const QString &ilvaranId, const QString &year,
                         const QString &className, const QString &section, bool active)
{
    const int y = startYear(year);
    const int age = 5 + gradeNo(className);
    const int admitted = std::max(2012, y - d.below(std::max(1, gradeNo(className))));
    json::object o;
    o["_id"] = str(st.newId(QStringLiteral("stu")));
    o["instituteId"] = str(QStringLiteral("OAK-%1").arg(n + 1, 5, 10, QLatin1Char('0')));
    o["ilvaranId"] = str(ilvaranId.isEmpty() ? QStringLiteral("%1%2").arg(handle(name)).arg(1000 + n) : ilvaranId);
    o["fullName"] = str(name);
    o["rollNo"] = str(QString::number(1 + n % 40));
    o["email"] = n % 3 ? json::value(str(handle(name) + QStringLiteral("%1@mail.example").arg(n))) : json::value("");
    o["phone"] = str(QStringLiteral("+91 99%1").arg(10000000 + int(d.next() % 8999999)));
    o["gender"] = genderOf(name);
    o["dateOfBirth"] =
        str(QDate(y - age, 1 + d.below(12), 1 + d.below(28)).toString(Qt::ISODate) + QStringLiteral("T00:00:00.000Z"));
    o["bloodGroup"] = n % 9 == 0 ? "" : d.pick(kBlood);
    o["category"] = n % 11 == 0 ? "" : d.pick(kCategory);
    o["className"] = str(className);
    o["section"] = str(section);
    o["academicYear"] = str(year);
    o["admissionDate"] = str(QDate(admitted, 6, 2).toString(Qt::ISODate));
    o["exitDate"] = active ? json::value(nullptr) : json::value(str(QDate(y + 1, 3, 31).toString(Qt::ISODate)));
    o["previousSchool"] = admitted > 2014 && n % 4 == 0 ? "Little Flower School" : "";
    const QString last = name.section(QLatin1Char(' '), 1);
    o["fatherName"] = str(QString::fromUtf8(d.pick(kFirst)) + QLatin1Char(' ') + last);
    o["motherName"] = str(QString::fromUtf8(d.pick(kFirst)) + QLatin1Char(' ') + last);
    o["guardianName"] = "";
    o["guardianPhone"] = str(QStringLiteral("+91 98%1").arg(10000000 + int(d.next() % 8999999)));
    o["emergencyContact"] = "";
    o["address"] = str(QStringLiteral("%1 Lakeview Road").arg(1 + n % 200));
    o["city"] = seed::kCity;
    o["state"] = seed::kState;
    o["pincode"] = str(QString::number(411001 + n % 50));
    o["notes"] = n % 17 == 0 ? "Asthma: inhaler in the school bag." : "";
    o["status"] = active ? "active" : "inactive";
    o["aadhaar"] =
        n % 5 == 0
            ? json::value("")
            : json::value(str(QStringLiteral("%1").arg(qint64(400000000000LL + qint64(d.next()) * 7 % 99999999999LL))));
    o["nationality"] = "Indian";
    o["photo"] = nullptr;
    o["account"] = json::object{{"ilvaranId", o["ilvaranId"]}};
    return o;
}

// A seeded account: quarterly terms, some concessions and the payments so far.
Account seededAccount(Dice &d, const QString &className, const QString &year, int n)
{
    Account a;
    a.terms = structureFor(className, year);
    if (n % 19 == 0) {
        grantConcession(a.terms[1], QStringLiteral("merit"), a.terms[1].gross / 2);
        a.terms[1].remarks = QStringLiteral("Merit scholarship");
    } else if (n % 23 == 0) {
        grantConcession(a.terms[0], QStringLiteral("quota"), 1500);
    } else if (n % 29 == 0) {
        grantConcession(a.terms[2], QStringLiteral("special"), 1000);
    }
    const QString now = today();
    for (Term &t : a.terms) {
        if (t.startDate > now)
            break;
        // Most families pay by the due date; some fall behind.
        if (d.below(10) < 7) {
            t.paid = true;
            const QString day = t.dueDate.left(8) + QStringLiteral("1%1").arg(d.below(9));
            a.payments.push_back({std::min(day, now), QString::fromUtf8(d.pick(kModes)), t.name, {}, t.amount});
        }
    }
    return a;
}

// Pays one term of a seeded account, on its due date or today when that is later.
void payTerm(Account &a, Term &t, const QString &mode)
{
    t.paid = true;
    a.payments.push_back({std::min(t.dueDate, today()), mode, t.name, {}, t.amount});
}

// A seeded account behind on its first term: that term is open again.
void unpayFirstTerm(Account &a)
{
    if (a.terms.isEmpty())
        return;
    Term &first = a.terms[0];
    first.paid = false;
    a.payments.removeIf([&](const Paid &p) { return p.termName == first.name; });
}

// A seeded account paid in full, the terms not yet due paid in advance.
void payInFull(Account &a)
{
    for (Term &t : a.terms)
        if (!t.paid)
            payTerm(a, t, QStringLiteral("Bank transfer"));
}

json::object academicsFor(const StudentRec &s)
{
    json::array institutions, coaching;
    if (s.seeded) {
        Dice d(s.seed + 7);
        const int grade = std::max(1, gradeNo(textOf(s.rec, "className")));
        const auto gradeName = [](int g) {
            return g >= 1 && g <= int(seed::kGrades.size()) ? QString::fromUtf8(seed::kGrades[std::size_t(g - 1)])
                                                            : QString::number(g);
        };
        const int y = startYear(textOf(s.rec, "academicYear"));
        const auto exam = [&d](const char *name, int count) {
            json::array subs;
            for (int i = 0; i < count; ++i) {
                const int max = i == 0 ? 100 : 50;
                subs.push_back(json::object{{"subject", kSubjects[std::size_t(i)]},
                                            {"marks", max / 2 + d.below(max / 2 + 1)},
                                            {"maxMarks", max}});
            }
            return json::object{{"name", name}, {"subjects", std::move(subs)}};
        };
        json::array here;
        for (int g = std::max(1, grade - 2); g < grade; ++g) {
            const int yy = y - (grade - g);
            here.push_back(json::object{{"grade", str(gradeName(g))},
                                        {"academicYear", str(QStringLiteral("%1-%2").arg(yy).arg(yy + 1))},
                                        {"exams", json::array{exam("Mid-term", 4), exam("Final", 5)}}});
        }
        here.push_back(json::object{{"grade", str(gradeName(grade))},
                                    {"academicYear", str(textOf(s.rec, "academicYear"))},
                                    {"exams", json::array{exam("Unit test 1", 3)}}});
        institutions.push_back(json::object{{"institutionName", seed::kInstituteName},
                                            {"isCurrent", textOf(s.rec, "status") == QLatin1String("active")},
                                            {"records", std::move(here)}});
        if (s.seed % 4 == 0)
            institutions.push_back(json::object{
                {"institutionName", "Little Flower School"},
                {"isCurrent", false},
                {"records",
                 json::array{json::object{{"grade", "1"}, {"academicYear", "2015-2016"}, {"exams", json::array{}}}}}});
        if (s.seed % 6 == 0)
            coaching.push_back(
                json::object{{"institutionName", "Bright Minds Coaching"},
                             {"isCurrent", true},
                             {"records", json::array{json::object{{"grade", str(gradeName(grade))},
                                                                  {"academicYear", str(textOf(s.rec, "academicYear"))},
                                                                  {"exams", json::array{exam("Olympiad mock", 2)}}}}}});
    }
    return {{"institutions", std::move(institutions)}, {"coaching", std::move(coaching)}};
}

void seedRoll(State &st, Roll &roll)
{
    Dice d(42);
    // Staff: the curriculum's teachers first (the demo trainer among them),
    // then the rest under names of their own.
    const auto platformId = [](int n) { return n % 3 ? QString() : QStringLiteral("ILV-TR-%1").arg(21000 + n); };
    QSet<QString> names;
    const int staffCount = seed::staffCount(st.large());
    for (int n = 0; n < staffCount; ++n) {
        if (n < int(seed::kTeachers.size())) {
            const seed::Teacher &t = seed::kTeachers[std::size_t(n)];
            const QString name = QString::fromUtf8(t.name);
            const bool trainer = name == QLatin1String(seed::kTrainerName);
            names.insert(name);
            roll.staff.push_back(
                makeStaff(st, d, n, name, trainer ? QString::fromUtf8(seed::kTrainerIlvaranId) : platformId(n), &t));
            continue;
        }
        // Past the plain names' few hundred pairs, a middle initial.
        QString name = nameAt(d);
        for (int tries = 0; names.contains(name); ++tries)
            name = tries < 20 ? nameAt(d) : withInitial(nameAt(d), d);
        names.insert(name);
        roll.staff.push_back(makeStaff(st, d, n, name, platformId(n)));
    }

    // Students across the years: most in the current one, the rest enrolled
    // for the next; a few have left.
    const int total = st.large() ? seed::kLargeStudents : 300;
    const int current = total * 6 / 10;
    // The current year's students fill the grades and sections of its year
    // tree in turn; the next year's are spread over the whole curriculum.
    QList<std::pair<int, QString>> places;
    for (int g = 0; g < seed::kSeatedGrades; ++g)
        for (int k = 0; k < seed::currentSections(g); ++k)
            places.push_back({g, QString::fromUtf8(seed::kSections[std::size_t(k)])});
    QHash<QString, int> inClass; // "year|class" -> students seeded there so far
    roll.students.reserve(std::size_t(total));
    for (int n = 0; n < total; ++n) {
        const QString year = QString::fromUtf8(n < current ? seed::kYears[0] : seed::kYears[1]);
        int g = n % int(seed::kGrades.size());
        QString section = QString::fromUtf8(
            seed::kSections[std::size_t((n / int(seed::kGrades.size())) % int(seed::kSections.size()))]);
        if (n < current)
            std::tie(g, section) = places[n % places.size()];
        const bool active = n % 31 != 30;
        QString name = nameAt(d);
        QString ilv;
        if (n == 7) {
            name = QString::fromUtf8(seed::kStudentName);
            ilv = QString::fromUtf8(seed::kStudentIlvaranId);
            g = seed::kStudentGrade;
            section = QString::fromUtf8(seed::kStudentSection);
        }
        const QString cls = classOf(g);
        StudentRec s;
        s.rec = makeStudent(st, d, n, name, ilv, year, cls, section, active);
        s.seeded = true;
        s.seed = quint32(n);
        // Grade 10 of the next year has no fee structure yet.
        if (hasStructure(cls, year)) {
            Account a = seededAccount(d, cls, year, n);
            // Each class shows both ends: its first student is behind on the
            // first term, its second has paid the year in full. The demo
            // student has paid his first term.
            const int k = n == 7 ? -1 : inClass[year + QLatin1Char('|') + cls]++;
            if (k == 0)
                unpayFirstTerm(a);
            else if (k == 1)
                payInFull(a);
            else if (n == 7 && !a.terms.isEmpty() && !a.terms[0].paid)
                payTerm(a, a.terms[0], QStringLiteral("UPI"));
            s.fees.insert(year, std::move(a));
        }
        roll.students.push_back(std::move(s));
    }

    roll.lastStaffNo = staffCount;
    roll.lastStudentNo = total;

    // Platform accounts not on the rolls, for the add flows.
    for (int i = 0; i < 6; ++i) {
        Candidate c;
        c.name = nameAt(d);
        c.ilvaranId =
            i < 3 ? QStringLiteral("ILV-TR-%1").arg(20002 + i) : QStringLiteral("ILV-ST-%1").arg(30002 + i - 3);
        c.email = handle(c.name) + QStringLiteral("@mail.example");
        c.phone = i % 2 ? QStringLiteral("+91 90000 1000%1").arg(i) : QString();
        c.city = i == 1 ? QString() : QString::fromUtf8(seed::kCity);
        c.state = QString::fromUtf8(seed::kState);
        if (i < 3) {
            c.qualification = QStringLiteral("M.Sc, B.Ed");
            c.experienceYears = i * 4;
            c.subjects = {QString::fromUtf8(kSubjects[std::size_t(i)]),
                          QString::fromUtf8(kSubjects[std::size_t(i + 4)])};
        }
        roll.candidates << c;
    }
}

Roll &rollOf(Standin &s, const User &institute)
{
    auto &data = s.state().slot<RollData>().byInstitute;
    auto it = data.find(institute.id);
    if (it == data.end()) {
        it = data.insert(institute.id, Roll{});
        if (institute.email == QLatin1String(seed::kInstituteEmail))
            seedRoll(s.state(), *it);
    }
    return *it;
}

// The account a look-up finds: a candidate, or a platform user.
std::optional<Candidate> findAccount(Standin &s, Roll &roll, const QString &ilvaranId)
{
    for (const Candidate &c : roll.candidates)
        if (c.ilvaranId.compare(ilvaranId, Qt::CaseInsensitive) == 0)
            return c;
    for (const User &u : s.state().users())
        if (!u.ilvaranId.isEmpty() && u.ilvaranId.compare(ilvaranId, Qt::CaseInsensitive) == 0) {
            Candidate c;
            c.ilvaranId = u.ilvaranId;
            c.name = u.name;
            c.email = u.email;
            return c;
        }
    // Seeded members who sign in on the platform too.
    for (const json::object &m : roll.staff)
        if (textOf(m, "ilvaranId").compare(ilvaranId, Qt::CaseInsensitive) == 0 && !ilvaranId.isEmpty())
            return Candidate{textOf(m, "ilvaranId"),
                             textOf(m, "fullName"),
                             textOf(m, "email"),
                             textOf(m, "phone"),
                             textOf(m, "city"),
                             textOf(m, "state"),
                             textOf(m, "qualification"),
                             0,
                             {}};
    for (const StudentRec &r : roll.students)
        if (textOf(r.rec, "ilvaranId").compare(ilvaranId, Qt::CaseInsensitive) == 0)
            return Candidate{textOf(r.rec, "ilvaranId"),
                             textOf(r.rec, "fullName"),
                             textOf(r.rec, "email"),
                             textOf(r.rec, "phone"),
                             textOf(r.rec, "city"),
                             textOf(r.rec, "state"),
                             {},
                             0,
                             {}};
    return std::nullopt;
}

QString lookupId(const Request &req)
{
    const QString id = req.queryValue(QStringLiteral("ilvaranId")).value_or(QString()).trimmed();
    if (id.isEmpty())
        fail(400, QStringLiteral("Enter an ilvaran id."));
    return id;
}

// --- fee rows ---------------------------------------------------------------------

// 250000 -> "₹2,50,000", grouped the Indian way.
QString rupees(qint64 amount)
{
    QString digits = QString::number(std::abs(amount));
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype left = n - i;
        if (i > 0 && (left == 3 || (left > 3 && (left - 3) % 2 == 0)))
            out += QLatin1Char(',');
        out += digits[i];
    }
    return (amount < 0 ? QStringLiteral("-\u20b9") : QStringLiteral("\u20b9")) + out;
}

struct RowFigures {
    qint64 total = 0, discount = 0, net = 0, paid = 0, balance = 0, overdueAmount = 0;
    QString status;
};

RowFigures figures(const Account &a)
{
    RowFigures f;
    for (const Term &t : a.terms) {
        f.total += t.gross;
        f.net += t.amount;
    }
    f.discount = f.total - f.net;
    for (const Paid &p : a.payments)
        f.paid += p.amount;
    f.balance = f.net - f.paid;
    const QString now = today();
    for (const Term &t : a.terms)
        if (!t.paid && !t.dueDate.isEmpty() && t.dueDate < now)
            f.overdueAmount += t.amount;
    f.overdueAmount = std::min(f.overdueAmount, f.balance);
    if (a.terms.isEmpty())
        f.status = QStringLiteral("no-fee");
    else if (f.balance == 0)
        f.status = QStringLiteral("paid");
    else if (f.overdueAmount > 0)
        f.status = QStringLiteral("overdue");
    else
        f.status = QStringLiteral("pending");
    return f;
}

json::object feeRow(const StudentRec &s, const QString &year, const Account &a)
{
    const RowFigures f = figures(a);
    const Term *next = nullptr;
    for (const Term &t : a.terms)
        if (!t.paid && (!next || t.dueDate < next->dueDate))
            next = &t;
    json::array terms, payments;
    for (const Term &t : a.terms)
        terms.push_back(json::object{{"name", str(t.name)},
                                     {"startDate", str(t.startDate)},
                                     {"dueDate", str(t.dueDate)},
                                     {"remarks", str(t.remarks)},
                                     {"concession", str(t.concession)},
                                     {"amount", t.amount},
                                     {"paid", t.paid}});
    for (const Paid &p : a.payments)
        payments.push_back(json::object{{"date", str(p.date + QStringLiteral("T10:00:00.000Z"))},
                                        {"mode", str(p.mode)},
                                        {"termName", str(p.termName)},
                                        {"amount", p.amount},
                                        {"note", str(p.note)}});
    json::object o;
    o["_id"] = s.rec.at("_id");
    o["fullName"] = s.rec.at("fullName");
    o["instituteId"] = s.rec.at("instituteId");
    o["rollNo"] = s.rec.at("rollNo");
    o["className"] = s.rec.at("className");
    o["section"] = s.rec.at("section");
    o["academicYear"] = str(year);
    o["status"] = str(f.status);
    o["totalFee"] = f.total;
    o["discount"] = f.discount;
    o["net"] = f.net;
    o["paid"] = f.paid;
    o["balance"] = f.balance;
    o["nextDue"] = next && f.balance > 0 ? std::min(next->amount, f.balance) : 0;
    o["nextDueDate"] = next && f.balance > 0 ? json::value(str(next->dueDate)) : json::value(nullptr);
    o["terms"] = std::move(terms);
    o["payments"] = std::move(payments);
    return o;
}

// The fee rows of a year (every student's own year without one) and their
// sums, as "/students/fees" answers them and the admin panel counts them.
struct FeeRoll {
    json::array rows;
    qint64 students = 0, net = 0, collected = 0, balance = 0, overdueAmount = 0, paid = 0, pending = 0, overdue = 0;
};

FeeRoll feeRoll(const Roll &roll, const QString &q, const std::optional<QString> &cls,
                const std::optional<QString> &year, const std::optional<QString> &section)
{
    FeeRoll out;
    for (const StudentRec &r : roll.students) {
        const json::object &o = r.rec;
        if ((cls && textOf(o, "className") != *cls) || (section && textOf(o, "section") != *section))
            continue;
        if (!q.isEmpty() && !(containsCi(textOf(o, "fullName"), q) || containsCi(textOf(o, "instituteId"), q) ||
                              textOf(o, "rollNo") == q))
            continue;
        const QString y = year ? *year : textOf(o, "academicYear");
        if (year && textOf(o, "academicYear") != y && !r.fees.contains(y))
            continue;
        // A student without an account yet owes the class's structure.
        Account fresh;
        if (textOf(o, "academicYear") == y && hasStructure(textOf(o, "className"), y))
            fresh.terms = structureFor(textOf(o, "className"), y);
        const auto it = r.fees.constFind(y);
        const Account &a = it == r.fees.constEnd() ? fresh : *it;
        const RowFigures f = figures(a);
        out.net += f.net;
        out.collected += f.paid;
        out.balance += f.balance;
        out.overdueAmount += f.overdueAmount;
        out.paid += f.status == QLatin1String("paid");
        out.pending += f.balance > 0;
        out.overdue += f.status == QLatin1String("overdue");
        out.rows.push_back(feeRow(r, y, a));
    }
    out.students = qint64(out.rows.size());
    return out;
}

// The account of a student for a year; the class's structure when the
// student has none yet.
Account &accountFor(StudentRec &s, const QString &year)
{
    auto it = s.fees.find(year);
    if (it == s.fees.end()) {
        const QString cls = textOf(s.rec, "className");
        if (year != textOf(s.rec, "academicYear") || !hasStructure(cls, year))
            fail(404, QStringLiteral("No fee structure for this class and year."));
        it = s.fees.insert(year, Account{structureFor(cls, year), {}, 0});
    }
    return *it;
}

StudentRec &studentOr404(Roll &roll, const QString &id)
{
    StudentRec *s = roll.studentById(id);
    if (!s)
        fail(404, QStringLiteral("Student not found."));
    return *s;
}

json::object &staffOr404(Roll &roll, const QString &id)
{
    json::object *m = roll.staffById(id);
    if (!m)
        fail(404, QStringLiteral("Staff member not found."));
    return *m;
}

Response staffReply(const json::object &m, int status = 200) { return ok(json::object{{"staff", m}}, status); }
Response studentReply(const json::object &s, int status = 200) { return ok(json::object{{"student", s}}, status); }

const std::initializer_list<const char *> kStaffTexts = {
    "fullName", "role",          "employeeType", "gender",           "status",   "email",
    "phone",    "qualification", "dateOfBirth",  "joiningDate",      "exitDate", "address",
    "city",     "state",         "pincode",      "emergencyContact", "notes",    "department"};

const std::initializer_list<const char *> kStudentTexts = {
    "fullName",       "rollNo",     "className",  "section",      "academicYear",  "gender",           "category",
    "bloodGroup",     "status",     "email",      "phone",        "dateOfBirth",   "admissionDate",    "exitDate",
    "previousSchool", "fatherName", "motherName", "guardianName", "guardianPhone", "emergencyContact", "address",
    "city",           "state",      "pincode",    "notes",        "aadhaar"};

const std::initializer_list<const char *> kStaffDates = {"dateOfBirth", "joiningDate", "exitDate"};
const std::initializer_list<const char *> kStudentDates = {"dateOfBirth", "admissionDate", "exitDate"};

void checkStaffValues(const json::object &m)
{
    const QString type = textOf(m, "employeeType");
    if (type != QLatin1String("teaching") && type != QLatin1String("non-teaching"))
        fail(400, QStringLiteral("Staff type must be teaching or non-teaching."));
    const QString status = textOf(m, "status");
    if (status != QLatin1String("active") && status != QLatin1String("inactive"))
        fail(400, QStringLiteral("Status must be active or inactive."));
}

// A change to a roll, in the activity log.
void logChange(Standin &s, const User &me, const char *area, const char *action, const QString &summary,
               const char *kind, const QString &label, json::object details = {})
{
    recordChange(s, me,
                 {QString::fromLatin1(area), QString::fromLatin1(action), summary, QString::fromLatin1(kind), label,
                  std::move(details)});
}

// Facts of a person the log names without their value.
bool privateKey(std::string_view key)
{
    for (std::string_view k :
         {"aadhaar", "phone", "email", "address", "emergencyContact", "guardianPhone", "dateOfBirth", "pincode"})
        if (key == k)
            return true;
    return false;
}

// What an edit changed: each key whose value differs, with its new value.
json::object changesOf(const json::object &before, const json::object &after)
{
    json::object out;
    for (const auto &kv : after) {
        const auto it = before.find(kv.key());
        if (it != before.end() && it->value() == kv.value())
            continue;
        out[kv.key()] = privateKey(kv.key()) ? json::value("changed") : kv.value();
    }
    return out;
}

// History entries of a member: add and remove; `what` names one ("an achievement").
void historyRoutes(Standin &s, const QString &sub, const char *key, const char *prefix, const char *what,
                   std::function<json::object(const json::object &)> build)
{
    s.post(QStringLiteral("/staff/:id/") + sub, [&s, key, prefix, what, build](Request &req) {
        const User &me = s.requireInstitute(req);
        Roll &roll = rollOf(s, me);
        json::object &m = staffOr404(roll, req.param(QStringLiteral("id")));
        json::object entry;
        entry["_id"] = str(s.state().newId(QString::fromLatin1(prefix)));
        for (const auto &kv : build(bodyObject(req)))
            entry[kv.key()] = kv.value();
        json::object details = entry;
        details.erase("_id");
        json::value &list = m[key];
        if (!list.is_array())
            list = json::array{};
        list.as_array().push_back(std::move(entry));
        const QString name = textOf(m, "fullName");
        logChange(s, me, "trainers", "added",
                  QStringLiteral("Added %1 to %2\u2019s record").arg(QString::fromLatin1(what), name), "staff", name,
                  std::move(details));
        return staffReply(m, 201);
    });
    s.del(QStringLiteral("/staff/:id/") + sub + QStringLiteral("/:entry"), [&s, key, what](Request &req) {
        const User &me = s.requireInstitute(req);
        Roll &roll = rollOf(s, me);
        json::object &m = staffOr404(roll, req.param(QStringLiteral("id")));
        json::array &list = m[key].as_array();
        const QString entry = req.param(QStringLiteral("entry"));
        const auto it = std::find_if(list.begin(), list.end(), [&](const json::value &v) {
            return v.is_object() && textOf(v.as_object(), "_id") == entry;
        });
        if (it == list.end())
            fail(404, QStringLiteral("Entry not found."));
        json::object details = it->as_object();
        details.erase("_id");
        list.erase(it);
        const QString name = textOf(m, "fullName");
        logChange(s, me, "trainers", "removed",
                  QStringLiteral("Removed %1 from %2\u2019s record").arg(QString::fromLatin1(what), name), "staff",
                  name, std::move(details));
        return staffReply(m);
    });
}

} // namespace

namespace {

RollStudent rollStudent(const StudentRec &r)
{
    return {textOf(r.rec, "_id"),          textOf(r.rec, "instituteId"), textOf(r.rec, "fullName"),
            textOf(r.rec, "rollNo"),       textOf(r.rec, "gender"),      textOf(r.rec, "status"),
            textOf(r.rec, "academicYear"), textOf(r.rec, "className"),   textOf(r.rec, "section")};
}

} // namespace

QList<RollStudent> rollStudents(Standin &s, const User &institute)
{
    QList<RollStudent> out;
    for (const StudentRec &r : rollOf(s, institute).students)
        out.push_back(rollStudent(r));
    return out;
}

QList<RollStudent> rollStudents(Standin &s, const User &institute, const QString &year)
{
    QList<RollStudent> out;
    for (const StudentRec &r : rollOf(s, institute).students)
        if (textOf(r.rec, "academicYear") == year)
            out.push_back(rollStudent(r));
    return out;
}

void moveRollStudents(Standin &s, const User &institute, const QString &year, const QString &className,
                      const QList<std::pair<QString, QString>> &idToSection)
{
    QHash<QString, QString> moves;
    for (const auto &[id, section] : idToSection)
        moves.insert(id, section);
    for (StudentRec &r : rollOf(s, institute).students) {
        if (textOf(r.rec, "academicYear") != year || textOf(r.rec, "className") != className)
            continue;
        if (const auto it = moves.constFind(textOf(r.rec, "_id")); it != moves.constEnd())
            r.rec["section"] = str(*it);
    }
}

std::optional<QString> rollStaffName(Standin &s, const User &institute, const QString &id)
{
    if (const json::object *m = rollOf(s, institute).staffById(id))
        return textOf(*m, "fullName");
    return std::nullopt;
}

bool rollStaffActive(Standin &s, const User &institute, const QString &id)
{
    const json::object *m = rollOf(s, institute).staffById(id);
    return m && textOf(*m, "status") == QLatin1String("active");
}

StaffCounts staffCounts(Standin &s, const User &institute)
{
    StaffCounts c;
    for (const json::object &m : rollOf(s, institute).staff) {
        ++c.staff;
        (textOf(m, "employeeType") == QLatin1String("teaching") ? c.teaching : c.nonTeaching) += 1;
        const auto account = m.find("account");
        c.linked += account != m.end() && !account->value().is_null();
    }
    return c;
}

int alumniCount(Standin &s, const User &institute)
{
    int n = 0;
    for (const StudentRec &r : rollOf(s, institute).students)
        n += textOf(r.rec, "status") == QLatin1String("inactive");
    return n;
}

QList<RollMember> payroll(Standin &s, const User &institute, int year, int month)
{
    QList<RollMember> out;
    for (const json::object &m : rollOf(s, institute).staff) {
        if (textOf(m, "status") != QLatin1String("active"))
            continue;
        RollMember e{textOf(m, "_id"), textOf(m, "staffId"), textOf(m, "fullName"), textOf(m, "role"), 0, {}};
        if (const auto it = m.find("monthlySalary"); it != m.end() && it->value().is_int64())
            e.monthlySalary = it->value().as_int64();
        if (const auto it = m.find("salaryCredits"); it != m.end() && it->value().is_array())
            for (const json::value &c : it->value().as_array())
                if (c.is_object() && c.as_object().at("year") == year && c.as_object().at("month") == month)
                    e.monthStatus = textOf(c.as_object(), "status");
        out.push_back(std::move(e));
    }
    return out;
}

std::pair<int, int> lastPayrollMonth(Standin &s, const User &institute)
{
    std::pair<int, int> last{0, 0};
    for (const json::object &m : rollOf(s, institute).staff)
        if (const auto it = m.find("salaryCredits"); it != m.end() && it->value().is_array())
            for (const json::value &c : it->value().as_array()) {
                if (!c.is_object())
                    continue;
                const json::object &o = c.as_object();
                const std::pair<int, int> at{int(o.at("year").to_number<std::int64_t>()),
                                             int(o.at("month").to_number<std::int64_t>())};
                last = std::max(last, at);
            }
    return last;
}

FeeTotals feeTotals(Standin &s, const User &institute, const QString &year)
{
    const FeeRoll roll = feeRoll(rollOf(s, institute), {}, {}, year, {});
    return {roll.students, roll.paid, roll.net, roll.collected, roll.balance};
}

namespace {

// --- staff ---------------------------------------------------------------------------

void staffRoutes(Standin &s)
{
    s.get(QStringLiteral("/staff"), [&s](Request &req) {
        Roll &roll = rollOf(s, s.requireInstitute(req));
        const QString q = req.queryValue(QStringLiteral("q")).value_or(QString()).trimmed();
        const auto role = req.queryValue(QStringLiteral("role"));
        const auto type = req.queryValue(QStringLiteral("employeeType"));
        const auto status = req.queryValue(QStringLiteral("status"));
        const auto subject = req.queryValue(QStringLiteral("subject"));
        json::array out;
        for (const json::object &m : roll.staff) {
            if (role && textOf(m, "role") != *role)
                continue;
            if (type && textOf(m, "employeeType") != *type)
                continue;
            if (status && textOf(m, "status") != *status)
                continue;
            const json::array &subs = m.at("subjects").as_array();
            if (subject && std::none_of(subs.begin(), subs.end(), [&](const json::value &v) {
                    return v.is_string() && qstr(v.as_string()) == *subject;
                }))
                continue;
            if (!q.isEmpty()) {
                bool hit = containsCi(textOf(m, "fullName"), q) || containsCi(textOf(m, "staffId"), q) ||
                           containsCi(textOf(m, "email"), q) || containsCi(textOf(m, "phone"), q);
                for (const json::value &v : subs)
                    hit = hit || (v.is_string() && containsCi(qstr(v.as_string()), q));
                if (!hit)
                    continue;
            }
            out.push_back(m);
        }
        return ok(json::object{{"staff", std::move(out)}});
    });

    s.get(QStringLiteral("/staff/lookup"), [&s](Request &req) {
        Roll &roll = rollOf(s, s.requireInstitute(req));
        const QString id = lookupId(req);
        const auto found = findAccount(s, roll, id);
        if (!found)
            fail(404, QStringLiteral("No ilvaran account has the id %1.").arg(id));
        const bool already = std::any_of(roll.staff.begin(), roll.staff.end(), [&](const json::object &m) {
            return textOf(m, "ilvaranId").compare(found->ilvaranId, Qt::CaseInsensitive) == 0;
        });
        json::array subjects;
        for (const QString &sub : found->subjects)
            subjects.push_back(str(sub));
        return ok(json::object{{"account", json::object{{"ilvaranId", str(found->ilvaranId)},
                                                        {"name", str(found->name)},
                                                        {"email", str(found->email)},
                                                        {"avatar", nullptr}}},
                               {"profile", json::object{{"qualification", str(found->qualification)},
                                                        {"phone", str(found->phone)},
                                                        {"city", str(found->city)},
                                                        {"state", str(found->state)},
                                                        {"experienceYears", found->experienceYears},
                                                        {"subjects", std::move(subjects)}}},
                               {"alreadyStaff", already}});
    });

    s.get(QStringLiteral("/staff/grades"), [&s](Request &req) {
        s.requireInstitute(req);
        json::array grades;
        for (const char *g : seed::kGrades)
            grades.push_back(g);
        return ok(json::object{{"grades", std::move(grades)}});
    });

    s.get(QStringLiteral("/staff/subjects"), [&s](Request &req) {
        const User &inst = s.requireInstitute(req);
        json::array subjects;
        for (const QString &sub : syllabusSubjects(s, inst))
            subjects.push_back(str(sub));
        return ok(json::object{{"subjects", std::move(subjects)}});
    });

    s.post(QStringLiteral("/staff"), [&s](Request &req) {
        const User &me = s.requireInstitute(req);
        Roll &roll = rollOf(s, me);
        const json::object body = bodyObject(req);
        const QString name = requireText(body, "fullName");
        const QString ilv = optionalText(body, "ilvaranId").value_or(QString()).trimmed();
        if (!ilv.isEmpty() && std::any_of(roll.staff.begin(), roll.staff.end(), [&](const json::object &m) {
                return textOf(m, "ilvaranId").compare(ilv, Qt::CaseInsensitive) == 0;
            }))
            fail(409, QStringLiteral("%1 is already on your staff roll.").arg(name));
        json::object m;
        m["_id"] = str(s.state().newId(QStringLiteral("stf")));
        m["staffId"] = str(QStringLiteral("OAK-S-%1").arg(++roll.lastStaffNo, 3, 10, QLatin1Char('0')));
        for (const char *k : kStaffTexts)
            m[k] = "";
        m["role"] = "Teacher";
        m["employeeType"] = "teaching";
        m["status"] = "active";
        checkDates(body, kStaffDates);
        mergeTexts(m, body, kStaffTexts);
        checkStaffValues(m);
        m["departments"] = json::array{};
        m["grades"] = json::array{};
        m["subjects"] = body.contains("subjects") ? textList(body, "subjects") : json::array{};
        m["experienceYears"] = 0;
        m["monthlySalary"] = 0;
        mergeInt(m, body, "experienceYears");
        mergeInt(m, body, "monthlySalary");
        m["account"] = ilv.isEmpty() ? json::value(nullptr) : json::value(json::object{{"ilvaranId", str(ilv)}});
        m["ilvaranId"] = str(ilv);
        m["photo"] = nullptr;
        m["salaryCredits"] = json::array{};
        m["workExperience"] = json::array{};
        m["extraCurricular"] = json::array{};
        m["achievements"] = json::array{};
        roll.staff.insert(roll.staff.begin(), m);
        logChange(s, me, "trainers", "added", QStringLiteral("Added %1 as %2").arg(name, textOf(m, "role")), "staff",
                  name,
                  {{"staffId", m["staffId"]},
                   {"role", m["role"]},
                   {"employeeType", m["employeeType"]},
                   {"ilvaranId", m["ilvaranId"]}});
        return staffReply(m, 201);
    });

    s.patch(QStringLiteral("/staff/:id"), [&s](Request &req) {
        const User &me = s.requireInstitute(req);
        Roll &roll = rollOf(s, me);
        json::object &m = staffOr404(roll, req.param(QStringLiteral("id")));
        const json::object body = bodyObject(req);
        if (body.contains("fullName"))
            requireText(body, "fullName");
        json::object edited = m;
        checkDates(body, kStaffDates);
        mergeTexts(edited, body, kStaffTexts);
        checkStaffValues(edited);
        if (body.contains("subjects"))
            edited["subjects"] = textList(body, "subjects");
        mergeInt(edited, body, "experienceYears");
        mergeInt(edited, body, "monthlySalary");
        json::object changed = changesOf(m, edited);
        m = std::move(edited);
        const QString name = textOf(m, "fullName");
        logChange(s, me, "trainers", "updated", QStringLiteral("Updated %1\u2019s record").arg(name), "staff", name,
                  std::move(changed));
        return staffReply(m);
    });

    const auto listPatch = [&s](const char *sub, const char *key) {
        s.patch(QStringLiteral("/staff/:id/") + QLatin1String(sub), [&s, key](Request &req) {
            const User &me = s.requireInstitute(req);
            Roll &roll = rollOf(s, me);
            json::object &m = staffOr404(roll, req.param(QStringLiteral("id")));
            m[key] = textList(bodyObject(req), key);
            if (std::string_view(key) == "departments")
                m["department"] = m[key].as_array().empty() ? json::value("") : m[key].as_array()[0];
            const QString name = textOf(m, "fullName");
            logChange(s, me, "trainers", "updated", QStringLiteral("Set %1\u2019s %2").arg(name, QLatin1String(key)),
                      "staff", name, {{key, m[key]}});
            return staffReply(m);
        });
    };
    listPatch("grades", "grades");
    listPatch("departments", "departments");

    s.patch(QStringLiteral("/staff/:id/employee-type"), [&s](Request &req) {
        const User &me = s.requireInstitute(req);
        Roll &roll = rollOf(s, me);
        json::object &m = staffOr404(roll, req.param(QStringLiteral("id")));
        const QString type = requireText(bodyObject(req), "employeeType");
        if (type != QLatin1String("teaching") && type != QLatin1String("non-teaching"))
            fail(400, QStringLiteral("Staff type must be teaching or non-teaching."));
        const json::value was = m["employeeType"];
        m["employeeType"] = str(type);
        const QString name = textOf(m, "fullName");
        logChange(s, me, "trainers", "updated", QStringLiteral("Made %1 %2 staff").arg(name, type), "staff", name,
                  {{"employeeType", str(type)}, {"was", was}});
        return staffReply(m);
    });

    s.patch(QStringLiteral("/staff/:id/role"), [&s](Request &req) {
        const User &me = s.requireInstitute(req);
        Roll &roll = rollOf(s, me);
        json::object &m = staffOr404(roll, req.param(QStringLiteral("id")));
        const json::value was = m["role"];
        const QString role = requireText(bodyObject(req), "role");
        m["role"] = str(role);
        const QString name = textOf(m, "fullName");
        logChange(s, me, "trainers", "updated", QStringLiteral("Made %1 %2").arg(name, role), "staff", name,
                  {{"role", str(role)}, {"was", was}});
        return staffReply(m);
    });

    s.del(QStringLiteral("/staff/:id"), [&s](Request &req) {
        const User &me = s.requireInstitute(req);
        Roll &roll = rollOf(s, me);
        const QString id = req.param(QStringLiteral("id"));
        const auto it = std::find_if(roll.staff.begin(), roll.staff.end(),
                                     [&](const json::object &m) { return textOf(m, "_id") == id; });
        if (it == roll.staff.end())
            fail(404, QStringLiteral("Staff member not found."));
        const QString name = textOf(*it, "fullName");
        json::object details{{"staffId", it->at("staffId")}, {"role", it->at("role")}};
        roll.staff.erase(it);
        logChange(s, me, "trainers", "removed", QStringLiteral("Removed %1").arg(name), "staff", name,
                  std::move(details));
        return ok(json::object{{"ok", true}});
    });

    historyRoutes(s, QStringLiteral("achievements"), "achievements", "ac", "an achievement", [](const json::object &b) {
        json::object e;
        e["title"] = str(requireText(b, "title"));
        for (const char *k : {"category", "level", "year", "description"})
            e[k] = str(optionalText(b, k).value_or(QString()).trimmed());
        return e;
    });
    historyRoutes(s, QStringLiteral("activities"), "extraCurricular", "ec", "an activity", [](const json::object &b) {
        json::object e;
        e["activity"] = str(requireText(b, "activity"));
        for (const char *k : {"category", "role", "institutionName"})
            e[k] = str(optionalText(b, k).value_or(QString()).trimmed());
        return e;
    });
    historyRoutes(s, QStringLiteral("experience"), "workExperience", "we", "a post", [](const json::object &b) {
        json::object e;
        e["institutionName"] = str(requireText(b, "institutionName"));
        const QString to = optionalText(b, "toYear").value_or(QString()).trimmed();
        e["fromYear"] = str(optionalText(b, "fromYear").value_or(QString()).trimmed());
        e["toYear"] = str(to);
        e["isCurrent"] = to.isEmpty();
        e["subjects"] = json::array{};
        return e;
    });
}

// --- students ------------------------------------------------------------------------

void studentRoutes(Standin &s)
{
    s.get(QStringLiteral("/students"), [&s](Request &req) {
        Roll &roll = rollOf(s, s.requireInstitute(req));
        const QString q = req.queryValue(QStringLiteral("q")).value_or(QString()).trimmed();
        const auto cls = req.queryValue(QStringLiteral("className"));
        const auto year = req.queryValue(QStringLiteral("academicYear"));
        const auto section = req.queryValue(QStringLiteral("section"));
        const auto status = req.queryValue(QStringLiteral("status"));
        json::array out;
        for (const StudentRec &r : roll.students) {
            const json::object &o = r.rec;
            if ((cls && textOf(o, "className") != *cls) || (year && textOf(o, "academicYear") != *year) ||
                (section && textOf(o, "section") != *section) || (status && textOf(o, "status") != *status))
                continue;
            if (!q.isEmpty() && !(containsCi(textOf(o, "fullName"), q) || containsCi(textOf(o, "instituteId"), q) ||
                                  textOf(o, "rollNo") == q || containsCi(textOf(o, "phone"), q) ||
                                  containsCi(textOf(o, "ilvaranId"), q)))
                continue;
            out.push_back(o);
        }
        return ok(json::object{{"students", std::move(out)}});
    });

    s.get(QStringLiteral("/students/lookup"), [&s](Request &req) {
        Roll &roll = rollOf(s, s.requireInstitute(req));
        const QString id = lookupId(req);
        const auto found = findAccount(s, roll, id);
        if (!found)
            fail(404, QStringLiteral("No ilvaran account has the id %1.").arg(id));
        const bool already = std::any_of(roll.students.begin(), roll.students.end(), [&](const StudentRec &r) {
            return textOf(r.rec, "ilvaranId").compare(found->ilvaranId, Qt::CaseInsensitive) == 0;
        });
        return ok(json::object{
            {"account", json::object{{"ilvaranId", str(found->ilvaranId)},
                                     {"name", str(found->name)},
                                     {"email", str(found->email)},
                                     {"avatar", nullptr}}},
            {"profile",
             json::object{{"phone", str(found->phone)}, {"city", str(found->city)}, {"state", str(found->state)}}},
            {"alreadyStudent", already}});
    });

    s.get(QStringLiteral("/students/filters"), [&s](Request &req) {
        Roll &roll = rollOf(s, s.requireInstitute(req));
        QStringList classes, sections;
        QStringList years;
        for (const char *y : seed::kYears)
            years << QString::fromUtf8(y);
        qint64 active = 0;
        for (const StudentRec &r : roll.students) {
            const QString c = textOf(r.rec, "className");
            if (!c.isEmpty() && !classes.contains(c))
                classes << c;
            const QString sec = textOf(r.rec, "section");
            if (!sec.isEmpty() && !sections.contains(sec))
                sections << sec;
            const QString y = textOf(r.rec, "academicYear");
            if (!y.isEmpty() && !years.contains(y))
                years << y;
            active += textOf(r.rec, "status") == QLatin1String("active");
        }
        // By grade number; classes without one last, by name.
        std::sort(classes.begin(), classes.end(), [](const QString &a, const QString &b) {
            const int x = gradeNo(a), y = gradeNo(b);
            if ((x == 0) != (y == 0))
                return y == 0;
            return x != y ? x < y : a < b;
        });
        std::sort(sections.begin(), sections.end());
        json::array c, sec, y;
        for (const QString &t : classes)
            c.push_back(str(t));
        for (const QString &t : sections)
            sec.push_back(str(t));
        for (const QString &t : years)
            y.push_back(str(t));
        return ok(json::object{{"classes", std::move(c)},
                               {"years", std::move(y)},
                               {"sections", std::move(sec)},
                               {"total", qint64(roll.students.size())},
                               {"active", active}});
    });

    s.post(QStringLiteral("/students"), [&s](Request &req) {
        const User &me = s.requireInstitute(req);
        Roll &roll = rollOf(s, me);
        const json::object body = bodyObject(req);
        const QString name = requireText(body, "fullName");
        const QString ilv = optionalText(body, "ilvaranId").value_or(QString()).trimmed();
        if (!ilv.isEmpty() && std::any_of(roll.students.begin(), roll.students.end(), [&](const StudentRec &r) {
                return textOf(r.rec, "ilvaranId").compare(ilv, Qt::CaseInsensitive) == 0;
            }))
            fail(409, QStringLiteral("%1 is already enrolled here.").arg(name));
        StudentRec r;
        json::object &o = r.rec;
        o["_id"] = str(s.state().newId(QStringLiteral("stu")));
        o["instituteId"] = str(QStringLiteral("OAK-%1").arg(++roll.lastStudentNo, 5, 10, QLatin1Char('0')));
        o["ilvaranId"] = str(ilv);
        for (const char *k : kStudentTexts)
            o[k] = "";
        o["status"] = "active";
        checkDates(body, kStudentDates);
        mergeTexts(o, body, kStudentTexts);
        o["aadhaar"] = str(textOf(o, "aadhaar").remove(QRegularExpression(QStringLiteral("\\s"))));
        o["account"] = ilv.isEmpty() ? json::value(nullptr) : json::value(json::object{{"ilvaranId", str(ilv)}});
        o["photo"] = nullptr;
        roll.students.insert(roll.students.begin(), std::move(r));
        const json::object &added = roll.students.front().rec;
        logChange(s, me, "students", "enrolled", QStringLiteral("Enrolled %1").arg(name), "student", name,
                  {{"instituteId", added.at("instituteId")},
                   {"academicYear", added.at("academicYear")},
                   {"className", added.at("className")},
                   {"section", added.at("section")}});
        return studentReply(added, 201);
    });

    s.patch(QStringLiteral("/students/:id"), [&s](Request &req) {
        const User &me = s.requireInstitute(req);
        Roll &roll = rollOf(s, me);
        StudentRec &r = studentOr404(roll, req.param(QStringLiteral("id")));
        const json::object body = bodyObject(req);
        if (body.contains("fullName"))
            requireText(body, "fullName");
        const json::object before = r.rec;
        const QString oldAadhaar = textOf(r.rec, "aadhaar");
        checkDates(body, kStudentDates);
        mergeTexts(r.rec, body, kStudentTexts);
        // An edit without a number keeps the stored one.
        QString aadhaar = textOf(r.rec, "aadhaar").remove(QRegularExpression(QStringLiteral("\\s")));
        r.rec["aadhaar"] = str(aadhaar.isEmpty() ? oldAadhaar : aadhaar);
        const QString name = textOf(r.rec, "fullName");
        logChange(s, me, "students", "updated", QStringLiteral("Updated %1\u2019s record").arg(name), "student", name,
                  changesOf(before, r.rec));
        return studentReply(r.rec);
    });

    s.del(QStringLiteral("/students/:id"), [&s](Request &req) {
        const User &me = s.requireInstitute(req);
        Roll &roll = rollOf(s, me);
        const QString id = req.param(QStringLiteral("id"));
        const auto it = std::find_if(roll.students.begin(), roll.students.end(),
                                     [&](const StudentRec &r) { return textOf(r.rec, "_id") == id; });
        if (it == roll.students.end())
            fail(404, QStringLiteral("Student not found."));
        const QString name = textOf(it->rec, "fullName");
        json::object details{{"instituteId", it->rec.at("instituteId")}, {"className", it->rec.at("className")}};
        roll.students.erase(it);
        logChange(s, me, "students", "removed", QStringLiteral("Removed %1").arg(name), "student", name,
                  std::move(details));
        return ok(json::object{{"ok", true}});
    });

    s.get(QStringLiteral("/students/:id/academics"), [&s](Request &req) {
        Roll &roll = rollOf(s, s.requireInstitute(req));
        return ok(academicsFor(studentOr404(roll, req.param(QStringLiteral("id")))));
    });

    const auto bulkIds = [](const json::object &body) {
        QStringList ids;
        for (const json::value &v : textList(body, "ids"))
            ids << qstr(v.as_string());
        if (ids.isEmpty())
            fail(400, QStringLiteral("Select at least one student."));
        return ids;
    };

    s.post(QStringLiteral("/students/bulk-activate"), [&s, bulkIds](Request &req) {
        const User &me = s.requireInstitute(req);
        Roll &roll = rollOf(s, me);
        const QStringList ids = bulkIds(bodyObject(req));
        int updated = 0;
        json::array names;
        for (StudentRec &r : roll.students)
            if (ids.contains(textOf(r.rec, "_id"))) {
                r.rec["status"] = "active";
                r.rec["exitDate"] = nullptr;
                names.push_back(r.rec.at("fullName"));
                ++updated;
            }
        logChange(s, me, "students", "activated",
                  QStringLiteral("Activated %1 student%2").arg(updated).arg(updated == 1 ? "" : "s"), "", {},
                  {{"students", std::move(names)}});
        return ok(json::object{{"updated", updated}});
    });

    s.post(QStringLiteral("/students/bulk-exit"), [&s, bulkIds](Request &req) {
        const User &me = s.requireInstitute(req);
        Roll &roll = rollOf(s, me);
        const json::object body = bodyObject(req);
        const QStringList ids = bulkIds(body);
        const QString date = requireText(body, "exitDate");
        if (!validDate(date))
            fail(400, QStringLiteral("The exit date must be a date (YYYY-MM-DD)."));
        int updated = 0;
        json::array names;
        for (StudentRec &r : roll.students)
            if (ids.contains(textOf(r.rec, "_id"))) {
                r.rec["status"] = "inactive";
                r.rec["exitDate"] = str(date);
                names.push_back(r.rec.at("fullName"));
                ++updated;
            }
        logChange(s, me, "students", "deactivated",
                  QStringLiteral("Marked %1 student%2 as left").arg(updated).arg(updated == 1 ? "" : "s"), "", {},
                  {{"exitDate", str(date)}, {"students", std::move(names)}});
        return ok(json::object{{"updated", updated}});
    });
}

// --- fees ----------------------------------------------------------------------------

void feeRoutes(Standin &s)
{
    s.get(QStringLiteral("/students/fees"), [&s](Request &req) {
        Roll &roll = rollOf(s, s.requireInstitute(req));
        FeeRoll f = feeRoll(roll, req.queryValue(QStringLiteral("q")).value_or(QString()).trimmed(),
                            req.queryValue(QStringLiteral("className")), req.queryValue(QStringLiteral("academicYear")),
                            req.queryValue(QStringLiteral("section")));
        return ok(json::object{{"rows", std::move(f.rows)},
                               {"summary", json::object{{"students", f.students},
                                                        {"net", f.net},
                                                        {"collected", f.collected},
                                                        {"balance", f.balance},
                                                        {"overdueAmount", f.overdueAmount},
                                                        {"paid", f.paid},
                                                        {"pending", f.pending},
                                                        {"overdue", f.overdue}}}});
    });

    s.post(QStringLiteral("/students/:id/fees/payment"), [&s](Request &req) {
        const User &me = s.requireInstitute(req);
        Roll &roll = rollOf(s, me);
        StudentRec &r = studentOr404(roll, req.param(QStringLiteral("id")));
        const json::object body = bodyObject(req);
        const qint64 amount = requireInt(body, "amount");
        if (amount <= 0)
            fail(400, QStringLiteral("Enter an amount above zero."));
        QString year = optionalText(body, "academicYear").value_or(QString()).trimmed();
        if (year.isEmpty())
            year = textOf(r.rec, "academicYear");
        Account &a = accountFor(r, year);
        const qint64 due = figures(a).balance;
        if (due <= 0)
            fail(409, QStringLiteral("Nothing is due on this account."));
        if (amount > due)
            fail(400, QStringLiteral("The amount is more than the balance of %1.").arg(due));
        const QString mode = optionalText(body, "mode").value_or(QString()).trimmed();
        a.payments.push_back({today(),
                              mode.isEmpty() ? QStringLiteral("Cash") : mode,
                              {},
                              optionalText(body, "note").value_or(QString()),
                              amount});
        a.credit += amount;
        settle(a);
        // A settled account has no open term left, discounts included.
        if (figures(a).balance == 0)
            for (Term &t : a.terms)
                t.paid = true;
        const QString name = textOf(r.rec, "fullName");
        logChange(s, me, "fees", "payment", QStringLiteral("Recorded a payment of %1").arg(rupees(amount)), "student",
                  name,
                  {{"amount", amount},
                   {"mode", str(a.payments.last().mode)},
                   {"academicYear", str(year)},
                   {"balance", figures(a).balance}});
        return ok(json::object{{"fee", feeRow(r, year, a)}});
    });

    s.post(QStringLiteral("/students/:id/fees/pay-term"), [&s](Request &req) {
        const User &me = s.requireInstitute(req);
        Roll &roll = rollOf(s, me);
        StudentRec &r = studentOr404(roll, req.param(QStringLiteral("id")));
        const json::object body = bodyObject(req);
        const QString termName = requireText(body, "termName");
        QString year = optionalText(body, "academicYear").value_or(QString()).trimmed();
        if (year.isEmpty())
            year = textOf(r.rec, "academicYear");
        Account &a = accountFor(r, year);
        const auto it = std::find_if(a.terms.begin(), a.terms.end(), [&](const Term &t) { return t.name == termName; });
        if (it == a.terms.end())
            fail(404, QStringLiteral("No term named %1.").arg(termName));
        if (it->paid)
            fail(409, QStringLiteral("%1 is already paid.").arg(termName));
        if (it->startDate > today())
            fail(409, QStringLiteral("%1 opens on %2.").arg(termName, it->startDate));
        // The term's due amount, less any ad-hoc money already received.
        const qint64 fromCredit = std::min(a.credit, it->amount);
        a.credit -= fromCredit;
        it->paid = true;
        a.payments.push_back({today(), QStringLiteral("Cash"), termName, {}, it->amount - fromCredit});
        const QString name = textOf(r.rec, "fullName");
        logChange(s, me, "fees", "payment", QStringLiteral("Marked %1 paid").arg(termName), "student", name,
                  {{"term", str(termName)},
                   {"amount", it->amount - fromCredit},
                   {"dueDate", str(it->dueDate)},
                   {"academicYear", str(year)}});
        return ok(json::object{{"fee", feeRow(r, year, a)}});
    });
}

} // namespace

void registerRollRoutes(Standin &s)
{
    staffRoutes(s);
    studentRoutes(s);
    feeRoutes(s);
}

} // namespace standin
