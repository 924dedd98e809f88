/*
 * Builds the fees screen: a header with filters and totals above a list of painted rows, where an
 * opened row is covered by a FeeCard widget. Fee results arrive in _loaded, which stores them in
 * view_; _redraw then brings the pane and header up to date, and _showRows filters the rows,
 * matches them to existing cards and hands them to the roll. cards_, recordOf_ and the roll
 * identify an account by rowKey, so the three must stay in step. After a layout or scroll,
 * _placeCards moves the open widgets back over their rows.
 */
#include "ui/institute/fees/fees_page.h"

#include "core/clock.h"
#include "core/completion.h"
#include "services/student_service.h"
#include "state/app_scope.h"
#include "theme/spacing.h"
#include "ui/institute/fees/fee_card.h"
#include "ui/widgets/announce.h"

#include "ui/widgets/accessible.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/load_pane.h"
#include "ui/widgets/common.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/pickers.h"
#include "ui/widgets/refresh.h"
#include "ui/widgets/roll_view.h"
#include "ui/widgets/side_strip.h"
#include "ui/widgets/tab_order.h"
#include "ui/widgets/text_functions.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ilv {

// Merges the given years with six computed ones, newest first, behind one empty entry that stands
// for all years. Empty strings in `given` are dropped first, so the prepended entry is the sole
// empty one.
QStringList feeYearLabels(const QStringList &given, const QDate &today)
{
    // The year is taken to turn in June: on 31 May 2025 `end` is 2024, on 1 June 2025 it is 2025.
    const int end = today.month() <= 5 ? today.year() - 1 : today.year();
    QStringList labels;
    for (const QString &y : given)
        if (!y.isEmpty())
            labels << y;
    // With `end` at 2025 this gives 2021-2022 up to 2026-2027, so the year after the current one
    // can be picked too.
    for (int i = end - 4; i <= end + 1; ++i)
        labels << QString::number(i) + QLatin1Char('-') + QString::number(i + 1);
    // Duplicates are found by exact text, so a given year merges with a computed one only when it
    // is written in the same "2024-2025" form.
    labels.removeDuplicates();
    // Comparing text in reverse puts the newest first, since the labels begin with a four-digit
    // year. The empty entry is added after the sort, which would otherwise move it to the end.
    std::sort(labels.begin(), labels.end(), [](const QString &a, const QString &b) { return b < a; });
    labels.prepend(QString());
    return labels;
}

namespace {

constexpr int kMaxWidth = 760;
constexpr int kSideInset = 16;
constexpr int kSummaryGap = 8;

const QString kNoMatch = QStringLiteral("No students match. Widen the filters or pick another year.");

// One student can have a row for each academic year, so the id alone does not identify an account.
// The separator character keeps id "1" with year "12" apart from id "11" with year "2".
QString rowKey(const FeeRow &r) { return r.id + QChar(0x1f) + r.academicYear; }

// The pointer is taken by value so that the coroutine's frame shares ownership and the completion
// outlives the wait, whatever the caller drops meanwhile.
QCoro::Task<> waitFor(std::shared_ptr<Completion<bool>> done) { co_await done->wait(); }

// A year chip: its label in the label face, accent when selected, a wash
// of ink under the pointer.
const ChipStyle kYearChip{.wash = 0.035,
                          .pressWash = 0.07,
                          .padX = 12,
                          .padY = 7,
                          .text = T::label(ColorRole::ink2, TextSize::chip),
                          .extraTrack = 1.2,
                          .focusInset = {1, 1, 1, 1},
                          .focusRadius = 5};

// The year chips in one row that scrolls sideways.
class YearStrip : public SideStrip {
public:
    explicit YearStrip(std::function<void(const QString &)> pick) : pick_(std::move(pick))
    {
        setObjectName(QStringLiteral("YearStrip"));
        auto *row = new QWidget;
        row->setAutoFillBackground(false);
        layout_ = new QHBoxLayout(row);
        layout_->setContentsMargins(0, 0, 0, Space::xs);
        layout_->setSpacing(Space::xs);
        layout_->addStretch();
        setWidget(row);
    }
    // Rebuilds the chips only when the labels differ. A changed selection alone keeps the existing
    // chips, including the one whose click led here through `pick_` and _pickYear.
    void setYears(const QStringList &labels, const QString &selected)
    {
        if (labels != labels_) {
            labels_ = labels;
            for (Chip *c : chips_)
                delete c;
            chips_.clear();
            for (const QString &y : labels) {
                auto *chip = new Chip(y.isEmpty() ? QStringLiteral("ALL YEARS") : y, kYearChip, Chip::Choice::single);
                chip->setObjectName(QStringLiteral("YearChip"));
                // The raw year is kept beside the shown text, because the "ALL YEARS" chip stands
                // for an empty string and is compared as such with `selected` below.
                chip->setProperty("year", y);
                QObject::connect(chip, &QAbstractButton::clicked, this, [this, y] { pick_(y); });
                // The layout ends with a stretch, so inserting at count - 1 puts the chip before
                // it: the first chip goes to index 0, the next to 1, and the stretch keeps them to
                // the left.
                layout_->insertWidget(layout_->count() - 1, chip);
                chips_ << chip;
            }
            orderTabsByLayout(widget()); // before the search field, made long before the chips
        }
        for (Chip *c : chips_) {
            c->setSelected(c->property("year").toString() == selected);
            if (c->isSelected())
                keepInView(c);
        }
    }
    QSize sizeHint() const override
    {
        const int chip = chips_.isEmpty() ? 30 : chips_.first()->sizeHint().height();
        return {200, chip + 6};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    std::function<void(const QString &)> pick_;
    QHBoxLayout *layout_;
    QStringList labels_;
    QList<Chip *> chips_;
};

// The receipt banner over the filters.
class StructureBanner : public QWidget {
public:
    StructureBanner()
    {
        setObjectName(QStringLiteral("StructureBanner"));
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(Space::margins(Space::l, Space::ml));
        l->setSpacing(Space::m);
        l->addWidget(new IlvIcon(Icon::receipt, 20, ColorRole::onAccent), 0, Qt::AlignTop);
        auto *col = new QVBoxLayout;
        col->setSpacing(3);
        col->addWidget(TextLabel::oneLine(QStringLiteral("Draft fee structure"), T::title(ColorRole::onAccent),
                                          TextLabel::Presses::PassThrough));
        auto *line = new TextLabel(QStringLiteral("Grade-wise term splits with amounts and due dates."),
                                   T::small(ColorRole::onAccent));
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        col->addWidget(line);
        l->addLayout(col, 1);
        web_ = QStringLiteral("WEB");
        // The tag is painted, not laid out, so the layout reserves its width here to keep the text
        // from running under it. paintEvent measures the same text to place it.
        const QSize ts = TagPainter::size(web_);
        l->addSpacing(ts.width());
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return layout()->totalHeightForWidth(w); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const BrandTokens &t = BrandContext::brand(this);
        paintBox(p, QRectF(rect()), Radius::panel, t.accent, t.accent);
        // An outline tag drawn in the banner's own colour.
        const QSize ts = TagPainter::size(web_);
        const QRectF tag(width() - 16 - ts.width(), 14, ts.width(), ts.height());
        paintBox(p, tag, TagPainter::kRadius, Qt::transparent, t.onAccent);
        paintTextLine(p, tag, web_, TagPainter::textStyle(TagTone::outline).withRole(ColorRole::onAccent), t,
                      Qt::AlignHCenter);
    }

private:
    QString web_;
};

// The overdue line under the summary tiles.
class OverdueStrip : public QWidget {
public:
    OverdueStrip()
    {
        setObjectName(QStringLiteral("OverdueStrip"));
        setFixedHeight(40);
    }
    // One overdue student is enough for the accent look; the amount alone does not cause it. The
    // accessible name is set as well because the text is painted and has no label of its own.
    void set(qint64 amount, qint64 count)
    {
        strong_ = count >= 1;
        text_ = money(amount) + QStringLiteral(" \u00b7 ") + plural(count, QStringLiteral("student"));
        setAccessibleName(QStringLiteral("OVERDUE ") + text_);
        update();
    }
    QString text() const { return text_; }
    bool isStrong() const { return strong_; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const BrandTokens &t = BrandContext::brand(this);
        const QRectF box = QRectF(rect());
        paintBox(p, box, Radius::box, strong_ ? t.accent : t.surface, strong_ ? t.accent : t.line);
        const QColor fg = strong_ ? t.onAccent : t.muted;
        paintIcon(p, Icon::alertCircle, QRectF(13, (height() - 15) / 2.0, 15, 15), fg);
        const TextStyle label = T::label(fg, TextSize::meta);
        paintTextLine(p, QRectF(36, 0, 120, height()), QStringLiteral("OVERDUE"), label, t);
        const TextStyle value = T::mono(strong_ ? t.onAccent : t.ink, TextSize::figure, 700);
        paintTextLine(p, QRectF(130, 0, width() - 130 - 14, height()), text_, value, t, Qt::AlignRight);
    }

private:
    QString text_;
    bool strong_ = false;
};

// The four summary tiles (four across above 560 px, two below), each twice
// as wide as it is tall, over the overdue strip.
class Summary : public QWidget {
public:
    Summary()
    {
        setObjectName(QStringLiteral("FeeSummary"));
        students_ = new StatTile(QString(), QStringLiteral("students"), {}, this);
        net_ = new StatTile(QString(), QStringLiteral("total fee (net)"), {}, this);
        collected_ = new StatTile(QString(), QString(), {.highlighted = true}, this);
        balance_ = new StatTile(QString(), QString(), {}, this);
        students_->setObjectName(QStringLiteral("SummaryStudents"));
        net_->setObjectName(QStringLiteral("SummaryNet"));
        collected_->setObjectName(QStringLiteral("SummaryCollected"));
        balance_->setObjectName(QStringLiteral("SummaryBalance"));
        strip_ = new OverdueStrip;
        strip_->setParent(this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        set({});
    }
    void set(const FeeSummary &s)
    {
        students_->setValue(QString::number(s.students));
        net_->setValue(money(s.net));
        collected_->setValue(money(s.collected));
        collected_->setLabel(QString::number(s.paid) + QStringLiteral(" fully paid"));
        balance_->setValue(money(s.balance));
        balance_->setLabel(QString::number(s.pending) + QStringLiteral(" pending"));
        strip_->set(s.overdueAmount, s.overdue);
    }
    // The limit itself belongs to the narrow layout: 560 gives two columns, 561 gives four.
    static int columns(int w) { return w > 560 ? 4 : 2; }
    bool hasHeightForWidth() const override { return true; }
    // Must agree with resizeEvent, or the strip is cut off or leaves a gap. At 480 wide there are
    // two columns of (480 - 8) / 2 = 236, so tiles are 118 high and the total is 2 * 118 + 8 + 8 +
    // 40 = 292. At 760 the four tiles are 184 by 92 and the total is 140.
    int heightForWidth(int w) const override
    {
        const int cols = columns(w);
        const int rows = 4 / cols;
        const int tileH = tileWidth(w, cols) / 2;
        return rows * tileH + (rows - 1) * kSummaryGap + kSummaryGap + strip_->height();
    }
    QSize sizeHint() const override { return {480, heightForWidth(480)}; }
    QSize minimumSizeHint() const override { return {200, heightForWidth(200)}; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int w = width();
        const int cols = columns(w);
        const int tileW = tileWidth(w, cols);
        const int tileH = tileW / 2;
        StatTile *const order[] = {students_, net_, collected_, balance_};
        for (int i = 0; i < 4; ++i) {
            StatTile *tile = order[i];
            const int c = i % cols;
            const int r = i / cols;
            // The last column takes what rounding leaves.
            const int x = c * (tileW + kSummaryGap);
            // At 763 wide the tiles are (763 - 24) / 4 = 184, the last starts at 576 and becomes
            // 187 wide, which keeps the right edge flush with the strip.
            const int tw = c == cols - 1 ? w - x : tileW;
            tile->setGeometry(x, r * (tileH + kSummaryGap), tw, tileH);
        }
        const int rows = 4 / cols;
        strip_->setGeometry(0, rows * tileH + rows * kSummaryGap, w, strip_->height());
    }

private:
    // The gaps lie between the columns only, hence cols - 1. The floor at zero avoids negative
    // sizes when the widget is narrower than its gaps.
    static int tileWidth(int w, int cols) { return std::max(0, (w - (cols - 1) * kSummaryGap) / cols); }

    StatTile *students_;
    StatTile *net_;
    StatTile *collected_;
    StatTile *balance_;
    OverdueStrip *strip_;
};

} // namespace

// The header above the cards: banner, years, summary, search, filters, a
// failure of a later load and the count.
class FeesPage::Header : public QWidget {
public:
    explicit Header(FeesPage *page)
    {
        setObjectName(QStringLiteral("FeesHeader"));
        setAccessibleName(QStringLiteral("Academic year and filters"));
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 18, 0, 2);
        l->setSpacing(0);
        l->addWidget(new StructureBanner);
        l->addSpacing(Space::xl);
        l->addWidget(new SectionLabel(QStringLiteral("Academic year")));
        l->addSpacing(Space::sm);
        strip = new YearStrip([page](const QString &y) { page->_pickYear(y); });
        l->addWidget(strip);
        l->addSpacing(Space::ml);
        l->addWidget(new SectionLabel(QStringLiteral("Collections")));
        l->addSpacing(Space::sm);
        summary = new Summary;
        l->addWidget(summary);
        l->addSpacing(Space::xl);
        l->addWidget(new SectionLabel(QStringLiteral("Find")));
        l->addSpacing(Space::sm);
        search = new Input(QStringLiteral("Name, ID, roll\u2026"));
        search->setObjectName(QStringLiteral("FeeSearch"));
        search->setAccessibleName(search->hint());
        search->setLeadIcon(Icon::search);
        l->addWidget(search);
        l->addSpacing(Space::sm);
        auto *pills = new QWidget;
        auto *wrap = new FlowLayout(pills, 8);
        wrap->setContentsMargins({});
        classPill = new FilterPill(QStringLiteral("Class"));
        // The option values are compared directly with FeeRow::status in _rows, so they must match
        // the service's words; the labels are only for display. An empty value means no filter.
        statusPill = new FilterPill(QStringLiteral("Status"),
                                    {.options = {QStringLiteral("paid"), QStringLiteral("pending"),
                                                 QStringLiteral("overdue"), QStringLiteral("no-fee")},
                                     .labels = {{QStringLiteral("paid"), QStringLiteral("Paid")},
                                                {QStringLiteral("pending"), QStringLiteral("Pending")},
                                                {QStringLiteral("overdue"), QStringLiteral("Overdue")},
                                                {QStringLiteral("no-fee"), QStringLiteral("No fee set")}}});
        concessionPill =
            new FilterPill(QStringLiteral("Concession"),
                           {.options = {QStringLiteral("merit"), QStringLiteral("quota"), QStringLiteral("special")},
                            .labels = {{QStringLiteral("merit"), QStringLiteral("Merit")},
                                       {QStringLiteral("quota"), QStringLiteral("Quota")},
                                       {QStringLiteral("special"), QStringLiteral("Special")}}});
        wrap->addWidget(classPill);
        wrap->addWidget(statusPill);
        wrap->addWidget(concessionPill);
        l->addWidget(pills);
        // A spacer widget instead of layout spacing, because _redraw has to show and hide it
        // together with the error box.
        errorGap = new QWidget;
        errorGap->setFixedHeight(14);
        l->addWidget(errorGap);
        error = Callout::failure(QString());
        error->setObjectName(QStringLiteral("FeesError"));
        l->addWidget(error);
        l->addSpacing(Space::xxs);
        l->addSpacing(Space::sm);
        count = new SectionLabel(QStringLiteral("Loading"));
        count->setObjectName(QStringLiteral("FeesCount"));
        l->addWidget(count);
        l->addSpacing(Space::m);
        setError({});
    }
    // Empty text hides the box, so no blank callout takes up room. The gap above it is switched
    // separately in _redraw.
    void setError(const QString &text)
    {
        error->setText(text);
        error->setVisible(!text.isEmpty());
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return layout()->totalHeightForWidth(w); }

    YearStrip *strip;
    Summary *summary;
    Input *search;
    FilterPill *classPill;
    FilterPill *statusPill;
    FilterPill *concessionPill;
    QWidget *errorGap;
    Callout *error;
    SectionLabel *count;
};

// The roll of cards, placing each open card's widget over its row.
class FeesPage::List : public RollView {
public:
    std::function<void()> placed;
    // Only schedules the layout, so several height changes in a row can share one pass. _setOpen
    // needs positions at once and calls doItemsLayout instead.
    void relayout() { scheduleDelayedItemsLayout(); }
    // The last activation came from the keyboard.
    bool byKey() const { return byKey_; }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        // Set before the base class handles the key, since that handling may activate a row and
        // _setOpen then asks byKey() whether to move the focus.
        byKey_ = true;
        RollView::keyPressEvent(e);
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        byKey_ = false;
        RollView::mousePressEvent(e);
    }
    void updateGeometries() override
    {
        // The base class settles the geometry first; `placed` then reads row rects that are up to
        // date. The same order holds for scrolling below.
        RollView::updateGeometries();
        if (placed)
            placed();
    }
    void scrollContentsBy(int dx, int dy) override
    {
        RollView::scrollContentsBy(dx, dy);
        if (placed)
            placed();
    }

private:
    bool byKey_ = false;
};

FeesPage::FeesPage(QWidget *parent) : Page(QStringLiteral("Fees"), parent), filtersQuery_(this), query_(this, 300)
{
    setObjectName(QStringLiteral("FeesPage"));
    auto *l = new QVBoxLayout(body());
    l->setContentsMargins({});
    l->setSpacing(0);
    pane_ = new LoadPane;
    l->addWidget(pane_);

    list_ = new List;
    list_->setObjectName(QStringLiteral("FeeList"));
    list_->setAccessibleName(title());
    roll_ = new Roll<FeeRow>({.key = rowKey, .text = [](const FeeRow &r) { return FeeLine::accessibleText(r); }});
    auto *rows = new RollPainter<FeeRow>(
        *roll_, FeeLine::height(),
        [this](QPainter &p, const RollCell &cell, const FeeRow &r) {
            // Cards are looked up, never created, while painting. A row without a card, or with
            // one that is closed or hidden, gets the painted line.
            const FeeCard *card = cards_.value(rowKey(r));
            if (card && card->isOpen() && card->isVisible())
                return; // its widget lies over the row
            // The cell's content excludes the padding and the 1-px border, so both are added back
            // to find the card's outer box, where the bar belongs.
            const QRectF box = cell.content.adjusted(-(RollMetrics::kPadX + 1), -(RollMetrics::kPadY + 1),
                                                     RollMetrics::kPadX + 1, RollMetrics::kPadY + 1);
            if (!r.concession().isEmpty())
                FeeLine::paintBar(p, box, cell.tokens);
            FeeLine::paint(p, cell.content, r, 0, cell.tokens);
        },
        [this](const FeeRow &r) {
            const FeeCard *card = cards_.value(rowKey(r));
            // An open card reports its full outer height, while the roll expects content height.
            // The padding and border on both sides are taken off here, the reverse of what the
            // painter adds back. The viewport's width is used because the card is laid out inside
            // the viewport.
            if (card && card->isOpen())
                return card->heightForWidth(list_->viewport()->width()) - 2 * (RollMetrics::kPadY + 1);
            return FeeLine::height();
        });
    rows->setShowsChevron(false);
    // An open card's widget covers its row.
    rows->setStamp([this](const FeeRow &r) {
        // This is the same test that makes the painter skip a row, so the two have to change
        // together.
        const FeeCard *card = cards_.value(rowKey(r));
        return QVariant(card && card->isOpen() && card->isVisible());
    });
    rows->setKeepsRows(true);
    list_->setRoll(roll_, rows);
    header_ = new Header(this);
    list_->setHeader(header_);
    list_->placed = [this] { _placeCards(); };
    list_->setLoading(true);
    // The list shows its own loading; the pane's failure stands for a first load that failed.
    pane_->showContent(list_);
    pane_->failure()->setObjectName(QStringLiteral("FeesFailure"));
    refresh_ = new Refresh(list_, [this] { return _refreshed(); });

    connect(list_, &RollView::recordActivated, this, &FeesPage::_toggle);
    connect(header_->search, &QLineEdit::textChanged, this, &FeesPage::_onSearch);
    // The class is an argument of the service call, so a change needs a new load. Status and
    // concession below only select among rows already held, so they go through _showRows and leave
    // the summary totals as they are.
    connect(header_->classPill, &FilterPill::changed, this, [this](const QString &v) {
        class_ = v;
        header_->classPill->setValue(v);
        _load();
    });
    connect(header_->statusPill, &FilterPill::changed, this, [this](const QString &v) {
        status_ = v;
        header_->statusPill->setValue(v);
        _showRows();
    });
    connect(header_->concessionPill, &FilterPill::changed, this, [this](const QString &v) {
        concession_ = v;
        header_->concessionPill->setValue(v);
        _showRows();
    });

    _redraw();
    // Tab reaches the header's controls (years, search, filters) before the
    // rows: the list, made before its header, moves after them in the chain.
    if (const QList<QWidget *> stops = tabStopsByLayout(header_); !stops.isEmpty())
        QWidget::setTabOrder(stops.last(), list_);
    // Comes last because the replies write to the header, list and pane built above.
    _boot();
}

FeesPage::~FeesPage()
{
    // The queries are cancelled before anything is torn down, so no reply can reach a page whose
    // widgets are going.
    filtersQuery_.cancel();
    query_.cancel();
    // Refreshes waiting for a load that will not end now.
    for (const auto &c : std::exchange(refreshes_, {}))
        c->abandon();
    // The list and its cards go while the state they read is still here.
    list_->placed = {};
    delete pane_;
}

RollView *FeesPage::list() const { return list_; }

// Matches on the student's id alone, so when cards for several years of one student are open, the
// first one in cards_ is returned. Null when none is open.
FeeCard *FeesPage::openCard(const QString &studentId) const
{
    for (auto it = cards_.begin(); it != cards_.end(); ++it)
        if (it.value()->row().id == studentId && it.value()->isOpen())
            return it.value();
    return nullptr;
}

void FeesPage::resizeEvent(QResizeEvent *e)
{
    Page::resizeEvent(e);
    // Centres the column at no more than 760: a page 1000 wide gets margins of 120, one 700 wide
    // falls back to 16 and leaves 668 for the cards.
    const int side = std::max(kSideInset, (e->size().width() - kMaxWidth) / 2);
    list_->setViewportMargins(side, 0, side, 0);
}

void FeesPage::_boot()
{
    filtersQuery_.start([this] { return lookup<StudentService>(this).filters(); },
                        [this](Outcome<StudentFilters> r) {
                            if (r.ok()) {
                                filters_ = std::move(r.value());
                                // Defaults to the first year the service lists, but a year picked
                                // while the filters were still on their way is kept.
                                if (year_.isEmpty() && !filters_.years.isEmpty())
                                    year_ = filters_.years.first();
                                header_->classPill->setOptions(filters_.classes);
                                _redraw();
                            }
                            // Runs whether or not the filters arrived, so a failed filter call
                            // still shows fees, with the computed years and no class options.
                            _load();
                        });
}

// Starts a load with the current year, class and search text. `done` is not tied to this
// particular load: it waits in settled_ and is called by the next _loaded, even if a search or
// another filter change brought that result.
void FeesPage::_load(std::function<void(bool)> done)
{
    if (done)
        settled_.append(std::move(done));
    query_.start([this] { return lookup<StudentService>(this).fees(year_, class_, header_->search->text()); },
                 [this](Outcome<FeesView> r) { _loaded(std::move(r)); });
}

void FeesPage::_onSearch()
{
    // The year, class and text are read when the function runs, not when the key was typed, so a
    // delayed call asks for the latest filters.
    query_.schedule([this] { return lookup<StudentService>(this).fees(year_, class_, header_->search->text()); },
                    [this](Outcome<FeesView> r) { _loaded(std::move(r)); });
}

QCoro::Task<> FeesPage::_refreshed()
{
    // Finished waits are dropped here, which keeps refreshes_ from growing with each refresh.
    // Those still open must stay listed so that the destructor can abandon them.
    std::erase_if(refreshes_, [](const auto &c) { return c->done(); });
    auto done = std::make_shared<Completion<bool>>();
    refreshes_.push_back(done);
    // Completes with true even after a failed load: the refresh has ended either way, and _redraw
    // is what shows the failure.
    _load([done](bool) { done->complete(true); });
    return waitFor(done);
}

// A failed load leaves view_ alone, so the old rows stay on screen under the error message. The
// order matters: cards are settled first, _redraw then gives them their fresh rows, and only after
// that do the waiting callers hear that the load ended.
void FeesPage::_loaded(Outcome<FeesView> r)
{
    const bool loaded = r.ok();
    if (loaded) {
        view_ = std::move(r.value());
        error_.clear();
        // Every account shown from now on was read after the writes before.
        for (FeeCard *card : std::as_const(cards_))
            card->settle();
    } else {
        error_ = r.message(QStringLiteral("Could not load fees."));
    }
    _redraw();
    // The list is emptied before the calls, so a callback that starts another load adds itself to
    // the new list and not to the one being walked.
    for (auto &done : std::exchange(settled_, {}))
        done(loaded);
}

// Puts the account from a payment's reply into the held rows without waiting for a load. The
// summary tiles are not touched and follow with the next load. Under a "pending" filter, a row
// that comes back as "paid" leaves the list at once.
void FeesPage::_recorded(const QString &key, const FeeRow &row)
{
    if (!view_)
        return;
    for (FeeRow &r : view_->rows)
        if (rowKey(r) == key)
            r = row;
    _showRows();
}

QList<FeeRow> FeesPage::_rows() const
{
    QList<FeeRow> out;
    if (!view_)
        return out;
    for (const FeeRow &r : view_->rows)
        if ((status_.isEmpty() || r.status == status_) && (concession_.isEmpty() || r.concession() == concession_))
            out << r;
    return out;
}

void FeesPage::_redraw()
{
    // Three cases: a failure with nothing loaded yet fills the pane; a failure after an earlier
    // success goes into the header above the old rows; otherwise no error is shown.
    const bool failedFirst = !view_ && !error_.isEmpty();
    if (failedFirst)
        pane_->showFailure(error_);
    else
        pane_->showContent();
    header_->strip->setYears(feeYearLabels(filters_.years, Clock::now().date()), year_);
    header_->summary->set(view_ ? view_->summary : FeeSummary{});
    header_->setError(view_ ? error_ : QString());
    header_->errorGap->setVisible(view_ && !error_.isEmpty());
    _showRows();
}

// Brings cards_, recordOf_ and the roll in line with the filtered rows. Called after loads,
// recorded payments and local filter changes, so it must not assume that the data is new.
void FeesPage::_showRows()
{
    const QList<FeeRow> rows = _rows();
    recordOf_.clear();
    // Walking backwards lets the first of two equal keys win, because a later insert overwrites:
    // for keys A, B, A the index kept for A is 0.
    for (int i = int(rows.size()) - 1; i >= 0; --i)
        recordOf_.insert(rowKey(rows.at(i)), i);
    // Cards keep their state while their row is shown; a card whose write
    // is still out stays until it ends.
    for (auto it = cards_.begin(); it != cards_.end();) {
        FeeCard *card = it.value();
        const auto found = recordOf_.constFind(it.key());
        if (found == recordOf_.constEnd()) {
            // An unsettled card stays: a new one would offer the old balance.
            if (!card->isBusy() && !card->isUnsettled()) {
                card->hide();
                // Deletion is deferred because this method can run inside a card's own rowRecorded
                // signal.
                card->deleteLater();
                it = cards_.erase(it);
                continue;
            }
            // The card stays in cards_ but out of sight. If its row returns, say after the filter
            // is cleared, the same card with its state is used again.
            card->hide();
        } else {
            card->setRow(rows.at(*found), year_);
        }
        ++it;
    }
    // Comes after the cards have their new rows, since the row heights are asked from the open
    // cards.
    roll_->setRecords(rows);
    header_->count->setText(view_ ? plural(rows.size(), QStringLiteral("student")) : QStringLiteral("Loading"));
    list_->setLoading(!view_);
    list_->setEmptyText(view_ ? kNoMatch : QString());
    list_->relayout();
}

void FeesPage::_pickYear(const QString &year)
{
    year_ = year;
    // Marks the chip at once instead of when the load ends. An empty year selects all years.
    header_->strip->setYears(feeYearLabels(filters_.years, Clock::now().date()), year_);
    _load();
}

void FeesPage::_toggle(int record)
{
    if (record < 0 || record >= roll_->recordCount())
        return;
    // A reference into the roll, valid only while its records stand; the key is copied out for the
    // connections below, which outlive it.
    const FeeRow &row = roll_->record(record);
    const QString key = rowKey(row);
    FeeCard *card = cards_.value(key);
    if (!card) {
        // Cards are made on first opening and kept after closing, so a list of many students costs
        // widgets only for those opened. The viewport is the parent because the card's geometry is
        // in the viewport's coordinates.
        card = new FeeCard(
            row, year_, [this](std::function<void(bool)> done) { _load(std::move(done)); }, list_->viewport());
        card->hide();
        cards_.insert(key, card);
        connect(card, &FeeCard::resized, this, [this] { list_->relayout(); });
        connect(card, &FeeCard::closeRequested, this, [this, card] { _setOpen(card, false); });
        // The key is captured by value, so the reply goes to the account this card was opened for.
        connect(card, &FeeCard::rowRecorded, this, [this, key](const FeeRow &r) { _recorded(key, r); });
    }
    _setOpen(card, !card->isOpen());
}

// Opens or closes one card and leaves the others alone, so several can be open together. Focus
// follows only when the keyboard was in use: into the card's header on opening, back to its row on
// closing.
void FeesPage::_setOpen(FeeCard *card, bool open)
{
    // Has to be read before the card changes, because hiding a card that holds the focus moves the
    // focus elsewhere.
    const bool keyboard = open ? list_->hasFocus() && list_->byKey() : card->isAncestorOf(focusWidget());
    card->setOpen(open);
    if (!open)
        card->hide();
    // Laid out immediately, after the card's state has changed, since the row's height depends on
    // isOpen() and the focus and scrolling below need the final position.
    list_->doItemsLayout();
    _placeCards();
    // The painter decides by the card's visibility, which _placeCards has just set, so the rows
    // are repainted after it.
    list_->viewport()->update();
    if (!keyboard)
        return;
    if (open) {
        card->header()->setFocus(Qt::TabFocusReason);
        // Opened from the keyboard, the card shows with its buttons (or from
        // its top when taller than the list).
        bringIntoView(card);
        return;
    }
    list_->setFocus(Qt::OtherFocusReason);
    // The row may have been filtered out while its card was open; then the list gets the focus but
    // no row is made current.
    const int rec = recordOf_.value(rowKey(card->row()), -1);
    if (rec >= 0)
        list_->setCurrentRecord(rec);
}

void FeesPage::_placeCards()
{
    // Asking for a row's rect may run a pending layout, which places again.
    if (placing_)
        return;
    placing_ = true;
    for (auto it = cards_.begin(); it != cards_.end(); ++it) {
        FeeCard *card = it.value();
        const int rec = recordOf_.value(it.key(), -1);
        // An invalid rect covers both a closed card and one whose row is not in the list, and
        // either way the card is hidden below.
        const QRect row = rec >= 0 && card->isOpen() ? list_->recordRect(rec) : QRect();
        if (!row.isValid()) {
            card->hide();
            continue;
        }
        const QRect box = RollDelegate::cardRect(row).toRect();
        // Skipping equal geometry spares the card a needless move or resize, as this runs on each
        // scroll step.
        if (card->geometry() != box)
            card->setGeometry(box);
        card->show();
        // A message the card has just shown, now that the card stands at
        // its new height over its row (and the list's range has grown).
        if (QWidget *message = card->takeReveal())
            bringIntoView(message);
    }
    placing_ = false;
}

} // namespace ilv
