/*
 * Shows the store dashboard with its reviews painted as rows of one scrolling roll, and the
 * figures, rating and categories as that roll's header. The constructor puts up a pane, starts the
 * load and draws; the load stores a dashboard or an error text and draws again. Each review row
 * wraps its own texts and keeps the lines for one width, which its measuring and its painting
 * share. Those two must agree on width, gaps and order, or the text would not fit the height
 * reserved for it.
 */
#include "ui/institute/profile/store_dashboard_tab.h"

#include "core/async.h"
#include "services/profile_service.h"
#include "state/app_scope.h"
#include "theme/spacing.h"
#include "ui/widgets/figure_grid.h"
#include "ui/widgets/load_pane.h"
#include "ui/widgets/box.h"
#include "ui/widgets/common.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/ilv_icon.h"
#include "ui/widgets/lazy_area.h"
#include "ui/widgets/roll_view.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/text_functions.h"
#include "ui/widgets/text_label.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ilv {

// Gives the average at least one decimal while keeping the digits it has: 3.75 stays "3.75" and 5
// becomes "5.0".
QString ratingText(double rating)
{
    // Zero, negative and NaN all end here as a dash; NaN does so because the comparison is
    // negated.
    if (!(rating > 0))
        return QStringLiteral("\u2014");
    QString s = QString::number(rating, 'f', QLocale::FloatingPointShortest);
    if (!s.contains(QLatin1Char('.')))
        s += QStringLiteral(".0");
    return s;
}

namespace {

const QString kLoadFailed = QStringLiteral("Could not load the dashboard.");

// A review as a painted row of the roll: the name and five stars, then the
// template's title and the comment, each wrapping.
struct ReviewRow {
    static constexpr int kStar = 13;
    static constexpr int kStarGap = 2;
    // Five stars and the four gaps between them: 5 * 13 + 4 * 2 = 73.
    static constexpr int kStarsWidth = 5 * kStar + 4 * kStarGap;
    static constexpr int kNameGap = 8;
    static constexpr int kLineGap = 4;

    // The cached lines below are derived from this and are renewed only for a new width, so
    // changing the review after a layout must also reset `laidWidth`.
    Review review;
    // The texts' lines at the width they were last laid out at.
    mutable int laidWidth = -1;
    mutable QStringList templateLines;
    mutable QStringList commentLines;

    static TextStyle nameStyle() { return T::title(ColorRole::ink); }
    static TextStyle templateStyle() { return T::mono(ColorRole::muted, TextSize::compact); }
    static TextStyle commentStyle() { return T::small(ColorRole::ink2); }
    QString name() const { return review.userName.isEmpty() ? QStringLiteral("A student") : review.userName; }
    QString templateText() const
    {
        return review.templateTitle.isEmpty()
                   ? QString()
                   : QStringLiteral("on \u201c") + review.templateTitle + QStringLiteral("\u201d");
    }

    // Empty text gives no lines, which is how `height` and `paint` know to leave out the block and
    // its gap. In the shortcut the length is tested first, so a long text is never measured as one
    // line, and a text with a line break always goes to the full layout, however narrow it is.
    static QStringList linesOf(const QString &text, const TextStyle &style, int width)
    {
        if (text.isEmpty())
            return {};
        // Most texts fit on one line: no layout for them.
        if (text.size() <= kTextLineChars && !text.contains(QLatin1Char('\n')) &&
            QFontMetricsF(style.font()).horizontalAdvance(text) <= width)
            return {text};
        return layoutText(text, style.font(), width, 0, true);
    }
    // Fills the line cache for `width`, and returns at once when it already holds that width. The
    // cache is mutable because the const `height` and `paint` both come through here. The initial
    // -1 matches no real width, so the first call does the work.
    void layOut(int width) const
    {
        if (laidWidth == width)
            return;
        laidWidth = width;
        templateLines = linesOf(templateText(), templateStyle(), width);
        commentLines = linesOf(review.comment, commentStyle(), width);
    }
    // The sum of what `paint` draws: one line for the name, then a gap and the lines of each text
    // that isn't empty. A one-line title with a three-line comment adds two gaps of 4, one title
    // line and three comment lines to the name's height. A change to the spacing has to be made in
    // both methods.
    int height(int width) const
    {
        layOut(width);
        int h = lineHeightOf(nameStyle());
        if (!templateLines.isEmpty())
            h += kLineGap + int(templateLines.size()) * lineHeightOf(templateStyle());
        if (!commentLines.isEmpty())
            h += kLineGap + int(commentLines.size()) * lineHeightOf(commentStyle());
        return h;
    }

    void paint(QPainter &p, const RollCell &cell) const
    {
        const QRectF c = cell.content;
        const BrandTokens &t = cell.tokens;
        // Normally finds the lines that `height` left behind; at another width it wraps them
        // afresh.
        layOut(int(c.width()));
        const int nameH = lineHeightOf(nameStyle());
        // The name's box ends 8 + 73 = 81 short of the right edge, so at a content width of 400 it
        // has 319 and stays clear of the stars.
        paintTextLine(p, QRectF(c.left(), c.top(), c.width() - kNameGap - kStarsWidth, nameH), name(), nameStyle(), t);
        const qreal starTop = c.top() + (nameH - kStar) / 2.0;
        // Stars are placed from the right edge, 15 apart: the first begins 73 before it and the
        // fifth 73 - 60 = 13 before it, so the last one ends exactly on the edge.
        for (int i = 1; i <= 5; ++i)
            paintIcon(p, Icon::star,
                      QRectF(c.right() - kStarsWidth + (i - 1) * (kStar + kStarGap), starTop, kStar, kStar),
                      i <= review.rating ? t.ink : t.line);
        qreal y = c.top() + nameH;
        // Title first, then comment, each with its own style; the pairs hold pointers, so the
        // cached lists are not copied.
        for (const auto &[lines, style] :
             {std::pair{&templateLines, templateStyle()}, std::pair{&commentLines, commentStyle()}}) {
            if (lines->isEmpty())
                continue;
            y += kLineGap;
            const int lh = lineHeightOf(style);
            for (const QString &line : *lines) {
                paintTextLine(p, QRectF(c.left(), y, c.width(), lh), line, style, t);
                y += lh;
            }
        }
    }

    // Built from the review itself and not from the cached lines, so it works before any layout.
    // The comment is cut to `kTextLineChars` characters, and the rating is clamped so that a value
    // of 7 reads "5 of 5 stars".
    QString accessibleText() const
    {
        QStringList parts{name(),
                          QString::number(std::clamp<qint64>(review.rating, 0, 5)) + QStringLiteral(" of 5 stars")};
        if (const QString tt = templateText(); !tt.isEmpty())
            parts << tt;
        if (!review.comment.isEmpty())
            parts << review.comment.left(kTextLineChars);
        return parts.join(QStringLiteral(", "));
    }
};

QWidget *ratingBox(const DashboardStats &s)
{
    auto *box = new Box(ColorRole::surface);
    box->setObjectName(QStringLiteral("RatingBox"));
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(Space::margins(Space::ml, Space::m));
    l->setSpacing(Space::xs);
    l->addWidget(new IlvIcon(Icon::star, 14, ColorRole::muted), 0, Qt::AlignVCenter);
    l->addWidget(new TextLabel(QStringLiteral("AVG RATING"), T::label(ColorRole::muted)), 0, Qt::AlignVCenter);
    // Pushes the average and the count to the right, away from the caption.
    l->addStretch(1);
    auto *avg = new TextLabel(ratingText(s.avgRating), T::title(ColorRole::ink));
    avg->setObjectName(QStringLiteral("AvgRating"));
    l->addWidget(avg, 0, Qt::AlignVCenter);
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
    l->setContentsMargins({});
    l->setSpacing(0);
    // The pane must be there before the load starts, because `_load` ends in `_redraw`, which uses
    // it.
    pane_ = new LoadPane;
    l->addWidget(pane_);
    ilv::within(this).run(_load(), [](Outcome<void>) {});
    _redraw();
}

// Members are used straight after the await, so the coroutine must not resume once the tab is
// gone. A failure becomes text in `error_` and is not passed on, which is why the constructor's
// handler has nothing to do.
QCoro::Task<> StoreDashboardTab::_load()
{
    Outcome<StoreDashboard> r = co_await ilv::run(this, [this] { return lookup<ProfileService>(this).dashboard(); });
    if (r.ok()) {
        dashboard_ = std::move(r.value());
        error_.reset();
    } else {
        error_ = r.message(kLoadFailed);
    }
    _redraw();
}

// Draws the state held in `dashboard_` and `error_`. A dashboard wins over an error; with neither,
// the pane shows that it is loading.
void StoreDashboardTab::_redraw()
{
    if (!dashboard_) {
        // `reviews_` points at a view inside the pane's content, so it is cleared before that
        // content is taken away.
        reviews_ = nullptr;
        pane_->setContent(nullptr);
        if (error_)
            pane_->showFailure(*error_);
        else
            pane_->showLoading();
        return;
    }
    const StoreDashboard &d = *dashboard_;
    const DashboardStats &s = d.stats;
    auto *shown = new QWidget;
    auto *outer = new QVBoxLayout(shown);
    outer->setContentsMargins({});
    auto *host = new CentredHost(kColumn, kSide);
    outer->addWidget(host);
    // The reviews are rows of one roll; what stands above them is its header.
    auto *view = reviews_ = new RollView;
    view->setObjectName(QStringLiteral("DashboardList"));
    view->setAccessibleName(QStringLiteral("Dashboard"));
    view->setViewportMargins(0, 0, 10, 0);
    view->setBottomRoom(qRound(bottomPadding_));
    // Rows are measured a batch at a time between frames.
    view->setLayoutMode(QListView::Batched);
    // With batches of 200, a list of 1,000 reviews is laid out in five steps, not in one long one.
    view->setBatchSize(200);
    host->setView(view);
    auto *roll = new Roll<ReviewRow>({.key = [](const ReviewRow &r) { return r.review.userName; },
                                      .text = [](const ReviewRow &r) { return r.accessibleText(); }});
    // The height callback reads the viewport's width at each call, so it follows a resize. What it
    // subtracts for padding must leave the same width as the `cell.content` given to `paint`;
    // otherwise the text could wrap into more lines than were measured.
    auto *cards = new RollPainter<ReviewRow>(
        *roll, 0, [](QPainter &p, const RollCell &cell, const ReviewRow &r) { r.paint(p, cell); },
        [view](const ReviewRow &r) { return r.height(view->viewport()->width() - 2 * (RollMetrics::kPadX + 1)); });
    cards->setShowsChevron(false);
    cards->setKeepsRows(true);
    view->setRoll(roll, cards);
    view->setEmptyText(QStringLiteral("No reviews yet."));

    auto *header = new QWidget;
    auto *l = new QVBoxLayout(header);
    l->setContentsMargins(0, Space::l, 0, Space::sm);
    l->setSpacing(0);
    l->addWidget(new SectionLabel(QStringLiteral("Store")));
    l->addSpacing(Space::sm);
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
    l->addSpacing(Space::sm);
    l->addWidget(ratingBox(s));
    if (!d.byCategory.isEmpty()) {
        l->addSpacing(18);
        l->addWidget(new SectionLabel(QStringLiteral("By category")));
        l->addSpacing(Space::sm);
        // Made only near the screen: the service may send thousands.
        auto *tags = new LazyFlow(6);
        tags->setObjectName(QStringLiteral("Categories"));
        // Within this block `shown` is the list of tag texts and hides the content widget of the
        // same name. It runs in step with `sizes`: entry i of both belongs to category i.
        QStringList shown;
        QList<QSize> sizes;
        shown.reserve(d.byCategory.size());
        sizes.reserve(d.byCategory.size());
        // One measure for all: as TagPainter::size, without its set-up per tag.
        const QFontMetricsF fm(TagPainter::textStyle(TagTone::quiet).font());
        // A tag's height is taken once, from a sample text, and used for all of them; only the
        // width is worked out per category.
        const int height = TagPainter::size(QStringLiteral("A")).height();
        for (const CategoryCount &c : d.byCategory) {
            shown << c.category + QStringLiteral(" · ") + QString::number(c.count);
            // Measured in upper case, since capitals are usually wider than the text as stored.
            // The advance is rounded up, so 57.2 counts as 58 and the last letter isn't clipped,
            // and then the padding of both sides is added.
            sizes << QSize(int(std::ceil(lineAdvance(fm, shown.last().toUpper()))) + int(2 * (TagPainter::kPadX + 1)),
                           height);
        }
        // The callback runs after this function has returned, so it holds its own copy of the
        // texts; a reference would dangle.
        tags->setItems(sizes, [shown](int i) { return new Tag(shown.at(i), TagTone::quiet); });
        l->addWidget(tags);
    }
    l->addSpacing(18);
    l->addWidget(new SectionLabel(QStringLiteral("Recent reviews · ") + QString::number(d.recentReviews.size())));
    view->setHeader(header);
    QList<ReviewRow> rows;
    rows.reserve(d.recentReviews.size());
    for (const Review &r : d.recentReviews)
        rows.push_back({r});
    roll->setRecords(std::move(rows));
    // The content goes to the pane only now that header and rows are complete, so no half-built
    // dashboard is put on show.
    pane_->showContent(shown);
}

} // namespace ilv
