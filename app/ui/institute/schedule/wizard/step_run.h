#pragma once
// Step 7 of the wizard: generate the plan, preview it, write it to the
// records and report the outcome.

#include "models/batch_schedule.h"

#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace ilv::wizard {

class StepRun : public QWidget {
    Q_OBJECT
public:
    enum class Phase { idle, running, preview, committing, done };

    // `committed` is told of a successful commit; `close` closes the wizard.
    StepRun(const QString &year, std::function<void()> committed, std::function<void()> close,
            QWidget *parent = nullptr);

    Phase phase() const { return phase_; }
    const std::optional<GenPlan> &plan() const { return plan_; }
    const std::optional<QString> &error() const { return error_; }

    // The backup line of the done view; empty when nothing was replaced.
    static QString backupLine(const CommitResult &result);

private:
    void _generate();
    void _commit();
    void _readBack();
    void _show();
    QWidget *_idle();
    QWidget *_done();

    QString year_;
    std::function<void()> committed_;
    std::function<void()> close_;
    Phase phase_ = Phase::idle;
    std::optional<GenPlan> plan_;
    std::optional<CommitResult> result_;
    std::optional<QString> error_;
    bool asking_ = false; // the confirmation is open
    QVBoxLayout *body_;
};

} // namespace ilv::wizard
