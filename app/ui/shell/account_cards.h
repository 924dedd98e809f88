#pragma once
// The common part of an account page: who is signed in, the two appearance
// settings, and signing out.

#include "models/session.h"
#include "ui/widgets/controls.h"

#include <QWidget>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace ilv {

class Avatar;
class LoadPane;
class SettingsController;
class Tag;
class TextLabel;

// Avatar, display name and e-mail, then the role and trainer type as tags.
class SignedInCard : public Card {
    Q_OBJECT
public:
    explicit SignedInCard(const std::optional<SessionUser> &user, QWidget *parent = nullptr);
    void setUser(const std::optional<SessionUser> &user);

private:
    Avatar *avatar_;
    TextLabel *name_;
    TextLabel *email_;
    Tag *role_;
    Tag *type_;
};

// The theme choice and the grid switch, each stored at once.
class AppearanceCard : public QWidget {
    Q_OBJECT
public:
    explicit AppearanceCard(QWidget *parent = nullptr);

private:
    void _refresh();

    SettingsController &settings_;
    class SegmentedControl *segments_;
    Switch *switch_;
};

// "SIGN OUT": signs out at once, without asking.
class SignOutButton : public Button {
    Q_OBJECT
public:
    explicit SignOutButton(QWidget *parent = nullptr);
};

// The column of an account page, made in `page`: "Account", who is signed
// in (kept up to date), the "Profile" section (its hint, when given, under
// the label) with a pane for the page's profile, loading until the page
// shows it, the appearance card and SIGN OUT, with `bottomRoom` below them.
struct AccountColumn {
    QScrollArea *scroll;
    SignedInCard *signedIn;
    LoadPane *profile;
    AppearanceCard *appearance;
    SignOutButton *signOut;
};
AccountColumn makeAccountColumn(QWidget *page, int bottomRoom, const QString &profileHint = {});

} // namespace ilv
