#pragma once
// The card "Exams": the exams planned for one grade of a year, each with its
// date and, opened, the chapters tagged to it subject by subject. It reads
// them when it is made; a failure reads as no exams.

#include "models/batch.h"
#include "models/batch_schedule.h"
#include "ui/widgets/common.h"

#include <optional>

class QVBoxLayout;

namespace ilv {

class GradeExamsCard : public CollapseCard {
    Q_OBJECT
public:
    GradeExamsCard(const QString &year, const QString &grade, std::optional<int> cardNumber = std::nullopt,
                   QWidget *parent = nullptr);

    // The subtitle for a list of exams.
    static QString subtitleFor(const QList<GradeExam> &exams);
    const std::optional<QList<GradeExam>> &exams() const { return exams_; }
    // Reads the exams again, showing those it has until the answer; an exam
    // open before stays open. A failure keeps them.
    void reload();

private:
    void _read(bool again);
    void _redraw();

    QString year_;
    QString grade_;
    std::optional<QList<GradeExam>> exams_;
    // The first read failed (exams_ then holds none).
    bool failed_ = false;
    QVBoxLayout *list_;
};

} // namespace ilv
