#pragma once
// The student roll and the students' fee accounts on the service: listing,
// looking up, enrolling, changing and removing students, the roll's filter
// choices, a student's academic history, bulk activation and exit, and the
// fee list with its two payment calls.

#include "core/api_client.h"
#include "models/student.h"
#include "core/write_uncertain.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ilv {

class StudentService {
public:
    explicit StudentService(ApiClient &api) : api_(api) {}

    // Empty values are left out of the query; q is trimmed.
    [[nodiscard]] QCoro::Task<QList<Student>> list(QString academicYear, QString className, QString q, QString section,
                                                   QString status);
    [[nodiscard]] QCoro::Task<StudentPreview> lookup(QString ilvaranId);
    [[nodiscard]] QCoro::Task<StudentFilters> filters();
    // Throws WriteUncertain when the accepted reply holds no readable student.
    [[nodiscard]] QCoro::Task<Student> create(json::object body);
    [[nodiscard]] QCoro::Task<Student> update(QString id, json::object body);
    // Succeeds on any accepted reply, whatever its body (so do the bulk calls).
    [[nodiscard]] QCoro::Task<> remove(QString id);
    [[nodiscard]] QCoro::Task<AcademicHistory> academics(QString id);
    // The bulk calls drop empty ids; with none left they send nothing.
    [[nodiscard]] QCoro::Task<> bulkActivate(QStringList ids);
    // exitDate as year-month-day.
    [[nodiscard]] QCoro::Task<> bulkExit(QStringList ids, QString exitDate);
    [[nodiscard]] QCoro::Task<FeesView> fees(QString academicYear, QString className, QString q = {},
                                             QString section = {});
    // The payment is recorded once the service accepts it: the account comes
    // back when the reply carries a readable one, none otherwise (reload).
    [[nodiscard]] QCoro::Task<std::optional<FeeRow>> recordPayment(QString id, QString academicYear, qint64 amount,
                                                                   QString mode, QString note);
    [[nodiscard]] QCoro::Task<std::optional<FeeRow>> payTerm(QString id, QString academicYear, QString termName);

private:
    ApiClient &api_;
};

} // namespace ilv
