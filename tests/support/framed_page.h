#pragma once
// The window of a screen test as the application builds it, around the
// shared objects of a TestApp. Script the service and pick the theme first,
// then frame the screen:
//
//   struct Screen : FramedPage {
//       QPointer<LogsPage> page;
//       Screen()
//       {
//           app.fake.on("GET", "/institute/logs").json(kLog);
//           page = showPage<LogsPage>({1000, 900});
//       }
//       bool loaded() { return exposedUntil([&] { return page && page->data(); }); }
//   };

#include "core/clock.h"
#include "support/screen_checks.h"
#include "support/test_app.h"
#include "support/waits.h"
#include "ui/widgets/navigation.h"
#include "ui/widgets/root_frame.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTest>

#include <memory>
#include <optional>
#include <utility>

class QVBoxLayout;

namespace ilv::test {

// Opens the control `field` under `root` (found by its text or accessible
// name, once it is enabled and laid out), waits for its sheet on top of
// `frame`, clicks the row `option` once it lies in place and waits for the
// sheet to go. False at the first step that does not come.
bool pickInSheet(const RootFrame &frame, const QWidget *root, const QString &field, const QString &option);

struct FramedPage {
    // The clock, when fixed at `now`, stays fixed until the window and the
    // application objects are gone.
    explicit FramedPage(std::optional<QDateTime> now = std::nullopt)
        : clock_(now ? std::make_unique<Clock::Fixed>(*now) : nullptr)
    {
    }

private:
    std::unique_ptr<Clock::Fixed> clock_;

public:
    TestApp app;
    std::unique_ptr<TestFrame> frame;

    // Makes the window without showing it, for a test that builds its home
    // once the window is there, as the application builds its screens.
    void makeFrame();
    // Shows the window (made now unless makeFrame made it) at `size`, or
    // its own size when that is invalid, with `home` at the bottom of its
    // stack, an empty widget when none, and returns the home.
    QWidget *showFrame(QSize size, QWidget *home = nullptr);
    // The same with a home made of `args` once the window is there.
    template <typename H, typename... A> H *showHome(QSize size, A &&...args)
    {
        makeFrame();
        auto *home = new H(std::forward<A>(args)...);
        showFrame(size, home);
        return home;
    }
    // Shows the window at `size` over an empty home and then a page made of
    // `args` above it.
    template <typename P, typename... A> P *showPage(QSize size, A &&...args)
    {
        showFrame(size);
        auto *page = new P(std::forward<A>(args)...);
        nav::show(frame->home(), page);
        return page;
    }
    // Gives the window the keyboard focus; false when it never gets it.
    bool activate();
    // Whether the window came up and `cond` then came to hold.
    template <typename Cond> bool exposedUntil(Cond cond, int timeoutMs = kWaitMs) const
    {
        return QTest::qWaitForWindowExposed(frame.get()) && waitUntil(cond, timeoutMs);
    }
    // The content of the sheet or dialog on top; null when none is open.
    QWidget *overlay() const { return frame->topOverlayContent(); }
    // The message bar's text while it shows; empty otherwise.
    QString message() const;
    // The page on top of the navigation stack when it is a T.
    template <typename T> T *top() const { return qobject_cast<T *>(frame->stack()->top()); }
    // Clicks the button `text` in the window once it shows and waits for a
    // page T on top of the stack for which `ready` holds; null when none
    // comes.
    template <typename T, typename Ready> T *openPage(const QString &text, Ready ready) const
    {
        QAbstractButton *b = nullptr;
        if (!waitUntil([&] { return (b = findButton(frame.get(), text)) != nullptr; }))
            return nullptr;
        QTest::mouseClick(b, Qt::LeftButton);
        T *page = nullptr;
        return waitUntil([&] { return (page = top<T>()) && ready(page); }) ? page : nullptr;
    }
    bool pick(const QWidget *root, const QString &field, const QString &option) const
    {
        return pickInSheet(*frame, root, field, option);
    }
    // Takes `page` off the stack while a reply it waits for is out: true
    // when the page goes and its late answer then asks the service nothing
    // more.
    bool closeWhileLoading(QWidget *page);
    // Takes `page` off the stack while the held reply to `path` is out: true
    // when the page goes and the service then sees the client hang up on
    // that request.
    bool leaveMidRead(QWidget *page, const QByteArray &path);
};

// The rows "light" and "dark" of a screenshot table in one width, with the
// column `dark` (bool).
void addThemeRows();

// A window whose home is a column the test fills with the widgets under
// test, so that their sheets and dialogs open as on a page.
struct FramedColumn : FramedPage {
    using FramedPage::FramedPage;

    QWidget *home = nullptr;
    QVBoxLayout *column = nullptr;

    void showColumn(QSize size);
    // Adds `w` at the end of the column.
    template <typename W> W *add(W *w)
    {
        addWidget(w);
        return w;
    }
    // Adds `w` and a stretch below it, which keeps `w` at its own height.
    template <typename W> W *addAtTop(W *w)
    {
        addWidget(w);
        addStretch();
        return w;
    }

private:
    void addWidget(QWidget *w);
    void addStretch();
};

} // namespace ilv::test
