// The seeded rolls: the demo institute's staff and students, their
// histories and fee accounts, and the platform accounts a look-up finds.

#include "roll.h"

#include <QSet>

#include <array>

namespace standin::roll {

// A small deterministic generator, so every start tells the same story.
struct Dice {
    // Must not be zero: shifting and xoring zero gives zero again, and the generator would stay
    // there.
    quint32 state;
    // The arithmetic wraps at 32 bits. The multiplier is odd, so two different seeds never start
    // from the same state, and the added constant gives seed 0 the state 12345 instead of zero.
    explicit Dice(quint32 seed) : state(seed * 2654435761u + 12345u) {}
    // Each call moves the state on, so a value depends on how many draws came before it. A draw
    // added or removed in the middle changes what is drawn after it from the same Dice.
    quint32 next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Gives 0 to n - 1: a draw of 27 with n = 10 gives 7. n must be positive, since zero would
    // divide by zero.
    int below(int n) { return int(next() % quint32(n)); }
    template <typename T, std::size_t N> const T &pick(const std::array<T, N> &a)
    {
        return a[std::size_t(below(int(N)))];
    }
};

// The order counts, because genderOf reads only the first twenty entries. One name added at the
// front would push "Omkar" to index 20 and turn him into "female".
const std::array<const char *, 40> kFirst = {
    "Aarav",  "Vivaan",  "Aditya", "Vihaan", "Arnav",     "Reyansh", "Kabir", "Ishaan", "Rohan",  "Kiran",
    "Dev",    "Yash",    "Nikhil", "Rahul",  "Siddharth", "Varun",   "Harsh", "Manav",  "Tanmay", "Omkar",
    "Ananya", "Diya",    "Aadhya", "Saanvi", "Myra",      "Kavya",   "Isha",  "Riya",   "Sneha",  "Pooja",
    "Meghna", "Nandini", "Tara",   "Aditi",  "Shreya",    "Lakshmi", "Priya", "Zoya",   "Fatima", "Neha"};
// With the forty first names these make 960 different pairs. A longer list of unique names needs
// withInitial.
const std::array<const char *, 24> kLast = {"Sharma", "Verma",  "Patil",    "Kulkarni",   "Deshpande", "Joshi",
                                            "Iyer",   "Menon",  "Nair",     "Reddy",      "Rao",       "Gupta",
                                            "Khan",   "Shaikh", "Pawar",    "Jadhav",     "Bhosale",   "Mehta",
                                            "Shah",   "Das",    "Banerjee", "Chatterjee", "Pillai",    "Fernandes"};
// Used by position as well as by draw: makeStaff picks by n, academicsFor takes the leading
// entries for its exams, and seedRoll pairs entries i and i + 4. Reordering changes all three.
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
    // Also the answer for a first name that is not in kFirst at all, since only the first twenty
    // entries are compared.
    return "female";
}

QString nameAt(Dice &d)
{
    return QStringLiteral("%1 %2").arg(QString::fromUtf8(d.pick(kFirst)), QString::fromUtf8(d.pick(kLast)));
}

// "Aarav Sharma" -> "Aarav K. Sharma".
QString withInitial(const QString &name, Dice &d)
{
    // Section 1 onwards is everything after the first space, so a last name of several words
    // survives. One draw picks the letter: 10 gives 'K'.
    return name.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ') + QChar(QLatin1Char(char('A' + d.below(26)))) +
           QStringLiteral(". ") + name.section(QLatin1Char(' '), 1);
}

// Two people of the same name get the same handle, which is why makeStudent adds a number wherever
// it uses one for an email or an id.
QString handle(const QString &name) { return name.toLower().replace(QLatin1Char(' '), QLatin1Char('.')); }

// The class names of the roll: the grade names of the curriculum.
QString classOf(int gradeIndex) { return QString::fromUtf8(seed::kGrades[std::size_t(gradeIndex)]); }

// An empty "to" marks the job as still held: toYear is then "" and isCurrent is true.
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

// seed::supportRole returns an index into this table, so its order must agree with that function.
const std::array<const char *, 16> kRoles = {
    "Principal", "Vice Principal",     "Head of Department", "Senior Teacher",
    "Teacher",   "Assistant Teacher",  "Lab Assistant",      "Librarian",
    "Counselor", "Physical Education", "Accountant",         "Office Administrator",
    "Clerk",     "Receptionist",       "Support Staff",      "Other"};

// The department of a curriculum subject.
const char *departmentOf(std::string_view subject)
{
    // The view compares the text, not the pointer. A subject matched by none of these tests ends
    // up as "Co-curricular".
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
    // Only the first listed subject decides the role, so it must not be null for any teacher.
    const std::string_view subject = seed::kTeachers[index].subjects[0];
    if (subject == "Physical Education")
        return "Physical Education";
    // Starting from false keeps an Art teacher from heading a department, even as the first one to
    // teach it.
    bool first = subject != "Art";
    for (std::size_t i = 0; i < index; ++i)
        first = first && subject != seed::kTeachers[i].subjects[0];
    // When an earlier teacher has the same first subject, index 3 gives "Senior Teacher" and index
    // 4 gives "Teacher".
    return first ? "Head of Department" : index % 3 == 0 ? "Senior Teacher" : "Teacher";
}

// The n-th staff record. The first ones are the curriculum's teachers
// (teacher given); the others are mostly teaching up to the thirtieth, then
// support the school.
json::object makeStaff(State &st, Dice &d, int n, const QString &name, const QString &ilvaranId,
                       const seed::Teacher *teacher = nullptr)
{
    const QString inst = QString::fromUtf8(seed::kInstituteName);
    // The index comes from pointer subtraction, so teacher must point into seed::kTeachers, never
    // to a copy. Without a teacher the tests run from top to bottom: 15 divides by both 3 and 5
    // and becomes "Senior Teacher", while 20 becomes "Assistant Teacher".
    const char *role = teacher                            ? teacherRole(std::size_t(teacher - seed::kTeachers.data()))
                       : n == int(seed::kTeachers.size()) ? "Principal"
                       : n == int(seed::kTeachers.size()) + 1 ? "Vice Principal"
                       : n < 30                               ? (n % 3 == 0   ? "Senior Teacher"
                                                                 : n % 5 == 0 ? "Assistant Teacher"
                                                                              : "Teacher")
                                                              : kRoles[std::size_t(seed::supportRole(n))];
    const bool teaching = teacher || seed::staffTeaches(n);
    const bool leaver = teacher && std::string_view(teacher->id) == seed::kLeaver;
    // A curriculum teacher is active unless she is the leaver. Among the others one in thirteen is
    // inactive, those with n = 25 or 38 for example.
    const bool active = teacher ? !leaver : n % 13 != 12;
    const int joinYear = 2008 + d.below(18);
    // Years since joining, counted to a fixed 2026, plus 0 to 7 years from before: joined in 2020
    // with a draw of 3 gives 9. The fixed year keeps the figure, and the salary built on it,
    // independent of today's date.
    const int exp = (2026 - joinYear) + d.below(8);

    json::array subjects, grades, departments;
    if (teacher) {
        // The subject list has a fixed size and unused places are null, so those are skipped.
        for (const char *sub : teacher->subjects)
            if (sub)
                subjects.push_back(sub);
        // fromGrade and toGrade count from 1 and include both ends, while kGrades counts from 0:
        // grades 1 to 3 read entries 0 to 2.
        for (int g = teacher->fromGrade; g <= teacher->toGrade; ++g)
            grades.push_back(seed::kGrades[std::size_t(g - 1)]);
        departments.push_back(departmentOf(teacher->subjects[0]));
    } else if (teaching) {
        const char *main = kSubjects[std::size_t(n % int(kSubjects.size()))];
        subjects.push_back(main);
        // An even n gets a second subject three places further on, wrapping at the end of the
        // table: n = 34 has Art (10) and Physics (37 % 12 = 1).
        if (n % 2 == 0)
            subjects.push_back(kSubjects[std::size_t((n + 3) % int(kSubjects.size()))]);
        // Takes every third grade from a start that varies with n: n = 7 takes entries 2, 5, 8 and
        // so on, as far as kGrades reaches.
        for (int g = n % 5; g < int(seed::kGrades.size()); g += 3)
            grades.push_back(seed::kGrades[std::size_t(g)]);
        departments.push_back(n % 4 == 0   ? "Science"
                              : n % 4 == 1 ? "Languages"
                              : n % 4 == 2 ? "Humanities"
                                           : "Mathematics");
    }
    // The remainder caps the raise, so teaching pay runs from 32000 to 48500 and other pay from
    // 18000 to 25000. A teacher with 14 years gets 32000 + 1500 * 2 = 35000.
    const qint64 salary = teaching ? 32000 + 1500 * (exp % 12) : 18000 + 1000 * (exp % 8);

    // Salary credits: every month from June of the current year until last month.
    // The teacher who left is credited until her last month.
    json::array credits;
    // Other inactive members get no credits at all.
    if (active || leaver) {
        const QDate now = QDate::currentDate();
        // The loop below stops before the month of end. The extra day lets a month worked to its
        // last day count: leaving on 31 March gives 1 April, so March is still credited, while
        // leaving on 30 March ends with February.
        const QDate end = leaver ? strictDate(QString::fromUtf8(seed::kLeaverExit)).addDays(1) : now;
        QDate m(startYear(QString::fromUtf8(seed::kCurrentYear)), 6, 1);
        int i = 0;
        // The large roll's further members keep their first three months.
        const int months = n < seed::kStaff ? 24 : 3;
        while (m < QDate(end.year(), end.month(), 1) && i < months) {
            // True for the last month the loop will reach. With end on 10 September that is
            // August, because one month later is already the month of end.
            const bool last = m.addMonths(1) >= QDate(end.year(), end.month(), 1);
            const bool pending = last && n % 4 == 0 && !leaver;
            // A month is credited on the first day of the next one, so June's pay carries 1 July.
            // A pending credit has a null date and an empty mode instead, and occurs only in the
            // last month of every fourth member.
            credits.push_back(json::object{
                {"_id", str(st.newId(QStringLiteral("sc")))},
                {"month", m.month()},
                {"year", m.year()},
                {"amount", salary},
                {"creditedOn", pending ? json::value(nullptr) : json::value(str(m.addMonths(1).toString(Qt::ISODate)))},
                {"mode", pending ? "" : "Bank transfer"},
                {"status", pending ? "pending" : "paid"},
                {"remarks", m.month() == 10 ? "Includes festival bonus" : ""}});
            // m stays on the first of a month, so adding a month never has to shorten the day.
            m = m.addMonths(1);
            ++i;
        }
    }

    json::array work, activities, achievements;
    if (teaching) {
        // The empty end year makes this the current job. The subject's text is borrowed from
        // subjects, so this has to run before subjects is moved into the record further down.
        work.push_back(workEntry(st, inst, QString::number(joinYear), {},
                                 {{subjects.empty() ? "Mathematics" : subjects[0].as_string().c_str(), 1 + n % 3},
                                  {"Remedial classes", n % 2}}));
        // The earlier job ends in the year this one began, so the two entries join without a gap.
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

    // The phone numbers have a generator of their own, seeded by n. They stay the same whatever
    // was drawn from d, and drawing them does not move d on.
    Dice p(quint32(n) + 991);
    json::object o;
    // A curriculum teacher keeps the fixed id from the seed table, so other seed data can refer to
    // it; the others get a new one.
    o["_id"] = teacher ? json::value(teacher->id) : json::value(str(st.newId(QStringLiteral("stf"))));
    // Numbered from 1 and padded to three digits, so n = 6 gives OAK-S-007. A longer number is not
    // cut: n = 1000 gives OAK-S-1001.
    o["staffId"] = str(QStringLiteral("OAK-S-%1").arg(n + 1, 3, 10, QLatin1Char('0')));
    o["fullName"] = str(name);
    o["email"] = str(handle(name) + QStringLiteral("@oakvantry.example"));
    // The sum stays between 20000000 and 27999998, so there are always eight digits after the
    // "98".
    o["phone"] = str(QStringLiteral("+91 98%1").arg(20000000 + int(p.next() % 7999999)));
    o["gender"] = genderOf(name);
    // Puts the birth year 25 to 34 years before joining. Days stop at 28 so that the date is valid
    // in every month, February included.
    o["dateOfBirth"] = str(QDate(joinYear - 25 - d.below(10), 1 + d.below(12), 1 + d.below(28)).toString(Qt::ISODate) +
                           QStringLiteral("T00:00:00.000Z"));
    o["role"] = role;
    o["employeeType"] = teaching ? "teaching" : "non-teaching";
    // Reads departments before it is moved into the record below; after the move, teachers could
    // show up under "Administration".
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
    // Without a platform id the account is null, while the plain ilvaranId field below is an empty
    // string.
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
    // A grade 4 student of a year starting in 2025 is taken as 9 years old and so born in 2016.
    const int age = 5 + gradeNo(className);
    // Admission lies up to grade - 1 years back, but not before 2012: grade 4 in 2025 gives 2022
    // to 2025. The inner max keeps below from being called with zero.
    const int admitted = std::max(2012, y - d.below(std::max(1, gradeNo(className))));
    json::object o;
    o["_id"] = str(st.newId(QStringLiteral("stu")));
    o["instituteId"] = str(QStringLiteral("OAK-%1").arg(n + 1, 5, 10, QLatin1Char('0')));
    // The number added to the handle differs for each n, so students of the same name still get
    // different ids.
    o["ilvaranId"] = str(ilvaranId.isEmpty() ? QStringLiteral("%1%2").arg(handle(name)).arg(1000 + n) : ilvaranId);
    o["fullName"] = str(name);
    o["rollNo"] = str(QString::number(1 + n % 40));
    o["email"] = n % 3 ? json::value(str(handle(name) + QStringLiteral("%1@mail.example").arg(n))) : json::value("");
    o["phone"] = str(QStringLiteral("+91 99%1").arg(10000000 + int(d.next() % 8999999)));
    o["gender"] = genderOf(name);
    o["dateOfBirth"] =
        str(QDate(y - age, 1 + d.below(12), 1 + d.below(28)).toString(Qt::ISODate) + QStringLiteral("T00:00:00.000Z"));
    // The draw is made only when the field is filled. Changing the 9 here, or the 11 below,
    // therefore shifts the values drawn afterwards, later students' included.
    o["bloodGroup"] = n % 9 == 0 ? "" : d.pick(kBlood);
    o["category"] = n % 11 == 0 ? "" : d.pick(kCategory);
    o["className"] = str(className);
    o["section"] = str(section);
    o["academicYear"] = str(year);
    o["admissionDate"] = str(QDate(admitted, 6, 2).toString(Qt::ISODate));
    // A student who left did so on 31 March, at the end of the academic year of the record.
    o["exitDate"] = active ? json::value(nullptr) : json::value(str(QDate(y + 1, 3, 31).toString(Qt::ISODate)));
    o["previousSchool"] = admitted > 2014 && n % 4 == 0 ? "Little Flower School" : "";
    // Everything after the first space is the family name, which both parents share.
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
    // Worked out in 64 bits, since the product does not fit in 32. The sum stays between
    // 400000000000 and 500000000000, so it always has twelve digits.
    o["aadhaar"] =
        n % 5 == 0
            ? json::value("")
            : json::value(str(QStringLiteral("%1").arg(qint64(400000000000LL + qint64(d.next()) * 7 % 99999999999LL))));
    o["nationality"] = "Indian";
    o["photo"] = nullptr;
    // Copies the id set above, given or generated, so the two places agree. It has to come after
    // that assignment.
    o["account"] = json::object{{"ilvaranId", o["ilvaranId"]}};
    return o;
}

// A seeded account: quarterly terms, some concessions and the payments so far.
Account seededAccount(Dice &d, const QString &className, const QString &year, int n)
{
    Account a;
    // The caller checks hasStructure first. The concessions below index terms 0 to 2 directly, so
    // a structure needs at least three terms.
    a.terms = structureFor(className, year);
    // At most one concession applies, the first that matches: n = 437 divides by both 19 and 23
    // and gets only the merit one. They are granted before the payments are made, because a
    // payment copies the term's amount at that moment.
    if (n % 19 == 0) {
        grantConcession(a.terms[1], QStringLiteral("merit"), a.terms[1].gross / 2);
        a.terms[1].remarks = QStringLiteral("Merit scholarship");
    } else if (n % 23 == 0) {
        grantConcession(a.terms[0], QStringLiteral("quota"), 1500);
    } else if (n % 29 == 0) {
        grantConcession(a.terms[2], QStringLiteral("special"), 1000);
    }
    const QString now = today();
    // Stopping at the first term that has not begun relies on the terms being in order of start
    // date. Dates are ISO strings, so comparing them as text compares them as dates.
    for (Term &t : a.terms) {
        if (t.startDate > now)
            break;
        // Most families pay by the due date; some fall behind.
        if (d.below(10) < 7) {
            t.paid = true;
            // Keeps the year and month of the due date and sets a day from 10 to 18: "2025-07-"
            // with a draw of 4 gives "2025-07-14". The min below replaces a day still to come with
            // today.
            const QString day = t.dueDate.left(8) + QStringLiteral("1%1").arg(d.below(9));
            a.payments.push_back({std::min(day, now), QString::fromUtf8(d.pick(kModes)), t.name, {}, t.amount});
        }
    }
    return a;
}

// Pays one term of a seeded account, on its due date or today when that is later.
void payTerm(Account &a, Term &t, const QString &mode)
{
    // The flag and the payment entry belong together. The caller must pass a term of this account
    // that is still unpaid, or it would be entered twice.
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
    // Payments are tied to terms by name. Clearing the flag alone would leave a payment on record
    // for a term shown as open.
    a.payments.removeIf([&](const Paid &p) { return p.termName == first.name; });
}

// A seeded account paid in full, the terms not yet due paid in advance.
void payInFull(Account &a)
{
    // Skips terms that are already paid, so none gets a second payment.
    for (Term &t : a.terms)
        if (!t.paid)
            payTerm(a, t, QStringLiteral("Bank transfer"));
}

json::object academicsFor(const StudentRec &s)
{
    json::array institutions, coaching;
    // A student who was not seeded gets two empty lists.
    if (s.seeded) {
        // The seed comes from the student, so each call rebuilds the same marks from the same
        // record and nothing has to be stored.
        Dice d(s.seed + 7);
        const int grade = std::max(1, gradeNo(textOf(s.rec, "className")));
        // A record's grade is its number alone ("4"): the card reads it
        // as "Grade 4", as it reads the other schools' records.
        const auto gradeName = [](int g) { return QString::number(g); };
        const int y = startYear(textOf(s.rec, "academicYear"));
        // The first subject is marked out of 100 and the rest out of 50. Marks run from half to
        // full, so 25 to 50 for a maximum of 50. count may not exceed the size of kSubjects.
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
        // Covers up to two grades before the present one: grade 5 in 2025 lists grade 3 for
        // 2023-2024 and grade 4 for 2024-2025, and grade 1 lists none.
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
        // Independent of the test above, so a student with seed 12 has both a former school and
        // coaching.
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
    // This one generator serves staff, students and candidates in that order, so a change in the
    // number of staff also changes the students' names.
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
        // Redraws until the name is free, the curriculum teachers' names included. After twenty
        // plain redraws it adds an initial, which makes 26 times as many names available.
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
    // Lists each seated grade with its open sections, grade by grade. The list must not be empty,
    // as the students are dealt out by a remainder of its size.
    for (int g = 0; g < seed::kSeatedGrades; ++g)
        for (int k = 0; k < seed::currentSections(g); ++k)
            places.push_back({g, QString::fromUtf8(seed::kSections[std::size_t(k)])});
    QHash<QString, int> inClass; // "year|class" -> students seeded there so far
    roll.students.reserve(std::size_t(total));
    for (int n = 0; n < total; ++n) {
        const QString year = QString::fromUtf8(n < current ? seed::kYears[0] : seed::kYears[1]);
        // For the next year the grade changes with every student, and the section moves on after
        // each full round of grades.
        int g = n % int(seed::kGrades.size());
        QString section = QString::fromUtf8(
            seed::kSections[std::size_t((n / int(seed::kGrades.size())) % int(seed::kSections.size()))]);
        if (n < current)
            std::tie(g, section) = places[n % places.size()];
        const bool active = n % 31 != 30;
        QString name = nameAt(d);
        QString ilv;
        // The demo student replaces a name already drawn, so the draws for the students after him
        // stay as they were. His index must lie below current to put him in the current year.
        if (n == 7) {
            name = QString::fromUtf8(seed::kStudentName);
            ilv = QString::fromUtf8(seed::kStudentIlvaranId);
            g = seed::kStudentGrade;
            section = QString::fromUtf8(seed::kStudentSection);
        }
        // Taken only now, after the places list or the demo student may have replaced g.
        const QString cls = classOf(g);
        StudentRec s;
        s.rec = makeStudent(st, d, n, name, ilv, year, cls, section, active);
        s.seeded = true;
        // academicsFor builds the marks from this number, so it must stay with the student.
        s.seed = quint32(n);
        // Grade 10 of the next year has no fee structure yet.
        if (hasStructure(cls, year)) {
            Account a = seededAccount(d, cls, year, n);
            // Each class shows both ends: its first student is behind on the
            // first term, its second has paid the year in full. The demo
            // student has paid his first term.
            const int k = n == 7 ? -1 : inClass[year + QLatin1Char('|') + cls]++;
            // k is the count before this student was added, so the first in a class has 0.
            // Sections share one count. The demo student has -1 and uses up no place, which leaves
            // both ends to other students.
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

    // The highest numbers given out above, where ids use n + 1. They have to change together with
    // that numbering.
    roll.lastStaffNo = staffCount;
    roll.lastStudentNo = total;

    // Platform accounts not on the rolls, for the add flows.
    for (int i = 0; i < 6; ++i) {
        Candidate c;
        c.name = nameAt(d);
        // The first three are trainers, 20002 to 20004, below the 21000 where platformId starts;
        // the last three are students, 30002 to 30004.
        c.ilvaranId =
            i < 3 ? QStringLiteral("ILV-TR-%1").arg(20002 + i) : QStringLiteral("ILV-ST-%1").arg(30002 + i - 3);
        c.email = handle(c.name) + QStringLiteral("@mail.example");
        // Some details are left blank on purpose of variety: an even i has no phone, and the
        // second candidate has no city.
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

} // namespace standin::roll
