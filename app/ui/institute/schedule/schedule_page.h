#pragma once
// "Schedule academics" for one academic year: its summary and the numbered
// cards of trainers, grades, syllabus, leave, timetable and exams, with the
// floating button that opens the auto-generation wizard.

#include "core/latest_query.h"
#include "models/batch.h"
#include "ui/widgets/navigation.h"

#include <QStringList>
#include <QVariant>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace ilv {

class Button;
class GradesCard;
class LoadPane;
class TextLabel;

// The session's dates and terms as tags, or a note when a date is missing.
class ScheduleSummary : public QWidget {
    Q_OBJECT
public:
    explicit ScheduleSummary(const BatchSchedule &schedule, QWidget *parent = nullptr);
};

class SchedulePage : public Page {
    Q_OBJECT
public:
    explicit SchedulePage(const QString &year, QWidget *parent = nullptr);

    const std::optional<BatchYear> &year() const { return year_; }
    bool isLoading() const { return loading_; }
    // The year's grade names, in its order; empty without a year.
    QStringList gradeNames() const;
    // What the wizard answered when it closed: exactly true reads the year again.
    void wizardClosed(const std::optional<QVariant> &answer);

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool event(QEvent *e) override;

private:
    void _load();
    void _redraw();
    bool _refresh();
    void _openWizard();
    QWidget *_trainersCard();
    void _placeFab();
    void _fabLast();

    QString name_;
    std::optional<BatchYear> year_;
    bool loading_ = true;
    LoadPane *pane_;
    // The year the cards show, with the parts a later read replaces in place.
    std::optional<BatchYear> drawn_;
    QScrollArea *scroll_ = nullptr;
    QVBoxLayout *column_ = nullptr;
    TextLabel *line_ = nullptr;
    QWidget *summary_ = nullptr;
    GradesCard *gradesCard_ = nullptr;
    Button *fab_;
    LatestQuery<BatchTree> load_{this};
};

} // namespace ilv
