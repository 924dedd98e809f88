#pragma once
// The signed-in user.

#include "core/json_fwd.h"

#include <QString>

#include <optional>

namespace ilv {

struct SessionUser {
    QString name;
    QString email;
    QString role;
    QString trainerType;
    std::optional<QString> institutionName;
    std::optional<QString> storeName;

    // Texts must be text or absent; another kind fails the decoding.
    static SessionUser fromJson(const json::object &o);

    bool canManageInstitute() const
    {
        return trainerType == QLatin1String("institution") || trainerType == QLatin1String("coaching");
    }
    QString displayName() const
    {
        if (institutionName)
            return *institutionName;
        if (storeName)
            return *storeName;
        return name;
    }
};

} // namespace ilv
