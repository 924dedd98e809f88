/*
 * A folding panel that imports picked sections of another year and grade into this one. Opening it
 * reads the batch tree, and the year, grade and sections are then picked from that copy without
 * further requests. A pick changes a field and calls _redraw(), which makes the body anew from the
 * fields, so what must last is kept in them and not in the controls. Because a redraw replaces the
 * very control that caused it, the handlers that lead to one wait for the event loop. The import's
 * reply goes to the caller through onImported_ and into message_ for the next redraw.
 */
#include "ui/institute/grade/import_panel.h"

#include "theme/spacing.h"
#include "ui/widgets/icon_square.h"
#include "ui/widgets/announce.h"
#include "ui/widgets/chevron.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/keep_place.h"
#include "ui/widgets/layout_clear.h"
#include "ui/widgets/load_pane.h"
#include "ui/widgets/tab_order.h"

#include "core/async.h"
#include "services/batch_service.h"
#include "state/app_scope.h"
#include "ui/institute/academic/academic_pieces.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/common.h"
#include "ui/widgets/pickers.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace ilv {

namespace {

// A source field: the picked value, or its label muted; a tap opens the
// options in a pick sheet headed by the label. Without options it opens
// nothing.
const PickFieldStyle kSourceField{.padLeft = 12,
                                  .padRight = 14,
                                  .height = 44,
                                  .width = 160,
                                  .minWidth = 90,
                                  .text = T::body(ColorRole::ink),
                                  .hint = T::body(ColorRole::muted),
                                  .chevronGap = 4,
                                  .focusBorder = 1};

// key is what ties a field to its successor after a redraw, so it must stay the same from one
// redraw to the next and differ between the two fields. label is both the hint shown while value
// is empty and the field's name.
PickField *sourcePick(const QString &key, const QString &label, const QString &value, const QStringList &options,
                      bool enabled)
{
    auto *pick = new PickField({.value = value,
                                .options = options,
                                .hint = label,
                                .sheet = options.isEmpty() ? PickSheet::none : PickSheet::titled,
                                .name = label},
                               kSourceField);
    pick->setObjectName(QStringLiteral("SourcePick"));
    setPlaceKey(pick, key);
    pick->setEnabled(enabled);
    // The field may still be enabled, so the plain arrow keeps it from looking as if a tap would
    // open something.
    if (options.isEmpty())
        pick->setCursor(Qt::ArrowCursor);
    return pick;
}

// A rounded chip: filled with a check mark when selected, outlined with an
// empty circle otherwise.
const ChipStyle kSectionToggle{.idle = {std::nullopt, ColorRole::line, ColorRole::ink2},
                               .hoverFill = ColorRole::sunken,
                               .radius = ChipStyle::kPill,
                               .padX = 11,
                               .height = 32,
                               .text = T::small(ColorRole::ink2).withWeight(600),
                               .align = Qt::AlignLeft,
                               .icon = 14,
                               .iconGap = 6};

// The mark of the header.
const IconSquareStyle kUploadMark{.ink = ColorRole::ink};

// The busy mark of the running import.
const QString kImport = QStringLiteral("import");

} // namespace

// With 30 imported, 2 skipped and shuffled set, this gives "Imported 30 student(s), skipped 2,
// shuffled into sections." A missing imported count reads as 0, and a missing or zero skipped
// count is left out.
QString ImportPanel::outcomeLine(const GradeDetail &reply)
{
    QString out =
        QStringLiteral("Imported ") + QString::number(reply.imported.value_or(0)) + QStringLiteral(" student(s)");
    if (reply.skipped && *reply.skipped >= 1)
        out += QStringLiteral(", skipped ") + QString::number(*reply.skipped);
    if (reply.shuffled)
        out += QStringLiteral(", shuffled into sections");
    return out + QStringLiteral(".");
}

// Builds the header and a hidden body. content_ stays empty until the panel is first opened, when
// _redraw() fills it.
ImportPanel::ImportPanel(const QString &year, const QString &grade, Imported onImported, QWidget *parent)
    : Box(ColorRole::surface, Radius::panel, ColorRole::line, parent), year_(year), grade_(grade),
      onImported_(std::move(onImported))
{
    setObjectName(QStringLiteral("ImportPanel"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(1, 1, 1, 1);
    l->setSpacing(0);
    auto *head = new TapArea(QStringLiteral("Import students"));
    head->setObjectName(QStringLiteral("ImportHeader"));
    auto *hl = new QHBoxLayout(head);
    hl->setContentsMargins(Space::margins(Space::ml, Space::m));
    hl->setSpacing(Space::m);
    hl->addWidget(new IconSquare(Icon::upload, kUploadMark));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(Space::hair);
    titles->addWidget(
        new TextLabel(QStringLiteral("Import students"), T::title(ColorRole::ink).withSize(TextSize::body)));
    titles->addWidget(
        new TextLabel(QStringLiteral("Promote a cohort from another year & grade."), T::small(ColorRole::muted)));
    hl->addLayout(titles, 1);
    chevron_ = new IlvChevron(false, 16);
    hl->addWidget(chevron_);
    // Clicks on the texts and icons pass through to the header. This runs after the last of them
    // is added; a widget put in later would take the clicks itself.
    for (QWidget *w : head->findChildren<QWidget *>())
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(head, &QAbstractButton::clicked, this, [this] { toggle(); });
    l->addWidget(head);

    body_ = new QWidget;
    auto *bl = new QVBoxLayout(body_);
    bl->setContentsMargins({});
    bl->setSpacing(0);
    bl->addWidget(new Rule(ColorRole::line));
    content_ = new QVBoxLayout;
    content_->setContentsMargins(Space::ml, Space::m, Space::ml, Space::ml);
    content_->setSpacing(Space::m);
    bl->addLayout(content_);
    body_->hide();
    l->addWidget(body_);
}

// open_ flips first, since _redraw() does nothing while the panel is closed. Closing only hides
// the body: the picks and the last outcome stay in their fields and are drawn again at the next
// opening.
void ImportPanel::toggle()
{
    open_ = !open_;
    chevron_->setOpen(open_);
    body_->setVisible(open_);
    if (open_)
        _ensureTree();
    _redraw();
}

// Sends one request at a time, and none once a tree has come: later openings pick from the same
// copy.
void ImportPanel::_ensureTree()
{
    if (sourceTree_ || loadingTree_)
        return;
    loadingTree_ = true;
    within(this).run(lookup<BatchService>(this).tree(), [this](Outcome<BatchTree> r) {
        loadingTree_ = false;
        // A failure keeps the spinner; opening the panel again tries again.
        if (r.ok())
            sourceTree_ = r.value();
        // A reply that finds the panel closed is kept in sourceTree_, and this call returns at
        // once; the next opening draws it.
        _redraw();
    });
}

// Gives an empty list whenever a step finds nothing: no tree yet, no such year, or no such grade
// in it. Callers need no tests of their own.
QList<BatchSection> ImportPanel::_sourceSections() const
{
    if (!sourceTree_)
        return {};
    const std::optional<BatchYear> y = sourceTree_->year(fromYear_);
    if (!y)
        return {};
    for (const BatchGrade &g : y->grades)
        if (g.grade == fromGrade_)
            return g.sections;
    return {};
}

// Adds up the students of the picked sections: with A at 30, B at 28 and C at 25, picking A and C
// gives 55. It walks the grade's sections and not picked_, so a name that the grade does not have
// counts nothing.
qint64 ImportPanel::_chosen() const
{
    qint64 n = 0;
    for (const BatchSection &s : _sourceSections())
        if (picked_.contains(s.section))
            n += s.count;
    return n;
}

// Makes the body anew from the fields: a waiting note without the tree, otherwise the two source
// fields, the sections and the shuffle switch once a grade is picked, the last outcome and the
// import button.
void ImportPanel::_redraw()
{
    if (!open_)
        return;
    KeepPlace keep(nullptr, this);
    clearLayoutLater(content_);
    if (!sourceTree_) {
        content_->addWidget(LoadPane::partWaiting());
        updateGeometry();
        return;
    }
    QStringList years;
    for (const BatchYear &y : sourceTree_->years)
        years << y.year;
    QStringList grades;
    // Until a year is picked and found in the tree, the list stays empty and the grade field has
    // nothing to open.
    if (const std::optional<BatchYear> y = sourceTree_->year(fromYear_))
        for (const BatchGrade &g : y->grades)
            grades << g.grade;
    auto *picks = new QHBoxLayout;
    picks->setSpacing(Space::s);
    // Picks and taps redraw after the event that caused them: the redraw
    // replaces the control.
    // An import's reply redraws the panel while a sheet is open: the pick
    // goes to the field now in its place.
    auto *year = sourcePick(QStringLiteral("import/year"), QStringLiteral("Academic year"), fromYear_, years, true);
    connect(year, &PickField::changed, this, [this](const QString &v) {
        QTimer::singleShot(0, this, [this, v] {
            // The picks depend on one another from left to right. Another year makes the grade and
            // the sections meaningless, so both are cleared; another grade clears only the
            // sections.
            fromYear_ = v;
            fromGrade_.clear();
            picked_.clear();
            _redraw();
        });
    });
    picks->addWidget(year);
    auto *grade =
        sourcePick(QStringLiteral("import/grade"), QStringLiteral("Grade"), fromGrade_, grades, !fromYear_.isEmpty());
    connect(grade, &PickField::changed, this, [this](const QString &v) {
        QTimer::singleShot(0, this, [this, v] {
            fromGrade_ = v;
            picked_.clear();
            _redraw();
        });
    });
    picks->addWidget(grade);
    content_->addLayout(picks);

    if (!fromGrade_.isEmpty()) {
        const QList<BatchSection> sections = _sourceSections();
        if (sections.isEmpty()) {
            content_->addWidget(new EmptyNote(QStringLiteral("This grade has no sections yet.")));
        } else {
            auto *chips = new QWidget;
            auto *wrap = new FlowLayout(chips, 6);
            for (const BatchSection &s : sections) {
                const bool picked = picked_.contains(s.section);
                auto *chip = new Chip(QStringLiteral("Sec ") + s.section + QStringLiteral(" (") +
                                          QString::number(s.count) + QStringLiteral(")"),
                                      kSectionToggle);
                chip->setObjectName(QStringLiteral("SectionToggle"));
                chip->setCheckable(true);
                chip->setSelected(picked);
                chip->setIcon(picked ? Icon::tick : Icon::circle);
                setPlaceKey(chip, QStringLiteral("import/section:") + s.section);
                // The name is copied into the lambda, because s refers to a local list that is
                // gone by the time of a tap.
                connect(chip, &QAbstractButton::clicked, this, [this, name = s.section] {
                    QTimer::singleShot(0, this, [this, name] {
                        // picked_ decides, not the chip's own checked state, because the redraw
                        // sets the new chips from it.
                        if (picked_.contains(name))
                            picked_.removeAll(name);
                        else
                            picked_ << name;
                        _redraw();
                    });
                });
                wrap->addWidget(chip);
            }
            content_->addWidget(chips);
        }
        auto *row = new QHBoxLayout;
        row->setSpacing(Space::sm);
        row->addWidget(new IlvIcon(Icon::crossingArrows, 16, ColorRole::ink2), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(Space::hair);
        texts->addWidget(
            new TextLabel(QStringLiteral("Shuffle into new sections"), T::body(ColorRole::ink).withWeight(600)));
        texts->addWidget(
            new TextLabel(QStringLiteral("Mix the cohort across the picked sections."), T::small(ColorRole::muted)));
        row->addLayout(texts, 1);
        auto *sw = new Switch(QStringLiteral("Shuffle into new sections"));
        setPlaceKey(sw, QStringLiteral("import/shuffle"));
        sw->setChecked(shuffleInto_);
        // No redraw is needed: the switch shows its own state and nothing else in the panel
        // depends on it. The field keeps the choice for the next switch and for the import.
        // Connecting after setChecked() keeps the initial value from coming back as a change.
        connect(sw, &QAbstractButton::toggled, this, [this](bool on) { shuffleInto_ = on; });
        row->addWidget(sw, 0, Qt::AlignVCenter);
        content_->addLayout(row);
    }

    // The outcome outlasts later picks and redraws; it goes when the next import starts.
    if (message_) {
        auto *callout = new Callout(*message_, failed_ ? Icon::warning : Icon::tickCircle, {.strong = failed_});
        callout->setObjectName(QStringLiteral("ImportOutcome"));
        // The import's outcome, failed or done, is told and brought into view.
        markAlert(callout);
        content_->addWidget(callout);
    }

    const qint64 chosen = _chosen();
    const bool importing = importing_.isBusy(kImport);
    // One student gives "IMPORT 1 STUDENT", while 0 and 55 take the plural.
    auto *button = new Button(importing ? QStringLiteral("IMPORTING\u2026")
                                        : QStringLiteral("IMPORT ") + QString::number(chosen) +
                                              (chosen == 1 ? QStringLiteral(" STUDENT") : QStringLiteral(" STUDENTS")),
                              Button::Filled);
    button->setObjectName(QStringLiteral("ImportButton"));
    setPlaceKey(button, QStringLiteral("import/button"));
    button->setMinimumHeight(44);
    // Goes by the picks and not by the count, so picked sections that hold no students can still
    // be sent.
    button->setAvailable(!importing && !fromGrade_.isEmpty() && !picked_.isEmpty());
    connect(button, &QAbstractButton::clicked, this, [this] { QTimer::singleShot(0, this, [this] { _import(); }); });
    content_->addWidget(button);
    orderTabsByLayout(this); // the new picks and button are reached in their place
    updateGeometry();
}

// Repeats the button's conditions, because the tap waits for the event loop and the fields may
// have changed by then.
void ImportPanel::_import()
{
    if (importing_.isBusy(kImport) || fromGrade_.isEmpty() || picked_.isEmpty())
        return;
    // The mark is set and the old outcome dropped before the redraw, so that the panel shows the
    // running import and not the last one's result.
    importing_.replace(kImport);
    message_.reset();
    failed_ = false;
    _redraw();
    within(this).run(
        lookup<BatchService>(this).importStudents(fromYear_, fromGrade_, picked_, year_, grade_, shuffleInto_),
        [this](Outcome<GradeDetail> r) {
            importing_.clear();
            if (r.ok()) {
                // The caller may have given no function, and calling an empty one would throw.
                if (onImported_)
                    onImported_(r.value());
                message_ = outcomeLine(r.value());
                // Clearing the picks makes the button unavailable, so a second tap cannot import
                // the same sections again. The year and the grade stay. After a failure the picks
                // stay too, ready to be sent once more.
                picked_.clear();
            } else {
                message_ = r.description();
                failed_ = true;
            }
            // If the panel was closed meanwhile this draws nothing, and message_ waits for the
            // next opening.
            _redraw();
        });
}

} // namespace ilv
