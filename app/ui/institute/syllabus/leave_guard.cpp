/*
 * Holds back a navigation callback while the controller has unstored changes. leave() either runs
 * the callback at once or parks it in go_, then _check() follows the controller's changed signal
 * until no save is running. Success runs the callback, while failure passes to _ask(), where the
 * user decides.
 */
#include "ui/institute/syllabus/leave_guard.h"

#include "core/async.h"
#include "state/syllabus_controller.h"
#include "ui/widgets/overlays.h"

#include <utility>

namespace ilv {

LeaveGuard::Question LeaveGuard::leaveEditor()
{
    return {QStringLiteral("Leave without saving?"),
            QStringLiteral("Your last changes could not be saved, again. If you leave now, they are lost."),
            QStringLiteral("LEAVE"), QStringLiteral("LeaveUnsaved")};
}

LeaveGuard::Question LeaveGuard::leaveRegulation()
{
    return {QStringLiteral("Leave without saving?"),
            QStringLiteral("Your last changes could not be saved, again. The syllabus editor keeps them and sends "
                           "them again with your next change, or as you leave it."),
            QStringLiteral("LEAVE"), QStringLiteral("LeaveUnsaved")};
}

LeaveGuard::Question LeaveGuard::switchScope()
{
    return {QStringLiteral("Switch without saving?"),
            QStringLiteral("Your last changes could not be saved, again. If you switch now, they are lost."),
            QStringLiteral("SWITCH"), QStringLiteral("SwitchUnsaved")};
}

LeaveGuard::LeaveGuard(QWidget *screen, SyllabusController &controller, Question question)
    : QObject(screen), screen_(screen), c_(&controller), question_(std::move(question))
{
}

void LeaveGuard::leave(std::function<void()> go) { leave(std::move(go), question_); }

void LeaveGuard::leave(std::function<void()> go, Question question)
{
    if (waiting_)
        return;
    // With the controller gone there is nothing to wait for, so go runs before leave() returns.
    if (!c_ || !c_->unstored()) {
        go();
        return;
    }
    waiting_ = true;
    go_ = std::move(go);
    asking_ = std::move(question);
    // Connected before c_->leave(), so a change signalled during that call already reaches
    // _check().
    watching_ = connect(c_, &SyllabusController::changed, this, &LeaveGuard::_check);
    c_->leave();
    _check();
}

void LeaveGuard::_check()
{
    if (!c_ || c_->saving())
        return;
    // Later changes must not open a second dialog while the first is still unanswered.
    disconnect(watching_);
    if (!c_->saveFailed()) {
        waiting_ = false;
        // go_ is emptied and waiting_ cleared first, so the callback may itself start another
        // leave().
        std::exchange(go_, {})();
        return;
    }
    _ask();
}

void LeaveGuard::_ask()
{
    auto ask = confirmDialog(screen_, asking_.title, asking_.message, asking_.action,
                             {.cancel = QStringLiteral("STAY"), .name = asking_.name});
    within(this).run(std::move(ask), [this](Outcome<bool> yes) {
        waiting_ = false;
        // Taken out whatever the answer: staying drops the callback, and a later leave() brings
        // its own.
        auto go = std::exchange(go_, {});
        if (yes.ok() && yes.value() && go)
            go();
    });
}

} // namespace ilv
