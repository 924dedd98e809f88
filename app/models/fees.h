#pragma once
// Students' fee accounts for one class and academic year as the service
// computes them. The client only decodes them and derives a term's state
// from its dates.

#include "core/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

namespace ilv {

enum class TermStatus { paid, overdue, pending, upcoming };

// Totals over the rows of one fee reply.
struct FeeSummary {
    qint64 students = 0;
    qint64 net = 0;
    qint64 collected = 0;
    qint64 balance = 0;
    qint64 overdueAmount = 0;
    qint64 paid = 0;    // students paid in full
    qint64 pending = 0; // students with a balance
    qint64 overdue = 0; // students with an overdue term

    static FeeSummary fromJson(const json::object &o);
};

// One instalment of an account.
struct FeeTerm {
    QString name; // also the key of pay-term requests
    QString startDate;
    QString dueDate;
    QString remarks;
    QString concession;
    qint64 amount = 0;
    bool paid = false;

    // Payable: no readable start date, or its day has begun.
    bool started() const;
    TermStatus status() const;

    static FeeTerm fromJson(const json::object &o);
};

struct Payment {
    QString date;
    QString mode;
    QString termName; // the term the payment settled

    static Payment fromJson(const json::object &o);
};

// One student's account for a class and academic year.
struct FeeRow {
    QString id; // the student's identifier
    QString fullName;
    QString instituteId;
    QString className;
    QString section;
    QString academicYear;
    QString status; // "paid", "pending", "overdue", "no-fee", ...
    qint64 discount = 0;
    qint64 net = 0;
    qint64 paid = 0;
    qint64 balance = 0;
    qint64 nextDue = 0;
    QString nextDueDate;
    QList<FeeTerm> terms;
    QList<Payment> payments;

    // The first non-empty concession among the terms, in order.
    QString concession() const;
    // The first payment for exactly that term name.
    std::optional<Payment> paymentFor(const QString &termName) const;

    static FeeRow fromJson(const json::object &o);
};

// The fee list's reply.
struct FeesView {
    QList<FeeRow> rows;
    FeeSummary summary;

    static FeesView fromJson(const json::object &o);
    // The rows made already, from the reply whose "rows" they were.
    static FeesView fromJson(const json::object &o, QList<FeeRow> rows);
};

} // namespace ilv
