#pragma once
// Card 03 "Syllabus": the chosen grade's portion for the year, subject by
// subject, with each chapter switched between included and dropped at the
// service. Only answers for the chosen grade are shown.

#include "core/latest_query.h"
#include "models/batch_schedule.h"
#include "state/busy_keys.h"
#include "ui/institute/schedule/schedule_card.h"
#include "ui/widgets/box.h"
#include "ui/widgets/common.h"
#include "ui/widgets/controls.h"

#include <QStringList>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace ilv {

class IlvChevron;

using ToggleChapter = std::function<void(const ScopeSubject &, const QString &regulation, const ScopeChapter &)>;

// One subject: its totals, opened to a regulation's chapters. Keeps its
// open state and regulation index when given a new subject.
class SubjectPortion : public Box {
    Q_OBJECT
public:
    SubjectPortion(const ScopeSubject &subject, ToggleChapter onToggle, QWidget *parent = nullptr);
    void setSubject(const ScopeSubject &subject);
    bool isOpen() const { return open_; }
    int regulationIndex() const { return index_; }
    // The regulation shown: the index clamped to the subject's; none without any.
    const ScopeRegulation *selected() const;
    // Its position; -1 without regulations.
    int selectedIndex() const;

private:
    void _toggle();
    void _redraw();
    // The place keys of its chips and pills start with it.
    QString _key() const;

    ScopeSubject subject_;
    ToggleChapter onToggle_;
    bool open_ = false;
    int index_ = 0;
    QVBoxLayout *head_;
    QWidget *headBox_;
    IlvChevron *chevron_;
    QVBoxLayout *layout_;
    QWidget *body_ = nullptr;
};

class PortionCard : public ScheduleCard {
    Q_OBJECT
public:
    PortionCard(const QString &year, const QStringList &grades, int cardNumber, QWidget *parent = nullptr);

    QString grade() const { return grade_; }
    bool isLoading() const { return loading_; }
    const std::optional<GradeScope> &scope() const { return scope_; }
    static QString subtitleFor(const std::optional<GradeScope> &scope);
    // Reads the chosen grade's portion again, showing the one it has until
    // the answer, which the rows take in place.
    void reload();
    // A switch of that chapter of the grade on show runs.
    bool isSwitching(const QString &kind, const QString &subject, const QString &regulation,
                     const QString &chapter) const;

private:
    void _loadScope();
    static QString switchKey(const QString &grade, const QString &kind, const QString &subject,
                             const QString &regulation, const QString &chapter);
    void _toggle(const ScopeSubject &subject, const QString &regulation, const ScopeChapter &chapter);
    void opened() override;
    void closed() override;
    // Reads the portion again after a switch whose answer was lost; `shows`
    // tells whether the read holds the switch.
    void _recheck(const QString &grade, const QString &key, std::function<bool(const GradeScope &)> shows);
    void _redraw();

    std::optional<GradeScope> scope_;
    bool loading_ = true;
    bool failed_ = false; // the last read of the grade failed
    LatestQuery<GradeScope> query_{this};
    BusyKeys switching_;
    QWidget *content_ = nullptr;
    QVBoxLayout *chips_ = nullptr;
    QVBoxLayout *state_ = nullptr; // spinner, note or hint
    QVBoxLayout *subjects_ = nullptr;
    QList<SubjectPortion *> rows_;
};

} // namespace ilv
