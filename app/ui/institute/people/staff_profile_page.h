#pragma once
// One staff member's full profile, stepping through the roll it was opened
// from. Nothing loads on open: the pager shows the records it was handed and
// replaces one whenever the service answers a change with a new record; the
// list hears of each through onChanged / onDeleted (hand guarded callables).
//
//     nav::show(this, new StaffProfilePage(rows, index, cb.replace, cb.drop, subjects, grades));

#include "models/staff.h"
#include "state/busy_keys.h"
#include "ui/institute/people/profile_frame.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace ilv {

class AssignCard;
class CollapseCard;
class HistoryCard;
class SalaryCard;

class StaffProfilePage : public RecordPager<Staff> {
    Q_OBJECT
public:
    StaffProfilePage(QList<Staff> rows, int index, std::function<void(Staff)> onChanged,
                     std::function<void(QString)> onDeleted, QStringList subjects, QStringList grades,
                     QWidget *parent = nullptr);

    bool isBusy() const { return !busy_.isEmpty(); }

    // One Assign change for the shown member; ignored while one runs.
    void runChange(QCoro::Task<Staff> action);
    void edit() override;
    void remove() override;

protected:
    Heading heading() const override;
    bool changed(const Staff &before, const Staff &now) const override;
    void buildBody(QVBoxLayout *column) override;
    void updateBody() override;

private:
    QStringList subjects_;
    QStringList grades_;
    BusyKeys busy_;

    // The shown member's body.
    QVBoxLayout *tiles_ = nullptr;
    QVBoxLayout *strip_ = nullptr;
    QList<CollapseCard *> groups_;
    AssignCard *assign_ = nullptr;
    HistoryCard *history_ = nullptr;
    SalaryCard *salary_ = nullptr;
};

} // namespace ilv
