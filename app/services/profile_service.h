#pragma once
// The signed-in account's profile and store: "/profile" and "/store/...".

#include "core/api_client.h"
#include "models/profile.h"
#include "models/trainer_profile.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

namespace ilv {

class ProfileService {
public:
    explicit ProfileService(ApiClient &api) : api_(api) {}

    // The institute's profile.
    [[nodiscard]] QCoro::Task<InstituteProfile> get();
    // Sends `body` as given; answers the updated profile.
    [[nodiscard]] QCoro::Task<InstituteProfile> update(json::object body);
    [[nodiscard]] QCoro::Task<StoreDashboard> dashboard();
    // The same "/profile", read as a trainer's.
    [[nodiscard]] QCoro::Task<TrainerProfile> trainerProfile();
    [[nodiscard]] QCoro::Task<StoreSettings> storeSettings();
    [[nodiscard]] QCoro::Task<StoreSettings> updateStoreSettings(QStringList categories, QString storeName,
                                                                 QString upiId);

private:
    ApiClient &api_;
};

} // namespace ilv
