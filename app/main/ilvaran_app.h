#pragma once
// The root object: owns the ApiClient and the SettingsController, provides
// the shared objects above every screen and builds the window's content.

#include <QObject>

#include <memory>

class QWidget;

namespace ilv {

class ApiClient;
class SettingsController;
class AppScope;
class Root;
class RootFrame;

class IlvaranApp : public QObject {
    Q_OBJECT
public:
    // Builds the content into `host`, which owns this object.
    IlvaranApp(QWidget *host, std::unique_ptr<ApiClient> api, std::unique_ptr<SettingsController> settings);
    ~IlvaranApp() override;

    AppScope &scope() const { return *scope_; }
    Root *root() const { return root_; }

private:
    std::unique_ptr<ApiClient> api_;
    std::unique_ptr<SettingsController> settings_;
    std::unique_ptr<AppScope> scope_;
    RootFrame *frame_ = nullptr; // owned by the host widget
    Root *root_ = nullptr;       // the bottom of the frame's navigation stack
};

} // namespace ilv
