#include "ui/institute/syllabus/syllabus_page.h"

#include "ui/widgets/header_button.h"
#include "ui/institute/syllabus/syllabus_parts.h"
#include "ui/widgets/accessible.h"
#include "ui/widgets/chip.h"

#include "state/app_scope.h"
#include "services/syllabus_service.h"
#include "state/syllabus_controller.h"
#include "theme/spacing.h"
#include "ui/institute/syllabus/add_row.h"
#include "ui/institute/syllabus/leave_guard.h"
#include "ui/institute/syllabus/regulation_page.h"
#include "ui/widgets/announce.h"
#include "ui/widgets/column.h"
#include "ui/widgets/editor_pane.h"
#include "ui/widgets/common.h"
#include "ui/widgets/keep_place.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/tab_order.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace ilv {

namespace {

constexpr int kMaxWidth = 760;
// Cards per group, and the time one turn of the loop may spend making new
// cards before the window draws and answers again.
constexpr int kGroupSize = 32;
constexpr int kSliceMs = 12;
constexpr int kSliceMin = 16; // cards per slice however slow the machine

QString countOf(qsizetype n, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

TextLabel *passive(TextLabel *label)
{
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The grades' list, under its failure; the failure stands as far below the
// scope switch as the list's count.
const EditorPaneStyle kPaneStyle{.maxWidth = kMaxWidth, .messageMargins = {Space::l, Space::m, Space::l, 0}};

// One segment of the scope switch.
const ChipStyle kScopeSegment{
    .radius = 8, .padX = 0, .height = 38, .text = T::label(ColorRole::ink2, TextSize::chip), .stretches = true};

// One regulation: name, figures (always plural) and a chevron.
class RegulationRow : public HeaderButton {
public:
    RegulationRow(const Regulation &r, QWidget *parent = nullptr) : HeaderButton(parent)
    {
        setObjectName(QStringLiteral("RegulationRow"));
        setText(r.name);
        setBox(ColorRole::surface);
        setRadius(8);
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(12, 9, 10, 9);
        l->setSpacing(Space::sm);
        auto *texts = column(new QWidget, {}, 3);
        texts->parentWidget()->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *name = passive(new TextLabel(r.name, T::small(ColorRole::ink)));
        name->setMaxLines(2);
        texts->addWidget(name);
        const QString figures = QStringLiteral("%1 ch · %2 topics · %3 h")
                                    .arg(qsizetype(r.chapters.size()))
                                    .arg(r.topicCount())
                                    .arg(r.totalHours());
        auto *fig = passive(new TextLabel(figures, T::mono(ColorRole::muted, TextSize::meta)));
        fig->setObjectName(QStringLiteral("RegulationFigures"));
        fig->setMaxLines(1);
        texts->addWidget(fig);
        l->addWidget(texts->parentWidget(), 1);
        auto *chevron = new IlvIcon(Icon::chevronRight, 15, ColorRole::muted);
        chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->addWidget(chevron, 0, Qt::AlignVCenter);
    }
};

// A card header's quiet count tag.
Tag *countTag(qsizetype count) { return new Tag(QString::number(count), TagTone::quiet); }

} // namespace

SyllabusPage::SyllabusPage(QWidget *parent) : SyllabusPage(SyllabusController::defaultSaveDelayMs, parent) {}

SyllabusPage::SyllabusPage(int saveDelayMs, QWidget *parent)
    : Page(QStringLiteral("Syllabus"), parent),
      c_(new SyllabusController(lookup<SyllabusService>(this), saveDelayMs, this)),
      leave_(new LeaveGuard(this, *c_, LeaveGuard::leaveEditor()))
{
    setObjectName(QStringLiteral("SyllabusPage"));
    _build();
    connect(c_, &SyllabusController::treeReplaced, this, [this] {
        // The cards and cached rows show and add to records that are gone.
        for (const Slot &slot : std::as_const(slots_))
            _retire(slot.card);
        slots_.clear();
        rows_.clear();
    });
    connect(c_, &SyllabusController::changed, this, &SyllabusPage::_refresh);
    _refresh();
    within(this).run(c_->load(), [](Outcome<void>) {});
}

SyllabusPage::~SyllabusPage() { c_->dispose(); }

void SyllabusPage::back()
{
    leave_->leave([this] { Page::back(); });
}

QString SyllabusPage::saveStateText() const { return saveState_->text(); }

void SyllabusPage::_build()
{
    saveState_ = new syllabus::SaveState;
    titleBar()->addAction(saveState_);

    auto *l = column(body(), {}, 0);

    // The switch is as wide as the list's column below it.
    auto *switchRow = new QWidget;
    auto *rowLayout = column(switchRow, Space::margins(Space::l, Space::m), 0);
    auto *segments = new RoleBox(QAccessible::Grouping);
    auto *sl = new QHBoxLayout(segments);
    sl->setContentsMargins({});
    sl->setSpacing(Space::s);
    addCentred(rowLayout, segments, kMaxWidth, true);
    const QStringList names = {QStringLiteral("Curriculum"), QStringLiteral("Extra-curricular")};
    for (int i = 0; i < names.size(); ++i) {
        auto *seg = new Chip(names[i].toUpper(), kScopeSegment, Chip::Choice::single);
        connect(seg, &QAbstractButton::clicked, this, [this, i] { _tapScope(i); });
        segments_.push_back(seg);
        sl->addWidget(seg, 1);
    }
    l->addWidget(switchRow);
    l->addWidget(new Rule);

    pane_ = new EditorPane(kPaneStyle);
    scroll_ = pane_->scroll();
    QVBoxLayout *list = pane_->layout();
    count_ = new SectionLabel(QString());
    list->addWidget(count_);
    list->addSpacing(Space::s);
    empty_ = new EmptyNote(QStringLiteral("No grades yet. Add your first grade below to start drafting."));
    list->addWidget(empty_);
    cards_ = new QWidget;
    cardsLayout_ = column(cards_, {}, Space::s);
    list->addWidget(cards_);

    addBox_ = new QWidget;
    auto *al = column(addBox_, {0, Space::l, 0, 0}, Space::s);
    al->addWidget(new TextLabel(QStringLiteral("ADD GRADE"), T::label(ColorRole::muted)));
    auto *addGrade =
        new AddRow(QStringLiteral("Grade name (e.g. Grade 1)"), [this](const QString &name) { c_->addGrade(name); });
    addGrade->setNames(QStringLiteral("Grade name"), QStringLiteral("Add grade"));
    al->addWidget(addGrade);
    list->addWidget(addBox_);
    list->addStretch(1);
    l->addWidget(pane_, 1);
}

void SyllabusPage::_tapScope(int index)
{
    const auto scope = index == 0 ? SyllabusScope::curriculum : SyllabusScope::extra;
    if (scope == c_->scope() && c_->loaded() && c_->loadFailed()) {
        // Tapping the shown scope after a failed load tries again.
        if (retrying_)
            return;
        retrying_ = true;
        _refresh();
        within(this).run(c_->load(), [this](Outcome<void>) {
            retrying_ = false;
            _refresh();
        });
        return;
    }
    if (scope == c_->scope() && c_->loaded())
        return;
    // The held tree goes with the switch: it is stored first, or the user
    // chooses to let it go.
    leave_->leave([this, scope] { within(this).run(c_->switchScope(scope), [](Outcome<void>) {}); },
                  LeaveGuard::switchScope());
}

void SyllabusPage::_refresh()
{
    const std::optional<QString> error = c_->error();
    saveState_->follow(*c_);
    for (int i = 0; i < segments_.size(); ++i)
        static_cast<Chip *>(segments_[i])->setSelected(int(c_->scope()) == i);

    const bool waiting = !c_->loaded() || retrying_;
    if (waiting) {
        pane_->showState();
        return;
    }
    pane_->showContent(error);
    const qsizetype n = qsizetype(c_->grades().size());
    count_->setText(countOf(n, "grade", "grades"));
    // Nothing is counted or offered for editing unless the tree loaded: a
    // failed load shows its failure alone, and a save from an empty,
    // unloaded tree would replace the stored one.
    const bool tree = c_->editable();
    count_->setVisible(tree);
    empty_->setVisible(tree && n == 0);
    addBox_->setVisible(tree);
    _syncCards();
}

// What a grade's card shows, so that a notification that changes none of it
// (a save ending, another card's toggle) leaves the card and its fields alone.
QByteArray SyllabusPage::_shape(const Grade &g) const
{
    QByteArray s;
    const auto ptr = [&s](const void *p) { s += QByteArray::number(quintptr(p), 16) + ','; };
    ptr(&g);
    s += g.name.toUtf8().toHex() + (g.open ? ",o" : ",c");
    s += QByteArray::number(qsizetype(g.subjects.size())) + ';';
    if (!g.open)
        return s;
    for (const Subject &sb : g.subjects) {
        ptr(&sb);
        s += sb.name.toUtf8().toHex() + (sb.open ? ",o" : ",c");
        s += QByteArray::number(qsizetype(sb.regulations.size())) + ';';
        if (!sb.open)
            continue;
        for (const Regulation &r : sb.regulations) {
            ptr(&r);
            s += QByteArray::number(qsizetype(r.chapters.size())) + ':' + QByteArray::number(r.topicCount()) + ':' +
                 QByteArray::number(r.totalHours()) + ':' + r.name.toUtf8().toHex() + ';';
        }
    }
    return s;
}

AddRow *SyllabusPage::_rowFor(const void *owner, const QString &hint, std::function<void(const QString &)> onAdd)
{
    return rows_.row(owner, [&] { return new AddRow(hint, std::move(onAdd), true); });
}

void SyllabusPage::_retire(QWidget *card)
{
    if (!card)
        return;
    // Rows the new cards did not take wait, unparented, for their card.
    rows_.release(card);
    // Hidden now, deleted later: a header of it may be emitting its click.
    card->hide();
    card->deleteLater();
}

// Brings the cards in line with the tree: a card whose grade shows something
// else is made again in its place, and missing cards are made a slice at a
// time, so a tree of thousands of grades never holds the window up.
void SyllabusPage::_syncCards(bool slice)
{
    // A later slice only adds cards below those shown: nothing to keep.
    std::optional<KeepPlace> keep;
    if (!slice)
        keep.emplace(scroll_);
    syncQueued_ = false;
    const QByteArray scope = QByteArray::number(int(c_->scope())) + (c_->editable() ? "e" : "r");
    if (scope != scopeShape_) {
        scopeShape_ = scope;
        for (const Slot &slot : std::as_const(slots_))
            _retire(slot.card);
        slots_.clear();
    }
    QElapsedTimer clock;
    clock.start();
    qsizetype i = 0;
    int made = 0;
    bool changed = false;
    for (Grade &g : c_->grades()) {
        if (i < slots_.size()) {
            Slot &slot = slots_[i];
            QByteArray shape = _shape(g);
            if (slot.card && slot.grade == &g && slot.shape == shape) {
                ++i;
                continue;
            }
            auto *group = static_cast<QVBoxLayout *>(groups_.at(i / kGroupSize)->layout());
            QWidget *card = _makeCard(g);
            const int at = slot.card ? group->indexOf(slot.card) : -1;
            _retire(slot.card);
            group->insertWidget(at < 0 ? group->count() : at, card);
            card->show();
            slot = {&g, card, std::move(shape)};
            changed = true;
            ++i;
            continue;
        }
        if (clock.elapsed() >= kSliceMs && made >= kSliceMin) {
            syncQueued_ = true;
            QTimer::singleShot(0, this, [this] {
                if (syncQueued_)
                    _syncCards(true);
            });
            break;
        }
        if (i / kGroupSize >= groups_.size()) {
            auto *group = new QWidget;
            group->setObjectName(QStringLiteral("GradeGroup"));
            column(group, {}, Space::s);
            groups_ << group;
            cardsLayout_->addWidget(group);
        }
        QWidget *group = groups_.at(i / kGroupSize);
        QWidget *card = _makeCard(g);
        static_cast<QVBoxLayout *>(group->layout())->addWidget(card);
        card->show();
        slots_.push_back({&g, card, _shape(g)});
        ++made;
        ++i;
    }
    if (!syncQueued_) {
        // A shorter tree: the cards past its end go, and their groups.
        changed = changed || slots_.size() > i;
        while (slots_.size() > i)
            _retire(slots_.takeLast().card);
        while (groups_.size() > (i + kGroupSize - 1) / kGroupSize)
            _retire(groups_.takeLast());
    }
    for (QWidget *group : std::as_const(groups_))
        if (group->isHidden())
            group->show();
    // Cards made now joined the Tab order at its end: they go back between
    // the switch above and the add row below, once the last slice is in.
    tabsOutOfPlace_ = tabsOutOfPlace_ || changed || made > 0;
    if (tabsOutOfPlace_ && !syncQueued_) {
        tabsOutOfPlace_ = false;
        orderTabsByLayout(cards_);
    }
}

QWidget *SyllabusPage::_makeCard(Grade &g)
{
    const bool extra = c_->scope() == SyllabusScope::extra;
    const bool editable = c_->editable();
    auto *card = new Card;
    card->setObjectName(QStringLiteral("GradeCard"));
    setPlaceKey(card, QStringLiteral("grade:") + g.id);
    auto *cl = column(card, {}, 0);
    auto *header = cardHeader(g.name, T::title(ColorRole::ink), countTag(qsizetype(g.subjects.size())), g.open, 16);
    setPlaceKey(header, QStringLiteral("grade:") + g.id + QStringLiteral("/header"));
    connect(header, &QAbstractButton::clicked, this, [this, grade = &g] { c_->toggleGrade(*grade); });
    cl->addWidget(header);
    if (g.open) {
        cl->addWidget(new Rule);
        auto *inner = new QWidget;
        auto *il = column(inner, {Space::ml, Space::m, Space::ml, Space::ml}, Space::s);
        il->addWidget(new TextLabel(extra ? QStringLiteral("ACTIVITIES") : QStringLiteral("SUBJECTS"),
                                    T::label(ColorRole::muted)));
        if (g.subjects.empty())
            il->addWidget(new TextLabel(extra ? QStringLiteral("No activities yet — add Karate, Yoga, Drawing…")
                                              : QStringLiteral("No subjects yet — add one below."),
                                        T::small(ColorRole::muted)));
        for (Subject &s : g.subjects) {
            auto *sc = new Card;
            sc->setObjectName(QStringLiteral("SubjectCard"));
            setPlaceKey(sc, QStringLiteral("subject:") + s.id);
            sc->setFill(ColorRole::sunken);
            auto *sl = column(sc, {}, 0);
            auto *sh = cardHeader(s.name, T::title(ColorRole::ink).withSize(TextSize::body),
                                  countTag(qsizetype(s.regulations.size())), s.open, 14);
            setPlaceKey(sh, QStringLiteral("subject:") + s.id + QStringLiteral("/header"));
            connect(sh, &QAbstractButton::clicked, this, [this, subject = &s] { c_->toggleSubject(*subject); });
            sl->addWidget(sh);
            if (s.open) {
                sl->addWidget(new Rule);
                auto *si = new QWidget;
                auto *sil = column(si, {Space::m, Space::sm, Space::m, Space::m}, Space::xs);
                sil->addWidget(
                    new TextLabel(QStringLiteral("REGULATIONS"), T::label(ColorRole::muted, TextSize::caption)));
                for (Regulation &r : s.regulations) {
                    auto *row = new RegulationRow(r);
                    setPlaceKey(row, QStringLiteral("regulation:") + r.id);
                    connect(row, &QAbstractButton::clicked, this, [this, grade = &g, subject = &s, reg = &r] {
                        nav::show(this, new RegulationPage(*grade, *subject, *reg, *c_));
                    });
                    sil->addWidget(row);
                }
                if (editable) {
                    AddRow *add =
                        _rowFor(&s, QStringLiteral("Regulation / paper (e.g. Paper I)"),
                                [this, subject = &s](const QString &name) { c_->addRegulation(*subject, name); });
                    const QString of = s.name + QStringLiteral(", ") + g.name;
                    add->setNames(QStringLiteral("Regulation of ") + of, QStringLiteral("Add regulation to ") + of);
                    sil->addWidget(add);
                }
                sl->addWidget(si);
            }
            il->addWidget(sc);
        }
        if (editable) {
            AddRow *add =
                _rowFor(&g, extra ? QStringLiteral("e.g. Karate, Yoga, Drawing") : QStringLiteral("e.g. Mathematics"),
                        [this, grade = &g](const QString &name) { c_->addSubject(*grade, name); });
            const QString what = extra ? QStringLiteral("activity") : QStringLiteral("subject");
            add->setNames(what.at(0).toUpper() + what.mid(1) + QStringLiteral(" of ") + g.name,
                          QStringLiteral("Add ") + what + QStringLiteral(" to ") + g.name);
            il->addWidget(add);
        }
        cl->addWidget(inner);
    }
    // Rows taken from a card that went were hidden with it.
    rows_.showPlaced(card);
    return card;
}

} // namespace ilv
