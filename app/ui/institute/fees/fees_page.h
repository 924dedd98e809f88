#pragma once
// The institute's fee collection: one academic year (or all years) with its
// summary, a search, the class, status and concession filters and one fee
// card per student, in which terms are marked paid and payments recorded.

#include "core/latest_query.h"
#include "models/fees.h"
#include "models/student.h"
#include "ui/widgets/navigation.h"

#include <QHash>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ilv {

template <typename T> class Completion;
class FeeCard;
class FilterPill;
class Input;
class LoadPane;
class Refresh;
class RollView;
class SectionLabel;
template <typename Record> class Roll;

// The year chips: the given years and the six around the present one
// (the academic year turns in June), latest first by plain text, and the
// empty label (all years) first.
QStringList feeYearLabels(const QStringList &given, const QDate &today);

class FeesPage : public Page {
    Q_OBJECT
public:
    explicit FeesPage(QWidget *parent = nullptr);
    ~FeesPage() override;

    RollView *list() const;
    Refresh *refresh() const { return refresh_; }
    // The open card of a student, if any.
    FeeCard *openCard(const QString &studentId) const;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    class Header;
    class List;

    void _boot();
    // Loads the view for the current choices; `done` runs once a load has
    // ended (the newest one), with whether it succeeded.
    void _load(std::function<void(bool loaded)> done = {});
    void _onSearch();
    void _loaded(Outcome<FeesView> r);
    QList<FeeRow> _rows() const;
    void _redraw();
    void _showRows();
    void _pickYear(const QString &year);
    void _toggle(int record);
    // A card's write answered with its account: the view holds it from now on.
    void _recorded(const QString &key, const FeeRow &row);
    void _setOpen(FeeCard *card, bool open);
    void _placeCards();
    QCoro::Task<> _refreshed();

    FeesView *_view() { return view_ ? &*view_ : nullptr; }

    StudentFilters filters_;
    std::optional<FeesView> view_;
    QString error_;
    QString year_;
    QString class_;
    QString status_;
    QString concession_;

    LoadPane *pane_;
    List *list_;
    Roll<FeeRow> *roll_;
    Header *header_;
    Refresh *refresh_;
    // Cards opened at least once, by row key; they keep their state across
    // reloads while their row is shown.
    QHash<QString, FeeCard *> cards_;
    QHash<QString, int> recordOf_;
    // Waiting for the next load to end.
    QList<std::function<void(bool)>> settled_;
    std::vector<std::shared_ptr<Completion<bool>>> refreshes_;
    bool placing_ = false;
    // Both stop with the screen.
    LatestQuery<StudentFilters> filtersQuery_;
    LatestQuery<FeesView> query_;
};

} // namespace ilv
