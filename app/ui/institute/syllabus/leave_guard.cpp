#include "ui/institute/syllabus/leave_guard.h"

#include "core/async.h"
#include "state/syllabus_controller.h"
#include "ui/widgets/overlays.h"

#include <utility>

namespace ilv {

const QString LeaveGuard::kTitle = QStringLiteral("Leave without saving?");

namespace {
const QString kMessage =
    QStringLiteral("Your last changes could not be saved, again. If you leave now, they are lost.");
} // namespace

LeaveGuard::LeaveGuard(QWidget *screen, SyllabusController &controller)
    : QObject(screen), screen_(screen), c_(&controller)
{
}

void LeaveGuard::leave(std::function<void()> go)
{
    if (waiting_)
        return;
    if (!c_ || !c_->saveFailed()) {
        go();
        return;
    }
    waiting_ = true;
    go_ = std::move(go);
    watching_ = connect(c_, &SyllabusController::changed, this, &LeaveGuard::_check);
    c_->leave();
    _check();
}

void LeaveGuard::_check()
{
    if (!c_ || c_->saving())
        return;
    disconnect(watching_);
    if (!c_->saveFailed()) {
        waiting_ = false;
        std::exchange(go_, {})();
        return;
    }
    _ask();
}

void LeaveGuard::_ask()
{
    auto ask = confirmDialog(screen_, kTitle, kMessage, QStringLiteral("LEAVE"),
                             {.cancel = QStringLiteral("STAY"), .name = QStringLiteral("LeaveUnsaved")});
    within(this).run(std::move(ask), [this](Outcome<bool> yes) {
        waiting_ = false;
        auto go = std::exchange(go_, {});
        if (yes.ok() && yes.value() && go)
            go();
    });
}

} // namespace ilv
