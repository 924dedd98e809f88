#pragma once
// The staff and student rolls of the stand-in, shared by its roll files: the
// records with their fee accounts (roll.cpp), the seeded roll
// (roll_seed.cpp) and the routes (roll_routes.cpp).

#include "seed.h"
#include "standin.h"
#include "world.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace standin::roll {

// --- small helpers -------------------------------------------------------------

QString today();

QString textOf(const json::object &o, std::string_view key);

bool containsCi(const QString &haystack, const QString &needle);

// A list of texts from a request body (400 for any other element).
json::array textList(const json::object &body, std::string_view key);

// Copies the given text keys of a body into a record (absent keys untouched).
void mergeTexts(json::object &rec, const json::object &body, std::initializer_list<const char *> keys);

// An optional whole number of a body; absent or null leaves the record.
void mergeInt(json::object &rec, const json::object &body, const char *key);

bool validDate(const QString &s);

// The date fields of a record: empty, a date "YYYY-MM-DD", or such a date
// followed by an ISO time as the seeded records carry them.
void checkDates(const json::object &rec, std::initializer_list<const char *> keys);

// The number of a class: "Grade 7" and "7" give 7; 0 when it has none.
int gradeNo(const QString &className);

// "2025-2026" -> 2025.
int startYear(const QString &academicYear);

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
void grantConcession(Term &t, const QString &kind, qint64 off);

// The fee structure of a class for a year: four quarterly terms.
QList<Term> structureFor(const QString &className, const QString &year);

// The next year's Grade 10 has no fee structure yet.
bool hasStructure(const QString &className, const QString &year);

// Ad-hoc credit settles whole unpaid terms in due order.
void settle(Account &a);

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

json::object academicsFor(const StudentRec &s);

void seedRoll(State &st, Roll &roll);

Roll &rollOf(Standin &s, const User &institute);

// The account a look-up finds: a candidate, or a platform user.
std::optional<Candidate> findAccount(Standin &s, Roll &roll, const QString &ilvaranId);

QString lookupId(const Request &req);

// --- fee rows ---------------------------------------------------------------------

struct RowFigures {
    qint64 total = 0, discount = 0, net = 0, paid = 0, balance = 0, overdueAmount = 0;
    QString status;
};

// The fee rows of a year (every student's own year without one) and their
// sums, as "/students/fees" answers them and the admin panel counts them.
struct FeeRoll {
    json::array rows;
    qint64 students = 0, net = 0, collected = 0, balance = 0, overdueAmount = 0, paid = 0, pending = 0, overdue = 0;
};

// 250000 -> "₹2,50,000", grouped the Indian way.
QString rupees(qint64 amount);

RowFigures figures(const Account &a);

json::object feeRow(const StudentRec &s, const QString &year, const Account &a);

FeeRoll feeRoll(const Roll &roll, const QString &q, const std::optional<QString> &cls,
                const std::optional<QString> &year, const std::optional<QString> &section);

// The account of a student for a year; the class's structure when the
// student has none yet.
Account &accountFor(StudentRec &s, const QString &year);

} // namespace standin::roll
