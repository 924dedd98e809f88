#pragma once
// Leaving a screen of the syllabus editor (Back, Esc) while its tree is not
// stored after a failed save: the tree is sent once more and the screen
// waits for it; when that send fails too, the user is asked before the
// screen goes.
//
//     void SyllabusPage::back()
//     {
//         leave_->leave([this] { Page::back(); });
//     }

#include <QObject>
#include <QPointer>

#include <functional>

namespace ilv {

class SyllabusController;

class LeaveGuard : public QObject {
    Q_OBJECT
public:
    static const QString kTitle;

    // `screen` is the page that leaves, and the context of its question.
    LeaveGuard(QWidget *screen, SyllabusController &controller);

    // Calls `go` now when nothing failed to save, else once the tree has been
    // stored or the user chose to leave without it. A leave asked for while
    // one waits does nothing.
    void leave(std::function<void()> go);
    bool waiting() const { return waiting_; }

private:
    void _check();
    void _ask();

    QWidget *screen_;
    QPointer<SyllabusController> c_;
    std::function<void()> go_;
    QMetaObject::Connection watching_;
    bool waiting_ = false;
};

} // namespace ilv
