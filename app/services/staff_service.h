#pragma once
// The staff roll on the service: listing and looking up staff, creating and
// changing members, their assignments and history entries, and the grade and
// subject names offered as choices.

#include "core/api_client.h"
#include "models/staff.h"
#include "core/write_uncertain.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

namespace ilv {

// The optional filters of StaffService::list; empty means any.
struct StaffFilter {
    QString q; // trimmed before sending
    QString role;
    QString employeeType;
    QString subject;
};

class StaffService {
public:
    explicit StaffService(ApiClient &api) : api_(api) {}

    // list("active", {.employeeType = "teaching"})
    [[nodiscard]] QCoro::Task<QList<Staff>> list(QString status, StaffFilter filter = {});
    [[nodiscard]] QCoro::Task<StaffPreview> lookup(QString ilvaranId);
    // Throws WriteUncertain when the accepted reply holds no readable member.
    [[nodiscard]] QCoro::Task<Staff> create(json::object body);
    [[nodiscard]] QCoro::Task<Staff> update(QString id, json::object body);
    [[nodiscard]] QCoro::Task<Staff> setGrades(QString id, QStringList grades);
    [[nodiscard]] QCoro::Task<Staff> setDepartments(QString id, QStringList departments);
    [[nodiscard]] QCoro::Task<Staff> setEmployeeType(QString id, QString type);
    [[nodiscard]] QCoro::Task<Staff> assignRole(QString id, QString role);
    // Succeeds on any accepted reply, whatever its body.
    [[nodiscard]] QCoro::Task<> remove(QString id);
    [[nodiscard]] QCoro::Task<Staff> addAchievement(QString id, json::object entry);
    [[nodiscard]] QCoro::Task<Staff> removeAchievement(QString id, QString entryId);
    [[nodiscard]] QCoro::Task<Staff> addActivity(QString id, json::object entry);
    [[nodiscard]] QCoro::Task<Staff> removeActivity(QString id, QString entryId);
    [[nodiscard]] QCoro::Task<Staff> addExperience(QString id, json::object entry);
    [[nodiscard]] QCoro::Task<Staff> removeExperience(QString id, QString entryId);
    // Every element's text form, empty ones included.
    [[nodiscard]] QCoro::Task<QStringList> grades();
    [[nodiscard]] QCoro::Task<QStringList> subjects();

private:
    [[nodiscard]] QCoro::Task<Staff> _patch(QString id, QString sub, json::object body);

    ApiClient &api_;
};

} // namespace ilv
