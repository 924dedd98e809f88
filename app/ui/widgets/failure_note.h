#pragma once
// What a card or list shows where a read failed, in place of its empty
// state: the failure callout with the read's message and, when given, a
// TRY AGAIN button that reads again. The message is told to assistive
// technology as it appears; it is not scrolled to (a read is nobody's
// action).
//
//     note_->addWidget(new FailureNote(QStringLiteral("Could not load the seats."), this, [this] { _load(); }));
//
// The retry runs on a later turn with `context` (the card), so it may
// replace the note itself. The note's controls are reached by Tab where the
// note stands in its card. TRY AGAIN pressed from the keyboard or the mouse
// leaves the focus in the card while it reads again, and the next note of
// that card takes it back.

#include <QWidget>

#include <functional>

namespace ilv {

class Button;
class Callout;

class FailureNote : public QWidget {
    Q_OBJECT
public:
    explicit FailureNote(const QString &text, QObject *context = nullptr, std::function<void()> retry = {},
                         QWidget *parent = nullptr);
    QString text() const;
    Callout *callout() const { return callout_; }
    // TRY AGAIN, or null without a retry.
    Button *retryButton() const { return retry_; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    // The card that holds the focus while a retry reads.
    QWidget *_park() const;

    QObject *context_;
    bool placed_ = false;
    Callout *callout_;
    Button *retry_ = nullptr;
};

} // namespace ilv
