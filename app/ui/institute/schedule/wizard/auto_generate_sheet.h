#pragma once
// The auto-generate wizard: a tall bottom sheet of seven steps that shows
// what the planner works from, asks the service for a plan, previews it and
// writes it to the records.
//
//     openAutoGenerate(this, year, gradeNames, [this](std::optional<bool> committed) {
//         if (committed == true)
//             reload();
//     });
//
// It answers its committed flag from its close button, CANCEL and CLOSE,
// and none when it is dismissed (a click outside, Esc, dragged down).

#include "models/batch_schedule.h"
#include "models/staff.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace ilv {

class Button;
class TextLabel;

namespace wizard {
class Pip;
class StepRun;
// What the wizard gathers, part by part.
struct Parts {
    bool staff = true;
    bool holidays = true;
    bool scopes = true;
    bool exams = true;
};
} // namespace wizard

class AutoGenerateSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSteps = 7;
    // Of the window's height: at first, and the bounds of a drag.
    static constexpr double kStartFraction = 0.9;
    static constexpr double kMinFraction = 0.5;
    static constexpr double kMaxFraction = 0.96;
    static constexpr double kRadius = 16;

    AutoGenerateSheet(const QString &year, const QStringList &grades, QWidget *parent = nullptr);
    ~AutoGenerateSheet() override;

    int step() const { return step_; }
    bool isLoading() const { return loading_; }
    bool isCommitted() const { return committed_; }
    const QList<Staff> &staff() const { return staff_; }
    const HolidayData &holidays() const { return holidays_; }
    const QMap<QString, GradeScope> &scopes() const { return scopes_; }
    const QMap<QString, QList<GradeExam>> &exams() const { return exams_; }

    double fraction() const { return fraction_; }
    // Held between the drag bounds.
    void setFraction(double f);
    // The step labels, in order.
    static QStringList stepLabels();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Handle;
    friend class Handle;

    void _gather(wizard::Parts parts);
    void _retry();
    void _go(int step);
    void _redraw();
    void _showBody();
    void _close();
    int _frameHeight() const;

    QString year_;
    QStringList grades_;
    int step_ = 0;
    bool committed_ = false;
    bool loading_ = true;
    wizard::Parts failed_{false, false, false, false}; // the parts whose last read failed
    bool retrying_ = false;
    QList<Staff> staff_;
    HolidayData holidays_;
    QMap<QString, GradeScope> scopes_;
    QMap<QString, QList<GradeExam>> exams_;
    double fraction_ = kStartFraction;

    QList<wizard::Pip *> pips_;
    QScrollArea *pipScroll_;
    QStackedWidget *body_;
    QScrollArea *scroll_;
    QVBoxLayout *column_;
    QWidget *shown_ = nullptr; // the step's body in the column
    wizard::StepRun *run_ = nullptr;
    QWidget *footer_;
    Button *back_;
    Button *next_;
    TextLabel *count_;
};

// Shows the wizard as a tall modal sheet over `from`. `done` hears the
// answer under the callback contract of core/async.h.
void openAutoGenerate(QWidget *from, const QString &year, const QStringList &grades,
                      std::function<void(std::optional<bool>)> done);

} // namespace ilv
