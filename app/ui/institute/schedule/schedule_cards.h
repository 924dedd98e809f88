#pragma once
// The chip that picks a grade, a section or a regulation, and the schedule's
// timetable and exam-schedule cards, each with a row of grade chips.
//
//     auto *card = new TimetableCard(year, {"Grade 1", "Grade 2"}, 5);

#include "core/latest_query.h"
#include "models/batch_schedule.h"
#include "ui/institute/schedule/schedule_card.h"
#include "ui/widgets/common.h"
#include "ui/widgets/controls.h"

#include <QStringList>

#include <functional>

class QVBoxLayout;

namespace ilv {

class FlowLayout;
class GradeExamsCard;
class TimetableGrid;

// A wrapping row of chips, 6 px apart, one per label; `selected` marks one.
// A click calls `onTap` with its label on a later turn, while `context` lives.
// Each chip's place key is `key` + "/" + its label.
QWidget *chipRow(QObject *context, const QString &key, const QStringList &labels, const QString &selected,
                 const std::function<void(const QString &)> &onTap);

// Card 05: the generated week of each grade and section. Only the answer
// for the chosen grade is shown; the grid stays while only the section
// changes.
class TimetableCard : public ScheduleCard {
    Q_OBJECT
public:
    TimetableCard(const QString &year, const QStringList &grades, int cardNumber, QWidget *parent = nullptr);

    QString grade() const { return grade_; }
    QString section() const { return section_; }
    bool isLoading() const { return loading_; }
    const GradeTimetables &timetables() const { return timetables_; }
    TimetableGrid *grid() const { return grid_; }
    // Reads the chosen grade's week again, showing the one it has until the
    // answer; the chosen section stays while the answer has it.
    void reload();

private:
    void _load();
    void _pickGrade(const QString &grade);
    void _pickSection(const QString &section);
    void opened() override;
    void closed() override;
    void _redraw();

    GradeTimetables timetables_;
    QString section_;
    bool loading_ = true;
    // The last read of the timetables failed.
    bool failed_ = false;
    LatestQuery<GradeTimetables> query_{this};
    QWidget *content_ = nullptr;
    QVBoxLayout *gradeSlot_ = nullptr;
    QVBoxLayout *sectionSlot_ = nullptr;
    QVBoxLayout *gridSlot_ = nullptr;
    TimetableGrid *grid_ = nullptr;
    QWidget *other_ = nullptr; // the spinner or the note in the grid's place
};

// Card 06: the exams of the chosen grade, a fresh exams card per choice.
class ExamScheduleCard : public ScheduleCard {
    Q_OBJECT
public:
    ExamScheduleCard(const QString &year, const QStringList &grades, int cardNumber, QWidget *parent = nullptr);

    QString grade() const { return grade_; }
    GradeExamsCard *examsCard() const { return exams_; }
    // The exams card on show reads its exams again.
    void reload();

private:
    void opened() override;
    void closed() override;
    void _redraw();

    GradeExamsCard *exams_ = nullptr;
};

} // namespace ilv
