#pragma once
// The login screen: identifier and password, the service's refusal, one-tap
// demo accounts, the server's name and the way to the sign-up screen.

#include "services/auth_service.h"
#include "ui/widgets/fields.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace ilv {

class AuthController;
class ErrorSlot;

class LoginPage : public QWidget {
    Q_OBJECT
public:
    explicit LoginPage(QWidget *parent = nullptr);
    ~LoginPage() override;

    // The demo rows: institute, trainer and student.
    struct Trio {
        std::optional<DemoAccount> institute;
        std::optional<DemoAccount> trainer;
        std::optional<DemoAccount> student;
    };
    static Trio _testTrio(const DemoAccounts &demo);

    // The server's name for an address: its host (with ":" and the port
    // when it names one), or the whole text when it has no host.
    static QString _host(const QString &address);

    Input *identifierField() const { return identifier_; }
    Input *passwordField() const { return password_; }

private:
    void _loadDemo();
    void _submit();
    void _fillAndLogin(const QString &identifier, const QString &password);
    void _refreshError();
    void _showDemo();
    void _openSignup();

    AuthController &auth_;
    Input *identifier_ = nullptr;
    Input *password_ = nullptr;
    ErrorSlot *errorSlot_ = nullptr;
    QVBoxLayout *demoSlot_ = nullptr;
    std::optional<DemoAccounts> demo_;
};

} // namespace ilv
