#pragma once
// Card 02 "Grades": the year's grades with their counts. Opening a grade
// reads its detail once and lists its sections; opening a section lists its
// students. The rows exist only while the card is open.

#include "models/batch.h"
#include "ui/institute/schedule/schedule_card.h"
#include "ui/widgets/common.h"

#include <optional>

class QVBoxLayout;

namespace ilv {

class IlvChevron;

// One section: its name and student count, opened to its students.
class SectionRow : public QWidget {
    Q_OBJECT
public:
    explicit SectionRow(const BatchSection &section, QWidget *parent = nullptr);
    bool isOpen() const { return open_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void _toggle();

    BatchSection section_;
    bool open_ = false;
    IlvChevron *chevron_;
    QWidget *body_ = nullptr;
    QVBoxLayout *layout_;
};

// One grade: its counts from the year tree, opened to the sections of the
// detail it reads at its first opening.
class GradeRow : public QWidget {
    Q_OBJECT
public:
    GradeRow(const QString &year, const BatchGrade &grade, QWidget *parent = nullptr);
    bool isOpen() const { return open_; }
    bool isLoading() const { return loading_; }
    const std::optional<GradeDetail> &detail() const { return detail_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void _toggle();
    void _ensure();
    void _redraw();

    QString year_;
    BatchGrade grade_;
    bool open_ = false;
    std::optional<GradeDetail> detail_;
    bool loading_ = false;
    bool failed_ = false; // the last read of the grade failed
    IlvChevron *chevron_;
    QWidget *body_ = nullptr;
    QVBoxLayout *layout_;
};

class GradesCard : public ScheduleCard {
    Q_OBJECT
public:
    GradesCard(const QString &year, const QList<BatchGrade> &grades, int cardNumber, QWidget *parent = nullptr);
    // The subtitle for these grades: "3 grades · 120 students".
    static QString subtitleFor(const QList<BatchGrade> &grades);

private:
    void opened() override;

    QList<BatchGrade> rows_;
};

} // namespace ilv
