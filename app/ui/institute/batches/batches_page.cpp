/*
 * Shows the academic years as a column of cards, each with its grades as tiles, and lets the user
 * add a year, make one current, add or import grades, and open the grade and schedule screens. The
 * page sends its requests through one controller, whose changed signal brings everything back to
 * _redraw. That method matches the cards to the years in the controller's tree, reusing a card by
 * year name, and each card then rebuilds only what differs. Cards call back into the page for
 * their actions. Tile widths come last, since they depend on the window and on tiles that may have
 * just been made.
 */
#include "ui/institute/batches/batches_page.h"

#include "theme/spacing.h"
#include "ui/widgets/accessible.h"
#include "ui/widgets/icon_square.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/load_pane.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/text_functions.h"

#include "core/async.h"
#include "state/app_scope.h"
#include "models/batch_text.h"
#include "services/batch_service.h"
#include "state/batch_controller.h"
#include "ui/institute/academic/academic_pieces.h"
#include "ui/institute/academic/grade_exams_card.h"
#include "ui/institute/academic/leave_card.h"
#include "ui/institute/schedule/schedule_page.h"
#include "ui/institute/grade/grade_page.h"
#include "ui/widgets/common.h"
#include "ui/widgets/error_slot.h"
#include "ui/widgets/keep_place.h"
#include "ui/widgets/layout_clear.h"
#include "ui/widgets/pickers.h"
#include "ui/widgets/refresh.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/tab_order.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <cmath>

namespace ilv {

// Works out a tile's width from the window's width. The 60 is the list's inset plus the card
// body's on both sides (2 * 16 + 2 * 14), and the 68 adds the 8 gap between two tiles. A change to
// those constants must be repeated here, as the numbers are written out.
qreal gradeTileWidth(qreal w)
{
    // One across fills the card (560 at 620); two across stop at 420.
    if (w <= 620)
        return qMax<qreal>(140, w - 60);
    // At 700 this gives (700 - 68) / 2 = 316 for each of two tiles. The lower bound of 140 matters
    // only in the branch above, for very narrow windows, since just past 620 the half is already
    // about 276.
    return qBound<qreal>(140, (w - 68) / 2, kGradeTileMax);
}

namespace {

// The year's "SET CURRENT" in ink, and a grade's "Import all".
const ChipStyle kSetCurrentChip = outlineChipStyle(ColorRole::ink, ColorRole::ink, TextSize::chipLeast);
const ChipStyle kImportChip = outlineChipStyle();

constexpr int kListInset = 16; // each side: 32 in all
constexpr int kBodyInset = 14; // each side: 28 in all
constexpr int kTileGap = 8;
// The list is as wide as two of the widest tiles in a card, and no wider.
constexpr int kColumn = 2 * kGradeTileMax + kTileGap + 2 * kBodyInset;

// Builds the line under a year's name from the parts that exist: grades and students are there for
// every year, the date range only when the schedule is set, and the term count only when there are
// terms. Joining a list keeps the dots from doubling when a middle part is left out.
QString summaryOf(const BatchYear &y)
{
    QStringList parts;
    parts << plural(y.grades.size(), QStringLiteral("grade")) + QStringLiteral(" \u00b7 ") + QString::number(y.total) +
                 QStringLiteral(" students");
    if (y.schedule.isSet())
        parts << prettyDay(y.schedule.from) + QStringLiteral(" \u2013 ") + prettyDay(y.schedule.to);
    if (!y.schedule.terms.isEmpty())
        parts << plural(y.schedule.terms.size(), QStringLiteral("term"));
    return parts.join(QStringLiteral(" \u00b7 "));
}

// The curriculum's grades the year lacks, less those already picked.
QStringList missingGrades(const BatchYear &y, const QStringList &syllabus, const QStringList &picked)
{
    // Grades in the year and grades waiting in the queue count alike as taken, so a pick
    // disappears from the menu before its reply arrives. The set serves only for lookup; the
    // result keeps the syllabus order.
    QSet<QString> have(picked.begin(), picked.end());
    for (const BatchGrade &g : y.grades)
        have.insert(g.grade);
    QStringList out;
    for (const QString &g : syllabus)
        if (!have.contains(g))
            out << g;
    return out;
}

// The marks of the year cards and the grade rows: the icon at half the
// square's side, the current year's on the accent colour.
const IconSquareStyle kGradeMark{.icon = 17};
const IconSquareStyle kYearMark{.size = 38, .icon = 19};
const IconSquareStyle kCurrentYearMark = accentSquare(38, 19);

// The lock and "LOCKED" of a year that can no longer change.
QWidget *lockedMark()
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("Locked"));
    w->setAccessibleName(QStringLiteral("LOCKED"));
    // This covers the children too, so a press on the lock or the word reaches the header beneath
    // and still toggles the card.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins({});
    l->setSpacing(Space::xxs);
    l->addWidget(new IlvIcon(Icon::lock, 11, ColorRole::muted));
    l->addWidget(TextLabel::oneLine(QStringLiteral("LOCKED"), T::label(ColorRole::muted, TextSize::caption),
                                    TextLabel::Presses::PassThrough));
    return w;
}

// One grade: badge, name, its student and section tags, and the sections'
// counts once they are saved.
class GradeBox : public Card {
public:
    GradeBox(const QString &year, const BatchGrade &g, std::function<void()> open)
    {
        setObjectName(QStringLiteral("GradeBox"));
        setAccessibleName(g.grade);
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins({});
        l->setSpacing(0);
        auto *upper = new TapArea(g.grade);
        upper->setObjectName(QStringLiteral("GradeOpen"));
        upper->setAccessibleName(g.grade + QStringLiteral(", ") + year); // every year has its Grade 1
        setPlaceKey(upper, QStringLiteral("grade:") + year + QLatin1Char('/') + g.grade);
        auto *ul = new QHBoxLayout(upper);
        ul->setContentsMargins(Space::margins(Space::m));
        ul->setSpacing(Space::sm);
        ul->addWidget(new IconSquare(Icon::cap, kGradeMark), 0, Qt::AlignVCenter);
        auto *col = new QVBoxLayout;
        col->setSpacing(Space::xs);
        col->addWidget(TextLabel::oneLine(g.grade, T::title(ColorRole::ink).withSize(TextSize::body),
                                          TextLabel::Presses::PassThrough));
        auto *tags = new QHBoxLayout;
        tags->setSpacing(Space::xs);
        tags->addWidget(new Tag(QString::number(g.total) + QStringLiteral(" students"), TagTone::quiet));
        tags->addWidget(new Tag(QString::number(g.sections.size()) + QStringLiteral(" sec"), TagTone::quiet));
        tags->addStretch();
        // The tags lie on top of the tap area and would otherwise swallow its presses. The stretch
        // added above is also an item of this layout but has no widget, hence the null check.
        for (int i = 0; i < tags->count(); ++i)
            if (QWidget *t = tags->itemAt(i)->widget())
                t->setAttribute(Qt::WA_TransparentForMouseEvents);
        col->addLayout(tags);
        ul->addLayout(col, 1);
        ul->addWidget(new IlvIcon(Icon::arrowRight, 16, ColorRole::muted), 0, Qt::AlignVCenter);
        // The callback is moved into the connection, so the box keeps no copy of it and the
        // connection ends with the tap area.
        QObject::connect(upper, &QAbstractButton::clicked, upper, [open = std::move(open)] { open(); });
        l->addWidget(upper);
        if (g.saved && !g.sections.isEmpty()) {
            l->addWidget(new Rule(ColorRole::line));
            auto *lower = new QWidget;
            auto *wrap = new FlowLayout(lower, 6);
            wrap->setContentsMargins(12, 9, 12, 10);
            for (const BatchSection &s : g.sections) {
                auto *entry = new TextLabel(QStringLiteral("Sec ") + s.section + QStringLiteral(" \u00b7 ") +
                                                QString::number(s.count),
                                            T::mono(ColorRole::ink2, TextSize::meta));
                entry->setWrapping(false);
                entry->setObjectName(QStringLiteral("SectionCount"));
                wrap->addWidget(entry);
            }
            l->addWidget(lower);
        }
        // The width is set from outside by BatchesPage::_layoutTiles, so the policy keeps a layout
        // from stretching the tile, while the height follows from the content.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    }
    bool hasHeightForWidth() const override { return true; }
    // The section counts wrap, so the height depends on the width. A layout with no
    // height-for-width item answers -1, which is the case the fallback to the plain size hint
    // covers.
    int heightForWidth(int w) const override
    {
        const int h = layout()->totalHeightForWidth(w);
        return h > 0 ? h : layout()->totalSizeHint().height();
    }
    // Reads the minimum width because setFixedWidth stores the tile's width there. Until
    // _layoutTiles has run, the hint is therefore not the final one.
    QSize sizeHint() const override { return {minimumWidth(), heightForWidth(minimumWidth())}; }
};

} // namespace

// One academic year: the header toggles the body, which holds the schedule
// button, the add and import controls and the grade tiles.
class YearCard : public Card {
public:
    YearCard(BatchesPage *page, const QString &name) : page_(page), name_(name)
    {
        setObjectName(QStringLiteral("YearCard"));
        setAccessibleName(name);
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins({});
        l->setSpacing(0);
        setPlaceKey(this, key());
        header_ = new TapArea(name);
        header_->setObjectName(QStringLiteral("YearHeader"));
        setPlaceKey(header_, key() + QStringLiteral("/header"));
        auto *hl = new QHBoxLayout(header_);
        hl->setContentsMargins(Space::margins(Space::ml));
        hl->setSpacing(Space::m);
        badgeSlot_ = new QHBoxLayout;
        badgeSlot_->setContentsMargins({});
        hl->addLayout(badgeSlot_);
        auto *col = new QVBoxLayout;
        col->setSpacing(3);
        col->addWidget(TextLabel::oneLine(name, T::title(ColorRole::ink), TextLabel::Presses::PassThrough));
        summary_ = new TextLabel({}, T::small(ColorRole::muted));
        summary_->setObjectName(QStringLiteral("YearSummary"));
        summary_->setMaxLines(2);
        // The whole header is one tap target, so what lies on it must let presses through. The SET
        // CURRENT chip is the exception, as it has a click of its own.
        summary_->setAttribute(Qt::WA_TransparentForMouseEvents);
        col->addWidget(summary_);
        hl->addLayout(col, 1);
        markSlot_ = new QHBoxLayout;
        markSlot_->setContentsMargins({});
        hl->addLayout(markSlot_);
        chevron_ = new IlvChevron(true, 18);
        chevron_->setAttribute(Qt::WA_TransparentForMouseEvents);
        hl->addWidget(chevron_, 0, Qt::AlignVCenter);
        l->addWidget(header_);
        a11y::setExpanded(header_, expanded_);
        QObject::connect(header_, &QAbstractButton::clicked, this, [this] { setExpanded(!expanded_); });
        // A failed year action says so under the header, open or closed.
        auto *errorBox = new QWidget;
        auto *el = new QVBoxLayout(errorBox);
        el->setContentsMargins(kBodyInset, 0, kBodyInset, 0);
        error_ = new ErrorSlot(Space::ml);
        error_->setCalloutName(QStringLiteral("YearActionFailure"));
        el->addWidget(error_);
        l->addWidget(errorBox);
        body_ = new QWidget;
        body_->setObjectName(QStringLiteral("YearBody"));
        l->addWidget(body_);
    }

    // Prefix for the place keys of the card and its controls. It is built from the year's name, so
    // it stays the same when the body is rebuilt and a new control takes over the key of the one
    // it replaces.
    QString key() const { return QStringLiteral("year:") + name_; }
    bool expanded() const { return expanded_; }
    // The one place that changes the open state: the chevron, the accessible state and the body's
    // visibility are set together so that they can't disagree.
    void setExpanded(bool on)
    {
        expanded_ = on;
        chevron_->setOpen(on);
        a11y::setExpanded(header_, on);
        body_->setVisible(on);
    }

    // Remakes only the parts whose record changed, so the controls of a card
    // whose year a reply left alone stay as they are, focus and open pick
    // sheet included.
    void setYear(const BatchYear &y, const QStringList &syllabus, const BatchController &busy)
    {
        setBorder(y.active ? ColorRole::ink : ColorRole::line);
        summary_->setText(summaryOf(y));
        // Set on each call, so a year with no error passes an empty string and an earlier message
        // does not linger.
        error_->setError(busy.actionError(name_).value_or(QString()));
        // Three states: 2 is the current year, 1 the latest year when it is not current, 0 a
        // locked one. Current wins, so a year that is both shows the "current" tag and no SET
        // CURRENT chip.
        const int mark = y.active ? 2 : y.isLatest ? 1 : 0;
        if (mark != mark_) {
            mark_ = mark;
            clearLayout(badgeSlot_);
            badgeSlot_->addWidget(new IconSquare(Icon::calendar, y.active ? kCurrentYearMark : kYearMark), 0,
                                  Qt::AlignVCenter);
            // This slot can hold the SET CURRENT chip, whose click starts the activation that
            // leads back to this code, while the badge slot only ever holds an icon.
            clearLayoutLater(markSlot_);
            if (y.active) {
                auto *tag = new Tag(QStringLiteral("current"), TagTone::solid);
                tag->setAttribute(Qt::WA_TransparentForMouseEvents);
                markSlot_->addWidget(tag, 0, Qt::AlignVCenter);
            } else if (y.isLatest) {
                auto *chip = new Chip(QStringLiteral("SET CURRENT"), kSetCurrentChip);
                chip->setObjectName(QStringLiteral("SetCurrent"));
                setPlaceKey(chip, key() + QStringLiteral("/setCurrent"));
                QObject::connect(chip, &QAbstractButton::clicked, this, [this] { page_->_activate(name_); });
                markSlot_->addWidget(chip, 0, Qt::AlignVCenter);
            } else {
                markSlot_->addWidget(lockedMark(), 0, Qt::AlignVCenter);
            }
        }
        // Read with value(), which gives an empty list for a year with nothing queued and, unlike
        // operator[], adds no entry to the hash.
        const QStringList picked = page_->gradeQueue_.value(name_);
        const QByteArray shape = bodyShape(y, syllabus, picked);
        if (shape != bodyShape_) {
            bodyShape_ = shape;
            _buildBody(y, syllabus, picked);
        }
        // The import state is left out of the body's shape on purpose: it changes only the label
        // here, so starting or ending an import does not by itself remake the controls. The
        // pointer is null when the syllabus has no grades.
        if (import_) {
            const bool importing = busy.isBusy(BatchController::importKey(name_));
            import_->setLabel(importing ? QStringLiteral("Importing\u2026") : QStringLiteral("Import all"));
            import_->setAccessibleName(import_->text() + QStringLiteral(", ") + name_);
        }
        // Applies the stored state again, which also brings a new card to its starting state,
        // open.
        setExpanded(expanded_);
    }

    QList<GradeBox *> tiles() const { return tiles_; }

private:
    // What the body shows: the grade tiles and the grades left to add.
    static QByteArray bodyShape(const BatchYear &y, const QStringList &syllabus, const QStringList &picked)
    {
        QByteArray s = syllabus.join(QLatin1Char('\n')).toUtf8() + '|' + picked.join(QLatin1Char('\n')).toUtf8() + '|';
        for (const BatchGrade &g : y.grades) {
            s += g.grade.toUtf8() + ':' + QByteArray::number(g.total) + (g.saved ? "s" : "u");
            for (const BatchSection &sec : g.sections)
                s += ',' + sec.section.toUtf8() + '=' + QByteArray::number(sec.count);
            s += '\n';
        }
        return s;
    }

    void _buildBody(const BatchYear &y, const QStringList &syllabus, const QStringList &picked)
    {
        // Hidden now and deleted on a later turn: a tap inside the body may
        // have started this.
        for (QWidget *w : body_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // Deferred deletion leaves the widget in place until the event loop runs again, so
            // without hiding it the old content would show along with the new.
            w->hide();
            w->deleteLater();
        }
        // A widget accepts a new layout only once the old one is gone. Deleting the layout does
        // not delete the widgets it arranged, which is why they are dealt with separately above.
        delete body_->layout();
        // Cleared together with the import pointer, as both refer to widgets now due for deletion,
        // and _layoutTiles and setYear would otherwise go on using them.
        tiles_.clear();
        import_ = nullptr;
        auto *l = new QVBoxLayout(body_);
        l->setContentsMargins({});
        l->setSpacing(0);
        l->addWidget(new Rule(ColorRole::line));
        auto *inner = new QVBoxLayout;
        inner->setContentsMargins(kBodyInset, 14, kBodyInset, 14);
        inner->setSpacing(Space::m);
        l->addLayout(inner);

        auto *schedule = new Button(QStringLiteral("Schedule academics"), Button::Outlined);
        setPlaceKey(schedule, key() + QStringLiteral("/schedule"));
        schedule->setAccessibleName(QStringLiteral("Schedule academics, ") + name_);
        schedule->setIcon(Icon::calendar);
        schedule->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QObject::connect(schedule, &QAbstractButton::clicked, this, [this] { page_->_openSchedule(name_); });
        inner->addWidget(schedule);

        const QStringList missing = missingGrades(y, syllabus, picked);
        // Missing grades are drawn from the syllabus, so this row is there whenever the syllabus
        // has any grade. Once all of them are added or queued, the pill goes and only "Import all"
        // remains.
        if (!missing.isEmpty() || !syllabus.isEmpty()) {
            auto *row = new QHBoxLayout;
            row->setSpacing(Space::s);
            if (!missing.isEmpty()) {
                auto *pill = new FilterPill(QStringLiteral("+ Add grade"), {.options = missing});
                pill->setObjectName(QStringLiteral("AddGrade"));
                pill->setAccessibleName(pill->text() + QStringLiteral(", ") + name_);
                setPlaceKey(pill, key() + QStringLiteral("/addGrade"));
                QObject::connect(pill, &FilterPill::changed, this, [this](const QString &grade) {
                    if (!grade.isEmpty())
                        page_->_addGrade(name_, grade);
                });
                row->addWidget(pill);
            }
            if (!syllabus.isEmpty()) {
                auto *import = new Chip(QStringLiteral("Import all"), kImportChip);
                import->setIcon(Icon::arrowDown);
                import->setObjectName(QStringLiteral("ImportAll"));
                import->setAccessibleName(import->text() + QStringLiteral(", ") + name_);
                import->setFixedHeight(FilterPill::heightFor()); // level with "+ Add grade"
                setPlaceKey(import, key() + QStringLiteral("/import"));
                import_ = import;
                QObject::connect(import, &QAbstractButton::clicked, this, [this] { page_->_import(name_); });
                row->addWidget(import);
            }
            row->addStretch();
            inner->addLayout(row);
        }

        if (y.grades.isEmpty()) {
            inner->addWidget(new EmptyNote(
                syllabus.isEmpty()
                    ? QStringLiteral("No grades yet. Create grades in Syllabus Management, then add them here.")
                    : QStringLiteral("No grades yet \u2014 add one above or import all from your curriculum.")));
        } else {
            auto *tilesBox = new QWidget;
            tilesBox->setObjectName(QStringLiteral("GradeTiles"));
            auto *wrap = new FlowLayout(tilesBox, kTileGap);
            for (const BatchGrade &g : y.grades) {
                // The grade's name is captured by value, since the record belongs to a tree that a
                // later reply can replace while the tile still stands.
                auto *tile = new GradeBox(name_, g, [this, grade = g.grade] { page_->_openGrade(name_, grade); });
                tiles_.push_back(tile);
                wrap->addWidget(tile);
            }
            inner->addWidget(tilesBox);
        }
    }

    BatchesPage *page_;
    QString name_;
    TapArea *header_;
    QHBoxLayout *badgeSlot_;
    QHBoxLayout *markSlot_;
    TextLabel *summary_;
    IlvChevron *chevron_;
    QWidget *body_;
    ErrorSlot *error_;
    QList<GradeBox *> tiles_;
    Chip *import_ = nullptr;
    QByteArray bodyShape_;
    // No real state has this value, so the first setYear always fills the badge and mark slots.
    int mark_ = -1;
    bool expanded_ = true;
};

BatchesPage::BatchesPage(QWidget *parent) : Page(QStringLiteral("Batches"), parent)
{
    setObjectName(QStringLiteral("BatchesPage"));
    controller_ = new BatchController(lookup<BatchService>(this), this);

    auto *host = new QWidget;
    auto *bl = new QVBoxLayout(body());
    bl->setContentsMargins({});
    bl->setSpacing(0);
    pane_ = new LoadPane;
    bl->addWidget(pane_, 1);
    pane_->setContent(host);
    const QMargins insets(kListInset, 20, kListInset, 40);
    ScrollColumn page = makeScrollColumn(host, kColumn, insets);
    scroll_ = page.scroll;
    // The tiles are sized from the window's width, so the scroll bar, when
    // it shows, takes its room from the right inset rather than the list.
    keepBarRoom(scroll_, scroll_->widget()->layout(), insets);
    QVBoxLayout *col = page.layout;

    auto *title = new TextLabel(QStringLiteral("Academic years"), T::display(ColorRole::ink));
    col->addWidget(title);
    col->addSpacing(Space::xxs);
    col->addWidget(new TextLabel(QStringLiteral("Year \u2192 grade \u2192 section, with live student counts."),
                                 T::small(ColorRole::muted)));
    col->addSpacing(Space::l);

    addYearButton_ = new Button(QStringLiteral("ADD ACADEMIC YEAR"), Button::Filled);
    addYearButton_->setIcon(Icon::plus);
    addYearButton_->setFixedHeight(44);
    connect(addYearButton_, &QAbstractButton::clicked, this, [this] { _showAdding(true); });
    col->addWidget(addYearButton_);

    // The add-year row: field, ADD and Cancel in a bordered box.
    auto *row = new Card;
    row->setObjectName(QStringLiteral("AddYearRow"));
    addRow_ = row;
    auto *rl = new QHBoxLayout(row);
    rl->setContentsMargins(Space::margins(Space::sm));
    rl->setSpacing(Space::s);
    yearField_ = new Input(QStringLiteral("Academic year (e.g. 2027-2028)"));
    yearField_->setAccessibleName(QStringLiteral("Academic year"));
    rl->addWidget(yearField_, 1);
    addButton_ = new Button(QStringLiteral("ADD"), Button::Filled);
    rl->addWidget(addButton_);
    auto *cancel = new Button(QStringLiteral("Cancel"), Button::Text);
    rl->addWidget(cancel);
    connect(yearField_, &QLineEdit::returnPressed, this, &BatchesPage::_addYear);
    connect(addButton_, &QAbstractButton::clicked, this, &BatchesPage::_addYear);
    connect(cancel, &QAbstractButton::clicked, this, [this] { _showAdding(false); });
    // Esc in the row cancels it, as Cancel does, before it leaves the screen.
    nav::onEscape(row, [this] {
        if (!adding_)
            return false;
        _showAdding(false);
        // Hiding the row takes the focus from whatever held it there. The button can receive it
        // only now, because _showAdding has just made it visible again.
        addYearButton_->setFocus(Qt::OtherFocusReason);
        return true;
    });
    row->hide();
    col->addWidget(row);
    col->addSpacing(Space::l);
    yearError_ = new ErrorSlot(Space::l);
    yearError_->setCalloutName(QStringLiteral("AddYearFailure"));
    col->addWidget(yearError_);

    // The failure stands above the years it kept, a card's gap from them.
    failureHost_ = new QWidget;
    auto *fl = new QVBoxLayout(failureHost_);
    fl->setContentsMargins(0, 0, 0, Space::m);
    failure_ = Callout::failure(QString());
    failure_->setObjectName(QStringLiteral("LoadFailure"));
    fl->addWidget(failure_);
    failureHost_->hide();
    col->addWidget(failureHost_);
    empty_ = new EmptyNote(QStringLiteral("No academic years yet \u2014 add one above."));
    col->addWidget(empty_);
    cardsLayout_ = new QVBoxLayout;
    cardsLayout_->setContentsMargins({});
    cardsLayout_->setSpacing(Space::m);
    col->addLayout(cardsLayout_);
    col->addStretch();

    refresh_ = new Refresh(scroll_, [this] { return controller_->load(); });

    // Connected before the load starts, so no change it announces is missed. The load's own
    // outcome is ignored because _redraw takes the tree and the error from the controller.
    connect(controller_, &BatchController::changed, this, &BatchesPage::_redraw);
    ilv::within(this).run(controller_->load(), [](Outcome<void>) {});
    // Puts the page in its loading state at once, before any reply has brought a tree.
    _redraw();
}

BatchesPage::~BatchesPage() = default;

// Brings the whole page in line with the controller and may be called at any time, since it reads
// the state afresh and reuses what it can. Before the first tree, only the pane and the ADD button
// are updated.
void BatchesPage::_redraw()
{
    const auto &tree = controller_->tree();
    if (tree)
        pane_->showContent();
    else
        pane_->showLoading();
    // The page's own flag is checked as well, because _addYear sets it and redraws before the
    // controller has been asked for anything.
    const bool rowBusy = controller_->isBusy(BatchController::addYearKey()) || addingYear_;
    addButton_->setText(rowBusy ? QStringLiteral("ADDING\u2026") : QStringLiteral("ADD"));
    addButton_->setEnabled(!rowBusy);
    if (!tree)
        return;
    // Lives until the function returns, so it spans both the rearranging of the cards and the new
    // tile widths.
    KeepPlace keep(scroll_);
    // A failed load says so above the years it kept, never that there are none.
    const std::optional<QString> &failure = controller_->loadError();
    failure_->setText(failure.value_or(QString()));
    failureHost_->setVisible(failure.has_value());
    empty_->setVisible(tree->years.isEmpty() && !failure);

    // Cards move from cards_ to this hash as their years turn up. With cards for 2025 and 2026 and
    // a tree of 2026 and 2027, the 2026 card is reused, 2027 gets a new one, and 2025 stays behind
    // in cards_ to be removed. Looking here as well means that a year listed twice shares one
    // card.
    QHash<QString, YearCard *> kept;
    // The cards leave the layout but must survive, as they are added again below in the order of
    // the tree.
    releaseLayout(cardsLayout_);
    for (const BatchYear &y : tree->years) {
        YearCard *card = cards_.take(y.year);
        if (!card)
            card = kept.value(y.year);
        if (!card)
            card = new YearCard(this, y.year);
        card->setYear(y, tree->syllabusGrades, *controller_);
        kept.insert(y.year, card);
        cardsLayout_->addWidget(card);
    }
    // What is still in cards_ has no year in the tree any more. This has to come before the
    // assignment below, which would lose these pointers.
    for (YearCard *gone : std::as_const(cards_)) {
        gone->hide();
        gone->deleteLater();
    }
    cards_ = kept;
    orderTabsByLayout(cardsLayout_->parentWidget()); // cards and tiles made anew are reached in their place
    // Tiles made by setYear have no fixed width yet, so this must follow the loop and the update
    // of cards_, which it walks through.
    _layoutTiles();
}

void BatchesPage::resizeEvent(QResizeEvent *e)
{
    Page::resizeEvent(e);
    _layoutTiles();
}

// Gives each tile of each card the same width. Rounding down keeps two tiles and their gap within
// the row: a window of 621 gives 276.5, so 276. Tiles that already fit are skipped, which avoids
// needless layout passes during a resize.
void BatchesPage::_layoutTiles()
{
    const int w = int(std::floor(gradeTileWidth(window()->width())));
    for (YearCard *card : std::as_const(cards_))
        for (GradeBox *tile : card->tiles())
            if (tile->width() != w) {
                tile->setFixedWidth(w);
                tile->updateGeometry();
            }
}

// Switches between the button and the add-year row. Text and error are cleared both ways, so the
// row opens empty each time; a failed add must not come through here, as it keeps what was typed.
void BatchesPage::_showAdding(bool on)
{
    adding_ = on;
    yearError_->setError({});
    yearField_->clear();
    addYearButton_->setVisible(!on);
    addRow_->setVisible(on);
    if (on)
        yearField_->setFocus(Qt::OtherFocusReason);
}

void BatchesPage::_addYear()
{
    const QString name = yearField_->text().trimmed();
    // Disabling the ADD button does not stop Enter in the field, so the flag is tested here too.
    if (name.isEmpty() || addingYear_)
        return;
    addingYear_ = true;
    yearError_->setError({});
    _redraw();
    ilv::within(this).run(controller_->addYear(name), [this](Outcome<void>) {
        // Cleared before either path redraws, or the button would stay at its busy label.
        addingYear_ = false;
        // A year not stored keeps the row and its text, and says why.
        if (const std::optional<QString> error = controller_->actionError(BatchController::addYearKey())) {
            _redraw();
            // The user may have cancelled while the request ran; then the row is hidden and the
            // error is not put up.
            if (adding_) {
                yearError_->setError(*error);
                // The ADD button was disabled during the request and may have lost the focus. It
                // returns to the field unless it is still somewhere in the row; with no focus
                // widget at all, the test also leads to the field.
                if (!addRow_->isAncestorOf(QApplication::focusWidget()))
                    yearField_->setFocus(Qt::OtherFocusReason);
            }
            return;
        }
        _showAdding(false);
        _redraw();
    });
}

void BatchesPage::_activate(const QString &year)
{
    // The holder's busy mark: a second tap while one runs sends nothing more.
    const QString key = BatchController::activateKey(year);
    if (controller_->isBusy(key))
        return;
    // The busy state is checked again on the answer, since another activation of this year may
    // have begun while the question was open.
    confirmDialog(this, {},
                  QStringLiteral("Make this the current academic year? Its grades will be locked and can no "
                                 "longer be deleted."),
                  QStringLiteral("Confirm"), [this, year, key](bool yes) {
                      if (!yes || controller_->isBusy(key))
                          return;
                      ilv::within(this).run(controller_->activate(year), [](Outcome<void>) {});
                  });
}

void BatchesPage::_import(const QString &year)
{
    // The chip is only relabelled during an import, not disabled, so a second click has to be
    // stopped here.
    if (controller_->isBusy(BatchController::importKey(year)))
        return;
    ilv::within(this).run(controller_->importGrades(year), [](Outcome<void>) {});
}

void BatchesPage::_addGrade(const QString &year, const QString &grade)
{
    // Picks of one year go out one at a time, in order: each reply replaces
    // the tree, so the last one sent holds every grade added before it.
    QStringList &queue = gradeQueue_[year];
    if (queue.contains(grade))
        return;
    queue.append(grade);
    if (queue.size() == 1)
        _sendGrade(year);
    _redraw(); // the pill no longer offers it
}

// Sends the first queued grade and calls itself from the reply until the queue is empty. With
// Grade 1 and Grade 2 picked, Grade 2 goes out only once Grade 1 has ended. The entry is dropped
// on failure as well, so one refused grade does not hold up the rest and the pill can offer it
// again.
void BatchesPage::_sendGrade(const QString &year)
{
    const QString grade = gradeQueue_.value(year).value(0);
    ilv::within(this).run(controller_->addGrade(year, grade), [this, year](Outcome<void>) {
        QStringList &queue = gradeQueue_[year];
        if (!queue.isEmpty())
            queue.removeFirst();
        // After the removal the queue reference is no longer valid, so nothing below may use it.
        if (queue.isEmpty())
            gradeQueue_.remove(year);
        else
            _sendGrade(year);
        _redraw();
    });
}

void BatchesPage::_openGrade(const QString &year, const QString &grade)
{
    // The grade screen answers true after removing its grade; a removal
    // that ends after it has gone (or fails) is heard of apart.
    auto *page = new GradePage(year, grade);
    page->setOnRemovalEnded(guard(this, [this] { ilv::within(this).run(controller_->load(), [](Outcome<void>) {}); }));
    // Leaving the screen without an answer gives an empty optional, and no reload follows.
    nav::push(this, page, [this](std::optional<bool> removed) {
        if (removed && *removed)
            ilv::within(this).run(controller_->load(), [](Outcome<void>) {});
    });
}

// Unlike _openGrade, this takes no answer from the screen it opens and starts no reload.
void BatchesPage::_openSchedule(const QString &year) { nav::show(this, new SchedulePage(year)); }

} // namespace ilv
