#pragma once
// The shared objects of the application around a scripted service, so a
// screen under test runs exactly as in the application.

#include "core/api_client.h"
#include "state/app_scope.h"
#include "state/settings_controller.h"
#include "support/fake_service.h"
#include "support/screen_checks.h"
#include "support/waits.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWidget>

#include <initializer_list>
#include <memory>

namespace ilv::test {

struct TestApp {
    FakeService fake;
    QTemporaryDir dir;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<SettingsController> settings;
    std::unique_ptr<AppScope> scope;

    TestApp()
    {
        // No time-out within a test's longest wait: a wait for the client to
        // hang up is never met by a time-out instead.
        api = fake.client(dir.path() + QStringLiteral("/.cookies"), 10000, 10 * 60 * 1000);
        settings = std::make_unique<SettingsController>(dir.path());
        await(settings->load());
        scope = std::make_unique<AppScope>(*api, *settings);
    }
    ~TestApp() { scope.reset(); }
};

// The first visible button whose text or accessible name is `text`.
QAbstractButton *findButton(const QWidget *root, const QString &text);
// The first visible widget of type T whose text or accessible name is `text`.
QWidget *findByName(const QWidget *root, const QString &text);
// Whether any visible label under `root` shows exactly `text`.
bool showsText(const QWidget *root, const QString &text);
// Spins the event loop until `cond` holds or `timeoutMs` passes.
template <typename Cond> bool waitUntil(Cond cond, int timeoutMs = kWaitMs);
// Like waitUntil, checking at every turn that `holds` still does: false as
// soon as it fails.
template <typename Holds, typename Cond> bool holdsUntil(Holds holds, Cond cond, int timeoutMs = kWaitMs);
// The button `text` in `root` once it lies inside the window (a sheet rises
// into place first); null when it never does.
QAbstractButton *inPlace(const QWidget *root, const QString &text);
// Renders `w` at ratio 2 into the PNG `file`, creating its folder.
bool renderShot(QWidget *w, const QString &file);
// How many pixels of `a` and `b` differ by more than the rounding of
// compositing in another order (antialiased edges); every one when the
// sizes differ.
int differing(const QImage &a, const QImage &b);

// One shot of a screenshot table: the theme, the window's width and the
// file name's ending.
struct Shot {
    bool dark;
    int width;
    const char *suffix;
};
// The rows of a screenshot table, each named by its suffix, with the columns
// `dark` (bool), `width` (int) and `suffix` (QString).
void addShotRows(std::initializer_list<Shot> shots);

} // namespace ilv::test

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace ilv::test {
template <typename Cond> bool waitUntil(Cond cond, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!cond()) {
        if (deadline.hasExpired())
            return false;
        nextTurn();
    }
    return true;
}

template <typename Holds, typename Cond> bool holdsUntil(Holds holds, Cond cond, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!cond()) {
        if (!holds() || deadline.hasExpired())
            return false;
        nextTurn();
    }
    return true;
}
} // namespace ilv::test
