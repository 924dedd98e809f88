/*
 * Builds the shared pieces of the academic screens: a tap area sized by whatever layout it is
 * given, a one-student row, a lazily built column of such rows, and a loading placeholder. The
 * column is driven by two callbacks, one giving a row's height from its index and width, the other
 * making the row itself. Both rest on the same rule for the detail line, so the height reckoned
 * for a row agrees with the row that is later built.
 */
#include "ui/institute/academic/academic_pieces.h"
#include "ui/widgets/accessible.h"

#include "theme/spacing.h"
#include "ui/widgets/common.h"
#include "ui/widgets/lazy_area.h"
#include "ui/widgets/text_label.h"

#include <QHash>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace ilv {

// TapArea

TapArea::TapArea(const QString &name, QWidget *parent) : Tappable(parent)
{
    setText(name);
    // Unlike a button, it shrinks with its content.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// With no layout set, the hint is the invalid QSize and the height for a width is -1, Qt's ways of
// saying there is no preference.
QSize TapArea::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(); }
QSize TapArea::minimumSizeHint() const { return layout() ? layout()->minimumSize() : QSize(); }
bool TapArea::hasHeightForWidth() const { return layout() && layout()->hasHeightForWidth(); }
int TapArea::heightForWidth(int w) const { return layout() ? layout()->totalHeightForWidth(w) : -1; }

void TapArea::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (hovered() || isDown()) {
        // A copy of the token, so the alpha set next does not touch the shared theme set.
        QColor c = BrandContext::brand(this).sunken;
        c.setAlphaF(0.6f);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(rect()), Radius::box, Radius::box);
    }
    if (showsFocus())
        paintFocusRing(p, QRectF(rect()), Radius::box);
}

// StudentRow

QString StudentRow::detailLine(const BatchStudent &s, bool showSection)
{
    // Empty parts are left out together with their separator: identifier A12, roll 7 and section B
    // give "A12 · Roll 7 · Sec B", and without the roll "A12 · Sec B". A section that is just a
    // dash counts as none.
    QStringList parts;
    if (!s.instituteId.isEmpty())
        parts << s.instituteId;
    if (!s.rollNo.isEmpty())
        parts << QStringLiteral("Roll ") + s.rollNo;
    if (showSection && !s.section.isEmpty() && s.section != QStringLiteral("\u2014"))
        parts << QStringLiteral("Sec ") + s.section;
    return parts.join(QStringLiteral(" \u00b7 "));
}

StudentRow::StudentRow(const BatchStudent &student, bool showSection, QWidget *parent)
    : Box(ColorRole::surface, Radius::box, ColorRole::line, parent)
{
    setObjectName(QStringLiteral("StudentRow"));
    setAccessibleName(student.fullName);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(Space::margins(Space::m, Space::sm));
    l->setSpacing(Space::m);
    l->addWidget(new Avatar(student.fullName, 34), 0, Qt::AlignVCenter);
    auto *col = new QVBoxLayout;
    col->setSpacing(Space::hair);
    auto *name = new TextLabel(student.fullName, T::title(ColorRole::ink).withSize(TextSize::body));
    name->setMaxLines(1);
    col->addWidget(name);
    const QString detail = detailLine(student, showSection);
    if (!detail.isEmpty()) {
        auto *d = new TextLabel(detail, T::mono(ColorRole::muted, TextSize::meta));
        d->setMaxLines(1);
        col->addWidget(d);
    }
    l->addLayout(col, 1);
    // The match is exact: any other status, an empty one included, shows the struck inactive tag.
    const bool active = student.status == QLatin1String("active");
    l->addWidget(new Tag(active ? QStringLiteral("active") : QStringLiteral("inactive"),
                         active ? TagTone::quiet : TagTone::strike),
                 0, Qt::AlignVCenter);
}

QWidget *studentRows(const QList<BatchStudent> &students, bool showSection, int gap)
{
    // A row is one line or two, with or without a name, its lines never
    // wrapping: each such height is measured once, on a row made for it.
    auto heights = std::make_shared<QHash<int, int>>();
    // Both callbacks hold the list by value, so they do not depend on the caller's list. The
    // height cache is behind a shared pointer because a lambda's own captures are const, and
    // copies of the lambda then still fill one cache.
    auto *column = new LazyColumn(gap);
    column->setItems(
        int(students.size()),
        [students, showSection, heights](int i, int width) {
            const BatchStudent &s = students.at(i);
            // Bit 1 means no detail line, bit 2 no name, so there are at most four heights to
            // measure: a named student without details is shape 1, a nameless one with details
            // shape 2. Anything added to StudentRow that changes its height must join this key, or
            // rows would get the height of another shape.
            const int shape =
                (StudentRow::detailLine(s, showSection).isEmpty() ? 1 : 0) | (s.fullName.isEmpty() ? 2 : 0);
            auto it = heights->find(shape);
            if (it == heights->end()) {
                // The probe has no parent and is never shown; it goes at the end of this block.
                const StudentRow probe(s, showSection);
                it = heights->insert(shape, probe.hasHeightForWidth() ? probe.heightForWidth(width)
                                                                      : probe.sizeHint().height());
            }
            return it.value();
        },
        [students, showSection](int i) { return new StudentRow(students.at(i), showSection); });
    return column;
}

// Skeleton

Skeleton::Skeleton(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Skeleton"));
    setAccessibleName(QStringLiteral("Loading"));
    setFixedHeight(56);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Skeleton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(BrandContext::brand(this).sunken);
    p.drawRoundedRect(QRectF(rect()), Radius::box, Radius::box);
}

} // namespace ilv
