/*
 * Reads and updates profiles and store settings, decoding each reply into its model. Updates
 * return the record from the service's reply, not the values that were sent.
 */
#include "services/profile_service.h"

#include "core/json.h"

namespace ilv {

QCoro::Task<InstituteProfile> ProfileService::get()
{
    const json::value body = co_await api_.get(QStringLiteral("/profile"));
    co_return InstituteProfile::fromJson(dec::asObject(body));
}

// The caller builds the body, which is passed on unchanged, so it decides which fields are
// touched.
QCoro::Task<InstituteProfile> ProfileService::update(json::object body)
{
    const json::value reply = co_await api_.patch(QStringLiteral("/profile"), std::move(body));
    co_return InstituteProfile::fromJson(dec::asObject(reply));
}

QCoro::Task<StoreDashboard> ProfileService::dashboard()
{
    const json::value body = co_await api_.get(QStringLiteral("/store/dashboard"));
    co_return StoreDashboard::fromJson(dec::asObject(body));
}

QCoro::Task<TrainerProfile> ProfileService::trainerProfile()
{
    // The same address as in get(), decoded as a trainer's profile; the caller chooses the method
    // that fits the account.
    const json::value body = co_await api_.get(QStringLiteral("/profile"));
    co_return TrainerProfile::fromJson(dec::asObject(body));
}

QCoro::Task<StoreSettings> ProfileService::storeSettings()
{
    const json::value body = co_await api_.get(QStringLiteral("/store/settings"));
    co_return StoreSettings::fromJson(dec::asObject(body));
}

QCoro::Task<StoreSettings> ProfileService::updateStoreSettings(QStringList categories, QString storeName, QString upiId)
{
    json::object body;
    // All three settings go out on every call, so an empty argument is sent as an empty value and
    // not left out.
    body["storeName"] = dec::toJson(storeName);
    body["upiId"] = dec::toJson(upiId);
    body["categories"] = dec::toJson(categories);
    const json::value reply = co_await api_.patch(QStringLiteral("/store/settings"), std::move(body));
    co_return StoreSettings::fromJson(dec::asObject(reply));
}

} // namespace ilv
