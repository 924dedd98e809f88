#pragma once
// The sign-up screen, pushed above the login screen: role, trainer type,
// names, an optional username checked while typing, e-mail and password.

#include <QString>
#include <QStringList>
#include "core/latest_query.h"
#include "services/auth_service.h"
#include "ui/widgets/navigation.h"

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace ilv {

class AuthController;
class ErrorSlot;
class Button;
class Caption;
class Chip;
class Input;

namespace login {
class RoleCard;
class UsernameField;
} // namespace login

class SignupPage : public Page {
    Q_OBJECT
public:
    enum class Status { Idle, Checking, Available, Taken, Invalid };

    explicit SignupPage(QWidget *parent = nullptr);
    ~SignupPage() override;

    // The pause between the last change of the username and its check.
    static constexpr int kCheckDelayMs = 450;

    Status usernameStatus() const { return status_; }
    QString usernameMessage() const { return message_; }
    QStringList suggestions() const { return suggestions_; }
    bool _usernameBlocks() const;

    // Esc and "Log in": back to the login screen.
    void back() override;

private:
    void _onUsernameChanged();
    void _checked(const QString &u, Outcome<UsernameCheck> r);
    void _takeSuggestion(const QString &s);
    void _submit();
    void _setRole(const QString &role);
    void _setType(const QString &type);
    void _refresh();
    void _refreshUsername();

    AuthController &auth_;
    QString role_ = QStringLiteral("trainer");
    QString type_ = QStringLiteral("institution");
    Status status_ = Status::Idle;
    QString message_;
    QStringList suggestions_;
    LatestQuery<UsernameCheck> check_;

    Input *fullName_ = nullptr;
    Input *username_ = nullptr;
    Input *email_ = nullptr;
    Input *password_ = nullptr;
    Input *institution_ = nullptr;
    Input *store_ = nullptr;
    ErrorSlot *errorSlot_ = nullptr;
    login::RoleCard *trainerCard_ = nullptr;
    login::RoleCard *studentCard_ = nullptr;
    QWidget *trainerPart_ = nullptr;
    QList<Chip *> pills_;
    QWidget *institutionPart_ = nullptr;
    Caption *institutionLabel_ = nullptr;
    login::UsernameField *usernameField_ = nullptr;
    Button *create_ = nullptr;
};

} // namespace ilv
