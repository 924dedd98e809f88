#pragma once
// Leaving the held tree from a screen of the syllabus editor (Back, Esc, a
// switch of scope) while it may not be stored: a pending save goes now, a
// tree whose save failed is sent once more, and the screen waits for the
// saves under way (the editor's indicator reads SAVING… meanwhile); when
// the last of them fails, the user is asked before the tree is let go.
//
//     void SyllabusPage::back()
//     {
//         leave_->leave([this] { Page::back(); });
//     }

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace ilv {

class SyllabusController;

class LeaveGuard : public QObject {
    Q_OBJECT
public:
    // What the user is asked when the tree could not be stored.
    struct Question {
        QString title;
        QString message;
        QString action; // the button that goes on without it
        QString name;   // the dialog's object name
    };
    // Leaving the editor: the tree goes with it.
    static Question leaveEditor();
    // Leaving a regulation: the editor below keeps the tree.
    static Question leaveRegulation();
    // Switching the editor to the other scope: the held tree goes.
    static Question switchScope();

    // `screen` is the page that leaves, and the context of its question.
    LeaveGuard(QWidget *screen, SyllabusController &controller, Question question);

    // Calls `go` now when the tree is stored, else once it has been stored
    // or the user chose to go on without it; `question` is asked in place
    // of the screen's own. A leave asked for while one waits does nothing.
    void leave(std::function<void()> go);
    void leave(std::function<void()> go, Question question);
    bool waiting() const { return waiting_; }

private:
    void _check();
    void _ask();

    QWidget *screen_;
    QPointer<SyllabusController> c_;
    Question question_;
    Question asking_;
    std::function<void()> go_;
    QMetaObject::Connection watching_;
    bool waiting_ = false;
};

} // namespace ilv
