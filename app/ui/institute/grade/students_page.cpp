/*
 * Loads one grade and shows its students in a painted list, with search, import, section tabs and
 * section actions in the list's header. The widgets are built once, when the first read is
 * answered; after that each change stores the grade in detail_, and _redraw derives tags, tabs,
 * actions and rows from it. Changes to the sections share one busy mark: it is set before the
 * request and cleared when the reply, or the second read after a lost answer, has been handled.
 * Typing in the search takes the shorter path through _redrawRows.
 */
#include "ui/institute/grade/students_page.h"

#include "core/async.h"
#include "services/batch_service.h"
#include "state/app_scope.h"
#include "theme/spacing.h"
#include "ui/institute/academic/academic_pieces.h"
#include "ui/institute/grade/import_panel.h"
#include "ui/institute/grade/section_actions.h"
#include "ui/widgets/common.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/layout_clear.h"
#include "ui/widgets/load_pane.h"
#include "ui/widgets/overlays.h"
#include "ui/widgets/roll_view.h"
#include "ui/widgets/tab_order.h"
#include "ui/widgets/underline_tabs.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ilv {

namespace {

// The busy mark of the running change of the sections.
const QString kSections = QStringLiteral("sections");

// How long Save reads Saved, in milliseconds; the three sizes below are in pixels.
constexpr int kSavedMs = 2000;
constexpr int kColumn = 760;
constexpr int kSide = 16;
constexpr int kAvatar = 34;

// One student as the list paints it: avatar, name, the identifier / roll /
// section line, and the active or inactive tag at the end.
void paintStudent(QPainter &p, const RollCell &cell, const BatchStudent &s, bool withSection)
{
    const QRectF r = cell.content;
    AvatarPainter::paint(p, QRectF(r.left(), r.center().y() - kAvatar / 2.0, kAvatar, kAvatar), initialsOf(s.fullName),
                         cell.tokens);
    const bool active = s.status == QLatin1String("active");
    const QString tag = active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE");
    const QSize tagSize = TagPainter::size(tag);
    TagPainter::paint(
        p,
        QRectF(r.right() - tagSize.width(), r.center().y() - tagSize.height() / 2.0, tagSize.width(), tagSize.height()),
        tag, active ? TagTone::quiet : TagTone::strike, cell.tokens);
    // Name and detail share the space between avatar and tag, with 12 pixels on either side. In a
    // row from 0 to 700 with a tag 60 wide, x is 46 and w is 700 - 60 - 12 - 46 = 582.
    const qreal x = r.left() + kAvatar + 12;
    const qreal w = r.right() - tagSize.width() - 12 - x;
    const QString detail = StudentRow::detailLine(s, withSection);
    const TextStyle name = T::title(ColorRole::ink).withSize(TextSize::body);
    const TextStyle line = T::mono(ColorRole::muted, TextSize::meta);
    // Without a detail line the name gets the full row height instead of the upper of two lines.
    if (detail.isEmpty()) {
        paintTextLine(p, QRectF(x, r.top(), w, r.height()), s.fullName, name, cell.tokens);
        return;
    }
    const int nh = lineHeightOf(name);
    const int lh = lineHeightOf(line);
    // Centres the two lines and the 2 pixels between them as one block: heights of 20 and 16 make
    // 38, so the block starts 19 above the middle.
    const qreal top = r.center().y() - (nh + 2 + lh) / 2.0;
    paintTextLine(p, QRectF(x, top, w, nh), s.fullName, name, cell.tokens);
    paintTextLine(p, QRectF(x, top + nh + 2, w, lh), detail, line, cell.tokens);
}

// Keeps the rows and the header in a centred column at most kColumn wide.
class ColumnMargins : public QObject {
public:
    // The filter is a child of the view it watches, so the view deletes it and no one needs to
    // keep a pointer to it.
    explicit ColumnMargins(RollView *view) : QObject(view), view_(view) { view->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == view_ && e->type() == QEvent::Resize) {
            const int w = view_->width();
            // A view 1000 wide gets (1000 - 760) / 2 = 120 on each side. At 700 the half
            // difference is -30, so the minimum of 16 applies.
            const int side = std::max(kSide, (w - kColumn) / 2);
            view_->setViewportMargins(side, 0, side, 0);
        }
        // The event is only observed; returning true would keep the resize from the view itself.
        return false;
    }

private:
    RollView *view_;
};

// The name dialog of "Add section": answers the field's text untrimmed, or
// none.
QWidget *sectionDialog(const QString &suggested)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("NewSectionDialog"));
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(20, 18, 20, 16);
    l->setSpacing(Space::ml);
    l->addWidget(new TextLabel(QStringLiteral("New section"), T::title(ColorRole::ink)));
    auto *field = new Input(QStringLiteral("Section name"));
    field->setAccessibleName(field->hint());
    field->setText(suggested);
    field->selectAll();
    l->addWidget(field);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *cancel = new Button(QStringLiteral("Cancel"), Button::Text);
    QObject::connect(cancel, &QAbstractButton::clicked, box, [box] { dismissOverlay(box); });
    row->addWidget(cancel);
    auto *add = new Button(QStringLiteral("ADD"), Button::Filled);
    QObject::connect(add, &QAbstractButton::clicked, box, [box, field] { answerOverlay(box, field->text()); });
    row->addWidget(add);
    l->addLayout(row);
    // Focus is asked for on the next turn of the event loop, because the dialog has not been shown
    // yet while it is being built. With the field as context, the call is dropped if the field is
    // deleted first.
    QTimer::singleShot(0, field, [field] { field->setFocus(Qt::OtherFocusReason); });
    return box;
}

} // namespace

QString StudentsPage::suggestedSection(const QList<BatchSection> &sections)
{
    // Names are compared whole and in upper case: sections "a" and "C" lead to "B", while a
    // section "A1" leaves "A" free.
    QSet<QString> taken;
    for (const BatchSection &s : sections)
        taken.insert(s.section.toUpper());
    for (char c = 'A'; c <= 'Z'; ++c)
        if (!taken.contains(QString(QLatin1Char(c))))
            return QString(QLatin1Char(c));
    return QStringLiteral("A");
}

// Picks the pool by tab first, then filters it by the query; the order of sections and of students
// within them is kept. A tab that matches no section gives an empty list. The section name must
// match exactly, including case, unlike the search.
QList<BatchStudent> StudentsPage::visibleStudents(const QList<BatchSection> &sections, const QString &tab,
                                                  const QString &query)
{
    QList<BatchStudent> pool;
    if (tab == QLatin1String("all")) {
        for (const BatchSection &s : sections)
            pool += s.students;
    } else {
        for (const BatchSection &s : sections)
            if (s.section == tab) {
                pool = s.students;
                break;
            }
    }
    // A query of blanks counts as no query and returns the whole pool.
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return pool;
    QList<BatchStudent> out;
    for (const BatchStudent &s : pool) {
        // The fields are joined with blanks, so one query can span neighbouring fields: "12 a"
        // finds roll number 12 in section A.
        const QString joined = QStringList{s.fullName, s.instituteId, s.rollNo, s.section}.join(QLatin1Char(' '));
        if (joined.toLower().contains(q))
            out << s;
    }
    return out;
}

// Only the pane exists until the grade arrives. The other widget pointers stay null until then,
// which is why code reachable earlier checks loading_ or roll_.
StudentsPage::StudentsPage(const QString &year, const QString &grade, QWidget *parent)
    : Page(QStringLiteral("Student list"), parent), year_(year), grade_(grade)
{
    setObjectName(QStringLiteral("StudentsPage"));
    auto *host = new QVBoxLayout(body());
    host->setContentsMargins({});
    pane_ = new LoadPane;
    host->addWidget(pane_);
    within(this).run(lookup<BatchService>(this).grade(year, grade), [this](Outcome<GradeDetail> r) {
        if (r.ok())
            detail_ = r.value();
        // Loading ends after a failed read too: the page is then built with detail_ empty and
        // shows the text for a grade without students.
        loading_ = false;
        _build();
        _redraw();
    });
}

// Called once, from the reply to the first read. It creates the widgets that later redraws only
// refill, and must run before _redraw, which uses them unchecked.
void StudentsPage::_build()
{
    view_ = new RollView;
    view_->setObjectName(QStringLiteral("StudentRoll"));
    view_->setAccessibleName(title());
    new ColumnMargins(view_);
    // The key joins section, identifier, roll number and name, so a student moved to another
    // section has a new key. The text function reads tab_ when it is called and therefore follows
    // the tab without being set again.
    roll_ = new Roll<BatchStudent>(
        {.key =
             [](const BatchStudent &s) {
                 return QStringList{s.section, s.instituteId, s.rollNo, s.fullName}.join(QLatin1Char('|'));
             },
         .text =
             [this](const BatchStudent &s) {
                 const QString d = StudentRow::detailLine(s, tab_ == QLatin1String("all"));
                 return d.isEmpty() ? s.fullName : s.fullName + QStringLiteral(", ") + d;
             }});
    auto *rows = new RollPainter<BatchStudent>(*roll_, kAvatar,
                                               [this](QPainter &p, const RollCell &cell, const BatchStudent &s) {
                                                   paintStudent(p, cell, s, tab_ == QLatin1String("all"));
                                               });
    rows->setShowsChevron(false);
    // What a row shows depends on the tab as well as on the student, as the section is asked for
    // only under "all". The stamp carries that part, which the record itself lacks.
    rows->setStamp([this](const BatchStudent &) { return QVariant(tab_ == QLatin1String("all")); });
    rows->setKeepsRows(true);
    view_->setRoll(roll_, rows);
    pane_->showContent(view_);
    auto *header = new QWidget;
    header->setAccessibleName(QStringLiteral("Search, sections and actions"));
    auto *hl = new QVBoxLayout(header);
    hl->setContentsMargins(0, Space::xl, 0, Space::m);
    hl->setSpacing(Space::m);
    struct {
        QVBoxLayout *layout;
    } col{hl};

    auto *top = new Card;
    top->setObjectName(QStringLiteral("StudentsTop"));
    auto *tl = new QVBoxLayout(top);
    tl->setContentsMargins(Space::margins(Space::ml));
    tl->setSpacing(Space::m);
    tagsBox_ = new QWidget;
    new FlowLayout(tagsBox_, 6);
    tl->addWidget(tagsBox_);
    auto *search = new Input(QStringLiteral("Search students\u2026"));
    search->setLeadIcon(Icon::search);
    search->setObjectName(QStringLiteral("StudentSearch"));
    search->setAccessibleName(search->hint());
    // Typing changes the rows only; a full redraw would also remake the tags and tabs at each key
    // press.
    connect(search, &QLineEdit::textChanged, this, [this](const QString &t) {
        query_ = t;
        _redrawRows();
    });
    search_ = search;
    tl->addWidget(search);
    col.layout->addWidget(top);

    // The panel hands over the grade as it stands after the import, so it replaces detail_ without
    // another read.
    import_ = new ImportPanel(year_, grade_, [this](const GradeDetail &d) {
        detail_ = d;
        _redraw();
    });
    col.layout->addWidget(import_);

    tabsSlot_ = new QVBoxLayout;
    col.layout->addLayout(tabsSlot_);
    actions_ = new SectionActions({.shuffle = [this] { _shuffle(QStringLiteral("keep")); },
                                   .split = [this] { _shuffle(QStringLiteral("even")); },
                                   .add = [this] { _addSection(); },
                                   .save = [this] { _save(); }});
    col.layout->addWidget(actions_);
    view_->setHeader(header);
}

void StudentsPage::_redraw()
{
    // The boxes filled below do not exist before _build has run.
    if (loading_)
        return;
    const QList<BatchSection> sections = detail_ ? detail_->sections : QList<BatchSection>{};
    const qint64 all = detail_ ? detail_->allStudents().size() : 0;

    // Tags are made anew on each redraw, since the student count may have changed.
    auto *wrap = tagsBox_->layout();
    clearLayout(wrap);
    wrap->addWidget(new Tag(year_, TagTone::quiet));
    wrap->addWidget(new Tag(grade_, TagTone::quiet));
    wrap->addWidget(new Tag(QString::number(all) + QStringLiteral(" students"), TagTone::quiet));
    tagsBox_->updateGeometry();

    clearLayout(tabsSlot_);
    if (!sections.isEmpty()) {
        // The first tab counts the students in the grade, the others take the count stored with
        // their section. A grade without sections gets no tabs.
        QList<UnderlineTabs::Item> items{{QStringLiteral("all"), QStringLiteral("All"), all}};
        for (const BatchSection &s : sections)
            items.push_back({s.section, QStringLiteral("Section ") + s.section, s.count});
        tabsSlot_->addWidget(new UnderlineTabs(items, tab_, [this](const QString &key) {
            // After the tap: the redraw replaces the tabs.
            QTimer::singleShot(0, this, [this, key] {
                tab_ = key;
                _redraw();
            });
        }));
    }
    // The actions work on the whole grade, so they are hidden while a single section is shown.
    actions_->setVisible(tab_ == QLatin1String("all"));
    // Shuffling and splitting need at least two sections to move students between; saving needs
    // one.
    actions_->setState(sections.size() >= 2, !sections.isEmpty(), busy_.isBusy(kSections), saved_);
    // The tabs are made anew above the actions: Tab reaches them first.
    if (view_->header())
        orderTabsByLayout(view_->header());
    _redrawRows();
}

QList<BatchStudent> StudentsPage::shownStudents() const { return roll_ ? roll_->records() : QList<BatchStudent>{}; }

void StudentsPage::_redrawRows()
{
    // The roll is made in _build, so there is nothing to fill before that.
    if (!roll_)
        return;
    const QList<BatchSection> sections = detail_ ? detail_->sections : QList<BatchSection>{};
    // Looks at the whole grade, not at the filtered rows, to tell an empty grade from a search
    // without a match. A failed first read counts as empty.
    const bool none = !detail_ || detail_->allStudents().isEmpty();
    view_->setEmptyText(none ? QStringLiteral("No students in this grade yet.")
                             : QStringLiteral("No students match your search."));
    roll_->setRecords(visibleStudents(sections, tab_, query_));
    view_->viewport()->update();
}

// Shared by adding, shuffling and splitting. A success takes the grade from the reply, and a plain
// refusal shows its message; both then free the actions. A lost answer, or a section that turns
// out to be there already, goes on to _recheck, which frees them later.
void StudentsPage::_write(QCoro::Task<GradeDetail> task, const QString &section)
{
    // Marked before the request starts and redrawn at once, so the chips are inert while it runs.
    busy_.replace(kSections);
    _redraw();
    within(this).run(std::move(task), [this, section](Outcome<GradeDetail> r) {
        // A section refused as there already, after an addition whose answer
        // was lost, counts as added.
        const bool done = section.isEmpty() ? r.ok() : unsure_.done(section, UnsureWrites::Kind::Create, r);
        if (r.ok()) {
            detail_ = r.value();
        } else if (done || r.writeUncertain()) {
            // An addition that counts as done needs no error message; _recheck reports what the
            // grade holds.
            if (!done)
                showMessage(this, r.description());
            // Returns without clearing busy_, since _recheck does that once its own read is
            // answered.
            _recheck(section);
            return;
        } else {
            showMessage(this, r.description());
        }
        busy_.clear();
        _redraw();
    });
}

void StudentsPage::_recheck(const QString &section)
{
    // The actions stay busy until the grade read again shows what it holds.
    within(this).run(lookup<BatchService>(this).grade(year_, grade_), [this, section](Outcome<GradeDetail> r) {
        if (r.ok()) {
            detail_ = r.value();
            // After a shuffle, split or save the name is empty: the grade is taken over without a
            // message, as there is no single section to look for.
            if (!section.isEmpty()) {
                const bool shown = std::any_of(detail_->sections.cbegin(), detail_->sections.cend(),
                                               [&](const BatchSection &s) { return s.section == section; });
                // Once the section is seen in the grade, the doubt about its addition is settled
                // and its entry is dropped.
                if (shown)
                    unsure_.forget(section);
                showMessage(this, shown ? unsure::recordedText() : unsure::notShownText());
            }
        }
        // Cleared after a failed read as well, otherwise the actions would stay inert; detail_
        // then keeps its earlier value.
        busy_.clear();
        _redraw();
    });
}

// Asks for a name, with a free letter filled in, and hands the addition to _write.
void StudentsPage::_addSection()
{
    if (busy_.isBusy(kSections) || loading_)
        return;
    const QString suggested = suggestedSection(detail_ ? detail_->sections : QList<BatchSection>{});
    within(this).run(showDialog(this, sectionDialog(suggested)), [this](Outcome<std::optional<QVariant>> r) {
        // Cancelling gives no value. The busy mark is tested again because another change may have
        // started while the dialog was open.
        if (!r.ok() || !r.value() || busy_.isBusy(kSections))
            return;
        // The dialog answers the text as typed, so blanks are trimmed here and a name of nothing
        // but blanks adds nothing.
        const QString name = r.value()->toString().trimmed();
        if (name.isEmpty())
            return;
        _write(lookup<BatchService>(this).addSection(year_, grade_, name), name);
    });
}

// The mode is "keep" for Shuffle and "even" for Split even. It selects the wording of the question
// here and is passed on unchanged to the service.
void StudentsPage::_shuffle(const QString &mode)
{
    if (busy_.isBusy(kSections) || loading_)
        return;
    const bool keep = mode == QLatin1String("keep");
    confirmDialog(this, keep ? QStringLiteral("Shuffle sections") : QStringLiteral("Split even"),
                  keep ? QStringLiteral("Shuffle all students into new sections? Each is randomly reassigned "
                                        "(section sizes stay the same).")
                       : QStringLiteral("Split all students evenly across the sections? Each is randomly "
                                        "reassigned so sections are equal-sized."),
                  keep ? QStringLiteral("Shuffle") : QStringLiteral("Split"), [this, mode](bool yes) {
                      // The question may have stayed open while another change began, so the mark
                      // is checked once more before writing.
                      if (!yes || busy_.isBusy(kSections))
                          return;
                      _write(lookup<BatchService>(this).shuffle(year_, grade_, mode));
                  });
}

// Follows the same busy rule as _write but has its own reply handler, because only a save sets the
// saved mark.
void StudentsPage::_save()
{
    if (busy_.isBusy(kSections) || loading_)
        return;
    busy_.replace(kSections);
    // Drops the mark of an earlier save, so the chip does not read Saved while the new one runs.
    saved_ = false;
    _redraw();
    within(this).run(lookup<BatchService>(this).saveSections(year_, grade_), [this](Outcome<GradeDetail> r) {
        if (r.ok()) {
            detail_ = r.value();
            saved_ = true;
            // Each save's mark lasts its own two seconds from its reply.
            QTimer::singleShot(kSavedMs, this, [this] {
                saved_ = false;
                _redraw();
            });
        } else {
            showMessage(this, r.description());
            // With the answer lost, the grade is read again and busy_ stays set until then. saved_
            // remains false, as the save was not confirmed.
            if (r.writeUncertain()) {
                _recheck({});
                return;
            }
        }
        busy_.clear();
        _redraw();
    });
}

} // namespace ilv
