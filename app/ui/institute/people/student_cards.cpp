/*
 * Turns student fee and academic models into widget trees for two collapsible profile cards. The
 * cards hold no data themselves: each fill or fillFailed call sets subtitle, badge and child
 * together, so the latest call decides what shows. Waiting, empty, filled and failed each look
 * different. A filled fee card runs from totals through a meter to its terms, while the history
 * nests schools, records and exams, with one builder function per level handed to slicedRows. The
 * builders return widgets without a parent and rely on the layout or card that takes them in.
 */
#include "ui/institute/people/student_cards.h"

#include "theme/spacing.h"
#include "ui/institute/people/profile_frame.h"
#include "ui/widgets/chip_label.h"
#include "ui/widgets/column.h"
#include "ui/widgets/failure_note.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/sliced_column.h"
#include "ui/widgets/text_functions.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ilv {

namespace {

// The equal stretches on both sides keep the spinner centred whatever the width of the card.
QWidget *spinnerBox()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("Loading"));
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(Space::margins(0, Space::s));
    h->addStretch(1);
    h->addWidget(new Spinner(Spinner::kSmall));
    h->addStretch(1);
    return box;
}

// A subject's marks: mono 10 on `surface` with a `line` border.
const ChipStyle kMarksChip{.idle = {ColorRole::surface, ColorRole::line, ColorRole::ink2},
                           .radius = 4,
                           .padX = 6,
                           .padY = 3,
                           .fontLine = true,
                           .text = T::mono(ColorRole::ink2, TextSize::meta)};

// A box on the sunken colour.
class Sunken : public QWidget {
protected:
    // The brand is looked up at each paint and not stored, so a repaint uses the tokens that apply
    // at that moment. The border is transparent with width 0, which leaves just the fill.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const BrandTokens &b = BrandContext::brand(this);
        paintBox(p, rect(), Radius::box, b.sunken, Qt::transparent, 0);
    }
};

// One exam: name, score and percentage on the first line, subject chips beneath. A total of 43 out
// of 50 reads 43/50 with an 86% tag.
QWidget *examBlock(const marks::Exam &e)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("ExamBlock"));
    auto *inner = new QWidget;
    QVBoxLayout *l = column(inner, {}, Space::xs);
    auto *outer = new QVBoxLayout(box);
    outer->setContentsMargins(Space::margins(0, Space::xxs));
    outer->addWidget(inner);
    auto *top = new QHBoxLayout;
    top->setSpacing(Space::s);
    // The name alone has a stretch, so it takes the spare width and pushes the score and tag to
    // the far end.
    top->addWidget(new TextLabel(e.name, T::small(ColorRole::ink).withWeight(700)), 1);
    top->addWidget(new TextLabel(QString::number(e.total()) + QLatin1Char('/') + QString::number(e.max()),
                                 T::mono(ColorRole::ink, TextSize::small, 700)));
    // With a maximum below 1 there is no percentage; the tag is then left out and the score stands
    // alone.
    if (const auto pct = roundedPercent(e.total(), e.max()))
        top->addWidget(new Tag(QString::number(*pct) + QLatin1Char('%'), TagTone::quiet), 0, Qt::AlignVCenter);
    l->addLayout(top);
    // Without subjects no chip widget is made, so the column does not gain an empty row and its
    // spacing.
    if (!e.subjects.isEmpty()) {
        auto *chips = new QWidget;
        auto *flow = new FlowLayout(chips, 4);
        flow->setContentsMargins({});
        for (const marks::ExamSubject &s : e.subjects)
            flow->addWidget(new ChipLabel(s.subject + QLatin1Char(' ') + QString::number(s.marks) + QLatin1Char('/') +
                                              QString::number(s.maxMarks),
                                          kMarksChip));
        l->addWidget(chips);
    }
    return box;
}

// One academic year at a school. The prefix and grade are joined before upper-casing, so grade 10
// shows as GRADE 10.
QWidget *recordBox(const AcademicRecord &r)
{
    auto *box = new Sunken;
    box->setObjectName(QStringLiteral("AcademicRecord"));
    QVBoxLayout *l = column(box, Space::margins(Space::m, Space::sm), Space::xs);
    auto *top = new QHBoxLayout;
    top->addWidget(
        new TextLabel((QStringLiteral("Grade ") + r.grade).toUpper(), T::label(ColorRole::muted, TextSize::caps)), 1);
    top->addWidget(new TextLabel(r.academicYear, T::mono(ColorRole::muted, TextSize::meta)));
    l->addLayout(top);
    if (r.exams.isEmpty())
        l->addWidget(new TextLabel(QStringLiteral("No exams recorded."), T::small(ColorRole::muted)));
    else
        l->addWidget(slicedRows(r.exams, examBlock, 6));
    return box;
}

// One school: its name, whether it is the current one, its records.
QWidget *institutionBlock(const AcademicInstitution &i)
{
    auto *block = new QWidget;
    // The room before the next school's name.
    QVBoxLayout *l = column(block, {0, 0, 0, Space::ml}, Space::s);
    l->addLayout(profile::headRow(i.institutionName, i.isCurrent, true));
    // A school without records shows its head row alone.
    if (!i.records.isEmpty())
        l->addWidget(slicedRows(i.records, recordBox, 8));
    return block;
}

// The paid flag drives both the marker and the tag, so the two cannot disagree. No date is
// compared here: an unpaid term reads "due" however old it is.
QWidget *feeTermRow(const FeeTerm &t)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("FeeTerm"));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(Space::margins(0, Space::hair));
    h->setSpacing(Space::s);
    h->addWidget(new profile::Marker(t.paid));
    h->addWidget(new TextLabel(t.name, T::small(ColorRole::ink)), 1);
    // The date is printed as received, for paid terms too, and left out when empty.
    if (!t.dueDate.isEmpty())
        h->addWidget(new TextLabel(QStringLiteral("DUE ") + t.dueDate, T::label(ColorRole::muted, TextSize::fine)));
    h->addWidget(new TextLabel(money(t.amount), T::mono(ColorRole::ink, TextSize::small, 700)));
    h->addWidget(
        new Tag(t.paid ? QStringLiteral("paid") : QStringLiteral("due"), t.paid ? TagTone::solid : TagTone::outline));
    return row;
}

} // namespace

std::optional<qint64> roundedPercent(qint64 total, qint64 max)
{
    if (max < 1)
        return std::nullopt;
    // floor((200 * total + max) / (2 * max)): x + 1/2 rounded down.
    __extension__ using Wide = __int128;
    // 128 bits are needed because total * 200 can overflow 64. For 29 of 200, num is 5800 + 200 =
    // 6000 and den is 400, so q is 15: 14.5 rounded up.
    const Wide num = Wide(total) * 200 + max;
    const Wide den = Wide(max) * 2;
    Wide q = num / den;
    // Integer division truncates towards zero, which is the floor only when num is not negative.
    // For -1 of 3, num is -197 and den is 6, so q is -32 and must step down to -33.
    if (num % den != 0 && num < 0)
        --q;
    return qint64(q);
}

// FeesCard

FeesCard::FeesCard(QWidget *parent) : CollapseCard(QStringLiteral("Fees"), {}, nullptr, parent)
{
    setObjectName(QStringLiteral("FeesCard"));
}

// Two arguments give three states: not settled shows the spinner, settled without an account shows
// the empty note, and settled with one shows the figures.
void FeesCard::fill(const std::optional<FeeRow> &account, bool settled)
{
    if (!settled || !account) {
        // A card can be filled more than once, so the header is cleared here; otherwise figures
        // from an earlier fill would stay above the spinner or note.
        setSubtitle(std::nullopt);
        setBadge({});
        setChild(settled ? static_cast<QWidget *>(
                               new EmptyNote(QStringLiteral("No fee structure for this class and year yet.")))
                         : spinnerBox());
        return;
    }
    const FeeRow &a = *account;
    setSubtitle(money(a.paid) + QStringLiteral(" of ") + money(a.net) + QStringLiteral(" paid"));
    setBadge(int(a.terms.size()));

    auto *box = new QWidget;
    QVBoxLayout *l = column(box, {}, Space::sm);
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(Space::s);
    tiles->addWidget(new StatTile(money(a.net), QStringLiteral("net")), 1);
    tiles->addWidget(new StatTile(money(a.paid), QStringLiteral("paid"), {.highlighted = true}), 1);
    tiles->addWidget(new StatTile(money(a.balance), QStringLiteral("balance")), 1);
    l->addLayout(tiles);
    // The division is done in floating point, so 15000 paid of 60000 gives 25.0. A net below 1
    // passes no value, which also keeps zero out of the divisor.
    auto *meter = new Meter(a.net >= 1 ? std::optional<double>(double(a.paid) / double(a.net) * 100.0) : std::nullopt);
    l->addWidget(meter);
    if (!a.terms.isEmpty())
        l->addWidget(slicedRows(a.terms, feeTermRow, 10));
    // This line needs both an open balance and a date, so a fully paid account skips it even when
    // a due date is set.
    if (a.balance > 0 && !a.nextDueDate.isEmpty()) {
        auto *next = new TextLabel(QStringLiteral("Next due: ") + money(a.nextDue) + QStringLiteral(" on ") +
                                       a.nextDueDate + QLatin1Char('.'),
                                   T::small(ColorRole::muted).withSize(TextSize::label));
        next->setObjectName(QStringLiteral("NextDue"));
        l->addWidget(next);
    }
    setChild(box);
}

void FeesCard::fillFailed(std::function<void()> retry)
{
    setSubtitle(QStringLiteral("Not loaded"));
    setBadge({});
    // A failed read is told as one, never as a class without fees.
    setChild(new FailureNote(QStringLiteral("Could not load the fee account."), this, std::move(retry)));
}

// AcademicsCard

AcademicsCard::AcademicsCard(QWidget *parent) : CollapseCard(QStringLiteral("Academic history"), {}, nullptr, parent)
{
    setObjectName(QStringLiteral("AcademicsCard"));
}

// No history means the answer is still awaited and shows the spinner; a history that arrived empty
// shows the note instead.
void AcademicsCard::fill(const std::optional<AcademicHistory> &history)
{
    if (!history || history->isEmpty()) {
        setSubtitle(std::nullopt);
        setBadge({});
        setChild(history ? static_cast<QWidget *>(new EmptyNote(
                               QStringLiteral("No marks recorded yet. School records fill in as exams are entered.")))
                         : spinnerBox());
        return;
    }
    const qint64 schools = history->institutions.size();
    // Records are summed over the schools: two schools with 2 and 3 records give a badge of 5.
    qint64 records = 0;
    for (const AcademicInstitution &i : history->institutions)
        records += i.records.size();
    setSubtitle(plural(schools, QStringLiteral("school")) + QStringLiteral(" \u00b7 ") +
                plural(records, QStringLiteral("record")));
    setBadge(records);

    auto *box = new QWidget;
    QVBoxLayout *l = column(box, {}, Space::s);
    l->addWidget(slicedRows(history->institutions, institutionBlock, 8));
    setChild(box);
}

// Also drops the counts of an earlier fill, which would otherwise sit beside the failure as if
// they were current.
void AcademicsCard::fillFailed(std::function<void()> retry)
{
    setSubtitle(QStringLiteral("Not loaded"));
    setBadge({});
    // A failed read is told as one, never as a student without marks.
    setChild(new FailureNote(QStringLiteral("Could not load the academic history."), this, std::move(retry)));
}

} // namespace ilv
