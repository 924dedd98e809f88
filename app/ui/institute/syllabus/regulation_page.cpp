#include "ui/institute/syllabus/regulation_page.h"

#include "ui/widgets/accessible.h"

#include "state/syllabus_controller.h"
#include "theme/spacing.h"
#include "ui/institute/syllabus/add_row.h"
#include "ui/institute/syllabus/syllabus_parts.h"
#include "ui/widgets/column.h"
#include "ui/widgets/common.h"
#include "ui/widgets/layout_clear.h"
#include "ui/widgets/keep_place.h"
#include "ui/widgets/tab_order.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/sliced_column.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ilv {

using syllabus::HeaderButton;

namespace {

constexpr int kMaxWidth = 760;
constexpr int kTileGap = 8;
// Chapter cards made per turn: for this long, and at least this many.
constexpr int kChapterSliceMs = 12;
constexpr int kChapterSliceMin = 16;

TextLabel *passive(TextLabel *label)
{
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QString topicsText(qsizetype n)
{
    return QStringLiteral("%1 topic%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"));
}

// The 5-px square before a topic.
class Dot : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), BrandContext::brand(this).muted); }
};

// One of the two tabs: the name over an underline.
class TabButton : public Tappable {
public:
    explicit TabButton(const QString &name, QWidget *parent = nullptr) : Tappable(parent)
    {
        setText(name.toUpper());
        setFixedHeight(40);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setSelected(bool on)
    {
        selected_ = on;
        setSelectedState(on);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrandTokens &b = BrandContext::brand(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        TextStyle style = T::mono(ColorRole::muted, 9.5, 700);
        style.letterSpacing = 1;
        p.setFont(style.font());
        p.setPen(selected_ ? b.ink : b.muted);
        p.drawText(rect(), Qt::AlignCenter, text());
        const qreal line = selected_ ? 1.6 : 1;
        p.fillRect(QRectF(0, height() - line, width(), line), selected_ ? b.ink : b.line);
        paintFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -2), 4);
    }

private:
    bool selected_ = false;
};

// Four tiles in four columns when wider than 520 px, else two; each tile
// twice as wide as high.
class TileGrid : public QWidget {
public:
    explicit TileGrid(QList<StatTile *> tiles, QWidget *parent = nullptr) : QWidget(parent), tiles_(std::move(tiles))
    {
        setObjectName(QStringLiteral("TileGrid"));
        for (StatTile *t : tiles_)
            t->setParent(this);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    static int columnsFor(int width) { return width > 520 ? 4 : 2; }
    int columns() const { return columnsFor(width()); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        const int cols = columnsFor(w);
        const int rows = (int(tiles_.size()) + cols - 1) / cols;
        return rows * _tileHeight(w) + (rows - 1) * kTileGap;
    }
    QSize sizeHint() const override { return {600, heightForWidth(600)}; }
    QSize minimumSizeHint() const override { return {160, heightForWidth(160)}; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int cols = columns();
        const int tw = _tileWidth(width());
        const int th = _tileHeight(width());
        for (int i = 0; i < tiles_.size(); ++i)
            tiles_[i]->setGeometry((i % cols) * (tw + kTileGap), (i / cols) * (th + kTileGap), tw, th);
    }

private:
    static int _tileWidth(int w)
    {
        const int cols = columnsFor(w);
        return std::max(0, (w - (cols - 1) * kTileGap) / cols);
    }
    static int _tileHeight(int w) { return _tileWidth(w) / 2; }

    QList<StatTile *> tiles_;
};

// One chapter: header with its figures, the delete button and the chevron;
// when open, its topics and the topic add row.
class ChapterCard : public Card {
public:
    ChapterCard(Regulation &regulation, Chapter &chapter, SyllabusController &c, QWidget *parent = nullptr)
        : Card(parent), regulation_(regulation), chapter_(chapter), c_(&c)
    {
        setObjectName(QStringLiteral("ChapterCard"));
        setPlaceKey(this, QStringLiteral("chapter:") + chapter.id);
        auto *l = column(this, {}, 0);
        header_ = new HeaderButton;
        auto *hl = new QHBoxLayout(header_);
        hl->setContentsMargins(Space::ml, Space::s, Space::m, Space::s);
        hl->setSpacing(Space::xs);
        auto *texts = new QWidget;
        texts->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *xl = column(texts, {}, 3);
        name_ = passive(new TextLabel(QString(), T::title(ColorRole::ink).withSize(TextSize::body)));
        name_->setMaxLines(2);
        figures_ = passive(new TextLabel(QString(), T::mono(ColorRole::muted, 10)));
        figures_->setObjectName(QStringLiteral("ChapterFigures"));
        figures_->setMaxLines(1);
        xl->addWidget(name_);
        xl->addWidget(figures_);
        hl->addWidget(texts, 1);
        chevron_ = new IlvChevron(open_, 14, ColorRole::muted);
        chevron_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The delete button lies on the header and takes its own clicks.
        trash_ = new IconButton(Icon::bin, QStringLiteral("Delete chapter"), {.size = 14, .color = ColorRole::muted});
        hl->addWidget(trash_, 0, Qt::AlignVCenter);
        hl->addWidget(chevron_, 0, Qt::AlignVCenter);
        l->addWidget(header_);
        connect(header_, &QAbstractButton::clicked, this, [this] {
            open_ = !open_;
            chevron_->setOpen(open_);
            body_->setVisible(open_);
            a11y::setExpanded(header_, open_);
        });
        connect(trash_, &QAbstractButton::clicked, this, [this] {
            if (c_)
                c_->deleteChapter(regulation_, chapter_);
        });

        body_ = new QWidget;
        auto *bl = column(body_, {}, 0);
        bl->addWidget(new Rule(ColorRole::rule));
        auto *inner = new QWidget;
        auto *il = column(inner, {Space::ml, Space::sm, Space::m, Space::m}, Space::xs);
        topics_ = new QWidget;
        topicsLayout_ = column(topics_, {}, Space::hair);
        il->addWidget(topics_);
        noTopics_ = new TextLabel(QStringLiteral("No topics yet."), T::small(ColorRole::muted));
        il->addWidget(noTopics_);
        topicAdd_ = new TopicAddRow([this](const QString &name, qint64 hours) {
            if (c_)
                c_->addTopic(chapter_, name, hours);
        });
        il->addWidget(topicAdd_);
        bl->addWidget(inner);
        l->addWidget(body_);
        a11y::setExpanded(header_, open_);
    }

    // Draws the chapter as it is now.
    void refresh()
    {
        header_->setText(chapter_.name);
        trash_->setAccessibleName(QStringLiteral("Delete chapter ") + chapter_.name);
        topicAdd_->setContext(chapter_.name);
        name_->setText(chapter_.name);
        figures_->setText(topicsText(qsizetype(chapter_.topics.size())) + QStringLiteral(" · ") +
                          QString::number(chapter_.hours()) + QLatin1Char('h'));
        QByteArray shape;
        for (const Topic &t : chapter_.topics)
            shape += QByteArray::number(quintptr(&t), 16) + ',';
        if (shape == topicShape_)
            return;
        topicShape_ = shape;
        clearLayoutLater(topicsLayout_);
        for (const Topic &t : chapter_.topics) {
            QWidget *row = _topicRow(t);
            topicsLayout_->addWidget(row);
            row->show();
        }
        noTopics_->setVisible(chapter_.topics.empty());
    }

private:
    QWidget *_topicRow(const Topic &t)
    {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("TopicRow"));
        auto *rl = new QHBoxLayout(row);
        rl->setContentsMargins(Space::margins(0, Space::hair));
        rl->setSpacing(Space::s);
        auto *square = new Dot;
        square->setFixedSize(5, 5);
        rl->addWidget(square, 0, Qt::AlignVCenter);
        auto *name = new TextLabel(t.name, T::body(ColorRole::ink).withSize(TextSize::small));
        name->setMaxLines(2);
        rl->addWidget(name, 1);
        TextStyle hoursStyle = T::mono(ColorRole::ink2, 11, 700);
        hoursStyle.tabularFigures = true;
        auto *hours = new TextLabel(QString::number(t.hours) + QLatin1Char('h'), hoursStyle);
        hours->setWrapping(false);
        rl->addWidget(hours, 0, Qt::AlignVCenter);
        auto *cross = new IconButton(Icon::cross, QStringLiteral("Delete topic ") + t.name,
                                     {.size = 12, .color = ColorRole::muted});
        setPlaceKey(cross, QStringLiteral("topic:") + t.id + QStringLiteral("/remove"));
        connect(cross, &QAbstractButton::clicked, this, [this, topic = &t] {
            if (c_)
                c_->deleteTopic(chapter_, *topic);
        });
        rl->addWidget(cross, 0, Qt::AlignVCenter);
        return row;
    }

    Regulation &regulation_;
    Chapter &chapter_;
    QPointer<SyllabusController> c_;
    bool open_ = true;
    HeaderButton *header_;
    TextLabel *name_;
    TextLabel *figures_;
    IconButton *trash_;
    TopicAddRow *topicAdd_ = nullptr;
    IlvChevron *chevron_;
    QWidget *body_;
    QWidget *topics_;
    QVBoxLayout *topicsLayout_;
    TextLabel *noTopics_;
    QByteArray topicShape_ = "-";
};

// One chapter's line in the breakdown: its place, name, hours and topics,
// and its hours against the largest chapter's.
QWidget *breakdownEntry(int position, const QString &chapter, qint64 hours, qsizetype topics, qint64 largest)
{
    auto *entry = new QWidget;
    entry->setObjectName(QStringLiteral("BreakdownEntry"));
    auto *el = column(entry, {0, Space::xxs, 0, Space::xs}, 5);
    auto *line = new QHBoxLayout;
    line->setSpacing(Space::sm);
    auto *name = new TextLabel(QStringLiteral("%1. %2").arg(position).arg(chapter),
                               T::body(ColorRole::ink).withSize(TextSize::small));
    name->setMaxLines(1);
    line->addWidget(name, 1);
    TextStyle figStyle = T::mono(ColorRole::muted, TextSize::label, 600);
    figStyle.tabularFigures = true;
    auto *fig = new TextLabel(QString::number(hours) + QStringLiteral("h · ") + topicsText(topics), figStyle);
    fig->setObjectName(QStringLiteral("BreakdownFigures"));
    fig->setWrapping(false);
    line->addWidget(fig);
    el->addLayout(line);
    el->addWidget(new Meter(RegulationFigures::share(hours, largest) * 100));
    return entry;
}

} // namespace

QString RegulationFigures::average(qint64 totalHours, qsizetype chapters)
{
    if (chapters <= 0)
        return QStringLiteral("0.0");
    // Tenths in whole numbers: no binary fraction decides a half, and no
    // sum of hours overflows.
    const bool negative = totalHours < 0;
    const quint64 mag = negative ? quint64(0) - quint64(totalHours) : quint64(totalHours);
    const auto n = quint64(chapters);
    quint64 whole = mag / n;
    const quint64 rest = (mag % n) * 10;
    quint64 tenth = rest / n;
    if ((rest % n) * 2 >= n)
        ++tenth;
    if (tenth == 10) {
        ++whole;
        tenth = 0;
    }
    const bool zero = whole == 0 && tenth == 0;
    return (negative && !zero ? QStringLiteral("-") : QString()) + QString::number(whole) + QLatin1Char('.') +
           QString::number(tenth);
}

double RegulationFigures::share(qint64 hours, qint64 largest)
{
    return std::clamp(double(hours) / double(std::max<qint64>(largest, 1)), 0.0, 1.0);
}

qint64 RegulationFigures::largest(const Regulation &r)
{
    qint64 most = 1;
    for (const Chapter &ch : r.chapters)
        most = std::max(most, ch.hours());
    return most;
}

RegulationPage::RegulationPage(Grade &grade, Subject &subject, Regulation &regulation, SyllabusController &holder,
                               QWidget *parent)
    : Page(QStringLiteral("Regulation"), parent), grade_(grade), subject_(subject), regulation_(regulation), c_(&holder)
{
    setObjectName(QStringLiteral("RegulationPage"));
    _build();
    connect(&holder, &SyllabusController::changed, this, &RegulationPage::_refresh);
    // A load replaces the tree these records belong to, and the holder goes
    // with its screen: either way there is nothing left to show.
    connect(&holder, &SyllabusController::treeReplaced, this, &RegulationPage::_gone);
    connect(&holder, &QObject::destroyed, this, &RegulationPage::_gone);
    selectTab(1);
}

void RegulationPage::_gone()
{
    if (stale_)
        return;
    stale_ = true;
    cards_.clear();
    stack_->hide();
    QTimer::singleShot(0, this, [this] { nav::pop(this); });
}

void RegulationPage::_build()
{
    auto *l = column(body(), {}, 0);

    // The tags, the name and the tabs line up with the column below them.
    auto *head = new QWidget;
    auto *headBox = new QWidget;
    auto *hl = column(headBox, {}, Space::s);
    addCentred(column(head, {Space::l, Space::ml, Space::l, Space::sm}, 0), headBox, kMaxWidth, true);
    auto *tags = new QHBoxLayout;
    tags->setSpacing(Space::xs);
    tags->addWidget(new Tag(grade_.name, TagTone::quiet));
    tags->addWidget(new Tag(subject_.name, TagTone::quiet));
    tags->addStretch(1);
    hl->addLayout(tags);
    auto *name = new TextLabel(regulation_.name, T::title(ColorRole::ink).withSize(15));
    name->setObjectName(QStringLiteral("RegulationName"));
    hl->addWidget(name);
    l->addWidget(head);

    auto *tabRow = new QWidget;
    auto *tabBox = new RoleBox(QAccessible::PageTabList);
    auto *tr = new QHBoxLayout(tabBox);
    tr->setContentsMargins({});
    tr->setSpacing(0);
    addCentred(column(tabRow, Space::margins(Space::l, 0), 0), tabBox, kMaxWidth, true);
    const bool extra = c_->scope() == SyllabusScope::extra;
    const QStringList names = {QStringLiteral("Profile"),
                               extra ? QStringLiteral("Curriculum syllabus") : QStringLiteral("Chapters")};
    for (int i = 0; i < 2; ++i) {
        auto *t = new TabButton(names[i]);
        connect(t, &QAbstractButton::clicked, this, [this, i] { selectTab(i); });
        tabs_.push_back(t);
        tr->addWidget(t, 1);
    }
    l->addWidget(tabRow);

    stack_ = new QStackedWidget;
    // Profile.
    auto *profileHost = new QWidget;
    auto profile = makeScrollColumn(profileHost, kMaxWidth, {16, 16, 16, 48});
    profile_ = profile.column;
    profileLayout_ = profile.layout;
    stack_->addWidget(profileHost);
    // Chapters.
    auto *chaptersHost = new QWidget;
    auto chapters = makeScrollColumn(chaptersHost, kMaxWidth, {16, 16, 16, 48});
    chaptersScroll_ = chapters.scroll;
    chapterCount_ = new SectionLabel(QString());
    chapters.layout->addWidget(chapterCount_);
    chapters.layout->addSpacing(Space::s);
    noChapters_ = new EmptyNote(QStringLiteral("No chapters yet. Add the first below."));
    chapters.layout->addWidget(noChapters_);
    auto *cards = new QWidget;
    cardsLayout_ = column(cards, {}, Space::s);
    chapters.layout->addWidget(cards);
    addBox_ = new QWidget;
    auto *al = column(addBox_, {0, Space::l, 0, 0}, Space::s);
    al->addWidget(new TextLabel(QStringLiteral("ADD CHAPTER"), T::label(ColorRole::muted)));
    auto *addChapter = new AddRow(QStringLiteral("Chapter name"), [this](const QString &name) {
        if (c_ && !stale_)
            c_->addChapter(regulation_, name);
    });
    addChapter->setNames(QStringLiteral("Chapter name"), QStringLiteral("Add chapter"));
    al->addWidget(addChapter);
    chapters.layout->addWidget(addBox_);
    chapters.layout->addStretch(1);
    stack_->addWidget(chaptersHost);
    l->addWidget(stack_, 1);
}

void RegulationPage::selectTab(int tab)
{
    tab_ = tab == 0 ? 0 : 1;
    for (int i = 0; i < tabs_.size(); ++i)
        static_cast<TabButton *>(tabs_[i])->setSelected(i == tab_);
    if (tab_ == 1) {
        // Chosen anew: the cards start open again.
        for (const QPointer<QWidget> &card : std::as_const(cards_))
            if (card) {
                card->hide();
                card->deleteLater();
            }
        cards_.clear();
    }
    stack_->setCurrentIndex(tab_);
    _refresh();
}

int RegulationPage::tileColumns() const { return tiles_ ? TileGrid::columnsFor(tiles_->width()) : 0; }

void RegulationPage::_refresh()
{
    if (stale_ || !c_)
        return;
    if (tab_ == 0)
        _refreshProfile();
    else
        _refreshChapters();
}

void RegulationPage::_refreshProfile()
{
    clearLayoutLater(profileLayout_);
    const Regulation &r = regulation_;
    const qsizetype chapters = qsizetype(r.chapters.size());
    profileLayout_->addWidget(new SectionLabel(QStringLiteral("Teaching plan")));
    profileLayout_->addSpacing(Space::s);
    auto *tiles = new TileGrid({
        new StatTile(QString::number(chapters), QStringLiteral("chapters")),
        new StatTile(QString::number(r.topicCount()), QStringLiteral("topics")),
        new StatTile(QString::number(r.totalHours()) + QLatin1Char('h'), QStringLiteral("total duration"),
                     {.highlighted = true}),
        new StatTile(RegulationFigures::average(r.totalHours(), chapters) + QLatin1Char('h'),
                     QStringLiteral("avg / chapter"), {.dim = true}),
    });
    tiles_ = tiles;
    profileLayout_->addWidget(tiles);
    profileLayout_->addSpacing(18);
    profileLayout_->addWidget(new SectionLabel(QStringLiteral("Chapter breakdown")));
    profileLayout_->addSpacing(Space::s);
    if (r.chapters.empty())
        profileLayout_->addWidget(
            new EmptyNote(QStringLiteral("No chapters yet — add chapters to see the breakdown.")));
    // The entries a slice at a time: a regulation may hold thousands.
    struct Entry {
        QString name;
        qint64 hours;
        qsizetype topics;
    };
    QList<Entry> entries;
    entries.reserve(chapters);
    for (const Chapter &ch : r.chapters)
        entries.append({ch.name, ch.hours(), qsizetype(ch.topics.size())});
    if (!entries.isEmpty()) {
        auto *list = new SlicedColumn(profileLayout_->spacing());
        list->setItems(int(entries.size()), [entries, largest = RegulationFigures::largest(r)](int i) {
            const Entry &e = entries.at(i);
            return breakdownEntry(i + 1, e.name, e.hours, e.topics, largest);
        });
        profileLayout_->addWidget(list);
    }
    profileLayout_->addStretch(1);
    // At once, not on the layout's later turn.
    for (int i = 0; i < profileLayout_->count(); ++i)
        if (QWidget *w = profileLayout_->itemAt(i)->widget())
            w->show();
}

void RegulationPage::_refreshChapters()
{
    // A removed topic's or chapter's control hands the focus to its card, or
    // else to the list; the list stays where it was.
    KeepPlace keep(chaptersScroll_);
    const Regulation &r = regulation_;
    const qsizetype n = qsizetype(r.chapters.size());
    chapterCount_->setText(QStringLiteral("%1 %2 · %3h")
                               .arg(n)
                               .arg(n == 1 ? QStringLiteral("chapter") : QStringLiteral("chapters"))
                               .arg(r.totalHours()));
    noChapters_->setVisible(n == 0);
    addBox_->setVisible(c_->editable());

    // Keep the cards of chapters still there, in the chapters' order.
    QHash<const Chapter *, QPointer<QWidget>> kept;
    for (QLayoutItem *item; (item = cardsLayout_->takeAt(0));)
        delete item;
    chaptersQueued_ = false;
    QElapsedTimer clock;
    clock.start();
    int made = 0;
    bool stopped = false;
    for (Chapter &ch : regulation_.chapters) {
        QPointer<QWidget> card = cards_.take(&ch);
        // Cards still to make past this turn's share wait for a later turn,
        // and so do the kept ones below them.
        stopped = stopped || (!card && clock.elapsed() >= kChapterSliceMs && made >= kChapterSliceMin);
        if (stopped) {
            if (card) {
                card->hide();
                kept.insert(&ch, card);
            }
            continue;
        }
        if (!card) {
            card = new ChapterCard(regulation_, ch, *c_);
            ++made;
        }
        static_cast<ChapterCard *>(card.data())->refresh();
        cardsLayout_->addWidget(card);
        card->show();
        kept.insert(&ch, card);
    }
    for (const QPointer<QWidget> &gone : std::as_const(cards_))
        if (gone) {
            gone->hide();
            gone->deleteLater();
        }
    cards_ = kept;
    // Cards and topic rows made now are reached where they stand.
    orderTabsByLayout(chaptersScroll_->widget());
    if (stopped)
        _queueChapters();
}

void RegulationPage::_queueChapters()
{
    chaptersQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        if (chaptersQueued_ && !stale_ && c_ && tab_ == 1)
            _moreChapters();
    });
}

// A later turn adds the cards below those shown; a refresh in between
// starts over.
void RegulationPage::_moreChapters()
{
    chaptersQueued_ = false;
    QElapsedTimer clock;
    clock.start();
    int made = 0;
    auto it = regulation_.chapters.begin();
    std::advance(it, std::min<qsizetype>(cardsLayout_->count(), qsizetype(regulation_.chapters.size())));
    for (; it != regulation_.chapters.end(); ++it) {
        if (clock.elapsed() >= kChapterSliceMs && made >= kChapterSliceMin) {
            _queueChapters();
            break;
        }
        QPointer<QWidget> &card = cards_[&*it];
        if (!card) {
            card = new ChapterCard(regulation_, *it, *c_);
            ++made;
        }
        static_cast<ChapterCard *>(card.data())->refresh();
        cardsLayout_->addWidget(card);
        card->show();
    }
    orderTabsByLayout(chaptersScroll_->widget());
}

} // namespace ilv
