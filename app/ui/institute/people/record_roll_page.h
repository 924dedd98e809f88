#pragma once
// What the staff and student rolls share over their record type: one person
// row per record, the filter pills that reload the roll, the newest load's
// answer shown (the roll it replaces freed on a worker), "+ ADD" and a row
// running their actions, and the edits the add flow and the profile pager
// hand back. A page gives its request, its filters, its counts and texts:
//
//     class StaffListPage : public RecordRollPage<Staff> { ... };
//     addFilter(rolePill, &role_);   // a pick sets role_, redraws and reloads
//
//     RecordRollPage<Staff>::Callbacks cb = page->callbacks();
//     cb.putFirst(saved);   // the saved record first, the roll not reloaded
//     cb.replace(changed);  // every row with its id shows the new values
//     cb.drop(id);          // rows with that id go
//     cb.reload();          // the roll again with the current search and filters
//     cb.recheck(id);       // the same after a removal whose answer was lost:
//                           // a full roll without the id says it went through
//
// The callables of callbacks() run on a later turn of the event loop and do
// nothing once the list is gone; the members of the same names act at once.

#include "models/staff.h"
#include "models/student.h"
#include "ui/institute/people/roll_pieces.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ilv {

class FilterPill;
struct PersonRow;
template <typename Record> class Roll;

template <typename Record> class RecordRollPage : public RollPage {
public:
    using AddAction = std::function<void()>;
    using OpenAction = std::function<void(const QList<Record> &rows, int index)>;
    struct Callbacks {
        std::function<void(Record)> putFirst;
        std::function<void(Record)> replace;
        std::function<void(QString)> drop;
        std::function<void()> reload;
        std::function<void(QString)> recheck;
    };

    void putFirst(const Record &record);
    void replace(const Record &record);
    void drop(const QString &id);
    void reload();
    void recheck(const QString &id);
    Callbacks callbacks();

    void setAddAction(AddAction action) { addAction_ = std::move(action); }
    void setOpenAction(OpenAction action) { openAction_ = std::move(action); }

    // The roll, empty until the first successful load.
    const QList<Record> &rows() const;
    bool isLoaded() const { return loaded_; }

protected:
    struct Options {
        QString title;
        QString searchHint;
        // The failure shown when the service says nothing.
        QString loadFailed;
        PersonRow (*row)(const Record &);
        // The rows have a line of tags.
        bool tags = false;
        bool selectable = false;
    };
    RecordRollPage(const Options &options, QWidget *parent);

    // The roll's request with the current search and filters.
    [[nodiscard]] virtual QCoro::Task<QList<Record>> request() = 0;
    // Shows the counts, the count line and the state.
    virtual void redraw() = 0;
    // After a roll changed by putFirst or drop, or asked for again by reload.
    virtual void countsStale() {}
    // After a load replaced the roll, before it counts as loaded.
    virtual void rollReplaced() {}

    Roll<Record> *roll() const { return roll_; }
    // Adds `pill` to the row; a pick sets `*value`, redraws and reloads.
    void addFilter(FilterPill *pill, QString *value);
    // A filter or the search is set.
    bool filtered() const;
    void load();
    // The newest load's answer; none when a newer load supersedes it.
    [[nodiscard]] QCoro::Task<std::optional<Outcome<QList<Record>>>> loadNext();
    // The pull's load: its answer shown on a later turn.
    [[nodiscard]] QCoro::Task<> refreshRoll();
    void loaded(Outcome<QList<Record>> r);
    const QString &error() const { return error_; }
    void setError(QString error) { error_ = std::move(error); }

private:
    Roll<Record> *roll_;
    LatestQuery<QList<Record>> load_;
    QString loadFailed_;
    bool loaded_ = false;
    QString error_;
    // Removals whose answer was lost, told once the next load shows them gone.
    QStringList rechecks_;
    QList<const QString *> filters_;
    AddAction addAction_;
    OpenAction openAction_;
};

extern template class RecordRollPage<Staff>;
extern template class RecordRollPage<Student>;

} // namespace ilv
