#pragma once
// Steps 1 to 6 of the auto-generate wizard: what the planner works from,
// shown read-only from what the wizard gathered.

#include "models/batch_schedule.h"
#include "models/staff.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace ilv::wizard {

// A step whose read failed: its title and the failure with TRY AGAIN, run
// with `context`; without a failure, the waiting of a read run again.
class StepNotLoaded : public QWidget {
    Q_OBJECT
public:
    StepNotLoaded(const QString &title, const QString &failure, QObject *context, std::function<void()> retry,
                  QWidget *parent = nullptr);
};

class StepYear : public QWidget {
    Q_OBJECT
public:
    StepYear(const QString &year, const QStringList &grades, QWidget *parent = nullptr);
};

class StepStaff : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSubjectTags = 3;
    static constexpr int kGradeTags = 2;
    explicit StepStaff(const QList<Staff> &staff, QWidget *parent = nullptr);
};

class StepHolidays : public QWidget {
    Q_OBJECT
public:
    explicit StepHolidays(const HolidayData &holidays, QWidget *parent = nullptr);
};

class StepSyllabus : public QWidget {
    Q_OBJECT
public:
    StepSyllabus(const QStringList &grades, const QMap<QString, GradeScope> &scopes, QWidget *parent = nullptr);
    // Whether any scope reports activities.
    static bool showsActivities(const QMap<QString, GradeScope> &scopes);
};

class StepSlots : public QWidget {
    Q_OBJECT
public:
    explicit StepSlots(QWidget *parent = nullptr);
};

class StepExams : public QWidget {
    Q_OBJECT
public:
    StepExams(const QStringList &grades, const QMap<QString, QList<GradeExam>> &exams, QWidget *parent = nullptr);
};

} // namespace ilv::wizard
