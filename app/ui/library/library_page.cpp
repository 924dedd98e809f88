/*
 * Shows question-bank templates as painted cards in a single scrolling roll, under a header with
 * search, sort and exam filters. Input runs one way: the search field, the sort pill, the chips
 * and the load-more row call LibraryQuery, whose changed signal leads to _refresh(), and that
 * rewrites the subtitle, filters and rows from the query's state. TemplateCard is static functions
 * without state; height() and paint() derive the same layout separately, so a change to one needs
 * the matching change in the other. Host keeps the roll centred as the window is resized.
 */
#include "ui/library/library_page.h"

#include "services/library_service.h"
#include "state/app_scope.h"
#include "state/library_query.h"
#include "theme/spacing.h"
#include "ui/widgets/accessible.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/column.h"
#include "ui/widgets/common.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/layout_clear.h"
#include "ui/widgets/pickers.h"
#include "ui/widgets/roll_view.h"
#include "ui/widgets/side_strip.h"
#include "ui/widgets/text_functions.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ilv {

namespace {

// The widest the column of cards gets, in pixels; Host shares what is left between the two sides.
constexpr int kMaxWidth = 760;
constexpr int kSide = 16;
constexpr int kBottomRoom = 120;

// Both functions return a static built on first use, so the references stay valid. These keys are
// the pill's options and sortLabels() carries the same five, so a new sort needs an entry in both.
// _refresh() also singles out "popular" by its key.
const QStringList &sortValues()
{
    static const QStringList v = {QStringLiteral("popular"), QStringLiteral("newest"), QStringLiteral("rating"),
                                  QStringLiteral("priceLow"), QStringLiteral("priceHigh")};
    return v;
}

const Labels &sortLabels()
{
    static const Labels l = {{QStringLiteral("popular"), QStringLiteral("Popular")},
                             {QStringLiteral("newest"), QStringLiteral("Newest")},
                             {QStringLiteral("rating"), QStringLiteral("Top rated")},
                             {QStringLiteral("priceLow"), QStringLiteral("Price \u2191")},
                             {QStringLiteral("priceHigh"), QStringLiteral("Price \u2193")}};
    return l;
}

// One exam filter chip: the filter pill's radius, accent when selected.
const ChipStyle kExamChip{.radius = FilterPillMetrics::kRadius,
                          .padX = 10,
                          .padY = 7,
                          .text = T::label(ColorRole::ink2, TextSize::chipSmall),
                          .upper = true};

// The card of one template, painted inside a roll row.
struct TemplateCard {
    // The measuring functions and paint() share these pixel sizes, so a new value moves the row
    // height and the drawing together.
    static constexpr int kSquare = 40;
    static constexpr int kSquareGap = 12;
    static constexpr int kTitleGap = 7;
    static constexpr int kTagGap = 5;
    static constexpr int kRuleGap = 10;
    static constexpr int kStar = 12;

    static TextStyle titleStyle() { return T::title(ColorRole::ink).withSize(TextSize::cardTitle); }
    static TextStyle priceStyle() { return T::mono(ColorRole::ink, TextSize::heading, 700); }
    static TextStyle ratingStyle() { return T::mono(ColorRole::ink2, TextSize::label); }
    static TextStyle soldStyle() { return T::mono(ColorRole::muted, TextSize::label); }
    // Measured from a single letter and used for each tag, so the tag rows are evenly spaced
    // whatever the texts are.
    static int tagHeight() { return TagPainter::size(QStringLiteral("X")).height(); }
    // The title's room: the lines it takes (one or two) at the width beside
    // the square, so a one-line title leaves no empty band.
    static qreal titleWidth(qreal contentWidth) { return contentWidth - kSquare - kSquareGap; }
    // Counts at least one line even for an empty title, because paint() also steps down one line
    // in that case.
    static int titleLineCount(const Template &t, qreal contentWidth)
    {
        return int(std::max<qsizetype>(1, titleLines(t.title, titleStyle().font(), titleWidth(contentWidth)).size()));
    }
    // The tags' boxes, from (0, 0), in rows `width` wide: a tag that does
    // not fit beside the ones before it opens the next row, and one wider
    // than a whole row is cut to it. Every tag is shown.
    static QList<QRectF> tagBoxes(const QList<std::pair<QString, TagTone>> &tags, qreal width)
    {
        // With width 100, tags 60, 50 and 30 wide and a tag height of 20, the first box is at (0,
        // 0). The second would end at 65 + 50 = 115, so it opens a row at (0, 25), and the third
        // fits beside it at (55, 25).
        QList<QRectF> out;
        const int th = tagHeight();
        qreal x = 0;
        qreal y = 0;
        for (const auto &tag : tags) {
            const qreal tw = std::min<qreal>(TagPainter::size(tag.first).width(), width);
            // A tag at the start of a row never breaks, so a tag cut to the full width does not
            // leave an empty row above it.
            if (x > 0 && x + tw > width) {
                x = 0;
                y += th + kTagGap;
            }
            out.push_back(QRectF(x, y, tw, th));
            x += tw + kTagGap;
        }
        return out;
    }
    static int tagRows(const Template &t, qreal contentWidth)
    {
        // The boxes are laid out at the width paint() uses for them; another width could give
        // another number of rows.
        const QList<QRectF> boxes = tagBoxes(tags(t), titleWidth(contentWidth));
        // Reads the row number back from the last box: with tags 20 high and a gap of 5, a top of
        // 25 gives 25 / 25 + 1 = 2 rows. Rounding absorbs any floating-point error in the
        // division.
        return boxes.isEmpty() ? 0 : int(std::lround(boxes.last().top() / (tagHeight() + kTagGap))) + 1;
    }
    // A card without tags keeps no band for them.
    static int topHeight(int titleLineCount, int tagRowCount)
    {
        // Gaps lie only between tag rows, plus one under the title. Taking title lines of 22 and
        // tags of 20, two lines and one tag row need 44 + 7 + 20 = 71, while one line without tags
        // needs 22 and is raised to the square's 40.
        const int tagsHeight =
            tagRowCount == 0 ? 0 : kTitleGap + tagRowCount * tagHeight() + (tagRowCount - 1) * kTagGap;
        return std::max(kSquare, titleLineCount * lineHeightOf(titleStyle()) + tagsHeight);
    }
    static int bottomHeight() { return std::max(lineHeightOf(priceStyle()), kStar); }
    static int height(const Template &t, qreal contentWidth)
    {
        // The top part, a gap, the one-pixel rule, a second gap and the price row, in the order
        // paint() steps through them.
        return topHeight(titleLineCount(t, contentWidth), tagRows(t, contentWidth)) + 2 * kRuleGap + 1 + bottomHeight();
    }

    // Builds the list that both tagRows() and paint() lay out, so the measured and the drawn tags
    // agree. A missing exam or a question count of zero adds no tag, which leaves four tags at
    // most.
    static QList<std::pair<QString, TagTone>> tags(const Template &t)
    {
        // A tag shows one line: no more than that is upper-cased at each paint.
        const auto shown = [](const QString &s) { return s.left(kTextLineChars).toUpper(); };
        QList<std::pair<QString, TagTone>> out;
        if (!t.exam.isEmpty())
            out.push_back({shown(t.exam), TagTone::outline});
        for (qsizetype i = 0; i < std::min<qsizetype>(2, t.subjects.size()); ++i)
            out.push_back({shown(t.subjects[i]), TagTone::quiet});
        if (t.questionCount > 0)
            out.push_back({(QString::number(t.questionCount) + QStringLiteral(" Qs")).toUpper(), TagTone::quiet});
        return out;
    }

    // Speaks the facts the card paints, under the same conditions: two subjects at most, and no
    // rating or sales while their counts are zero. The texts are neither cut nor upper-cased here.
    static QString accessibleText(const Template &t)
    {
        QStringList parts = {t.title};
        if (!t.exam.isEmpty())
            parts << t.exam;
        parts << t.subjects.mid(0, 2);
        if (t.questionCount > 0)
            parts << QString::number(t.questionCount) + QStringLiteral(" Qs");
        parts << money(t.price);
        if (t.ratingCount > 0)
            parts << QStringLiteral("rated %1 (%2)").arg(LibraryPage::ratingText(t.ratingAverage)).arg(t.ratingCount);
        if (t.salesCount > 0)
            parts << QString::number(t.salesCount) + QStringLiteral(" sold");
        return parts.join(QStringLiteral(", "));
    }

    // At most two lines of the title at `width`, the second cut with an
    // ellipsis when the title goes on.
    static QStringList titleLines(const QString &text, const QFont &font, qreal width)
    {
        // Only the start of a long title is laid out, which bounds the work for each measure and
        // paint. The cut is at the end, so positions in the layout are also positions in the full
        // text.
        QTextLayout layout(text.left(kTextLineChars), font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QStringList out;
        layout.beginLayout();
        for (int n = 0; n < 2; ++n) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            // The width has to be set before the line is read: until then it has no text range,
            // and the next line could not know where to start.
            line.setLineWidth(width);
            if (n == 1) {
                // What the second line can show, not the whole rest.
                const QString rest = text.mid(line.textStart(), kTextLineChars);
                // simplified() turns line breaks and runs of spaces into single spaces, so the
                // rest stays on one line. A rest that fits comes back without an ellipsis.
                out << QFontMetricsF(font).elidedText(rest.simplified(), Qt::ElideRight, width);
            } else {
                // Drops the space at which the line was wrapped.
                out << text.mid(line.textStart(), line.textLength()).trimmed();
            }
        }
        layout.endLayout();
        return out;
    }

    static void paint(QPainter &p, const RollCell &cell, const Template &t)
    {
        const BrandTokens &b = cell.tokens;
        const QRectF c = cell.content;
        const QRectF square(c.left(), c.top(), kSquare, kSquare);
        paintBox(p, square, Radius::box, b.sunken, b.sunken);
        // Half of the icon's 19 pixels is 9.5, which centres it in the square.
        paintIcon(p, Icon::clipboard, QRectF(square.center() - QPointF(9.5, 9.5), QSizeF(19, 19)), b.ink2);

        const qreal x = square.right() + kSquareGap;
        const qreal w = titleWidth(c.width());
        const TextStyle ts = titleStyle();
        const int lh = lineHeightOf(ts);
        qreal y = c.top();
        const QStringList lines = titleLines(t.title, ts.font(), w);
        for (const QString &line : lines) {
            paintTextLine(p, QRectF(x, y, w, lh), line, ts, b);
            y += lh;
        }
        // No line was drawn, so the tags move down by the one line that titleLineCount() still
        // counts.
        if (lines.isEmpty())
            y += lh;
        y += kTitleGap;
        const QList<std::pair<QString, TagTone>> shownTags = tags(t);
        const QList<QRectF> boxes = tagBoxes(shownTags, w);
        // tagBoxes() returns one box for each tag in the same order, so one index serves both
        // lists. The boxes start at (0, 0) and are shifted under the title here.
        for (qsizetype i = 0; i < shownTags.size(); ++i)
            TagPainter::paint(p, boxes[i].translated(x, y), shownTags[i].first, shownTags[i].second, b);

        // Recomputes the top part from the same functions as height(), not from y, so the rule
        // also clears the square when the texts are shorter than it.
        const qreal ruleY =
            c.top() + topHeight(int(std::max<qsizetype>(1, lines.size())), tagRows(t, c.width())) + kRuleGap;
        p.fillRect(QRectF(c.left(), ruleY, c.width(), 1), b.rule);
        const QRectF row(c.left(), ruleY + 1 + kRuleGap, c.width(), bottomHeight());
        // The bottom row is filled from the right edge and the price takes what remains. With the
        // edge at 300, a sold text 50 wide starts at 250 and moves the edge to 240; a rating 60
        // wide starts at 180, its star spans 164 to 176, and the price may run up to 154.
        qreal right = row.right();
        if (t.salesCount > 0) {
            const QString sold = QString::number(t.salesCount) + QStringLiteral(" sold");
            const qreal sw = QFontMetricsF(soldStyle().font()).horizontalAdvance(sold);
            paintTextLine(p, QRectF(right - sw, row.top(), sw + 1, row.height()), sold, soldStyle(), b);
            right -= sw + 10;
        }
        if (t.ratingCount > 0) {
            const QString rating = LibraryPage::ratingText(t.ratingAverage) + QStringLiteral(" (") +
                                   QString::number(t.ratingCount) + QLatin1Char(')');
            const qreal rw = QFontMetricsF(ratingStyle().font()).horizontalAdvance(rating);
            paintTextLine(p, QRectF(right - rw, row.top(), rw + 1, row.height()), rating, ratingStyle(), b);
            right -= rw + 4;
            paintIcon(p, Icon::star, QRectF(right - kStar, row.center().y() - kStar / 2.0, kStar, kStar), b.ink2);
            right -= kStar + 10;
        }
        // Clamped at zero, since wide sales and rating texts could push the edge past the left
        // side.
        paintTextLine(p, QRectF(row.left(), row.top(), std::max<qreal>(0, right - row.left()), row.height()),
                      money(t.price), priceStyle(), b);
    }
};

// The page's host: centres the roll at most kMaxWidth wide.
class Host : public QWidget {
public:
    using QWidget::QWidget;
    // Null until the page's constructor sets it, so a resize before then does nothing. The roll is
    // a child of this host.
    RollView *view = nullptr;

protected:
    void resizeEvent(QResizeEvent *) override
    {
        if (!view)
            return;
        // The right margin is 10 less than the left, as the viewport keeps its own 10 pixels
        // there. At a width of 1000, side is 120 and the roll gets 1000 - 120 - 110 = 770, which
        // leaves 760 for the cards; at 400 it gets 378 and leaves 368.
        const int side = std::max(kSide, (width() - kMaxWidth) / 2);
        view->setGeometry(side, 0, width() - side - std::max(kSide - 10, side - 10), height());
    }
};

} // namespace

QString LibraryPage::ratingText(double average)
{
    // NaN and the infinities would otherwise print as words.
    if (!std::isfinite(average))
        return QStringLiteral("0.0");
    // Exact ties (4.25) go up; anything else rounds to nearest by its exact
    // binary value.
    const double tenfold = average * 10;
    // fma() finds the rounding error of the multiplication, so only true ties pass. 4.25 gives
    // exactly 42.5, which becomes 43 and then "4.3". 4.35 is stored slightly below its decimal
    // value, so it is no tie and reads "4.3" as well.
    if (std::fma(average, 10, -tenfold) == 0 && tenfold - std::floor(tenfold) == 0.5)
        return QString::number((std::floor(tenfold) + (average >= 0 ? 1 : 0)) / 10, 'f', 1);
    return QString::number(average, 'f', 1);
}

LibraryPage::LibraryPage(QWidget *parent) : LibraryPage(LibraryQuery::defaultSearchDelayMs, parent) {}

// The QWidget base is initialised first, so lookup() is called with a widget that already has its
// parent.
LibraryPage::LibraryPage(int searchDelayMs, QWidget *parent)
    : QWidget(parent), query_(new LibraryQuery(lookup<LibraryService>(this), searchDelayMs, this))
{
    setObjectName(QStringLiteral("LibraryPage"));

    auto *host = new Host;
    column(this, {}, 0)->addWidget(host);
    view_ = new RollView(host);
    view_->setObjectName(QStringLiteral("LibraryRoll"));
    view_->setAccessibleName(QStringLiteral("Library"));
    host->view = view_;
    // This margin is the 10 pixels that Host::resizeEvent() takes off the right side; the two
    // numbers must change together.
    view_->setViewportMargins(0, 0, 10, 0);
    view_->setBottomRoom(kBottomRoom);
    roll_ = new Roll<Template>({.key = [](const Template &t) { return t.title; },
                                .text = [](const Template &t) { return TemplateCard::accessibleText(t); }});
    // The width passed to height() has to match the content width paint() receives. Otherwise a
    // title could wrap to more lines when painted than the row has room for.
    auto *cards = new RollPainter<Template>(*roll_, 0, &TemplateCard::paint, [this](const Template &t) {
        return TemplateCard::height(t, view_->viewport()->width() - 2 * (RollMetrics::kPadX + 1));
    });
    cards->setShowsChevron(false);
    cards->setKeepsRows(true);
    view_->setRoll(roll_, cards);
    connect(view_, &RollView::loadMoreRequested, query_, &LibraryQuery::loadMore);

    auto *header = new QWidget;
    header->setAccessibleName(QStringLiteral("Search and sort"));
    auto *hl = column(header, {0, Space::xxl, 0, Space::ml}, 0);
    auto *title = new TextLabel(QStringLiteral("Library"), T::display(ColorRole::ink));
    title->setMaxLines(1);
    hl->addWidget(title);
    auto *second = new TextLabel(QStringLiteral("marketplace"), T::display(ColorRole::muted));
    second->setMaxLines(1);
    hl->addWidget(second);
    hl->addSpacing(Space::xs);
    subtitle_ = new TextLabel(QString(), T::small(ColorRole::muted));
    subtitle_->setObjectName(QStringLiteral("LibrarySubtitle"));
    hl->addWidget(subtitle_);
    hl->addSpacing(Space::l);
    search_ = new Input(QStringLiteral("Search question banks\u2026"));
    search_->setObjectName(QStringLiteral("LibrarySearch"));
    search_->setAccessibleName(QStringLiteral("Search question banks"));
    search_->setLeadIcon(Icon::search);
    search_->setFont(T::body(ColorRole::ink).font());
    connect(search_, &QLineEdit::textChanged, query_, [this](const QString &text) { query_->search(text); });
    hl->addWidget(search_);
    hl->addSpacing(Space::m);

    strip_ = new SideStrip;
    auto *strip = strip_;
    strip->setObjectName(QStringLiteral("LibraryFilters"));
    strip->setFixedHeight(34);
    auto *row = new QWidget;
    row->setAutoFillBackground(false);
    chips_ = new QHBoxLayout(row);
    chips_->setContentsMargins({});
    chips_->setSpacing(Space::s);
    sort_ = new FilterPill(QStringLiteral("Sort"), {.options = sortValues(), .labels = sortLabels()});
    sort_->setObjectName(QStringLiteral("SortPill"));
    sort_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(sort_, &FilterPill::changed, this, [this](const QString &v) { query_->setSort(v); });
    chips_->addWidget(sort_, 0, Qt::AlignVCenter);
    // Holds the pill at the left until chips exist; _rebuildChips() later clears everything after
    // the pill, this stretch included.
    chips_->addStretch(1);
    strip->setWidget(row);
    hl->addWidget(strip);
    view_->setHeader(header);

    // Connected and started only now, because _refresh() uses the roll, subtitle, pill and chip
    // row made above. The direct call shows the first state whether or not start() emits a change.
    connect(query_, &LibraryQuery::changed, this, &LibraryPage::_refresh);
    query_->start();
    _refresh();
}

QString LibraryPage::subtitle() const { return subtitle_->text(); }

QString LibraryPage::loadMoreText() const { return roll_->loadMoreText(); }

void LibraryPage::_rebuildChips()
{
    const QStringList exams = query_->exams();
    // The flag forces the first build even when the exam list is still empty and so equal to
    // chipExams_; the "All exams" chip is needed then too.
    if (!chipsBuilt_ || exams != chipExams_) {
        chipsBuilt_ = true;
        chipExams_ = exams;
        // Everything after the pill goes (a chip may be emitting the click
        // that led here); the stretch is added back last.
        clearLayoutLater(chips_, 1);
        // The empty name stands for no exam filter; its chip reads "All exams" and passes the
        // empty string to setExam().
        QStringList names = {QString()};
        names << exams;
        for (const QString &name : names) {
            auto *chip = new Chip(name.isEmpty() ? QStringLiteral("All exams") : name, kExamChip, Chip::Choice::single);
            chip->setObjectName(QStringLiteral("ExamChip"));
            connect(chip, &QAbstractButton::clicked, this, [this, name] { query_->setExam(name); });
            // The marking loop below reads the exam back from this property, because the chip's
            // label differs from the name for "All exams".
            chip->setProperty("exam", name);
            chips_->addWidget(chip, 0, Qt::AlignVCenter);
        }
        chips_->addStretch(1);
        chipSelected_ = QStringLiteral("\x01"); // force the marks below
    }
    // Marks and scrolling are touched only when the selection changed, so a refresh for another
    // reason, such as more cards, does not move the strip under the user.
    if (chipSelected_ == query_->exam())
        return;
    chipSelected_ = query_->exam();
    // Index 0 is the sort pill. The closing stretch has no widget, so the cast gives null and it
    // is skipped.
    for (int i = 1; i < chips_->count(); ++i)
        if (auto *chip = qobject_cast<Chip *>(chips_->itemAt(i)->widget())) {
            chip->setSelected(chip->property("exam").toString() == chipSelected_);
            if (chip->isSelected())
                strip_->keepInView(chip);
        }
}

// Runs on each change of the query and can be repeated freely: it compares the new state with what
// is shown and adds or replaces rows only where the counts differ.
void LibraryPage::_refresh()
{
    const LibraryQuery &q = *query_;
    subtitle_->setText(q.loading() ? QStringLiteral("Question banks & papers.")
                                   : plural(q.total(), QStringLiteral("question bank")) +
                                         QStringLiteral(" \u00b7 browse and preview."));
    // The default sort is handed to the pill as an empty value, not as one of its options.
    sort_->setValue(q.sort() == QLatin1String("popular") ? QString() : q.sort());
    _rebuildChips();

    view_->setLoading(q.loading());
    view_->setEmptyText(q.failed() ? QStringLiteral("Could not load the library.")
                                   : QStringLiteral("No question banks match your search."));
    // Only counts are compared. With 12 rows shown and 24 items, items 12 to 23 are appended,
    // which leaves the existing rows alone; equal counts change nothing. A different list that is
    // no shorter is taken whole only when no rows are shown, as after a loading or failed pass.
    const qsizetype shown = roll_->recordCount();
    if (q.loading() || q.failed()) {
        // Earlier templates stay in the query, hidden behind the state.
        if (shown)
            roll_->setRecords({});
    } else if (shown == 0 || q.items().size() < shown) {
        roll_->setRecords(q.items());
    } else if (q.items().size() > shown) {
        roll_->append(q.items().mid(shown));
    }
    if (q.hasMore() && !q.items().isEmpty()) {
        // Keeps the label from showing a negative number.
        const qint64 left = std::max<qint64>(0, q.left());
        roll_->setLoadMore(q.loadingMore() ? QStringLiteral("LOADING\u2026")
                                           : QStringLiteral("LOAD MORE \u00b7 %1 LEFT").arg(left),
                           q.loadingMore());
    } else {
        // An empty text takes the row away, both at the end of the list and when there are no
        // items.
        roll_->setLoadMore(QString());
    }
}

} // namespace ilv
