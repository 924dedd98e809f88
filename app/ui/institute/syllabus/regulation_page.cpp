#include "ui/institute/syllabus/regulation_page.h"

#include "ui/widgets/header_button.h"
#include "ui/institute/syllabus/syllabus_parts.h"
#include "ui/widgets/accessible.h"
#include "ui/widgets/announce.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/figure_grid.h"

#include "state/syllabus_controller.h"
#include "theme/spacing.h"
#include "ui/institute/syllabus/add_row.h"
#include "ui/institute/syllabus/leave_guard.h"
#include "ui/widgets/column.h"
#include "ui/widgets/common.h"
#include "ui/widgets/focus_reason.h"
#include "ui/widgets/layout_clear.h"
#include "ui/widgets/lazy_area.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/keep_place.h"
#include "ui/widgets/tab_order.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/sliced_column.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace ilv {

namespace {

constexpr int kMaxWidth = 760;
// A regulation of up to this many chapters has all its cards made; a
// longer one only those near the screen.
constexpr int kChaptersAtOnce = 16;
// A chapter card's topic rows lie this much narrower than the card.
constexpr int kTopicInsets = Space::ml + Space::m;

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
const ChipStyle kTabButton = [] {
    ChipStyle s{.idle = {std::nullopt, ColorRole::line, ColorRole::muted},
                .selected = {std::nullopt, ColorRole::ink, ColorRole::ink},
                .radius = 4,
                .padX = 0,
                .height = 40,
                .text = T::mono(ColorRole::muted, TextSize::chipSmall, 700),
                .underline = 1,
                .selectedUnderline = 1.6,
                .boxed = false,
                .stretches = true,
                .focusInset = {1, 1, 1, 2}};
    s.text.letterSpacing = 1;
    return s;
}();

// Four tiles in four columns when wider than 520 px, else two; each tile
// twice as wide as high.
const FigureGrid::Shape kTileShape{
    .wide = 4, .narrow = 2, .aspect = 2, .whole = true, .cutHeight = true, .hintWidth = 600, .minWidth = 160};

// One topic: the dot, its name (up to two lines), its hours and the cross
// that removes it.
class TopicRow : public QWidget {
public:
    explicit TopicRow(QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("TopicRow"));
        auto *rl = new QHBoxLayout(this);
        rl->setContentsMargins(Space::margins(0, Space::hair));
        rl->setSpacing(Space::s);
        auto *square = new Dot;
        square->setFixedSize(kDot, kDot);
        rl->addWidget(square, 0, Qt::AlignVCenter);
        name_ = new TextLabel(QString(), T::body(ColorRole::ink).withSize(TextSize::small));
        name_->setMaxLines(2);
        rl->addWidget(name_, 1);
        TextStyle hoursStyle = T::mono(ColorRole::ink2, TextSize::compact, 700);
        hoursStyle.tabularFigures = true;
        hours_ = new TextLabel(QString(), hoursStyle);
        hours_->setWrapping(false);
        rl->addWidget(hours_, 0, Qt::AlignVCenter);
        cross_ = new IconButton(Icon::cross, QString(), {.size = 12, .color = ColorRole::muted});
        rl->addWidget(cross_, 0, Qt::AlignVCenter);
    }
    static constexpr int kDot = 5;

    void setTopic(const Topic &t)
    {
        name_->setText(t.name);
        hours_->setText(hoursText(t.hours));
        cross_->setAccessibleName(QStringLiteral("Delete topic ") + t.name);
        setPlaceKey(cross_, QStringLiteral("topic:") + t.id + QStringLiteral("/remove"));
    }
    static QString hoursText(qint64 hours) { return QString::number(hours) + QLatin1Char('h'); }
    IconButton *cross() const { return cross_; }
    TextLabel *nameLabel() const { return name_; }
    TextLabel *hoursLabel() const { return hours_; }

private:
    TextLabel *name_;
    TextLabel *hours_;
    IconButton *cross_;
};

} // namespace

// The heights of topic rows without making them: a row is one line of name
// high or two, which the name's width at the row's width decides; the two
// heights are measured once per width on a row that is never shown.
class TopicHeights {
public:
    int height(const Topic &t, int width)
    {
        if (width != width_) {
            width_ = width;
            probe_.nameLabel()->setText(QStringLiteral("x"));
            probe_.layout()->invalidate();
            one_ = probe_.heightForWidth(width);
            probe_.nameLabel()->setText(QStringLiteral("x\nx"));
            probe_.layout()->invalidate();
            two_ = probe_.heightForWidth(width);
            const QMargins m = probe_.layout()->contentsMargins();
            fixed_ = m.left() + m.right() + TopicRow::kDot + 3 * Space::s + probe_.cross()->sizeHint().width();
        }
        const qreal room = width - fixed_ - _hoursWidth(t.hours);
        const bool breaks = t.name.contains(QLatin1Char('\n')) || t.name.contains(QChar::LineSeparator) ||
                            t.name.contains(QChar::ParagraphSeparator);
        if (!breaks && lineAdvance(metrics_, t.name) <= room)
            return one_;
        return layoutText(t.name, font_, room, 2, true).size() > 1 ? two_ : one_;
    }

private:
    int _hoursWidth(qint64 hours)
    {
        auto it = hoursWidths_.find(hours);
        if (it == hoursWidths_.end()) {
            probe_.hoursLabel()->setText(TopicRow::hoursText(hours));
            it = hoursWidths_.insert(hours, probe_.hoursLabel()->sizeHint().width());
        }
        return it.value();
    }

    TopicRow probe_;
    QFont font_ = probe_.nameLabel()->textStyle().font();
    QFontMetricsF metrics_{font_};
    int width_ = -1;
    int one_ = 0;
    int two_ = 0;
    int fixed_ = 0;
    QHash<qint64, int> hoursWidths_;
};

// What a chapter's card keeps while the card may be dropped far from the
// screen and made again: whether it is open and what its topic row holds.
struct ChapterState {
    bool open = true;
    QString name;
    QString hours;
};

namespace {

// One chapter: header with its figures, the delete button and the chevron;
// when open, its topics and the topic add row. The topic rows are made only
// near the screen, and an added or removed topic adds or removes its row.
class ChapterCard : public Card {
public:
    ChapterCard(Regulation &regulation, Chapter &chapter, SyllabusController &c, std::shared_ptr<TopicHeights> heights,
                std::shared_ptr<ChapterState> state, std::function<void()> resized = {}, QWidget *parent = nullptr)
        : Card(parent), regulation_(regulation), chapter_(chapter), c_(&c), state_(std::move(state)),
          resized_(std::move(resized)), open_(state_->open)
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
        figures_ = passive(new TextLabel(QString(), T::mono(ColorRole::muted, TextSize::meta)));
        figures_->setObjectName(QStringLiteral("ChapterFigures"));
        figures_->setMaxLines(1);
        xl->addWidget(name_);
        xl->addWidget(figures_);
        hl->addWidget(texts, 1);
        chevron_ = new IlvChevron(open_, kChevron, ColorRole::muted);
        chevron_->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The delete button lies on the header and takes its own clicks.
        trash_ = new IconButton(Icon::bin, QStringLiteral("Delete chapter"), {.size = 14, .color = ColorRole::muted});
        setPlaceKey(trash_, QStringLiteral("chapter:") + chapter.id + QStringLiteral("/remove"));
        hl->addWidget(trash_, 0, Qt::AlignVCenter);
        hl->addWidget(chevron_, 0, Qt::AlignVCenter);
        l->addWidget(header_);
        connect(header_, &QAbstractButton::clicked, this, [this] {
            open_ = !open_;
            state_->open = open_;
            chevron_->setOpen(open_);
            body_->setVisible(open_);
            a11y::setExpanded(header_, open_);
            if (resized_)
                resized_();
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
        topics_ = new LazyColumn(Space::hair);
        topics_->setObjectName(QStringLiteral("TopicRows"));
        il->addWidget(topics_);
        noTopics_ = new TextLabel(QStringLiteral("No topics yet."), T::small(ColorRole::muted));
        il->addWidget(noTopics_);
        addRow_ = new TopicAddRow([this](const QString &name, qint64 hours) {
            if (c_)
                c_->addTopic(chapter_, name, hours);
        });
        il->addWidget(addRow_);
        bl->addWidget(inner);
        l->addWidget(body_);
        if (!open_)
            body_->hide();
        a11y::setExpanded(header_, open_);
        // What was typed outlives the card.
        addRow_->nameField()->setText(state_->name);
        addRow_->hoursField()->setText(state_->hours);
        connect(addRow_->nameField(), &QLineEdit::textChanged, this, [this](const QString &t) { state_->name = t; });
        connect(addRow_->hoursField(), &QLineEdit::textChanged, this, [this](const QString &t) { state_->hours = t; });

        topics_->setItems(
            0, [this, heights](int i, int width) { return heights->height(order_.at(i).copy, width); },
            [this](int i) -> QWidget * {
                auto *row = new TopicRow;
                const Topic *topic = order_.at(i).topic;
                row->setTopic(order_.at(i).copy);
                connect(row->cross(), &QAbstractButton::clicked, this, [this, topic] {
                    if (c_)
                        c_->deleteTopic(chapter_, *topic);
                });
                return row;
            });
        connect(topics_, &LazyArea::madeChanged, this, &ChapterCard::chainTabs);
    }

    static constexpr int kChevron = 14;

    const Chapter *chapter() const { return &chapter_; }
    QAbstractButton *trash() const { return trash_; }
    QWidget *firstStop() const { return header_; }
    QWidget *lastStop() const { return addRow_->button(); }
    QLineEdit *topicField() const { return addRow_->nameField(); }
    TextLabel *nameLabel() const { return name_; }
    // The topic rows' height at `width`, the rows' own.
    int topicsHeight(int width) const { return topics_->heightForWidth(width); }

    // Draws the chapter as it is now: only the rows of topics added or
    // removed since the last time are made or dropped. Tells whether the
    // card's height may have changed.
    bool refresh()
    {
        bool resized = false;
        if (header_->text() != chapter_.name) {
            resized = true;
            header_->setText(chapter_.name);
            trash_->setAccessibleName(QStringLiteral("Delete chapter ") + chapter_.name);
            addRow_->setContext(chapter_.name);
            name_->setText(chapter_.name);
        }
        const QString figures = topicsText(qsizetype(chapter_.topics.size())) + QStringLiteral(" · ") +
                                QString::number(chapter_.hours()) + QLatin1Char('h');
        if (figures_->text() != figures)
            figures_->setText(figures);
        qsizetype same = 0;
        auto at = chapter_.topics.cbegin();
        for (; at != chapter_.topics.cend() && same < order_.size() && &*at == order_.at(same).topic; ++at)
            ++same;
        if (at == chapter_.topics.cend() && same == order_.size())
            return resized;
        QList<Shown> now;
        now.reserve(qsizetype(chapter_.topics.size()));
        for (const Topic &t : chapter_.topics)
            now << Shown{&t, t};
        // The run that changed: what is before and after it stays.
        const qsizetype common = std::min(now.size(), order_.size());
        qsizetype head = 0;
        while (head < common && now[head].topic == order_[head].topic)
            ++head;
        qsizetype tail = 0;
        while (tail < common - head && now[now.size() - 1 - tail].topic == order_[order_.size() - 1 - tail].topic)
            ++tail;
        const int removed = int(order_.size() - head - tail);
        const int added = int(now.size() - head - tail);
        // A removed row's cross that held the focus hands it to the row now
        // in its place, else the one above, else the topic field: never to
        // the header, where a second Space would close the card.
        QWidget *focus = QApplication::focusWidget();
        bool hadFocus = false;
        for (int i = int(head); i < int(head) + removed && !hadFocus; ++i)
            if (QWidget *row = topics_->madeItem(i))
                hadFocus = focus && (focus == row || row->isAncestorOf(focus));
        const Qt::FocusReason reason = hadFocus ? focusReasonOf(focus) : Qt::OtherFocusReason;
        if (removed > 0) {
            order_.remove(head, removed);
            topics_->removeItems(int(head), removed);
        }
        order_ = std::move(now);
        if (added > 0)
            topics_->insertItems(int(head), added);
        noTopics_->setVisible(order_.isEmpty());
        if (hadFocus) {
            const int at = int(head) < order_.size() ? int(head) : int(head) - 1;
            if (auto *row = static_cast<TopicRow *>(topics_->makeItem(at)))
                focusWith(row->cross(), reason);
            else if (QLineEdit *field = addRow_->nameField(); field->text().isEmpty())
                field->setFocus(reason);
            else
                focusWith(field, reason);
        }
        return true;
    }

    // The card's Tab stops in the order they stand: the header, its delete
    // button, the topics' crosses made now, the topic add row.
    void chainTabs()
    {
        QWidget *prev = header_;
        const auto after = [&prev](QWidget *w) {
            QWidget::setTabOrder(prev, w);
            prev = w;
        };
        after(trash_);
        for (QWidget *row : topics_->madeItems())
            after(static_cast<TopicRow *>(row)->cross());
        after(addRow_->nameField());
        after(addRow_->hoursField());
        after(addRow_->button());
    }

private:
    Regulation &regulation_;
    Chapter &chapter_;
    QPointer<SyllabusController> c_;
    std::shared_ptr<ChapterState> state_;
    std::function<void()> resized_;
    bool open_;
    HeaderButton *header_;
    TextLabel *name_;
    TextLabel *figures_;
    IconButton *trash_;
    IlvChevron *chevron_;
    QWidget *body_;
    LazyColumn *topics_;
    TextLabel *noTopics_;
    TopicAddRow *addRow_;
    // The topics as the rows show them, in order: the record, to know it
    // again, and what its row shows, which outlives a removed record.
    struct Shown {
        const Topic *topic;
        Topic copy;
        bool operator==(const Shown &o) const { return topic == o.topic; }
    };
    QList<Shown> order_;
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

// The heights of chapter cards without making them: a header of one line of
// name or two, a closed card's, an open card's without topics and with them
// less their rows, measured once on cards that are never shown; the rows'
// heights come from the topic heights, or from the card when it is made.
class ChapterHeights {
public:
    ChapterHeights(Regulation &regulation, SyllabusController &c)
        : regulation_(regulation), c_(c), topics_(std::make_shared<TopicHeights>())
    {
    }
    const std::shared_ptr<TopicHeights> &topics() const { return topics_; }

    int height(const Chapter &ch, bool open, int width, const ChapterCard *made)
    {
        _measure();
        const int line = _lines(ch.name, width) - 1;
        if (!open)
            return closed_[line];
        if (ch.topics.empty())
            return empty_[line];
        const int inner = std::max(0, width - kTopicInsets);
        int rows = 0;
        if (made) {
            rows = made->topicsHeight(inner);
        } else {
            for (const Topic &t : ch.topics)
                rows += topics_->height(t, inner) + Space::hair;
            rows -= Space::hair;
        }
        return withTopics_[line] + rows;
    }

private:
    void _measure()
    {
        if (measured_)
            return;
        measured_ = true;
        constexpr int kWidth = 600;
        for (int lines = 1; lines <= 2; ++lines) {
            Chapter probe;
            probe.name = lines == 1 ? QStringLiteral("x") : QStringLiteral("x\nx");
            const auto card = [&](bool open) {
                auto state = std::make_shared<ChapterState>();
                state->open = open;
                auto made = std::make_unique<ChapterCard>(regulation_, probe, c_, topics_, state);
                made->refresh();
                return made;
            };
            closed_[lines - 1] = card(false)->heightForWidth(kWidth);
            empty_[lines - 1] = card(true)->heightForWidth(kWidth);
            probe.topics.push_back(Topic{QString(), QStringLiteral("x"), 0});
            withTopics_[lines - 1] =
                card(true)->heightForWidth(kWidth) - topics_->height(probe.topics.front(), kWidth - kTopicInsets);
            if (lines == 1) {
                auto one = card(true);
                font_ = one->nameLabel()->textStyle().font();
                // The name's room: the card less the header's margins, its
                // delete button and chevron and the gaps between.
                const QMargins m = one->firstStop()->layout()->contentsMargins();
                insets_ =
                    m.left() + m.right() + one->trash()->sizeHint().width() + ChapterCard::kChevron + 2 * Space::xs;
            }
        }
        metrics_ = QFontMetricsF(font_);
    }
    int _lines(const QString &name, int width) const
    {
        const qreal room = width - insets_;
        const bool breaks = name.contains(QLatin1Char('\n')) || name.contains(QChar::LineSeparator) ||
                            name.contains(QChar::ParagraphSeparator);
        if (!breaks && lineAdvance(metrics_, name) <= room)
            return 1;
        return layoutText(name, font_, room, 2, true).size() > 1 ? 2 : 1;
    }

    Regulation &regulation_;
    SyllabusController &c_;
    std::shared_ptr<TopicHeights> topics_;
    bool measured_ = false;
    int closed_[2] = {};
    int empty_[2] = {};
    int withTopics_[2] = {};
    int insets_ = 0;
    QFont font_;
    QFontMetricsF metrics_{QFont()};
};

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
    : Page(QStringLiteral("Regulation"), parent), grade_(grade), subject_(subject), regulation_(regulation),
      c_(&holder), leave_(new LeaveGuard(this, holder, LeaveGuard::leaveRegulation()))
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

void RegulationPage::back()
{
    if (stale_)
        Page::back();
    else
        leave_->leave([this] { Page::back(); });
}

void RegulationPage::_gone()
{
    if (stale_)
        return;
    stale_ = true;
    _dropCards();
    stack_->hide();
    QTimer::singleShot(0, this, [this] { nav::pop(this); });
}

void RegulationPage::_build()
{
    saveState_ = new syllabus::SaveState;
    titleBar()->addAction(saveState_);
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
    auto *name = new TextLabel(regulation_.name, T::title(ColorRole::ink).withSize(TextSize::heading));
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
        auto *t = new Chip(names[i].toUpper(), kTabButton, Chip::Choice::tab);
        connect(t, &QAbstractButton::clicked, this, [this, i] { selectTab(i); });
        tabs_.push_back(t);
        tr->addWidget(t, 1);
    }
    l->addWidget(tabRow);

    // A failed save of the tree, fixed above the tab, as on the editor.
    calloutRow_ = new QWidget;
    callout_ = Callout::failure(QString());
    addCentred(column(calloutRow_, {Space::l, Space::m, Space::l, 0}, 0), callout_, kMaxWidth, true);
    calloutRow_->hide();
    l->addWidget(calloutRow_);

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
    cards_ = new LazyColumn(Space::s);
    cards_->setObjectName(QStringLiteral("ChapterCards"));
    cards_->setAllAtOnce(kChaptersAtOnce);
    cards_->setItems(
        0, [this](int i, int width) { return _cardHeight(i, width); }, [this](int i) { return _makeCard(i); });
    connect(cards_, &LazyArea::madeChanged, this, &RegulationPage::_chainCards);
    chapters.layout->addWidget(cards_);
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
        static_cast<Chip *>(tabs_[i])->setSelected(i == tab_);
    if (tab_ == 1) {
        // Chosen anew: the cards start open again.
        _dropCards();
    }
    stack_->setCurrentIndex(tab_);
    _refresh();
}

int RegulationPage::tileColumns() const { return tiles_ ? tiles_->columns() : 0; }

void RegulationPage::_refresh()
{
    if (stale_ || !c_)
        return;
    saveState_->follow(*c_);
    const std::optional<QString> error = c_->error();
    if (error)
        callout_->setText(*error);
    const bool appears = calloutRow_->isHidden() && error.has_value();
    calloutRow_->setVisible(error.has_value());
    // The tab's viewport shrinks under the message: the field being edited
    // stays in view.
    if (appears)
        if (QWidget *f = QApplication::focusWidget(); f && stack_->isAncestorOf(f))
            bringIntoView(f);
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
    auto *tiles = new FigureGrid(
        {
            new StatTile(QString::number(chapters), QStringLiteral("chapters")),
            new StatTile(QString::number(r.topicCount()), QStringLiteral("topics")),
            new StatTile(QString::number(r.totalHours()) + QLatin1Char('h'), QStringLiteral("total duration"),
                         {.highlighted = true}),
            new StatTile(RegulationFigures::average(r.totalHours(), chapters) + QLatin1Char('h'),
                         QStringLiteral("avg / chapter"), {.dim = true}),
        },
        kTileShape);
    tiles->setObjectName(QStringLiteral("TileGrid"));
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
    // The list stays where it was; a removed control's focus goes to the
    // control now in its place.
    KeepPlace keep(chaptersScroll_);
    const Regulation &r = regulation_;
    const qsizetype n = qsizetype(r.chapters.size());
    const QString count = QStringLiteral("%1 %2 · %3h")
                              .arg(n)
                              .arg(n == 1 ? QStringLiteral("chapter") : QStringLiteral("chapters"))
                              .arg(r.totalHours());

    QList<Chapter *> now;
    now.reserve(n);
    for (Chapter &ch : regulation_.chapters)
        now << &ch;
    bool same = now.size() == order_.size();
    for (qsizetype i = 0; same && i < now.size(); ++i)
        same = now[i] == order_[i].chapter;
    if (!same) {
        // The run that changed: the cards before and after it stay.
        const qsizetype common = std::min(now.size(), order_.size());
        qsizetype head = 0;
        while (head < common && now[head] == order_[head].chapter)
            ++head;
        qsizetype tail = 0;
        while (tail < common - head && now[now.size() - 1 - tail] == order_[order_.size() - 1 - tail].chapter)
            ++tail;
        const int removed = int(order_.size() - head - tail);
        const int added = int(now.size() - head - tail);
        // Cards of removed chapters go first: their records are gone, and no
        // layout may ask them for their size.
        QWidget *focus = QApplication::focusWidget();
        bool hadFocus = false;
        Qt::FocusReason reason = Qt::OtherFocusReason;
        for (int i = int(head); i < int(head) + removed && !hadFocus; ++i)
            if (QWidget *card = cards_->madeItem(i); card && focus && (card == focus || card->isAncestorOf(focus))) {
                hadFocus = true;
                reason = focusReasonOf(focus);
            }
        if (removed > 0) {
            for (qsizetype i = head; i < head + removed; ++i)
                states_.remove(order_.at(i).chapter);
            order_.remove(head, removed);
            cards_->removeItems(int(head), removed);
        }
        if (added > 0) {
            QList<Shown> fresh;
            fresh.reserve(added);
            for (qsizetype i = head; i < head + added; ++i)
                fresh << Shown{now[i], now[i]->name, qsizetype(now[i]->topics.size())};
            order_.insert(head, added, Shown{});
            std::copy(fresh.cbegin(), fresh.cend(), order_.begin() + head);
            cards_->insertItems(int(head), added);
        }
        if (hadFocus) {
            const int at = int(head) < order_.size() ? int(head) : int(head) - 1;
            if (auto *card = static_cast<ChapterCard *>(cards_->makeItem(at)))
                focusWith(card->trash(), reason);
            else if (auto *row = addBox_->findChild<AddRow *>())
                focusWith(row->field(), reason);
        }
    }
    // Made cards draw their chapter as it is now; a card whose height may
    // have changed, made or not, is measured again.
    for (qsizetype i = 0; i < order_.size(); ++i) {
        Shown &s = order_[i];
        bool resized = false;
        if (auto *card = static_cast<ChapterCard *>(cards_->madeItem(int(i))))
            resized = card->refresh();
        const auto topics = qsizetype(s.chapter->topics.size());
        if (resized || s.name != s.chapter->name || s.topics != topics) {
            s.name = s.chapter->name;
            s.topics = topics;
            cards_->updateItems(int(i));
        }
    }
    if (chapterCount_->text() != count)
        chapterCount_->setText(count);
    noChapters_->setVisible(n == 0);
    addBox_->setVisible(c_->editable());
}

int RegulationPage::_cardHeight(int index, int width)
{
    if (!heights_)
        heights_ = std::make_shared<ChapterHeights>(regulation_, *c_);
    const Chapter &ch = *order_.at(index).chapter;
    const auto state = states_.value(&ch);
    return heights_->height(ch, !state || state->open, width, static_cast<ChapterCard *>(cards_->madeItem(index)));
}

QWidget *RegulationPage::_makeCard(int index)
{
    if (!heights_)
        heights_ = std::make_shared<ChapterHeights>(regulation_, *c_);
    Chapter *chapter = order_.at(index).chapter;
    std::shared_ptr<ChapterState> &state = states_[chapter];
    if (!state)
        state = std::make_shared<ChapterState>();
    auto *card =
        new ChapterCard(regulation_, *chapter, *c_, heights_->topics(), state, [this, chapter] { _resized(chapter); });
    card->refresh();
    return card;
}

// A card opened or closed: its place in the list follows.
void RegulationPage::_resized(const Chapter *chapter)
{
    for (qsizetype i = 0; i < order_.size(); ++i)
        if (order_.at(i).chapter == chapter) {
            cards_->updateItems(int(i));
            return;
        }
}

// Puts the Tab stops of the made cards after the tabs, in order, and the add
// box's after theirs.
void RegulationPage::_chainCards()
{
    if (!addBox_)
        return;
    QWidget *prev = tabs_.last();
    const auto chain = [&prev](QWidget *w) {
        QWidget::setTabOrder(prev, w);
        prev = w;
    };
    for (QWidget *made : cards_->madeItems()) {
        auto *card = static_cast<ChapterCard *>(made);
        chain(card->firstStop());
        card->chainTabs();
        prev = card->lastStop();
    }
    for (QWidget *s : tabStopsByLayout(addBox_))
        chain(s);
}

void RegulationPage::_dropCards()
{
    order_.clear();
    cards_->removeItems(0, cards_->count());
    states_.clear();
}

} // namespace ilv
