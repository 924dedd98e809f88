#pragma once
// One grade of one academic year: its header, the way to its student list,
// the teacher, subjects, leave and exams cards, and each section's week and
// roster. Answers true after removing its grade.

#include "core/unsure_writes.h"
#include "models/batch.h"
#include "models/batch_schedule.h"
#include "state/busy_keys.h"
#include "ui/widgets/navigation.h"

#include <QMap>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace ilv {

class Button;
class LoadPane;
class GradeSubjectsCard;
class TeacherListCard;
class TextLabel;
class TimetableGrid;

class GradePage : public ResultPage<bool> {
    Q_OBJECT
public:
    GradePage(const QString &year, const QString &grade, QWidget *parent = nullptr);

    // For the opener, wrapped in guard(): runs when a removal started here
    // ends without this page answering true (it failed, or the page had
    // gone first), so the opener reads its list again.
    void setOnRemovalEnded(std::function<void()> fn) { removalEnded_ = std::move(fn); }

    const std::optional<GradeDetail> &detail() const { return detail_; }
    const std::optional<QString> &pickedSection() const { return picked_; }
    TimetableGrid *grid() const { return grid_; }

private:
    void _load();
    void _redraw();
    void _redrawHeader();
    void _redrawSections();
    void _retryTimetables();
    void _pick(const QString &section);
    void _removeGrade();
    void _openStudents();
    // Shows `w` (a state in place of the grade), or the spinner for none.
    void _showMode(QWidget *w);

    QString year_;
    QString grade_;
    std::optional<GradeDetail> detail_;
    GradeTimetables timetables_;
    QMap<QString, Holiday> holidayDates_;
    bool loading_ = true;
    bool timetablesFailed_ = false; // the last read of the timetables failed
    bool timetablesLoading_ = false;
    BusyKeys removal_; // the grade's removal while it runs
    std::function<void()> removalEnded_;
    UnsureWrites unsure_;
    bool recheck_ = false; // the next load follows a removal whose answer was lost
    std::optional<QString> picked_;

    LoadPane *pane_;
    QWidget *scroll_ = nullptr; // the full list
    QVBoxLayout *header_ = nullptr;
    QWidget *link_ = nullptr;
    TeacherListCard *teachers_ = nullptr;
    GradeSubjectsCard *subjects_ = nullptr;
    QVBoxLayout *tabsSlot_ = nullptr;
    QVBoxLayout *sectionSlot_ = nullptr;
    TimetableGrid *grid_ = nullptr;
    QWidget *timetablesNote_ = nullptr; // in the grid's place while the timetables are not loaded
    QVBoxLayout *rosterSlot_ = nullptr;
    Button *remove_ = nullptr;
    TextLabel *title_ = nullptr;
    QWidget *tags_ = nullptr;
    TextLabel *linkLine_ = nullptr;
};

} // namespace ilv
