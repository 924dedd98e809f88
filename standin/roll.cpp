// The staff and student rolls of an institute: their records, fee accounts
// with their terms and payments, the fee rows, and what the other domains
// read of the rolls.

#include "roll.h"

#include <QDateTime>

#include <algorithm>

namespace standin::roll {

// --- small helpers -------------------------------------------------------------

QString today() { return QDate::currentDate().toString(Qt::ISODate); }

// Absent keys and values that are not text both come back as an empty string, so callers can
// compare the result directly but cannot tell "missing" from "empty".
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
        // The key's size is passed along with its data because a string_view need not end in a
        // null character.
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
    // Whatever optionalText yields is trimmed before it is stored, so a text of spaces alone would
    // be kept as an empty one.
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
        // Since textOf gives an empty text for an absent key, a record that lacks the field passes
        // just like one that holds it empty.
        const QString v = textOf(rec, k);
        if (v.isEmpty() || validDate(v))
            continue;
        // The size test must come first, as v[10] would be out of range on a shorter text. In
        // "2025-06-01T10:00:00.000Z" index 10 is the "T": the ten characters before it must be a
        // valid date and the whole must parse as a date with time.
        if (v.size() > 10 && v[10] == QLatin1Char('T') && validDate(v.left(10)) &&
            QDateTime::fromString(v, Qt::ISODateWithMs).isValid())
            continue;
        fail(400, QStringLiteral("\"%1\" must be a date (YYYY-MM-DD).").arg(QString::fromLatin1(k)));
    }
}

// The number of a class: "Grade 7" and "7" give 7; 0 when it has none.
int gradeNo(const QString &className)
{
    // Just the last word after a space is tried as a number, so "Grade 7 A" gives 0, as does a
    // class without any number.
    const QString last = className.trimmed().section(QLatin1Char(' '), -1);
    bool numeric = false;
    const int n = last.toInt(&numeric);
    return numeric ? n : 0;
}

// "2025-2026" -> 2025.
int startYear(const QString &academicYear) { return academicYear.left(4).toInt(); }

// --- fee accounts -----------------------------------------------------------------

// A concession on a term: the term asks that much less, never below zero.
void grantConcession(Term &t, const QString &kind, qint64 off)
{
    // The amount is worked out from the gross, not from the present amount, so a second concession
    // replaces the first instead of adding to it. With a gross of 11250, granting 1000 and then
    // 2000 leaves 9250.
    t.concession = kind;
    t.amount = std::max<qint64>(0, t.gross - off);
}

// The fee structure of a class for a year: four quarterly terms.
QList<Term> structureFor(const QString &className, const QString &year)
{
    const int y = startYear(year);
    // A year text that does not begin with a positive number has no terms; hasStructure relies on
    // this empty list to turn such years down.
    if (y <= 0)
        return {};
    // Each grade adds 750 a quarter: Grade 7 pays 6000 + 5250 = 11250 a term, 45000 a year. A
    // class without a number counts as grade 0 and pays the bare 6000.
    const qint64 quarter = 6000 + 750 * gradeNo(className);
    const auto d = [](int yy, int m, int dd) { return QDate(yy, m, dd).toString(Qt::ISODate); };
    // The values follow the field order of Term, so amount and gross both start at the quarter's
    // fee, and the concession is empty. Term 4 falls in the calendar year after the start year:
    // for "2025-2026" it is due on 2026-03-31.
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
    // The empty class needs its own test, because structureFor would otherwise treat it as grade 0
    // and return terms for it.
    return !className.isEmpty() && !(year == QLatin1String(seed::kYears[1]) && gradeNo(className) == 10) &&
           !structureFor(className, year).isEmpty();
}

// Ad-hoc credit settles whole unpaid terms in due order.
void settle(Account &a)
{
    // Pointers are collected and sorted rather than the terms themselves, so the account keeps its
    // terms in their stored order. They stay valid because the list is not resized while they are
    // in use. Only the credit and the paid flags change here; figures() counts money from the
    // payments, so a payment has to be recorded there separately.
    QList<Term *> open;
    for (Term &t : a.terms)
        if (!t.paid)
            open << &t;
    // ISO dates sort correctly as plain text.
    std::sort(open.begin(), open.end(), [](Term *x, Term *y) { return x->dueDate < y->dueDate; });
    for (Term *t : open) {
        // The loop stops at the first term the credit cannot cover, so a cheaper later term is
        // never settled ahead of an earlier one. A credit of 25000 against terms of 11250 settles
        // two and keeps 2500. A term reduced to 0 is settled even without credit.
        if (a.credit < t->amount)
            break;
        a.credit -= t->amount;
        t->paid = true;
    }
}

// --- the roll -------------------------------------------------------------------

struct RollData {
    QHash<QString, Roll> byInstitute; // by the institute user's id
};

// Gives the institute's roll, creating it on first use: the seeded institute's is filled once at
// that moment, others start empty. The reference points into the hash, whose inserts may move its
// values, so do not hold it across a first look-up for another institute.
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
    // Expects a non-empty id, as lookupId provides. The sources are tried in a fixed order and the
    // first match wins: candidates, platform users, staff, then students. The result is a copy, so
    // changing it leaves the roll as it was.
    for (const Candidate &c : roll.candidates)
        if (c.ilvaranId.compare(ilvaranId, Qt::CaseInsensitive) == 0)
            return c;
    for (const User &u : s.state().users())
        if (!u.ilvaranId.isEmpty() && u.ilvaranId.compare(ilvaranId, Qt::CaseInsensitive) == 0) {
            // A platform user supplies just the id, name and email; the other fields keep their
            // defaults. This match also hides a fuller staff or student record with the same id,
            // since those are searched later.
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
    // A missing parameter and one made of spaces both end up empty here, and so get the same 400
    // answer.
    const QString id = req.queryValue(QStringLiteral("ilvaranId")).value_or(QString()).trimmed();
    if (id.isEmpty())
        fail(400, QStringLiteral("Enter an ilvaran id."));
    return id;
}

// --- fee rows ---------------------------------------------------------------------

// 250000 -> "₹2,50,000", grouped the Indian way.
QString rupees(qint64 amount)
{
    // Grouping works on the digits without the sign, which is put back in front of the currency
    // symbol at the end.
    QString digits = QString::number(std::abs(amount));
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Counts the digits still to be written, including this one. A comma goes before the last
        // three digits and before each pair ahead of them: for 250000 that is at 5 and at 3 left,
        // giving 2,50,000.
        const qsizetype left = n - i;
        if (i > 0 && (left == 3 || (left > 3 && (left - 3) % 2 == 0)))
            out += QLatin1Char(',');
        out += digits[i];
    }
    return (amount < 0 ? QStringLiteral("-\u20b9") : QStringLiteral("\u20b9")) + out;
}

// Derives an account's sums and status afresh on each call; nothing is stored. The paid sum comes
// from the payments, while the terms' paid flags decide only what is overdue.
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
    // Due dates are compared as ISO text and strictly, so a term due today is not overdue yet.
    const QString now = today();
    for (const Term &t : a.terms)
        if (!t.paid && !t.dueDate.isEmpty() && t.dueDate < now)
            f.overdueAmount += t.amount;
    // Money that does not yet cover a whole term lowers the balance but leaves the term unpaid.
    // With one overdue term of 11250 left and 4000 held as credit, the balance is 7250, and the
    // overdue amount is cut to that.
    f.overdueAmount = std::min(f.overdueAmount, f.balance);
    // The test for no terms must come first, because an empty account also has a balance of 0 and
    // would read as "paid". An account whose terms are fully conceded does count as paid.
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
    // Finds the unpaid term with the earliest due date; on equal dates the one listed first stays.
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
    // The time is appended to the stored date, so Paid::date must hold a plain "YYYY-MM-DD".
    for (const Paid &p : a.payments)
        payments.push_back(json::object{{"date", str(p.date + QStringLiteral("T10:00:00.000Z"))},
                                        {"mode", str(p.mode)},
                                        {"termName", str(p.termName)},
                                        {"amount", p.amount},
                                        {"note", str(p.note)}});
    json::object o;
    // Unlike textOf, at() throws when the key is missing, so a student record must carry all the
    // keys copied here.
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
    // The next due sum is capped by the balance, so part payments held as credit are not asked for
    // again on the last open term. Once nothing is owed it is 0 and the date below is null.
    o["nextDue"] = next && f.balance > 0 ? std::min(next->amount, f.balance) : 0;
    o["nextDueDate"] = next && f.balance > 0 ? json::value(str(next->dueDate)) : json::value(nullptr);
    o["terms"] = std::move(terms);
    o["payments"] = std::move(payments);
    return o;
}

// Builds rows for the students that pass the filters and adds up their figures. The roll is const
// here: a student without an account gets a temporary one, and only accountFor stores a new one.
FeeRoll feeRoll(const Roll &roll, const QString &q, const std::optional<QString> &cls,
                const std::optional<QString> &year, const std::optional<QString> &section)
{
    FeeRoll out;
    for (const StudentRec &r : roll.students) {
        const json::object &o = r.rec;
        if ((cls && textOf(o, "className") != *cls) || (section && textOf(o, "section") != *section))
            continue;
        // Name and institute id match on any part, ignoring case, but the roll number must match
        // in full, so searching "1" does not bring up roll number 12 through that field.
        if (!q.isEmpty() && !(containsCi(textOf(o, "fullName"), q) || containsCi(textOf(o, "instituteId"), q) ||
                              textOf(o, "rollNo") == q))
            continue;
        const QString y = year ? *year : textOf(o, "academicYear");
        // A student now in another year still appears in the requested one if an account for it
        // exists, which keeps earlier years' fees in the sums.
        if (year && textOf(o, "academicYear") != y && !r.fees.contains(y))
            continue;
        // A student without an account yet owes the class's structure.
        Account fresh;
        // Only the student's own year can fall back on the class structure. Without one the
        // account stays empty, and the row is shown as "no-fee" instead of being left out.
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
        // Pending counts every row with an open balance, so overdue rows are counted in both sums,
        // while "no-fee" rows are in neither these nor the paid count.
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
    // The returned reference points into s.fees, so use it before adding an account for another
    // year.
    auto it = s.fees.find(year);
    if (it == s.fees.end()) {
        const QString cls = textOf(s.rec, "className");
        // An account is opened only for the student's present year; other years must already have
        // one.
        if (year != textOf(s.rec, "academicYear") || !hasStructure(cls, year))
            fail(404, QStringLiteral("No fee structure for this class and year."));
        // The new account uses the same structure feeRoll shows for students without one, so
        // opening it does not change their figures.
        it = s.fees.insert(year, Account{structureFor(cls, year), {}, 0});
    }
    return *it;
}

} // namespace standin::roll

namespace standin {

using namespace roll;

namespace {

// The values are all texts matched by position, so two swapped entries would still compile.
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

// Goes by the student's present academic year alone; a fee account for the year does not count,
// unlike in feeRoll.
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
    // If an id is listed twice, the later section replaces the earlier one.
    QHash<QString, QString> moves;
    for (const auto &[id, section] : idToSection)
        moves.insert(id, section);
    for (StudentRec &r : rollOf(s, institute).students) {
        // Students outside the given year and class are skipped even when their id is listed, and
        // ids that match nobody are ignored without an error.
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

std::optional<RollStaffFacts> rollStaffFacts(Standin &s, const User &institute, const QString &id)
{
    const json::object *m = rollOf(s, institute).staffById(id);
    if (!m)
        return std::nullopt;
    RollStaffFacts f{textOf(*m, "fullName"), textOf(*m, "staffId"), textOf(*m, "role"), textOf(*m, "joiningDate"), 0};
    // The salary stays 0 when the field is absent or is not stored as a signed integer.
    if (const auto it = m->find("monthlySalary"); it != m->end() && it->value().is_int64())
        f.monthlySalary = it->value().as_int64();
    return f;
}

QList<RollPayment> rollPayments(Standin &s, const User &institute, const QString &studentId, const QString &year)
{
    QList<RollPayment> out;
    const StudentRec *r = rollOf(s, institute).studentById(studentId);
    if (!r)
        return out;
    // A plain look-up, not accountFor, so reading payments never opens an account; an unknown
    // student or year gives an empty list.
    const auto account = r->fees.constFind(year);
    if (account == r->fees.constEnd())
        return out;
    for (const Paid &p : account->payments) {
        // The due date is found by the term's name and stays empty when the payment names no term
        // of the account.
        QString due;
        for (const Term &t : account->terms)
            if (t.name == p.termName)
                due = t.dueDate;
        out.push_back({p.date, p.mode, p.termName, due, p.amount});
    }
    return out;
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
        // Any type other than "teaching", including a missing one, counts as non-teaching, so each
        // member falls in exactly one group.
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

// Lists active staff only, with their status for the given month. That status stays empty when no
// salary credit matches, and the last match wins if there are several. Each credit object must
// have "year" and "month", since at() throws without them.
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

// Looks through all staff, including those no longer active, whom payroll leaves out. The result
// is {0, 0} when no credit exists.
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
                // Pairs compare by year first and then by month, so {2026, 1} ranks above {2025,
                // 12}.
                last = std::max(last, at);
            }
    return last;
}

FeeTotals feeTotals(Standin &s, const User &institute, const QString &year)
{
    // With no search text, class or section the sums cover the whole roll for that year, and the
    // student count includes "no-fee" rows.
    const FeeRoll roll = feeRoll(rollOf(s, institute), {}, {}, year, {});
    return {roll.students, roll.paid, roll.net, roll.collected, roll.balance};
}

} // namespace standin
