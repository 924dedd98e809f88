#pragma once
// What the window says while it waits to close: the writes still under way
// (with a way to quit without waiting), and then, when one of them was not
// stored, what happened and the choice to stay or to quit anyway. An alert
// dialog for assistive technology. While saving the focus is on the dialog
// itself, so a stray Return drops nothing (QUIT NOW is a Tab away); Esc on
// the failure stays.
//
//     auto *notice = new ClosingNotice(frame);   // covers the frame, follows its size
//     notice->showSaving();
//     connect(notice, &ClosingNotice::quitRequested, ...);

#include <QWidget>

namespace ilv {

class Button;
class Spinner;
class TextLabel;

class ClosingNotice : public QWidget {
    Q_OBJECT
public:
    enum class State { Saving, Failed };
    // Why a write was not stored: the service answered with a refusal, or
    // no answer came (it may or may not have been stored).
    enum class Failure { Refused, Unanswered };

    static const QString kSaving;
    static const QString kFailed;
    static const QString kRefusedText;
    static const QString kUnansweredText;

    // Hidden until shown; lies over `over` and keeps its size.
    explicit ClosingNotice(QWidget *over);

    void showSaving();
    void showFailed(Failure why);
    State state() const { return state_; }
    QString title() const;
    QString text() const;

Q_SIGNALS:
    // QUIT NOW while saving, QUIT ANYWAY after a failure.
    void quitRequested();
    // STAY after a failure: the window is used again.
    void stayRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *e) override;
    // Tab goes round the notice's buttons only.
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent *) override;

private:
    void _show(State state, const QString &text);

    State state_ = State::Saving;
    QWidget *card_;
    Spinner *spinner_;
    TextLabel *title_;
    TextLabel *text_;
    Button *stay_;
    Button *quit_;
};

} // namespace ilv
