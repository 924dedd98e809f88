#include "main/ilvaran_app.h"

#include "core/api_client.h"
#include "core/async.h"
#include "core/drain.h"
#include "main/closing_notice.h"
#include "state/app_scope.h"
#include "main/root.h"
#include "state/settings_controller.h"
#include "ui/widgets/root_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QStackedLayout>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <utility>

namespace ilv {

namespace {

bool isInput(QEvent::Type t)
{
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: return true;
    default: return false;
    }
}

// A close shown as saving only when it waits longer than this: a close with
// nothing in flight ends at once.
constexpr int kNoticeAfterMs = 150;

// The drain's end: every write answered (or timed out) and each of those
// that ended meanwhile stored (none), else why one was not.
QCoro::Task<std::optional<ClosingNotice::Failure>> drainForClose(ApiClient *api)
{
    // The client (and its drain) may go while this waits: quitting without
    // waiting ends the program.
    const QPointer<Drain> drain = &api->drain();
    const int failedBefore = drain->failures();
    const int refusedBefore = drain->refusals();
    const bool drained = co_await drain->finish(Drain::kNoCap);
    if (!drained || !drain)
        co_return ClosingNotice::Failure::Unanswered;
    const int failed = drain->failures() - failedBefore;
    if (failed == 0)
        co_return std::nullopt;
    // Any write without an answer may still have been stored.
    co_return drain->refusals() - refusedBefore == failed ? ClosingNotice::Failure::Refused
                                                          : ClosingNotice::Failure::Unanswered;
}

// Before the window goes: the settings file is written, and then whatever is
// still in flight is cut off while the loop still runs, so every call ends
// (and every coroutine awaiting one) before the program does.
QCoro::Task<> finishForClose(ApiClient *api, SettingsController *settings)
{
    co_await settings->flushed();
    api->shutDown();
    // The writes cut off end now; a wait for them (QUIT NOW) ends with them,
    // before the loop does.
    (void)co_await api->drain().finish(Drain::kNoCap);
}

} // namespace

IlvaranApp::IlvaranApp(QWidget *host, std::unique_ptr<ApiClient> api, std::unique_ptr<SettingsController> settings)
    : QObject(host), api_(std::move(api)), settings_(std::move(settings)),
      scope_(std::make_unique<AppScope>(*api_, *settings_)), window_(host->window())
{
    window_->installEventFilter(this);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // FRAME: the window's content: the backdrop with the navigation stack
    // (the home screen at its bottom), sheets, dialogs and messages; the
    // frame drives the theme from the settings.
    auto *layout = new QStackedLayout(host);
    layout->setContentsMargins({});
    frame_ = new RootFrame(*settings_, host);
    layout->addWidget(frame_);
    root_ = new Root;
    frame_->setHome(root_);
    notice_ = new ClosingNotice(frame_);
    connect(notice_, &ClosingNotice::quitRequested, this, &IlvaranApp::_quit);
    connect(notice_, &ClosingNotice::stayRequested, this, &IlvaranApp::_stay);

    // A file of ours that cannot be written is said once per run.
    const QString cookies = QStringLiteral("Your sign-in could not be saved on this computer.");
    const QString settingsText = QStringLiteral("Your appearance settings could not be saved.");
    connect(api_.get(), &ApiClient::cookieSaveFailed, this, [this, cookies] { _tell(cookies); });
    connect(settings_.get(), &SettingsController::saveFailed, this, [this, settingsText] { _tell(settingsText); });
    if (!api_->canKeepFiles())
        _tell(QStringLiteral("Settings and sign-in cannot be kept: this computer's application data folder cannot be "
                             "written."));
    if (api_->hasFailedToSaveCookies())
        _tell(cookies);
    if (window_->isVisible()) {
        shown_ = true;
        QTimer::singleShot(0, frame_, [this] { _tell({}); });
    }
}

void IlvaranApp::_tell(const QString &text)
{
    if (!text.isEmpty()) {
        if (std::exchange(told_, true))
            return;
        toTell_ = text;
    }
    if (shown_ && !toTell_.isEmpty())
        frame_->messageBar()->showText(std::exchange(toTell_, {}));
}

bool IlvaranApp::eventFilter(QObject *watched, QEvent *event)
{
    // Said on the turn after the window first shows, once its frame is laid
    // out (a message placed before would sit against a frame not yet sized).
    if (watched == window_ && event->type() == QEvent::Show && !shown_) {
        shown_ = true;
        QTimer::singleShot(0, frame_, [this] { _tell({}); });
    }
    if (watched == window_ && event->type() == QEvent::Close && !mayClose_) {
        event->ignore();
        _closeAfterDrain();
        return true;
    }
    // While the window waits to close, what is typed or clicked in it goes
    // nowhere but the notice: an edit then could not be kept.
    if (closing() && isInput(event->type()) && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == window_) {
        // No shortcut of the screen below acts either: a key taken as its
        // override is never matched against the shortcuts.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (quitting_ || !_inNotice(watched))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

bool IlvaranApp::_inNotice(QObject *watched) const
{
    auto *w = static_cast<QWidget *>(watched);
    return notice_ && notice_->isVisible() && (w == notice_ || notice_->isAncestorOf(w));
}

void IlvaranApp::_closeAfterDrain()
{
    if (closing_)
        return; // already waiting, or asking
    closing_ = true;
    focusBefore_ = QApplication::focusWidget();
    qApp->installEventFilter(this);
    within(this).run(drainForClose(api_.get()), [this](Outcome<std::optional<ClosingNotice::Failure>> r) {
        _drained(r.ok() ? r.value() : ClosingNotice::Failure::Unanswered);
    });
    // The flush has sent the delayed saves by now.
    if (api_->drain().holds() > 0) {
        notice_->showSaving();
    } else {
        QTimer::singleShot(kNoticeAfterMs, notice_, [this] {
            if (closing() && !quitting_ && !notice_->isVisible())
                notice_->showSaving();
        });
    }
}

void IlvaranApp::_drained(std::optional<ClosingNotice::Failure> failure)
{
    if (quitting_ || !closing_)
        return;
    if (!failure)
        _quit();
    else
        notice_->showFailed(*failure);
}

void IlvaranApp::_stay()
{
    if (quitting_ || !closing_)
        return;
    closing_ = false;
    notice_->hide();
    qApp->removeEventFilter(this);
    if (focusBefore_)
        focusBefore_->setFocus(Qt::OtherFocusReason);
}

void IlvaranApp::_quit()
{
    if (quitting_)
        return;
    quitting_ = true;
    within(this).run(finishForClose(api_.get(), settings_.get()), [this](Outcome<void>) {
        mayClose_ = true;
        qApp->removeEventFilter(this);
        if (window_)
            window_->close();
    });
}

IlvaranApp::~IlvaranApp()
{
    // Screens, pushed pages and open sheets go before the shared objects
    // they use.
    delete frame_;
}

} // namespace ilv
