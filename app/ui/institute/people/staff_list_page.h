#pragma once
// The roll of trainers and staff: counts over the loaded roll, a search
// field and the Role, Type, Status and Subject filters over one row per
// member. Only the newest load's answer is shown.
//
// For the add flow and the profile pager:
//
//     page->setAddAction([page] { ... });                   // "+ ADD"
//     page->setOpenAction([page](const QList<Staff> &rows, int index) { ... });  // a row
//     StaffListPage::Callbacks cb = page->callbacks();      // hand these on
//     cb.putFirst(saved);   // the saved member first, nothing reloaded
//     cb.replace(changed);  // every row with its id shows the new values
//     cb.drop(id);          // rows with that id go
//     cb.reload();          // the roll again with the current search and filters
//
// The callables of callbacks() run on a later turn of the event loop and do
// nothing once the list is gone; the members of the same names act at once.
// By default "+ ADD" runs the add flow and a row opens the profile pager.

#include "ui/institute/people/record_roll_page.h"

#include <QStringList>

namespace ilv {

class FilterPill;

class StaffListPage : public RecordRollPage<Staff> {
    Q_OBJECT
public:
    // The role names the Role filter offers: the staff form's roles.
    static const QStringList &roles();

    explicit StaffListPage(QWidget *parent = nullptr);

    // The institute's subject and grade names (empty until they arrive or
    // when they fail).
    const QStringList &subjects() const { return subjects_; }
    const QStringList &grades() const { return grades_; }

protected:
    QCoro::Task<QList<Staff>> request() override;
    void redraw() override;

private:
    QString role_, type_, status_, subject_;
    QStringList subjects_, grades_;
    QList<StatTile *> tiles_;
    FilterPill *subjectPill_;
};

} // namespace ilv
