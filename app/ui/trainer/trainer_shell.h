#pragma once
// The trainer's screen: until the trainer's workspace is built, a kit page
// with the signed-in card, the appearance card and SIGN OUT.

#include <QWidget>

class QScrollArea;

namespace ilv {

class SignedInCard;

class TrainerShell : public QWidget {
    Q_OBJECT
public:
    explicit TrainerShell(QWidget *parent = nullptr);

    QScrollArea *scrollArea() const { return scroll_; }

private:
    QScrollArea *scroll_;
    SignedInCard *signedIn_;
};

} // namespace ilv
