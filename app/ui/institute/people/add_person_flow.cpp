/*
 * Looks a person up by identifier and shows the match for confirmation, with one template serving
 * staff and students. Flow<Preview> supplies the words, the look-up call and the detail rows at
 * compile time, so a difference between the two kinds belongs there. find() sets the busy mark,
 * the error and the preview, and _redraw() rebuilds the area under the input from the last two.
 * CONTINUE ends the page with the person shown; someone already on the roll gets a notice in its
 * place.
 */
#include "ui/institute/people/add_person_flow.h"

#include "core/async.h"
#include "services/staff_service.h"
#include "services/student_service.h"
#include "state/app_scope.h"
#include "theme/spacing.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/common.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/layout_clear.h"
#include "ui/widgets/scroll_column.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ilv {

namespace {

// The busy mark of the running find.
const QString kFind = QStringLiteral("find");

constexpr int kMaxWidth = 560;
constexpr int kGap = 12;

// City and state, leaving out an empty one.
QString location(const QString &city, const QString &state)
{
    // With "Pune" and no state this gives "Pune", with both "Pune, Maharashtra", and with neither
    // an empty string, which previewCard() drops as a row.
    QStringList parts;
    for (const QString &part : {city, state})
        if (!part.isEmpty())
            parts.push_back(part);
    return parts.join(QStringLiteral(", "));
}

// What tells the two flows apart.
template <typename Preview> struct Flow;

// The primary template is only declared, so a preview type without a specialisation fails to
// compile. `staff` is a compile-time constant because previewCard() branches on it with if
// constexpr.
template <> struct Flow<StaffPreview> {
    static constexpr bool staff = true;
    static constexpr int labelWidth = 96;
    static QString title() { return QStringLiteral("Add staff"); }
    static QString explanation()
    {
        return QStringLiteral("Every staff member is a person with an ilvaran id. Find them by it, so their record "
                              "attaches to their real account rather than to a name typed twice.");
    }
    static QString hint() { return QStringLiteral("ILV-XXXXXX"); }
    static QString tag() { return QStringLiteral("on roll"); }
    static QString already() { return QStringLiteral(" is already on your staff roll."); }
    static bool isAlready(const StaffPreview &p) { return p.alreadyStaff; }
    static QCoro::Task<StaffPreview> lookup(QObject *from, QString id)
    {
        // The qualified name is needed: inside this struct a plain lookup would find the member
        // function, which hides the free template.
        return ilv::lookup<StaffService>(from).lookup(id);
    }
    static QList<QPair<QString, QString>> rows(const StaffPreview &p)
    {
        // A value left empty here gets no row in the card. Experience uses that on purpose: 5
        // gives "5 years", while 0 gives an empty string and so no row.
        return {{QStringLiteral("Email"), p.email},
                {QStringLiteral("Phone"), p.phone},
                {QStringLiteral("Qualification"), p.qualification},
                {QStringLiteral("Experience"),
                 p.experienceYears > 0 ? QString::number(p.experienceYears) + QStringLiteral(" years") : QString()},
                {QStringLiteral("Location"), location(p.city, p.state)}};
    }
};

template <> struct Flow<StudentPreview> {
    static constexpr bool staff = false;
    static constexpr int labelWidth = 90;
    static QString title() { return QStringLiteral("Enrol student"); }
    static QString explanation()
    {
        return QStringLiteral("A student is a person with an ilvaran id. Find them by it, so their record \u2014 and, "
                              "with their consent, their prior marks \u2014 attaches to their real account.");
    }
    static QString hint() { return QStringLiteral("name.surname####"); }
    static QString tag() { return QStringLiteral("enrolled"); }
    static QString already() { return QStringLiteral(" is already enrolled here."); }
    static bool isAlready(const StudentPreview &p) { return p.alreadyStudent; }
    static QCoro::Task<StudentPreview> lookup(QObject *from, QString id)
    {
        // Qualified for the same reason as in the staff flow.
        return ilv::lookup<StudentService>(from).lookup(id);
    }
    static QList<QPair<QString, QString>> rows(const StudentPreview &p)
    {
        return {{QStringLiteral("Email"), p.email},
                {QStringLiteral("Phone"), p.phone},
                {QStringLiteral("Location"), location(p.city, p.state)}};
    }
};

// A detail row: the label upper-cased in a fixed column, the value beside
// it past a gap, so the widest label never touches its value.
QWidget *detailRow(const QString &label, const QString &value, int labelWidth)
{
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins({});
    l->setSpacing(Space::sm);
    auto *name = new TextLabel(label.toUpper(), T::label(ColorRole::muted, TextSize::caps));
    // The width is set rather than left to the text, so the values of a card all start at the same
    // distance from its left edge.
    name->setFixedWidth(labelWidth);
    name->setMaxLines(1);
    l->addWidget(name, 0, Qt::AlignTop);
    auto *text = new TextLabel(value, T::small(ColorRole::ink));
    l->addWidget(text, 1, Qt::AlignTop);
    return row;
}

template <typename Preview> QWidget *previewCard(const Preview &p)
{
    using F = Flow<Preview>;
    // Made without a parent: the layout it is added to takes it over, and the widgets added below
    // become its children, so deleting the card frees them too.
    auto *card = new Card;
    card->setObjectName(QStringLiteral("PreviewCard"));
    card->setRadius(10);
    auto *l = new QVBoxLayout(card);
    l->setContentsMargins(15, 15, 15, 15); // 14 inside the 1-px border
    l->setSpacing(0);

    auto *head = new QHBoxLayout;
    head->setSpacing(Space::m);
    head->addWidget(new Avatar(p.name, 42), 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(3);
    auto *name = new TextLabel(p.name, T::title(ColorRole::ink).withSize(TextSize::headline));
    names->addWidget(name);
    names->addWidget(new TextLabel(p.ilvaranId, T::mono(ColorRole::muted, TextSize::compact)));
    head->addLayout(names, 1);
    if (F::isAlready(p))
        head->addWidget(new Tag(F::tag(), TagTone::outline), 0, Qt::AlignTop);
    l->addLayout(head);

    // Empty details are dropped before anything is drawn, so the staff card adds its rule and the
    // gaps around it only when at least one row is left.
    QList<QPair<QString, QString>> shown;
    for (const auto &row : F::rows(p))
        if (!row.second.isEmpty())
            shown.push_back(row);
    // Decided at compile time, so the subjects are read from a StaffPreview only. A student's card
    // has just the rows, each with its gap above instead of below.
    if constexpr (F::staff) {
        if (!shown.isEmpty()) {
            l->addSpacing(Space::m);
            l->addWidget(new Rule(ColorRole::rule));
            l->addSpacing(Space::sm);
            for (const auto &[label, value] : shown) {
                l->addWidget(detailRow(label, value, F::labelWidth));
                l->addSpacing(7);
            }
        }
        const QStringList subjects = p.subjects;
        if (!subjects.isEmpty()) {
            // The last detail row has already left a gap of 7, so 3 more make 10. Without rows the
            // head is directly above, and the gap is 12.
            l->addSpacing(shown.isEmpty() ? 12 : 3);
            l->addWidget(new TextLabel(QStringLiteral("SUBJECTS"), T::label(ColorRole::muted, TextSize::caps)));
            l->addSpacing(Space::xs);
            auto *tags = new QWidget;
            auto *wrap = new FlowLayout(tags, 4);
            for (const QString &s : subjects)
                wrap->addWidget(new Tag(s, TagTone::quiet));
            l->addWidget(tags);
        }
        l->addSpacing(Space::sm);
        l->addWidget(new TextLabel(
            QStringLiteral("Read from their own ilvaran profile \u2014 the institute doesn\u2019t edit it here."),
            T::small(ColorRole::muted).withSize(TextSize::compact)));
    } else {
        for (const auto &[label, value] : shown) {
            l->addSpacing(9);
            l->addWidget(detailRow(label, value, F::labelWidth));
        }
    }
    return card;
}

} // namespace

template <typename Preview>
AddPersonFlow<Preview>::AddPersonFlow(QWidget *parent) : ResultPage<Preview>(Flow<Preview>::title(), parent)
{
    using F = Flow<Preview>;
    // The base class depends on the template parameter, so its members are found only through
    // this-> here and in the methods below.
    this->presentAsDialog();
    this->setObjectName(F::staff ? QStringLiteral("AddStaffFlow") : QStringLiteral("AddStudentFlow"));
    const QMargins margins(16, 20, 16, 40);
    ScrollColumn col = makeScrollColumn(this->body(), kMaxWidth, margins);
    keepBarRoom(col.scroll, col.scroll->widget()->layout(), margins);
    QVBoxLayout *l = col.layout;
    l->addWidget(new SectionLabel(QStringLiteral("Step 1 \u2014 identify")));
    l->addSpacing(Space::sm);
    l->addWidget(new TextLabel(F::explanation(), T::small(ColorRole::muted)));
    l->addSpacing(Space::l);
    l->addWidget(new Caption(QStringLiteral("ILVARAN ID")));
    l->addSpacing(7);
    auto *row = new QHBoxLayout;
    row->setSpacing(Space::s);
    field_ = new Input(F::hint());
    field_->setAccessibleName(QStringLiteral("ilvaran id"));
    // Added to the hints the input already has, so none of those are lost. They ask an on-screen
    // keyboard not to complete or capitalise the identifier.
    field_->setInputMethodHints(field_->inputMethodHints() | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    row->addWidget(field_, 1);
    find_ = new Button(QStringLiteral("FIND"), Button::Filled);
    find_->setFixedHeight(48);
    row->addWidget(find_);
    l->addLayout(row);
    // Empty until the first find. _redraw() clears and fills this layout alone, so the input above
    // keeps its text, and the stretch added after it keeps the whole column at the top.
    results_ = new QVBoxLayout;
    results_->setContentsMargins({});
    results_->setSpacing(0);
    l->addLayout(results_);
    l->addStretch();
    QObject::connect(find_, &QAbstractButton::clicked, this, [this] { find(); });
    QObject::connect(field_, &QLineEdit::returnPressed, this, [this] { find(); });
    this->setFocusTarget(field_);
}

template <typename Preview> void AddPersonFlow<Preview>::find()
{
    // The check belongs here and not only on the button, because Return in the field calls find()
    // as well.
    if (busy_.isBusy(kFind))
        return;
    const QString id = field_->text().trimmed();
    if (id.isEmpty())
        return;
    // The earlier answer is dropped before the request starts, so the card and button of one
    // person don't stay up while another identifier is looked up.
    busy_.replace(kFind);
    error_.clear();
    preview_.reset();
    find_->setBusy(true);
    _redraw();
    within(this).run(Flow<Preview>::lookup(this, id), [this](Outcome<Preview> r) {
        // Released for success and failure alike, so a failed look-up can be tried again at once.
        busy_.clear();
        find_->setBusy(false);
        // Both were cleared when the look-up began, so setting one here leaves the other empty:
        // _redraw() never has an old error to show above a new card.
        if (r.ok())
            preview_ = r.value();
        else
            error_ = r.message(QStringLiteral("Could not reach ilvaran."));
        _redraw();
    });
}

template <typename Preview> void AddPersonFlow<Preview>::_redraw()
{
    using F = Flow<Preview>;
    // Starting from nothing makes a redraw replace the card instead of adding a second one below
    // it. Each find() redraws twice, first to empty the area and then with the answer.
    clearLayoutLater(results_);
    if (!error_.isEmpty()) {
        results_->addSpacing(kGap);
        results_->addWidget(Callout::failure(error_));
    }
    if (!preview_)
        return;
    // A copy, which the CONTINUE button's callback keeps, so the flow answers with the person on
    // this card whatever happens to preview_ later.
    const Preview p = *preview_;
    results_->addSpacing(Space::section);
    results_->addWidget(new SectionLabel(QStringLiteral("Step 2 \u2014 confirm")));
    results_->addSpacing(kGap);
    results_->addWidget(previewCard(p));
    results_->addSpacing(kGap);
    // Returning before the button is made leaves the flow no way to answer with this person, since
    // that button holds the only call to finish().
    if (F::isAlready(p)) {
        results_->addWidget(new Callout(p.name + F::already(), Icon::alertCircle));
        return;
    }
    auto *go = new Button(QStringLiteral("CONTINUE TO DETAILS"), Button::Filled);
    go->setFixedHeight(48);
    go->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QObject::connect(go, &QAbstractButton::clicked, this, [this, p] { this->finish(p); });
    results_->addWidget(go);
}

// The header declares both instantiations extern, so other files link to the bodies generated
// here. Another preview type needs a Flow specialisation, an extern line there and a line here.
template class AddPersonFlow<StaffPreview>;
template class AddPersonFlow<StudentPreview>;

} // namespace ilv
