#pragma once
// The preview of a generated plan: totals and checks, one grade and section
// at a time, its week, its first paced chapters and suggested exam dates,
// and the button that asks to write the plan.

#include "models/batch_schedule.h"
#include "ui/widgets/controls.h"

#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace ilv::wizard {

// The generated week of one section, Monday to Saturday.
class WeekGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kChapterRows = 5;

    explicit WeekGrid(const GenSection &section, QWidget *parent = nullptr);
    // The weekdays shown (1 to 6, in order) and the number of cells of each.
    static QList<qint64> shownDays(const GenSection &section);
    static int columns(const GenSection &section);
    // The trimmed subject cut to three characters; "—" for an empty one.
    static QString shortForm(const QString &subject);
};

class Preview : public QWidget {
    Q_OBJECT
public:
    Preview(const GenPlan &plan, const std::optional<QString> &error, std::function<void()> assign,
            QWidget *parent = nullptr);
    int gradePosition() const { return grade_; }
    int sectionPosition() const { return section_; }
    // The totals line and the notes line as shown.
    static QString totals(const GenPlan &plan);
    static QString notes(const GenPlan &plan);

private:
    void _redraw();
    void _choose(int grade, int section);

    GenPlan plan_;
    std::optional<QString> error_;
    std::function<void()> assign_;
    int grade_ = 0;
    int section_ = 0;
    QVBoxLayout *body_;
};

} // namespace ilv::wizard
