/*
 * Builds the store dashboard out of ordinary widgets: figures, the average rating, category tags
 * and a card for each recent review. The tab's constructor starts the load and then draws, which
 * gives a spinner while no answer has come. When the service answers, the coroutine stores either
 * the dashboard or an error text and asks for another redraw. A redraw discards the earlier
 * content and builds it again from those two members, so it alone decides between spinner, failure
 * and figures.
 */
#include "ui/institute/profile/store_dashboard.h"

#include "core/async.h"
#include "services/profile_service.h"
#include "state/app_scope.h"
#include "ui/institute/profile/figure_grid.h"
#include "ui/widgets/common.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/ilv_icon.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/text_functions.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace ilv {

// Turns an average into text with at least one decimal. The shortest form keeps just the digits
// needed to read the same double back, so 4.25 stays "4.25", while 4 comes out as "4" and has ".0"
// added.
QString ratingText(double rating)
{
    // The negated test also catches NaN, which compares false with everything; `rating <= 0` would
    // let it through to be printed.
    if (!(rating > 0))
        return QStringLiteral("\u2014");
    QString s = QString::number(rating, 'f', QLocale::FloatingPointShortest);
    if (!s.contains(QLatin1Char('.')))
        s += QStringLiteral(".0");
    return s;
}

namespace {

const QString kLoadFailed = QStringLiteral("Could not load the dashboard.");

// A box with a 1-px line border on the surface.
class Bordered : public QWidget {
public:
    explicit Bordered(QWidget *parent = nullptr) : QWidget(parent) {}

protected:
    // The brand is looked up at each paint and not kept, so a repaint uses the tokens in force at
    // that moment.
    void paintEvent(QPaintEvent *) override
    {
        const BrandTokens &b = BrandContext::brand(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintBox(p, rect(), 8, b.surface, b.line);
    }
};

// Star i is inked when i <= rating, so 3 gives three inked and two pale stars. A rating outside 0
// to 5 needs no clamp for the drawing, as 7 simply inks all five, but the accessible name does, or
// it would read "7 of 5 stars". The row has no parent until the caller puts it in a layout.
QWidget *stars(qint64 rating)
{
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    for (int i = 1; i <= 5; ++i)
        l->addWidget(new IlvIcon(Icon::star, 13, i <= rating ? ColorRole::ink : ColorRole::line));
    row->setAccessibleName(QString::number(std::clamp<qint64>(rating, 0, 5)) + QStringLiteral(" of 5 stars"));
    return row;
}

class ReviewCard : public Bordered {
public:
    explicit ReviewCard(const Review &r, QWidget *parent = nullptr) : Bordered(parent)
    {
        setObjectName(QStringLiteral("ReviewCard"));
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(12, 11, 12, 11);
        l->setSpacing(4);
        auto *top = new QHBoxLayout;
        top->setSpacing(8);
        auto *name =
            new TextLabel(r.userName.isEmpty() ? QStringLiteral("A student") : r.userName, T::title(ColorRole::ink));
        name->setMaxLines(1);
        // The name takes the stretch and is held to one line, which keeps the stars at the right
        // edge however long the name is.
        top->addWidget(name, 1);
        top->addWidget(stars(r.rating), 0, Qt::AlignVCenter);
        l->addLayout(top);
        // An empty title or comment adds no label at all, so the card closes up without a blank
        // line or a doubled gap.
        if (!r.templateTitle.isEmpty())
            l->addWidget(new TextLabel(QStringLiteral("on \u201c") + r.templateTitle + QStringLiteral("\u201d"),
                                       T::mono(ColorRole::muted, 11)));
        if (!r.comment.isEmpty())
            l->addWidget(new TextLabel(r.comment, T::small(ColorRole::ink2)));
    }
};

QWidget *ratingBox(const DashboardStats &s)
{
    auto *box = new Bordered;
    box->setObjectName(QStringLiteral("RatingBox"));
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(14, 12, 14, 12);
    l->setSpacing(6);
    l->addWidget(new IlvIcon(Icon::star, 14, ColorRole::muted), 0, Qt::AlignVCenter);
    l->addWidget(new TextLabel(QStringLiteral("AVG RATING"), T::label(ColorRole::muted)), 0, Qt::AlignVCenter);
    l->addStretch(1);
    auto *avg = new TextLabel(ratingText(s.avgRating), T::title(ColorRole::ink));
    avg->setObjectName(QStringLiteral("AvgRating"));
    l->addWidget(avg, 0, Qt::AlignVCenter);
    // Only a count of exactly 1 drops the plural: "· 1 rating", but "· 0 ratings".
    auto *count = new TextLabel(QStringLiteral("· ") + QString::number(s.ratingCount) + QStringLiteral(" rating") +
                                    (s.ratingCount == 1 ? QString() : QStringLiteral("s")),
                                T::small(ColorRole::muted));
    count->setObjectName(QStringLiteral("RatingCount"));
    l->addWidget(count, 0, Qt::AlignVCenter);
    return box;
}

} // namespace

StoreDashboardTab::StoreDashboardTab(qreal bottomPadding, QWidget *parent)
    : QWidget(parent), bottomPadding_(bottomPadding)
{
    setObjectName(QStringLiteral("StoreDashboardTab"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // The layout has to exist before this call, since `_load` ends in `_redraw`, which adds to
    // `layout()`. The result handler is empty because `_load` itself records a failure in
    // `error_`.
    ilv::run(this, _load(this, lookup<ProfileService>(this)), [](Outcome<void>) {});
    _redraw();
}

// Works through `tab` alone, because the widget may be destroyed while the request is under way.
// The QPointer then turns null, and the check after the await leaves before any member is touched.
QCoro::Task<> StoreDashboardTab::_load(QPointer<StoreDashboardTab> tab, ProfileService &service)
{
    Outcome<StoreDashboard> r = co_await detail::settle(service.dashboard());
    if (!tab)
        co_return;
    if (r.ok()) {
        tab->dashboard_ = std::move(r.value());
        tab->error_.reset();
    } else {
        // A dashboard that is already held is left in place here, and `_redraw` looks at
        // `dashboard_` before `error_`.
        tab->error_ = r.message(kLoadFailed);
    }
    tab->_redraw();
}

void StoreDashboardTab::_redraw()
{
    // Deleting the old content also takes it out of the layout and destroys its children, so no
    // pointer into it may be kept across a redraw. On the first call `shown_` must be null, which
    // delete accepts.
    delete shown_;
    shown_ = new QWidget;
    layout()->addWidget(shown_);
    if (!dashboard_) {
        auto *l = new QVBoxLayout(shown_);
        l->setContentsMargins(24, 24, 24, 24);
        if (error_) {
            auto *failure = Callout::failure(*error_);
            failure->setObjectName(QStringLiteral("LoadFailure"));
            failure->setMaximumWidth(520);
            l->addWidget(failure, 0, Qt::AlignCenter);
        } else {
            l->addWidget(new FullScreenSpinner, 1);
        }
        shown_->show();
        return;
    }
    const StoreDashboard &d = *dashboard_;
    const DashboardStats &s = d.stats;
    const ScrollColumn col = makeScrollColumn(shown_, 720, {16, 16, 16, qRound(bottomPadding_)});
    col.scroll->setObjectName(QStringLiteral("DashboardList"));
    QVBoxLayout *l = col.layout;
    l->addWidget(new SectionLabel(QStringLiteral("Store")));
    l->addSpacing(10);
    QList<QWidget *> tiles = {
        new StatTile(QString::number(s.visits), QStringLiteral("store visitors"), {.highlighted = true}),
        new StatTile(QString::number(s.templates), QString::number(s.published) + QStringLiteral(" published")),
        new StatTile(QString::number(s.sold), QStringLiteral("templates sold")),
        new StatTile(money(s.earnings), QStringLiteral("earnings")),
    };
    for (QWidget *t : tiles)
        t->setObjectName(QStringLiteral("StatTile"));
    auto *grid = new FigureGrid(tiles, {.wide = 4, .narrow = 2, .aspect = 1.9});
    grid->setObjectName(QStringLiteral("StoreTiles"));
    l->addWidget(grid);
    l->addSpacing(10);
    l->addWidget(ratingBox(s));
    // Without categories the heading goes too. The reviews below differ: their heading stays, with
    // a count of 0 and a note under it.
    if (!d.byCategory.isEmpty()) {
        l->addSpacing(18);
        l->addWidget(new SectionLabel(QStringLiteral("By category")));
        l->addSpacing(10);
        auto *tags = new QWidget;
        tags->setObjectName(QStringLiteral("Categories"));
        auto *flow = new FlowLayout(tags, 6);
        for (const CategoryCount &c : d.byCategory)
            flow->addWidget(new Tag(c.category + QStringLiteral(" · ") + QString::number(c.count), TagTone::quiet));
        l->addWidget(tags);
    }
    l->addSpacing(18);
    l->addWidget(new SectionLabel(QStringLiteral("Recent reviews · ") + QString::number(d.recentReviews.size())));
    l->addSpacing(10);
    if (d.recentReviews.isEmpty())
        l->addWidget(new EmptyNote(QStringLiteral("No reviews yet.")));
    for (qsizetype i = 0; i < d.recentReviews.size(); ++i) {
        // The gap goes between cards only: three reviews get two gaps, and none precedes the
        // first.
        if (i > 0)
            l->addSpacing(8);
        l->addWidget(new ReviewCard(d.recentReviews[i]));
    }
    // Takes up spare height, so a short dashboard stays at the top and its parts are not spread
    // apart.
    l->addStretch(1);
    shown_->show();
}

} // namespace ilv
