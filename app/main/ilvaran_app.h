#pragma once
// The root object: owns the ApiClient and the SettingsController, provides
// the shared objects above every screen and builds the window's content.
//
// Closing the window (its close button, the close shortcut, quitting) first
// drains the client: delayed saves are sent and the writes in flight end,
// for at most a few seconds, while the window stays and takes no input; then
// what is still in flight is cut off on the running loop and the window
// closes for good, which ends the program.

#include <QObject>
#include <QPointer>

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

    // The longest the window waits for the drain when asked to close.
    void setCloseCap(int ms) { closeCap_ = ms; }
    // A close was asked for and the window waits for the drain.
    bool closing() const { return closing_ && !mayClose_; }

    AppScope &scope() const { return *scope_; }
    Root *root() const { return root_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _closeAfterDrain();

    std::unique_ptr<ApiClient> api_;
    std::unique_ptr<SettingsController> settings_;
    std::unique_ptr<AppScope> scope_;
    RootFrame *frame_ = nullptr; // owned by the host widget
    Root *root_ = nullptr;       // the bottom of the frame's navigation stack
    QPointer<QWidget> window_;   // the host's window, whose close waits for the drain
    int closeCap_;
    bool closing_ = false;
    bool mayClose_ = false;
};

} // namespace ilv
