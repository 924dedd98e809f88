#pragma once
// The common part of an account page: who is signed in, the two appearance
// settings, and signing out.

#include "models/session.h"
#include "ui/shell/tappable.h"

#include <QWidget>

#include <optional>

namespace ilv {

namespace shell {
class TextLabel;
class Avatar;
}
class SettingsController;

// Avatar, display name and e-mail, then the role and trainer type as tags.
class SignedInCard : public QWidget {
    Q_OBJECT
public:
    explicit SignedInCard(const std::optional<SessionUser> &user, QWidget *parent = nullptr);
    void setUser(const std::optional<SessionUser> &user);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    shell::Avatar *avatar_;
    shell::TextLabel *name_;
    shell::TextLabel *email_;
    class TagChip *role_;
    class TagChip *type_;
};

// The theme choice and the grid switch, each stored at once.
class AppearanceCard : public QWidget {
    Q_OBJECT
public:
    explicit AppearanceCard(QWidget *parent = nullptr);

private:
    void _refresh();

    SettingsController &settings_;
    QList<class Segment *> segments_;
    class GridSwitch *switch_;
};

// "SIGN OUT": signs out at once, without asking.
class SignOutButton : public shell::Tappable {
    Q_OBJECT
public:
    explicit SignOutButton(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace ilv
