/*
 * Builds the admin cards for staff access, fees, salaries and activity, together with the small
 * functions that word their figures. Each card's constructor calls its own setter, which sets the
 * header texts, builds a new body and swaps it in with setChild, so later data takes the same
 * path. The salary and activity cards make their rows lazily from a shared list held both by the
 * card and by the row makers. That is why the old body has to go before the list is released.
 */
#include "ui/institute/admin/admin_cards.h"

#include "theme/spacing.h"
#include "ui/widgets/column.h"
#include "core/memory.h"
#include "ui/widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QHash>
#include <QSet>
#include <QPainter>
#include <QResizeEvent>
#include <QTextLayout>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

namespace ilv {

QString percentText(std::optional<double> pct)
{
    if (!pct || !std::isfinite(*pct))
        return QStringLiteral("\u2014");
    // Fixed notation with the fewest digits that read back as the same
    // number; 1e300 is written out rather than in exponent form.
    char buf[400];
    // The result's error code is not checked because the buffer fits any finite double: the
    // longest in this form are tiny negative numbers of about 327 characters, and the largest have
    // 309 digits.
    const auto r = std::to_chars(buf, buf + sizeof buf, *pct, std::chars_format::fixed);
    QString s = QString::fromLatin1(buf, int(r.ptr - buf));
    // to_chars writes a whole number without a point.
    if (!s.contains(QLatin1Char('.')))
        s += QStringLiteral(".0");
    return s + QLatin1Char('%');
}

// Months count from 1; 0 or 13 gives an empty string rather than a read outside the table.
QString monthName(qint64 month)
{
    static const char *const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
    if (month < 1 || month > 12)
        return {};
    return QString::fromLatin1(names[month - 1]);
}

QString feesSentence(qint64 settled, qint64 students)
{
    QString s = QString::number(settled) + QStringLiteral(" of ") + QString::number(students) +
                QStringLiteral(" students have paid in full");
    // The explanation appears only when there are students and none has settled: 0 of 40 gets it,
    // while 0 of 0 and 3 of 40 end after the plain sentence.
    if (settled == 0 && students >= 1)
        s += QStringLiteral(" \u2014 fees here are termly, so a part-paid record is the normal state mid-year");
    return s + QLatin1Char('.');
}

std::optional<double> creditedShare(qint64 paid, qint64 pending)
{
    // In floating point: the sum of two large amounts must not overflow.
    const double due = double(paid) + double(pending);
    // Covers a zero or negative sum, so the division below never meets zero. With 30000 paid and
    // 10000 pending the share is 75.0.
    if (due < 1)
        return std::nullopt;
    return double(paid) / due * 100.0;
}

// Kinds match exactly, case included; an unknown or empty kind falls through to the plain circle.
Icon activityIcon(const QString &kind)
{
    if (kind == QLatin1String("staff"))
        return Icon::users;
    if (kind == QLatin1String("student"))
        return Icon::cap;
    if (kind == QLatin1String("seat"))
        return Icon::crossingArrows;
    if (kind == QLatin1String("generate"))
        return Icon::sparkle;
    if (kind == QLatin1String("marks"))
        return Icon::clipboard;
    if (kind == QLatin1String("taught"))
        return Icon::book;
    return Icon::circle;
}

// Names come in staff order, and a member whose access repeats the key is still named once.
// StaffAccess::setData reaches the same result for all areas in one pass instead of calling this
// for each.
QStringList holdersOf(const QString &key, const QList<AccessStaff> &staff)
{
    QStringList out;
    for (const AccessStaff &m : staff)
        if (m.access.contains(key, Qt::CaseSensitive))
            out << m.name;
    return out;
}

// The dot stands only between two present parts, so a missing code or role leaves no stray
// separator.
QString codeAndRole(const QString &code, const QString &role)
{
    QStringList parts;
    if (!code.isEmpty())
        parts << code;
    if (!role.isEmpty())
        parts << role;
    return parts.join(QStringLiteral(" \u00b7 "));
}

namespace {

// Shared by the access grid, the fees grid and the salary tiles, so their gaps stay equal.
constexpr int kGap = 8;

// A paragraph whose first sentence is bold, in the plain callout's colour.
class LeadText : public QWidget {
public:
    LeadText(QString lead, QString rest) : lead_(std::move(lead)), rest_(std::move(rest))
    {
        // The height depends on how the text wraps, and a parent layout asks heightForWidth only
        // when the size policy says so.
        QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
        setAccessibleName(lead_ + rest_);
    }
    QString text() const { return lead_ + rest_; }
    bool hasHeightForWidth() const override { return true; }
    // Measuring runs the same _layout as painting, without a painter, so the height reserved and
    // the lines drawn cannot drift apart. Rounding up keeps the last line from being cut by a
    // fraction.
    int heightForWidth(int w) const override { return qCeil(_layout(w, nullptr)); }
    QSize sizeHint() const override { return {400, heightForWidth(400)}; }
    QSize minimumSizeHint() const override { return {60, heightForWidth(60)}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        // The colour is looked up at each paint, so a change of brand needs only a repaint.
        p.setPen(T::small(ColorRole::ink2).resolve(BrandContext::brand(this)));
        _layout(width(), &p);
    }

private:
    // Breaks the text into lines at the given width, draws them if there is a painter, and returns
    // the total height. Lines advance by the style's own line height rather than the font's: three
    // lines at 20 give 60.
    qreal _layout(int width, QPainter *p) const
    {
        const TextStyle style = T::small(ColorRole::ink2);
        QTextLayout layout(lead_ + rest_, style.font());
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        // The bold range covers exactly the lead. Lead and rest are laid out as one text so that
        // the rest flows on along the same line, which is why the lead has to bring its own
        // trailing space.
        layout.setFormats({{0, int(lead_.size()), bold}});
        QTextOption opt;
        opt.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(opt);
        const qreal lineHeight = style.size * style.lineHeight;
        qreal y = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A width of zero or less, as before the first layout, is raised to 1.
            line.setLineWidth(qMax(1, width));
            // Centres the glyphs within the line height: a natural height of 16 in a line of 20
            // starts 2 lower. This shifts only the drawing, not the sum in y.
            line.setPosition(QPointF(0, y + (lineHeight - line.height()) / 2));
            y += lineHeight;
        }
        layout.endLayout();
        if (p)
            layout.draw(p, QPointF(0, 0));
        return y;
    }

    QString lead_;
    QString rest_;
};

// One line: an avatar, the name over the code and role, and what stands at
// the right.
QWidget *personLine(const QString &name, const QString &code, const QString &role, QWidget *right, int avatar = 34)
{
    auto *w = new QWidget;
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins({});
    l->setSpacing(Space::sm);
    l->addWidget(new Avatar(name, avatar), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *nameLabel = TextLabel::oneLine(name, T::title(ColorRole::ink).withSize(TextSize::body));
    nameLabel->setObjectName(QStringLiteral("PersonName"));
    texts->addWidget(nameLabel);
    auto *sub = TextLabel::oneLine(codeAndRole(code, role), T::mono(ColorRole::muted, TextSize::label, 500));
    sub->setObjectName(QStringLiteral("PersonLine"));
    texts->addWidget(sub);
    l->addLayout(texts, 1);
    // May be null; the texts then take the whole rest of the line.
    if (right)
        l->addWidget(right, 0, Qt::AlignVCenter);
    return w;
}

// Rows of one height separated by one-pixel lines, in a region capped at
// `cap`, each row made only while it lies near the region's view: a list of
// thousands costs what the rows in view cost. `make` takes what it needs by
// value; a row's height is measured once per width, on the first row.
CappedScroll *lazyRuledList(int count, std::function<QWidget *(int)> make, int cap, const QString &name)
{
    auto *rows = new LazyColumn(0);
    // Holds the width last measured and the row height found for it. No real width is -1, so the
    // first call always measures. It is shared because the height function may be copied, and the
    // copies must see one cache.
    auto measured = std::make_shared<std::pair<int, int>>(-1, 0);
    rows->setItems(
        count,
        [make, measured](int i, int width) {
            if (measured->first != width) {
                // Builds a throwaway first row just to measure it, so item 0 must exist: both
                // callers leave this function out for an empty list. The result stands for every
                // row, so all rows must come out equally tall.
                const std::unique_ptr<QWidget> probe(make(0));
                measured->first = width;
                measured->second =
                    probe->hasHeightForWidth() ? probe->heightForWidth(width) : probe->sizeHint().height();
            }
            // The extra pixel is the line above each row but the first, and must match what the
            // row maker below adds: a measured 52 gives 52 for row 0 and 53 for the others.
            return measured->second + (i > 0 ? 1 : 0);
        },
        [make](int i) -> QWidget * {
            QWidget *row = make(i);
            // The first row has no line above it and needs no wrapper.
            if (i == 0)
                return row;
            auto *ruled = new QWidget;
            auto *l = new QVBoxLayout(ruled);
            l->setContentsMargins({});
            l->setSpacing(0);
            l->addWidget(new Rule(ColorRole::line));
            l->addWidget(row);
            return ruled;
        });
    auto *scroll = new CappedScroll(rows, cap);
    scroll->setObjectName(name);
    return scroll;
}

QWidget *salaryEntry(const SalaryStaff &m)
{
    auto *right = new QWidget;
    auto *rl = new QVBoxLayout(right);
    rl->setContentsMargins({});
    rl->setSpacing(Space::xxs);
    auto *amount = TextLabel::oneLine(money(m.monthlySalary), T::mono(ColorRole::ink, TextSize::figure, 700));
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rl->addWidget(amount, 0, Qt::AlignRight);
    // The tag is chosen by paid() alone, whatever the amount.
    rl->addWidget(m.paid() ? new Tag(QStringLiteral("credited"), TagTone::solid)
                           : new Tag(QStringLiteral("pending"), TagTone::outline),
                  0, Qt::AlignRight);
    QWidget *row = personLine(m.name, m.staffId, m.role, right, 32);
    row->setObjectName(QStringLiteral("SalaryEntry"));
    row->setAccessibleName(m.name);
    // Replaces the zero margins personLine sets; it always gives the row a layout, so the pointer
    // is not null.
    row->layout()->setContentsMargins(0, 9, 0, 9);
    return row;
}

// Texts are kept to one line each so that a long title or detail cannot make its row taller than
// the first, whose height lazyRuledList uses for all.
QWidget *activityEvent(const ActivityEvent &e)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("ActivityEvent"));
    row->setAccessibleName(e.title);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 9, 0, 9);
    l->setSpacing(Space::m);
    auto *icon = new IlvIcon(activityIcon(e.kind), 16, ColorRole::muted);
    icon->setObjectName(QStringLiteral("ActivityIcon"));
    l->addWidget(icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(TextLabel::oneLine(e.title, T::body(ColorRole::ink)));
    texts->addWidget(TextLabel::oneLine(e.detail, T::mono(ColorRole::ink2, TextSize::label, 500)));
    l->addLayout(texts, 1);
    // The age is worked out when the row is made and does not advance while the row stays; a row
    // made anew gets the current one.
    auto *age = TextLabel::oneLine(since(e.at).toUpper(), T::label(ColorRole::muted, TextSize::caps));
    age->setObjectName(QStringLiteral("ActivityAge"));
    l->addWidget(age, 0, Qt::AlignVCenter);
    return row;
}

} // namespace

// CappedScroll

CappedScroll::CappedScroll(QWidget *content, int cap, QWidget *parent) : QScrollArea(parent), cap_(cap)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of the content and also turns its background filling on, so
    // the call that turns it off has to follow. In the other order the content would cover the
    // card's surface.
    setWidget(content);
    content->setAutoFillBackground(false);
}

QSize CappedScroll::sizeHint() const
{
    const QWidget *w = widget();
    // Content that wraps is measured at the viewport's width once there is one; before that its
    // plain size hint serves. With a cap of 300, content of 120 asks for 120 and content of 900
    // asks for 300 and scrolls. Without content the height is 0.
    const int h =
        w ? (w->hasHeightForWidth() && width() > 0 ? w->heightForWidth(viewport()->width()) : w->sizeHint().height())
          : 0;
    return {QScrollArea::sizeHint().width(), qMin(h, cap_)};
}

// The minimum height equals the hint, so a layout cannot squeeze the region below its content or
// cap, while the width may shrink freely.
QSize CappedScroll::minimumSizeHint() const { return {0, sizeHint().height()}; }

// AccessTile

AccessTile::AccessTile(const AccessArea &area, const QStringList &holders, QWidget *parent)
    : QWidget(parent), sensitive_(area.sensitive)
{
    setObjectName(QStringLiteral("AccessTile"));
    setAccessibleName(area.label);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(12, 11, 12, 11);
    l->setSpacing(7);
    auto *top = new QHBoxLayout;
    top->setSpacing(Space::s);
    top->addWidget(TextLabel::oneLine(area.label, T::title(ColorRole::ink).withSize(TextSize::body)), 1);
    auto *count = TextLabel::oneLine(QString::number(holders.size()), T::mono(ColorRole::ink2, TextSize::figure, 700));
    count->setObjectName(QStringLiteral("HolderCount"));
    top->addWidget(count);
    l->addLayout(top);
    if (area.sensitive)
        l->addWidget(new Tag(QStringLiteral("sensitive"), TagTone::outline), 0, Qt::AlignLeft);
    // With holders the tile lists their names in a scrolling area; with none it uses the room to
    // describe the area instead.
    if (!holders.isEmpty()) {
        auto *names = new QWidget;
        auto *wrap = new FlowLayout(names, 5);
        wrap->setContentsMargins({});
        for (const QString &n : holders)
            wrap->addWidget(new Tag(n, TagTone::quiet));
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("Holders"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setWidget(names);
        // Has to follow setWidget, which switches the filling on.
        names->setAutoFillBackground(false);
        // Lets the names shrink to whatever room the tile has left and scroll there, rather than
        // forcing the tile taller.
        scroll->setMinimumHeight(0);
        l->addWidget(scroll, 1);
    } else {
        auto *desc = new TextLabel(area.desc, T::small(ColorRole::muted));
        desc->setObjectName(QStringLiteral("AreaDesc"));
        desc->setMaxLines(2);
        desc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->addWidget(desc);
        // Takes up the spare height so the description stays right under the header.
        l->addStretch(1);
    }
}

void AccessTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BrandTokens &t = BrandContext::brand(this);
    QColor border = t.line;
    // A sensitive area is outlined in ink at 45 percent instead of the usual line colour, besides
    // its tag.
    if (sensitive_) {
        border = t.ink;
        border.setAlphaF(0.45f);
    }
    paintBox(p, QRectF(rect()), Radius::box, t.surface, border);
}

// StaffAccess

int StaffAccess::columnsFor(int width)
{
    // The limits themselves belong to the smaller layout: 720 wide gives two columns and 721
    // three; 460 gives one and 461 two.
    if (width > 720)
        return 3;
    if (width > 460)
        return 2;
    return 1;
}

StaffAccess::StaffAccess(const QList<AccessArea> &areas, const QList<AccessStaff> &staff, QWidget *parent)
    : CollapseCard(QStringLiteral("Staff access control"),
                   {.subtitle = QStringLiteral("Which of the nine tiles each staff login may open"), .index = 2},
                   nullptr, parent)
{
    setObjectName(QStringLiteral("StaffAccess"));
    setData(areas, staff);
}

void StaffAccess::setData(const QList<AccessArea> &areas, const QList<AccessStaff> &staff)
{
    setBadge(qlonglong(areas.size()));
    auto *body = new QWidget;
    column(body, {}, Space::m);
    body->layout()->addWidget(new Callout(
        new LeadText(QStringLiteral("Recorded, not yet enforced. "),
                     QStringLiteral("Institute Management still opens only for the institution\u2019s own login, so "
                                    "granting an area saves the decision but doesn\u2019t let anyone in yet.")),
        Icon::lock));
    auto *grid = new LazyTileGrid(&StaffAccess::columnsFor, &StaffAccess::aspectFor, kGap);
    grid->setObjectName(QStringLiteral("AccessGrid"));
    // The holders of each area, in one pass over the staff.
    QHash<QString, QStringList> holders;
    for (const AccessStaff &m : staff) {
        // Fresh for each member, so a key listed twice in one member's access counts that member
        // once, while two members with the same name both appear.
        QSet<QString> seen;
        for (const QString &key : m.access)
            if (!seen.contains(key)) {
                seen.insert(key);
                holders[key] << m.name;
            }
    }
    // Tiles are made after this call returns, so the maker holds its own copies of both
    // collections. An area nobody holds is absent from the hash; value() then gives an empty list
    // and the tile shows its description. The count is held to the int range that setTiles takes.
    grid->setTiles(int(qMin<qsizetype>(areas.size(), std::numeric_limits<int>::max())),
                   [areas, holders](int i) { return new AccessTile(areas.at(i), holders.value(areas.at(i).key)); });
    body->layout()->addWidget(grid);
    setChild(body);
}

// FeesControl

FeesControl::FeesControl(const FeesSummary &summary, QWidget *parent)
    : CollapseCard(QStringLiteral("Fees control"), {.index = 3, .initiallyOpen = true}, nullptr, parent)
{
    setObjectName(QStringLiteral("FeesControl"));
    setSummary(summary);
}

// Safe to call again with new figures, since the whole body is built anew and none of its widgets
// is kept in a member.
void FeesControl::setSummary(const FeesSummary &s)
{
    setSubtitle(QStringLiteral("Billed and collected \u00b7 ") + s.year);
    setBadge(qlonglong(s.students));
    auto *body = new QWidget;
    column(body, {}, Space::m);
    auto *grid = new LazyTileGrid(
        &FeesControl::columnsFor, [](int) { return 2.1; }, kGap);
    grid->setObjectName(QStringLiteral("FeesTiles"));
    grid->addTile(new StatTile(money(s.billed), QStringLiteral("billed")));
    grid->addTile(new StatTile(money(s.collected), QStringLiteral("collected"), {.highlighted = true}));
    grid->addTile(new StatTile(money(s.outstanding), QStringLiteral("outstanding")));
    // The tile and the meter below read the same share, so they agree; when there is none the tile
    // shows a dash.
    grid->addTile(new StatTile(percentText(s.pct), QStringLiteral("of billed"), {.dim = true}));
    body->layout()->addWidget(grid);
    auto *meter = new Meter(s.pct);
    meter->setObjectName(QStringLiteral("FeesMeter"));
    meter->setAccessibleName(QStringLiteral("Collected of billed"));
    body->layout()->addWidget(meter);
    auto *sentence = new TextLabel(feesSentence(s.settled, s.students), T::small(ColorRole::muted));
    sentence->setObjectName(QStringLiteral("FeesSentence"));
    body->layout()->addWidget(sentence);
    setChild(body);
}

// SalaryControl

SalaryControl::SalaryControl(const SalarySummary &summary, QWidget *parent)
    : CollapseCard(QStringLiteral("Salary control"), {.index = 4}, nullptr, parent)
{
    setObjectName(QStringLiteral("SalaryControl"));
    setSummary(summary);
}

namespace {

// After the rows that read it have gone: a long list is freed on a worker,
// and the pages it held go back to the system, as a large roll's do.
template <typename List> void releaseList(std::shared_ptr<const List> &held)
{
    // An empty pointer is normal here: a card's first setter call has no earlier list, and an
    // empty one is not kept.
    if (!held)
        return;
    // Giving up this pointer frees the list only if it is the last one. Were a row maker still
    // holding its copy, the list would instead be freed later, on whichever thread drops that
    // copy.
    if (held->size() >= memory::kLargeList) {
        memory::releaseOffThread(std::move(held));
        memory::releaseFreedMemorySoon();
    }
    held.reset();
}

} // namespace

SalaryControl::~SalaryControl()
{
    // Comes first so that the rows and their maker drop their copies of the list, leaving staff_
    // as the last. Left to the base class, the body would outlive this member and the release
    // would free nothing.
    setChild(nullptr);
    releaseList(staff_);
}

void SalaryControl::setSummary(const SalarySummary &s)
{
    // Keeps the previous list alive while the old rows are still on show, and leaves staff_ null,
    // which is how it stays when the new summary has no staff.
    auto old = std::move(staff_);
    // Month 3 of 2025 reads "March 2025"; a month outside 1 to 12 leaves the name out.
    setSubtitle(QStringLiteral("Payroll \u00b7 ") + monthName(s.month) + QLatin1Char(' ') + QString::number(s.year));
    setBadge(qlonglong(s.staff.size()));
    auto *body = new QWidget;
    column(body, {}, Space::m);
    auto *tiles = new QWidget;
    auto *tl = new QHBoxLayout(tiles);
    tl->setContentsMargins({});
    tl->setSpacing(kGap);
    const QList<StatTile *> row{
        new StatTile(money(s.payroll), QStringLiteral("monthly payroll")),
        new StatTile(money(s.paid), QStringLiteral("credited \u00b7 ") + QString::number(s.paidCount),
                     {.highlighted = true}),
        new StatTile(money(s.pending), QStringLiteral("pending \u00b7 ") + QString::number(s.pendingCount))};
    StatTile::shareValueSize(row);
    for (StatTile *t : row)
        tl->addWidget(t, 1);
    body->layout()->addWidget(tiles);
    // The share comes from the paid and pending amounts, and is absent when they add up to less
    // than 1.
    auto *meter = new Meter(creditedShare(s.paid, s.pending));
    meter->setObjectName(QStringLiteral("SalaryMeter"));
    meter->setAccessibleName(QStringLiteral("Credited of payroll"));
    body->layout()->addWidget(meter);
    if (!s.staff.isEmpty()) {
        // One copy of the list serves both the card and the row maker. It is const because rows
        // are made from it whenever they scroll near the view, so it must not change under them.
        const auto staff = std::make_shared<const QList<SalaryStaff>>(s.staff);
        staff_ = staff;
        body->layout()->addWidget(lazyRuledList(
            int(qMin<qsizetype>(staff->size(), std::numeric_limits<int>::max())),
            [staff](int i) { return salaryEntry(staff->at(i)); }, kListCap, QStringLiteral("SalaryList")));
    }
    body->layout()->addWidget(new TextLabel(
        QStringLiteral(
            "Salary is never shown to trainers or on the public profile \u2014 it\u2019s visible here because "
            "this is the institution\u2019s own account."),
        T::small(ColorRole::muted)));
    // Swaps the old body out; only after this may the old list be released.
    setChild(body);
    releaseList(old);
}

// Activity

Activity::Activity(const QList<ActivityEvent> &events, QWidget *parent)
    : CollapseCard(QStringLiteral("Activity"), {.subtitle = QStringLiteral("What changed, newest first"), .index = 5},
                   nullptr, parent)
{
    setObjectName(QStringLiteral("Activity"));
    setEvents(events);
}

Activity::~Activity()
{
    // As in SalaryControl, the rows have to let go of the list before the card releases it.
    setChild(nullptr);
    releaseList(events_);
}

void Activity::setEvents(const QList<ActivityEvent> &events)
{
    auto old = std::move(events_);
    setBadge(qlonglong(events.size()));
    // The note replaces the old rows first, then the previous list is released here too, since
    // this path returns early. events_ stays null after the move.
    if (events.isEmpty()) {
        setChild(new EmptyNote(QStringLiteral("Nothing recorded yet.")));
        releaseList(old);
        return;
    }
    // The caller's list may go away after this call, so the rows read from a copy that they and
    // the card share.
    const auto list = std::make_shared<const QList<ActivityEvent>>(events);
    events_ = list;
    setChild(lazyRuledList(
        int(qMin<qsizetype>(list->size(), std::numeric_limits<int>::max())),
        [list](int i) { return activityEvent(list->at(i)); }, kListCap, QStringLiteral("ActivityList")));
    // Last, once setChild has replaced the rows that read the old list.
    releaseList(old);
}

} // namespace ilv
