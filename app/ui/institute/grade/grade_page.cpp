/*
 * Shows one grade of one year as a column of cards, and offers to remove it where its record
 * allows that. A load's reply lands in detail_ and timetables_, and _redraw() turns these into a
 * spinner, a failure note, a not-found box or the full column. The column is built once and then
 * fed new data in place, while its tabs and roster are made anew by _redrawSections(). The removal
 * runs on the application instead of the page, so its reply may find the page gone. If that reply
 * is lost, recheck_ is set and a fresh load finds out whether the grade still exists.
 */
#include "ui/institute/grade/grade_page.h"

#include "core/async.h"
#include "services/batch_service.h"
#include "state/app_scope.h"
#include "theme/spacing.h"
#include "ui/institute/academic/academic_pieces.h"
#include "ui/institute/academic/grade_exams_card.h"
#include "ui/institute/academic/leave_card.h"
#include "ui/institute/grade/grade_cards.h"
#include "ui/institute/academic/timetable_grid.h"
#include "ui/institute/grade/students_page.h"
#include "ui/widgets/icon_square.h"
#include "ui/widgets/common.h"
#include "ui/widgets/failure_note.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/keep_place.h"
#include "ui/widgets/layout_clear.h"
#include "ui/widgets/load_pane.h"
#include "ui/widgets/overlays.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/tab_order.h"
#include "ui/widgets/text_functions.h"
#include "ui/widgets/underline_tabs.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace ilv {

namespace {

// Shared by the full column and the notes that take its place, so that both are laid out to one
// width.
constexpr int kColumn = 760;
// The grade's removal: its busy mark and its key among the writes whose
// answer was lost.
const QString kRemoval = QStringLiteral("removal");

// What one load brings back. A failed timetables read travels as a flag rather than as a failed
// outcome, so that the grade still shows without them.
struct Loaded {
    GradeDetail detail;
    GradeTimetables timetables;
    bool timetablesFailed = false;
};

// The grade, then its timetables; a failed timetables read leaves the
// empty record, marked failed.
QCoro::Task<Loaded> loadGrade(BatchService *service, QString year, QString grade)
{
    // The caller's abort token, for the read sent after the first.
    const std::shared_ptr<AbortToken> token = AbortScope::current();
    // No co_await inside a braced initialiser: GCC 12 frees its temporary.
    Loaded out;
    // An exception here is not caught in this function: without the grade the whole load fails,
    // while the timetables below may fail alone.
    out.detail = co_await service->grade(year, grade);
    try {
        // The lambda takes year and grade by reference. Both are by-value parameters, so they live
        // in the coroutine frame for as long as the read is awaited.
        out.timetables = co_await AbortScope::within(token, [&] { return service->timetables(year, grade); });
    } catch (...) {
        out.timetables = {};
        out.timetablesFailed = true;
    }
    co_return out;
}

// The header card: REMOVE GRADE stands at the right while the widest tag
// fits beside it, and under the tags when the card is narrower, so that the
// tags wrap whole rather than being cut.
class HeaderCard : public Card {
public:
    // Hands the row and the column back through the reference parameters, because the page fills
    // them: the icon and the column go into the row, the title and the tags into the column. The
    // column belongs to no widget until the page adds it to the row.
    HeaderCard(QHBoxLayout *&row, QVBoxLayout *&column)
    {
        row = row_ = new QHBoxLayout(this);
        row_->setContentsMargins(Space::margins(Space::l));
        row_->setSpacing(Space::ml);
        column = column_ = new QVBoxLayout;
        column_->setSpacing(Space::s);
    }
    // Call it once the column is in the row. place() appends the button, so it lands to the right
    // of what the row already holds.
    void setParts(QWidget *tags, QWidget *button)
    {
        tags_ = tags;
        button_ = button;
        place();
    }
    // Moves the button between the row and the column by comparing the card's width with what a
    // single line would need. It may be called at any time and as often as wanted.
    void place()
    {
        // Resize and layout events can come before setParts(), when there is nothing to place yet.
        if (!button_ || !tags_)
            return;
        int widest = 0;
        for (const QWidget *t : tags_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            widest = qMax(widest, t->sizeHint().width());
        const QMargins m = row_->contentsMargins();
        // Two gaps, one on each side of the column. Say the margins are 16, the spacing 12, the
        // widest tag 90 and the button 150: 16 + 40 + 24 + 90 + 150 + 16 = 336. A card 336 wide
        // keeps the button at the right, one 335 wide puts it under the tags.
        const int beside = m.left() + kIcon + 2 * row_->spacing() + widest + button_->sizeHint().width() + m.right();
        const bool under = width() < beside;
        // Moving the button changes the layout, which brings another LayoutRequest and so another
        // call; stopping when the side is unchanged ends that circle. placed_ lets the first call
        // through: under_ starts false, so on a wide card the button would otherwise never enter
        // the row.
        if (placed_ && under == under_)
            return;
        placed_ = true;
        under_ = under;
        // The button is in one of the two layouts or, the first time, in neither. Removing it from
        // a layout that does not hold it does nothing, so both are asked.
        row_->removeWidget(button_);
        column_->removeWidget(button_);
        if (under)
            column_->addWidget(button_, 0, Qt::AlignLeft);
        else
            row_->addWidget(button_, 0, Qt::AlignTop);
    }
    // Read by the page, which makes the icon, and by place(), which counts its width, so that the
    // sum fits the icon drawn.
    static constexpr int kIcon = 40;

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        Card::resizeEvent(e);
        place();
    }
    // A tag's size can change without the card's (text, font, theme).
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::LayoutRequest)
            place();
        return Card::event(e);
    }

private:
    QHBoxLayout *row_;
    QVBoxLayout *column_;
    QWidget *tags_ = nullptr;
    QWidget *button_ = nullptr;
    bool placed_ = false;
    bool under_ = false;
};

} // namespace

GradePage::GradePage(const QString &year, const QString &grade, QWidget *parent)
    : ResultPage<bool>(grade, parent), year_(year), grade_(grade)
{
    setObjectName(QStringLiteral("GradePage"));
    auto *host = new QVBoxLayout(body());
    host->setContentsMargins({});
    pane_ = new LoadPane;
    host->addWidget(pane_);
    // loading_ starts true, so this puts up the spinner before the request goes out.
    _redraw();
    _load();
}

// Reads the grade and its timetables, on opening and again later. loading_ is not set back to
// true, so a reload leaves the present state on screen until its reply comes.
void GradePage::_load()
{
    within(this).run(loadGrade(&lookup<BatchService>(this), year_, grade_), [this](Outcome<Loaded> r) {
        loading_ = false;
        // The load after a removal whose answer was lost tells whether it
        // went through; until it ends, the removal is not offered again.
        const bool recheck = std::exchange(recheck_, false);
        // A failed reload keeps the last good record, and the page goes on showing it. If no load
        // has succeeded yet, detail_ stays empty and _redraw() shows the failure note.
        if (r.ok()) {
            detail_ = r.value().detail;
            timetables_ = r.value().timetables;
            timetablesFailed_ = r.value().timetablesFailed;
            // The grade is gone after the unsure removal, so the page gives the answer its lost
            // reply would have given. If nav::pop() refuses, the page goes on and draws the
            // not-found box.
            if (recheck && detail_ && !detail_->exists && nav::pop(this, QVariant::fromValue(true)))
                return;
        }
        // The busy mark has stood since the removal was sent. It is lifted also when this load
        // failed, or the button would stay at REMOVING. The message needs a read that succeeded,
        // since a failed one tells nothing about the removal.
        if (recheck) {
            removal_.clear();
            if (r.ok())
                showMessage(this, unsure::notShownText());
        }
        _redraw();
    });
}

// Reads the timetables alone, without asking for the grade again.
void GradePage::_retryTimetables()
{
    // Both the teacher card and the note in the week's place can start this, so a second tap may
    // come while the first read runs.
    if (timetablesLoading_)
        return;
    timetablesLoading_ = true;
    _redrawSections();
    within(this).run(lookup<BatchService>(this).timetables(year_, grade_), [this](Outcome<GradeTimetables> r) {
        timetablesLoading_ = false;
        timetablesFailed_ = !r.ok();
        if (r.ok())
            timetables_ = r.value();
        // A full redraw and not just the sections, because the teacher card is fed from the same
        // timetables.
        _redraw();
    });
}

void GradePage::_showMode(QWidget *w)
{
    // Members that point into the column are dropped before it goes, because later code tests
    // them: _redrawSections() stops on a null tabsSlot_, the removal's reply on a null remove_,
    // and _redraw() builds a new column on a null scroll_. A new member pointing into the column
    // must be reset here too.
    if (scroll_) {
        // The pane deletes it with the content.
        scroll_ = nullptr;
        header_ = nullptr;
        link_ = nullptr;
        teachers_ = nullptr;
        subjects_ = nullptr;
        tabsSlot_ = sectionSlot_ = rosterSlot_ = nullptr;
        grid_ = nullptr;
        timetablesNote_ = nullptr;
        remove_ = nullptr;
        title_ = nullptr;
        tags_ = nullptr;
        linkLine_ = nullptr;
    }
    pane_->setContent(w);
    if (w)
        pane_->showContent();
    else
        pane_->showLoading();
}

// The tests build on one another in this order: past the first two, detail_ holds a record and may
// be read without asking again.
void GradePage::_redraw()
{
    if (loading_) {
        // A state already shown stays; the grade or nothing gives way to the spinner.
        if (scroll_ || !pane_->content())
            _showMode(nullptr);
        return;
    }
    if (!detail_) {
        auto *note = new EmptyNote(QStringLiteral("Could not load this grade."));
        note->setObjectName(QStringLiteral("GradeFailed"));
        _showMode(centredState(note, kColumn));
        return;
    }
    // The read succeeded and says there is no such grade. A reload can come here from a full
    // column, which _showMode() then drops.
    if (!detail_->exists) {
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("NotFound"));
        auto *l = new QVBoxLayout(box);
        l->setSpacing(Space::xs);
        auto *title =
            new TextLabel(QStringLiteral("Grade not found"), T::title(ColorRole::ink).withSize(TextSize::headline));
        title->setAlignment(Qt::AlignHCenter);
        l->addWidget(title);
        auto *text = new TextLabel(QStringLiteral("\u201c") + grade_ + QStringLiteral("\u201d isn't a grade in ") +
                                       year_ + QStringLiteral(". It has no students and isn't in this year's batches."),
                                   T::small(ColorRole::muted));
        text->setAlignment(Qt::AlignHCenter);
        l->addWidget(text);
        _showMode(centredState(box, kColumn));
        return;
    }

    // Skipped while a column stands: a reload then only feeds the existing cards, by the calls
    // after this block.
    if (!scroll_) {
        scroll_ = new QWidget;
        ScrollColumn col = makeScrollColumn(scroll_, kColumn, {16, 20, 16, 40});
        pane_->showContent(scroll_);
        col.layout->setSpacing(Space::m);

        // Header card.
        QHBoxLayout *hl = nullptr;
        auto *head = new HeaderCard(hl, header_);
        head->setObjectName(QStringLiteral("GradeHeader"));
        hl->addWidget(new IconSquare(Icon::cap, accentSquare(HeaderCard::kIcon, HeaderCard::kIcon * 0.55)), 0,
                      Qt::AlignTop);
        // Made empty, like the line of the student link; _redrawHeader() writes the texts on each
        // pass.
        title_ = new TextLabel({}, T::title(ColorRole::ink).withSize(TextSize::large));
        title_->setObjectName(QStringLiteral("GradeTitle"));
        header_->addWidget(title_);
        tags_ = new QWidget;
        // Installs itself on tags_. _redrawHeader() gets it back through layout() and casts it, so
        // no other kind of layout may stand here.
        new FlowLayout(tags_, 6);
        header_->addWidget(tags_);
        hl->addLayout(header_, 1);
        remove_ = new Button(QStringLiteral("REMOVE GRADE"), Button::Outlined);
        remove_->setIcon(Icon::bin, 14);
        connect(remove_, &QAbstractButton::clicked, this, [this] { _removeGrade(); });
        head->setParts(tags_, remove_);
        col.layout->addWidget(head);

        // The way to the student list.
        auto *link = new TapArea(QStringLiteral("Student list"));
        link->setObjectName(QStringLiteral("StudentListLink"));
        auto *ll = new QHBoxLayout(link);
        ll->setContentsMargins(Space::margins(Space::l, Space::ml));
        ll->setSpacing(Space::m);
        auto *users = new IlvIcon(Icon::users, 20, ColorRole::ink);
        ll->addWidget(users);
        auto *lc = new QVBoxLayout;
        lc->setSpacing(Space::hair);
        lc->addWidget(
            new TextLabel(QStringLiteral("Student list"), T::title(ColorRole::ink).withSize(TextSize::section)));
        linkLine_ = new TextLabel({}, T::small(ColorRole::muted));
        linkLine_->setObjectName(QStringLiteral("StudentListLine"));
        lc->addWidget(linkLine_);
        ll->addLayout(lc, 1);
        ll->addWidget(new IlvIcon(Icon::arrowRight, 18, ColorRole::ink2));
        // Mouse events pass through the icons and texts to the tap area, which makes the whole row
        // one target. This must come after the last child is added, since it reaches only those
        // already there.
        for (QWidget *w : link->findChildren<QWidget *>())
            w->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(link, &QAbstractButton::clicked, this, [this] { _openStudents(); });
        auto *linkCard = new Card;
        auto *lcl = new QVBoxLayout(linkCard);
        lcl->setContentsMargins(1, 1, 1, 1);
        lcl->addWidget(link);
        link_ = linkCard;
        col.layout->addWidget(linkCard);

        // The four numbered cards, kept across reloads.
        teachers_ = new TeacherListCard(grade_, timetablesBySection(timetables_), 1);
        col.layout->addWidget(teachers_);
        subjects_ = new GradeSubjectsCard(detail_->subjects, 2);
        col.layout->addWidget(subjects_);
        // The leave card hands its dates over here, and they reach the week's grid through
        // holidayDates_. They may come before a section is picked and are kept until one is.
        col.layout->addWidget(new LeaveCard(year_, grade_, 3, [this](const HolidayData &data) {
            holidayDates_ = data.dates;
            _redrawSections();
        }));
        col.layout->addWidget(new GradeExamsCard(year_, grade_, 4));

        // Sections: tabs, then the picked section's week and roster.
        auto *sections = new QWidget;
        sections->setObjectName(QStringLiteral("GradeSections"));
        auto *sl = new QVBoxLayout(sections);
        sl->setContentsMargins(0, Space::s, 0, 0);
        sl->setSpacing(Space::m);
        // Three slots, so that the tabs and the roster can be emptied at each redraw while the
        // grid between them stays.
        tabsSlot_ = new QVBoxLayout;
        sectionSlot_ = new QVBoxLayout;
        rosterSlot_ = new QVBoxLayout;
        rosterSlot_->setSpacing(Space::s);
        sl->addLayout(tabsSlot_);
        sl->addLayout(sectionSlot_);
        sl->addLayout(rosterSlot_);
        col.layout->addWidget(sections);
        col.layout->addStretch();
    }
    _redrawHeader();
    // The retry goes along only when the last timetables read failed; otherwise the card gets an
    // empty function.
    teachers_->setTimetables(timetablesBySection(timetables_),
                             timetablesFailed_ ? std::function<void()>([this] { _retryTimetables(); }) : nullptr);
    subjects_->setSubjects(detail_->subjects);
    _redrawSections();
}

// Needs detail_ and a built header, for neither is tested here.
void GradePage::_redrawHeader()
{
    const GradeDetail &d = *detail_;
    title_->setText(d.grade);
    auto *wrap = static_cast<FlowLayout *>(tags_->layout());
    clearLayout(wrap);
    wrap->addWidget(new Tag(d.year, TagTone::quiet));
    wrap->addWidget(new Tag(QString::number(d.total) + QStringLiteral(" students"), TagTone::quiet));
    wrap->addWidget(new Tag(plural(d.sections.size(), QStringLiteral("section")), TagTone::quiet));
    // The new tags may wrap to another height, so the layout above must measure them again.
    tags_->updateGeometry();
    // Adding the column to the row made the card the parent of tags_, and the cast relies on that;
    // a widget put between them would break it.
    static_cast<HeaderCard *>(tags_->parentWidget())->place();
    remove_->setVisible(d.deletable);
    const bool removing = removal_.isBusy(kRemoval);
    remove_->setText(removing ? QStringLiteral("REMOVING\u2026") : QStringLiteral("REMOVE GRADE"));
    remove_->setAvailable(!removing);
    linkLine_->setText(QStringLiteral("All ") + plural(d.total, QStringLiteral("student")) +
                       QStringLiteral(" in this grade \u00b7 import lives here"));
}

// Makes the tabs and the roster anew, then settles the middle slot, which holds the week's grid, a
// note, or nothing when no section is shown. Going from one section to another keeps the grid and
// only gives it new input.
void GradePage::_redrawSections()
{
    // The leave card's callback can come when the column is not built yet or has been dropped.
    if (!tabsSlot_ || !detail_)
        return;
    const GradeDetail &d = *detail_;
    // The tabs are made anew: the focused one is found again by its section.
    KeepPlace keep(nullptr, tabsSlot_->parentWidget());
    clearLayout(tabsSlot_);
    clearLayout(rosterSlot_);
    // The pick is looked up by name in the present record. A section missing after a reload counts
    // as none shown, while picked_ keeps its name and finds it again should it return.
    const BatchSection *shown = nullptr;
    if (picked_)
        for (const BatchSection &s : d.sections)
            if (s.section == *picked_) {
                shown = &s;
                break;
            }
    if (d.sections.isEmpty()) {
        tabsSlot_->addWidget(new EmptyNote(
            QStringLiteral("No students in this grade yet \u2014 open the student list above to import a cohort.")));
    } else {
        QList<UnderlineTabs::Item> items;
        for (const BatchSection &s : d.sections)
            items.push_back({s.section, QStringLiteral("Section ") + s.section, s.count});
        auto *tabs = new UnderlineTabs(items, picked_.value_or(QString()), [this](const QString &key) {
            // After the tap: the redraw replaces the tabs.
            QTimer::singleShot(0, this, [this, key] { _pick(key); });
        });
        // Section A gets the key "section:A", which its tab in the next redraw carries too. The
        // second bound keeps at() in range should there be fewer tabs than items.
        for (qsizetype i = 0; i < items.size() && i < tabs->tabs().size(); ++i)
            setPlaceKey(tabs->tabs().at(i), QStringLiteral("section:") + items.at(i).key);
        tabsSlot_->addWidget(tabs);
    }
    delete timetablesNote_;
    timetablesNote_ = nullptr;
    // A grid kept through this would show a week from timetables no longer held. Deleting the
    // widget also takes it out of sectionSlot_.
    if (!shown || timetablesFailed_ || timetablesLoading_) {
        delete grid_;
        grid_ = nullptr;
    }
    if (shown && (timetablesFailed_ || timetablesLoading_)) {
        // A failed read is told as one, never as a week not generated.
        timetablesNote_ = timetablesLoading_
                              ? LoadPane::partWaiting()
                              : new FailureNote(QStringLiteral("Could not load the timetables."),
                                                tabsSlot_->parentWidget(), [this] { _retryTimetables(); });
        sectionSlot_->addWidget(timetablesNote_);
    }
    // Without sections the note in the tabs' place has said enough, so the prompt appears only
    // where there is something to pick.
    if (!shown) {
        if (!d.sections.isEmpty()) {
            auto *prompt = new TextLabel(QStringLiteral("Pick a section to see its timetable and roster."),
                                         T::small(ColorRole::muted));
            prompt->setAlignment(Qt::AlignHCenter);
            rosterSlot_->addWidget(prompt);
        }
        orderTabsByLayout(tabsSlot_->parentWidget());
        return;
    }
    // Made only when no note stands in its place, so the slot holds at most one of the two.
    if (!grid_ && !timetablesNote_) {
        grid_ = new TimetableGrid;
        sectionSlot_->addWidget(grid_);
    }
    // Also done for a grid that was kept: the section, the timetables or the leave dates may have
    // changed since.
    if (grid_)
        grid_->setInput({year_, grade_, shown->section, timetables_.from, timetables_.to,
                         timetables_.forSection(shown->section), holidayDates_});
    rosterSlot_->addWidget(new SectionLabel(QStringLiteral("Section ") + shown->section + QStringLiteral(" \u00b7 ") +
                                            QString::number(shown->count) + QStringLiteral(" students")));
    if (shown->students.isEmpty())
        rosterSlot_->addWidget(new EmptyNote(QStringLiteral("No students in this section.")));
    else
        rosterSlot_->addWidget(studentRows(shown->students, false, rosterSlot_->spacing()));
    // The tabs are made anew: Tab reaches them before the section's week.
    orderTabsByLayout(tabsSlot_->parentWidget());
}

// A second tap on the open section closes it: with A picked, "A" leaves nothing picked and "B"
// moves on to B.
void GradePage::_pick(const QString &section)
{
    if (picked_ && *picked_ == section)
        picked_.reset();
    else
        picked_ = section;
    _redrawSections();
}

void GradePage::_openStudents()
{
    // The grade is read again from this callback, so that students imported over there show in the
    // counts and the roster here.
    nav::push(this, new StudentsPage(year_, grade_), [this] { _load(); });
}

// Asks first, then sends the removal, which ends in one of three ways: done, and the page answers
// true; failed, and the button is offered again; or unknown, and the busy mark stays until the
// load started here has ended.
void GradePage::_removeGrade()
{
    if (removal_.isBusy(kRemoval))
        return;
    confirmDialog(this, QStringLiteral("Remove grade"),
                  QStringLiteral("Remove \"") + grade_ + QStringLiteral("\" from ") + year_ +
                      QStringLiteral("? This deletes the grade from your batch plan."),
                  QStringLiteral("Remove"), [this](bool yes) {
                      // Tested again, because the mark may have been set while the dialog was
                      // open.
                      if (!yes || removal_.isBusy(kRemoval))
                          return;
                      // Set before the header is redrawn, which reads the mark for the button's
                      // text and state.
                      removal_.replace(kRemoval);
                      _redrawHeader();
                      // The application as context: the opener must hear of the
                      // removal's end also after this page has gone.
                      within(QCoreApplication::instance())
                          .run(lookup<BatchService>(this).removeGrade(year_, grade_),
                               [self = QPointer<GradePage>(this), ended = removalEnded_](Outcome<BatchTree> r) {
                                   // unsure_ lives in the page. Once the page is gone, only the
                                   // reply's own success is left to go by.
                                   const bool done =
                                       self ? self->unsure_.done(kRemoval, UnsureWrites::Kind::Remove, r) : r.ok();
                                   // A page still on the stack answers true; popped,
                                   // it answers nobody.
                                   if (done && self && nav::pop(self, QVariant::fromValue(true)))
                                       return;
                                   // A copy held by the lambda, so it can be called without the
                                   // page. It runs after a failure, after a lost answer, and when
                                   // the page could no longer answer.
                                   if (ended)
                                       ended();
                                   if (!self || done)
                                       return;
                                   showMessage(self, r.description());
                                   if (r.writeUncertain()) {
                                       // Whether it went through shows in the grade read again.
                                       self->recheck_ = true;
                                       self->_load();
                                       return;
                                   }
                                   self->removal_.clear();
                                   // A reload may have put a note in the column's place while the
                                   // removal ran, and then there is no header to redraw.
                                   if (self->detail_ && self->remove_)
                                       self->_redrawHeader();
                               });
                  });
}

} // namespace ilv
