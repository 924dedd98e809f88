#pragma once
// The root object: owns the ApiClient and the SettingsController, provides
// the shared objects above every screen and builds the window's content.
//
// Closing the window (its close button, the close shortcut, quitting) first
// drains the client: delayed saves are sent and the writes in flight end,
// each at its answer or its own time-outs, while the window stays, says that
// it is saving and takes input only in that notice (QUIT NOW). When every
// write has reached the service, the window closes for good, which ends the
// program; when one has not, the window stays and says so, and the user
// stays or quits anyway. Quitting cuts off what is still in flight on the
// running loop first.

#include "main/closing_notice.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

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

    // A close was asked for and the window waits for the drain, or asks
    // what to do after a write that did not reach the service.
    bool closing() const { return closing_ && !mayClose_; }
    // What the window says meanwhile.
    ClosingNotice *closingNotice() const { return notice_; }

    AppScope &scope() const { return *scope_; }
    Root *root() const { return root_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _closeAfterDrain();
    // None: every write was stored.
    void _drained(std::optional<ClosingNotice::Failure> failure);
    void _stay();
    void _quit();
    bool _inNotice(QObject *watched) const;
    // A message about our files, held until the window has shown and been laid out.
    void _tell(const QString &text);

    std::unique_ptr<ApiClient> api_;
    std::unique_ptr<SettingsController> settings_;
    std::unique_ptr<AppScope> scope_;
    RootFrame *frame_ = nullptr; // owned by the host widget
    Root *root_ = nullptr;       // the bottom of the frame's navigation stack
    QPointer<QWidget> window_;   // the host's window, whose close waits for the drain
    ClosingNotice *notice_ = nullptr;
    QPointer<QWidget> focusBefore_; // where the focus was when the close was asked for
    bool closing_ = false;
    bool quitting_ = false;
    bool mayClose_ = false;
    bool told_ = false;  // a file message is said once per run
    bool shown_ = false; // the window has shown
    QString toTell_;
};

} // namespace ilv
