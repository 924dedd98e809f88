#pragma once
// The student roll: the institute's counts, a search field and the Class,
// Year, Section and Status filters over one row per student, and selection
// (press and hold, Ctrl/Shift+click or Space) for marking exits and
// re-activating in one request. Only the newest load's answer is shown.
//
// For the enrolment flow and the profile pager:
//
//     page->setAddAction([page] { ... });                   // "+ ADD"
//     page->setOpenAction([page](const QList<Student> &rows, int index) { ... });  // a row
//     StudentsListPage::Callbacks cb = page->callbacks();   // hand these on
//     cb.putFirst(saved);   // the saved student first; the counts reload, the roll does not
//     cb.replace(changed);  // every row with its id shows the new values
//     cb.drop(id);          // rows with that id go; the counts reload
//     cb.reload();          // the roll again with the current search and filters, and the counts
//
// The callables of callbacks() run on a later turn of the event loop and do
// nothing once the list is gone; the members of the same names act at once.
// By default "+ ADD" runs the add flow and a row opens the profile pager.

#include "state/busy_keys.h"
#include "ui/institute/people/record_roll_page.h"

#include <QDate>

namespace ilv {

class Button;
class FilterPill;
class IconButton;
class TextLabel;

// The bar of bulk actions shown while students are selected.
class BulkBar : public QWidget {
    Q_OBJECT
public:
    explicit BulkBar(QWidget *parent = nullptr);
    Button *exitButton() const { return exit_; }
    Button *activateButton() const { return activate_; }
    // While a bulk change runs: `acting` shows it is busy, the other is off.
    void setBusy(Button *acting, bool busy);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Button *exit_;
    Button *activate_;
};

class StudentsListPage : public RecordRollPage<Student> {
    Q_OBJECT
public:
    // The exit date picker's days: 1 January 2000 to 1 January next year.
    static QDate firstExitDay();
    static QDate lastExitDay(const QDate &today);

    explicit StudentsListPage(QWidget *parent = nullptr);

    // The selected ids, in the order they were selected.
    QStringList selection() const;
    bool isBusy() const { return !busy_.isEmpty(); }
    BulkBar *bulkBar() const { return bulk_; }

    // In selection mode the back control and Esc empty the selection.
    void back() override;

protected:
    QCoro::Task<QList<Student>> request() override;
    void redraw() override;
    // The counts reload with the roll and after an add or a removal.
    void countsStale() override { _loadFilters(); }
    void rollReplaced() override;

private:
    [[nodiscard]] QCoro::Task<> _reloadBoth();
    [[nodiscard]] QCoro::Task<> _bulk(QString action, QCoro::Task<> call);
    void _loadFilters();
    [[nodiscard]] QCoro::Task<StudentFilters> _filtersCall();
    void _filtersLoaded(Outcome<StudentFilters> r);
    void _redrawSelection();
    void _bulkActivate();
    void _bulkExit();
    void _startBulk(const QString &action, QCoro::Task<> call);

    LatestQuery<StudentFilters> filters_;
    BusyKeys busy_;
    StudentFilters choices_;
    QString class_, year_, section_, status_;
    QList<StatTile *> tiles_;
    FilterPill *classPill_;
    FilterPill *yearPill_;
    FilterPill *sectionPill_;
    TextLabel *hint_;
    IconButton *close_;
    BulkBar *bulk_;
};

} // namespace ilv
