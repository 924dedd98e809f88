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

#include "models/staff.h"
#include "ui/institute/people/roll_pieces.h"

#include <QStringList>

#include <functional>

namespace ilv {

class FilterPill;
template <typename Record> class Roll;

class StaffListPage : public RollPage {
    Q_OBJECT
public:
    using AddAction = std::function<void()>;
    using OpenAction = std::function<void(const QList<Staff> &rows, int index)>;
    struct Callbacks {
        std::function<void(Staff)> putFirst;
        std::function<void(Staff)> replace;
        std::function<void(QString)> drop;
        std::function<void()> reload;
    };

    // The role names the Role filter offers: the staff form's roles.
    static const QStringList &roles();

    explicit StaffListPage(QWidget *parent = nullptr);
    ~StaffListPage() override;

    void putFirst(const Staff &member);
    void replace(const Staff &member);
    void drop(const QString &id);
    void reload();
    Callbacks callbacks();

    void setAddAction(AddAction action) { addAction_ = std::move(action); }
    void setOpenAction(OpenAction action) { openAction_ = std::move(action); }

    // The roll, empty until the first successful load.
    const QList<Staff> &rows() const;
    bool isLoaded() const { return loaded_; }
    // The institute's subject and grade names (empty until they arrive or
    // when they fail).
    const QStringList &subjects() const { return subjects_; }
    const QStringList &grades() const { return grades_; }

private:
    void _load();
    [[nodiscard]] QCoro::Task<QList<Staff>> _list();
    void _loaded(Outcome<QList<Staff>> r);
    void _pick(QString &filter, FilterPill *pill, const QString &value);
    bool _filtered() const;
    void _redraw();

    Roll<Staff> *roll_;
    LatestQuery<QList<Staff>> load_;
    bool loaded_ = false;
    QString error_;
    QString role_, type_, status_, subject_;
    QStringList subjects_, grades_;
    QList<StatTile *> tiles_;
    FilterPill *subjectPill_;
    AddAction addAction_;
    OpenAction openAction_;
};

} // namespace ilv
