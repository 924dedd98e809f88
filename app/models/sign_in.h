#pragma once
// The records of signing in and signing up: the demo accounts, the username
// check and a registration.

#include "core/json_fwd.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ilv {

struct DemoAccount {
    QString label;
    QString identifier;
    static DemoAccount fromJson(const json::object &o);
};

struct DemoAccounts {
    QString password;
    QList<DemoAccount> institutions;
    QList<DemoAccount> trainers;
    QList<DemoAccount> students;
    static DemoAccounts fromJson(const json::object &o);
};

struct UsernameCheck {
    std::optional<bool> available;
    bool invalid = false;
    QString message;
    QStringList suggestions;
    static UsernameCheck fromJson(const json::object &o);
};

struct Registration {
    QString name;
    QString email;
    QString password;
    QString role;
    QString username;
    QString institutionName;
    QString storeName;
    std::optional<QString> trainerType; // none unless the role is "trainer"
};

} // namespace ilv
