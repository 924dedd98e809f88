#pragma once
// The calls of the academic structure and schedule: the year tree, grades
// and sections, holidays, grade exams, seats, the portion, timetables, the
// class diary and the generated plan.

#include "core/api_client.h"
#include "models/batch.h"
#include "models/batch_schedule.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

namespace ilv {

class BatchService {
public:
    explicit BatchService(ApiClient &api) : api_(api) {}

    // Year tree; every year and grade write answers with the new tree.
    [[nodiscard]] QCoro::Task<BatchTree> tree();
    [[nodiscard]] QCoro::Task<BatchTree> addYear(QString name);
    [[nodiscard]] QCoro::Task<BatchTree> importGrades(QString year);
    [[nodiscard]] QCoro::Task<BatchTree> addGrade(QString year, QString grade);
    [[nodiscard]] QCoro::Task<BatchTree> activateYear(QString year);
    [[nodiscard]] QCoro::Task<BatchTree> removeGrade(QString year, QString grade);

    // One grade; its section writes answer with the grade.
    [[nodiscard]] QCoro::Task<GradeDetail> grade(QString year, QString grade);
    [[nodiscard]] QCoro::Task<GradeTimetables> timetables(QString year, QString grade);
    [[nodiscard]] QCoro::Task<GradeDetail> saveSections(QString year, QString grade);
    [[nodiscard]] QCoro::Task<GradeDetail> addSection(QString year, QString grade, QString section);
    // mode: "keep" (section sizes stay) or "even" (split evenly).
    [[nodiscard]] QCoro::Task<GradeDetail> shuffle(QString year, QString grade, QString mode);
    [[nodiscard]] QCoro::Task<GradeDetail> importStudents(QString fromYear, QString fromGrade, QStringList sections,
                                                          QString toYear, QString toGrade, bool shuffle);

    // Holidays of a year, or of one grade when `grade` is not empty.
    [[nodiscard]] QCoro::Task<HolidayData> holidays(QString year, QString grade = {});
    [[nodiscard]] QCoro::Task<HolidayData> addHoliday(QString year, QString name, QString category, QString from,
                                                      QString to, QString grade);
    [[nodiscard]] QCoro::Task<HolidayData> removeHoliday(QString year, QString id, QString grade);

    [[nodiscard]] QCoro::Task<QList<GradeExam>> exams(QString year, QString grade);

    // A proposal for the year; only commit writes it.
    [[nodiscard]] QCoro::Task<GenPlan> generate(QString year);
    [[nodiscard]] QCoro::Task<CommitResult> commit(QString year);

    [[nodiscard]] QCoro::Task<SeatData> seats(QString year);
    [[nodiscard]] QCoro::Task<Handover> handover(QString seatId, QString staff, QString from, QString note);

    [[nodiscard]] QCoro::Task<SectionDay> diary(QString year, QString grade, QString section, QString date);
    // An empty topic clears it.
    [[nodiscard]] QCoro::Task<SectionDay> setPeriodTopic(QString year, QString grade, QString section, QString date,
                                                         qint64 period, QString topic);

    [[nodiscard]] QCoro::Task<GradeScope> scope(QString year, QString grade);
    [[nodiscard]] QCoro::Task<GradeScope> setChapterIncluded(QString year, QString grade, QString kind, QString subject,
                                                             QString regulation, QString name, bool included);

private:
    ApiClient &api_;
};

} // namespace ilv
