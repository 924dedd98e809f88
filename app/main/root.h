#pragma once
// The home screen: follows the sign-in state and shows a spinner, the login
// screen, the institute shell, the trainer shell or the not-available screen.

#include <QWidget>

class QStackedLayout;

namespace ilv {

class AuthController;

class Root : public QWidget {
    Q_OBJECT
public:
    enum class Row { Spinner, Login, Institute, Trainer, NotAvailable };

    explicit Root(QWidget *parent = nullptr);

    Row row() const { return row_; }
    QWidget *current() const { return current_; }

    // The row for a sign-in state.
    static Row rowFor(const AuthController &auth);

private:
    void _refresh();
    QWidget *_build(Row row);

    AuthController &auth_;
    QStackedLayout *layout_;
    QWidget *current_ = nullptr;
    Row row_ = Row::Spinner;
    bool built_ = false;
};

// "Not available yet" with the signed-in text and SIGN OUT.
class NotAvailablePage : public QWidget {
    Q_OBJECT
public:
    explicit NotAvailablePage(QWidget *parent = nullptr);
};

} // namespace ilv
