#pragma once
// The shared objects above every screen: the ApiClient, the
// SettingsController, one instance of each service and the AuthController,
// each created at its first lookup and kept for the whole run.

#include <QObject>

#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace ilv {

class ApiClient;
class SettingsController;
class AuthController;
class Drain;

class AppScope {
public:
    AppScope(ApiClient &api, SettingsController &settings);
    ~AppScope();
    AppScope(const AppScope &) = delete;
    AppScope &operator=(const AppScope &) = delete;

    // The scope in force: the application's, or a test's.
    static AppScope *current();

    ApiClient &api() const { return api_; }
    SettingsController &settings() const { return settings_; }
    AuthController &auth();
    // What quitting and signing out wait for (the client's).
    Drain &drain() const;

    // A service: any type constructible from the ApiClient alone.
    template <typename T> T &service()
    {
        for (auto &slot : slots_)
            if (slot.type == std::type_index(typeid(T)))
                return *static_cast<T *>(slot.object.get());
        auto object = std::make_shared<T>(api_);
        T &ref = *object;
        slots_.push_back({std::type_index(typeid(T)), std::move(object)});
        return ref;
    }

private:
    struct Slot {
        std::type_index type;
        std::shared_ptr<void> object;
    };
    ApiClient &api_;
    SettingsController &settings_;
    std::vector<Slot> slots_; // creation order; dropped in reverse
    std::unique_ptr<AuthController> auth_;
    AppScope *previous_;
};

namespace detail {
AppScope &scopeFor(const QObject *from);
}

// lookup<StaffService>(this), lookup<AuthController>(this), lookup<ApiClient>(this),
// lookup<Drain>(this) ...
// `from` is the looking widget; the scope above it (the application's) answers.
template <typename T> T &lookup(const QObject *from = nullptr)
{
    AppScope &scope = detail::scopeFor(from);
    if constexpr (std::is_same_v<T, ApiClient>)
        return scope.api();
    else if constexpr (std::is_same_v<T, SettingsController>)
        return scope.settings();
    else if constexpr (std::is_same_v<T, AuthController>)
        return scope.auth();
    else if constexpr (std::is_same_v<T, Drain>)
        return scope.drain();
    else
        return scope.service<T>();
}

} // namespace ilv
