#include "ui/institute/profile/institute_profile_page.h"

#include "core/async.h"
#include "services/profile_service.h"
#include "state/app_scope.h"
#include "theme/spacing.h"
#include "ui/institute/profile/profile_view.h"
#include "ui/institute/profile/store_dashboard_tab.h"
#include "ui/widgets/common.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/keep_place.h"
#include "ui/widgets/load_pane.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/segmented.h"
#include "ui/widgets/tab_order.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ilv {

namespace {
const QString kLoadFailed = QStringLiteral("Could not load the profile.");
constexpr int kColumn = 720;
} // namespace

InstituteProfilePage::InstituteProfilePage(QWidget *parent) : Page(QStringLiteral("Institute profile"), parent)
{
    setObjectName(QStringLiteral("InstituteProfilePage"));
    auto *l = new QVBoxLayout(body());
    l->setContentsMargins({});
    l->setSpacing(0);
    auto *segHost = new QWidget;
    auto *sl = new QHBoxLayout(segHost);
    sl->setContentsMargins(Space::margins(Space::l, Space::m));
    segments_ =
        new SegmentedControl({QStringLiteral("Profile"), QStringLiteral("Dashboard")}, {.idleFill = ColorRole::paper});
    segments_->setObjectName(QStringLiteral("ProfileSegments"));
    segments_->presentAsTabs();
    segments_->setMaximumWidth(kColumn);
    segments_->setCurrent(segment_);
    sl->addStretch(1);
    sl->addWidget(segments_, 100000);
    sl->addStretch(1);
    connect(segments_, &SegmentedControl::picked, this, [this](int i) { select(i); });
    l->addWidget(segHost);
    l->addWidget(new Rule(ColorRole::line));
    pane_ = new LoadPane;
    l->addWidget(pane_, 1);

    ilv::within(this).run(_load(), [](Outcome<void>) {});
    _redraw();
}

QCoro::Task<> InstituteProfilePage::_load()
{
    Outcome<InstituteProfile> r = co_await ilv::run(this, [this] { return lookup<ProfileService>(this).get(); });
    if (r.ok()) {
        profile_ = std::move(r.value());
        error_.reset();
    } else {
        error_ = r.message(kLoadFailed);
    }
    _redraw();
}

void InstituteProfilePage::select(int segment)
{
    // A tap on the current segment changes nothing: the dashboard stays.
    if (segment == segment_)
        return;
    segment_ = segment;
    segments_->setCurrent(segment_);
    _redraw();
}

void InstituteProfilePage::_redraw()
{
    // Focus in the part that goes (the EDIT button after a save) would leave
    // the window without a focus widget, and Esc without a page to leave.
    const QWidget *focus = QApplication::focusWidget();
    const bool hadFocus = focus && pane_->isAncestorOf(focus);
    if (!profile_) {
        pane_->setContent(nullptr);
        if (error_)
            pane_->showFailure(*error_);
        else
            pane_->showLoading();
    } else if (segment_ == 1) {
        pane_->showContent(new StoreDashboardTab(28));
    } else {
        if (!view_) {
            auto *shown = new QWidget;
            const ScrollColumn col = makeScrollColumn(shown, kColumn, {16, 16, 16, 28});
            scroll_ = col.scroll;
            column_ = col.layout;
            col.layout->addStretch(1);
            pane_->showContent(shown);
        }
        // A saved edit shows in a new view in the same column: the list
        // stays where it was and the focused control (EDIT) keeps the focus.
        KeepPlace keep(scroll_);
        if (view_) {
            view_->hide();
            view_->deleteLater();
        }
        view_ = new ProfileView(*profile_, [this](InstituteProfile saved) {
            profile_ = std::move(saved);
            // The view that called is the one replaced: swap it later.
            QMetaObject::invokeMethod(
                this, [this] { _redraw(); }, Qt::QueuedConnection);
        });
        column_->insertWidget(0, view_);
        orderTabsByLayout(scroll_->widget()); // the new view where the old one stood
    }
    if (const QWidget *now = QApplication::focusWidget(); hadFocus && (!now || !pane_->isAncestorOf(now)))
        setFocus(Qt::OtherFocusReason);
}

} // namespace ilv
