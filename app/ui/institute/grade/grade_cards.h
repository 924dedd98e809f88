#pragma once
// Two numbered cards of the grade screen: who teaches the grade (from its
// generated timetables, else from the active teaching staff of the grade)
// and what it studies.

#include "models/batch.h"
#include "models/batch_schedule.h"
#include "models/staff.h"
#include "ui/widgets/common.h"

#include <QList>
#include <QPair>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace ilv {

// Section name -> its generated week, in the grade's section order.
using TimetablesBySection = QList<QPair<QString, SectionTimetable>>;

// The sections of `t` by name; a later section of a name replaces the
// week but keeps the name's first place.
TimetablesBySection timetablesBySection(const GradeTimetables &t);

// One row of the teacher card.
struct Teacher {
    QString name;
    QString staffCode;
    QString role;
    QStringList subjects; // each once, in the order met
    QStringList sections; // each once, in the order met
};

class TeacherListCard : public CollapseCard {
    Q_OBJECT
public:
    TeacherListCard(const QString &grade, const TimetablesBySection &timetables, int cardNumber,
                    QWidget *parent = nullptr);
    // New timetables redraw the rows; the staff is not read again. With
    // `retry`, the timetables' read failed: the card says so, and TRY AGAIN
    // runs `retry`.
    void setTimetables(const TimetablesBySection &timetables, std::function<void()> retry = {});

    // One row per teacher of the timetables (by staff id, else by name),
    // with code and role from the staff, sorted by name.
    static QList<Teacher> assigned(const TimetablesBySection &timetables, const QList<Staff> &staff);
    // The staff whose grades hold `grade`, in the staff's order.
    static QList<Teacher> fallback(const QString &grade, const QList<Staff> &staff);

    const std::optional<QList<Staff>> &staff() const { return staff_; }

private:
    void _load();
    void _redraw();

    QString grade_;
    TimetablesBySection timetables_;
    std::function<void()> retryTimetables_;
    std::optional<QList<Staff>> staff_;
    bool failed_ = false; // the staff's read failed
    QVBoxLayout *list_;
};

class GradeSubjectsCard : public CollapseCard {
    Q_OBJECT
public:
    GradeSubjectsCard(const QList<GradeSubject> &subjects, int cardNumber, QWidget *parent = nullptr);
    void setSubjects(const QList<GradeSubject> &subjects);

    static QString subtitleFor(const QList<GradeSubject> &subjects);

private:
    QVBoxLayout *list_;
};

} // namespace ilv
