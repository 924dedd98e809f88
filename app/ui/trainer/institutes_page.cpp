/*
 * Shows the trainer's institutes as painted rows of one roll and opens a sheet for a row that has
 * a public page. The constructor builds the roll and its painter, shows the loading state and
 * starts the request. The answer fills institutes_ or sets failed_, and _show() turns these two
 * members into the loading mark, the text of an empty roll or the ordered records. InstituteRow
 * measures and paints a row with the same width and line helpers, so the height reserved for a row
 * and the texts drawn in it agree.
 */
#include "ui/trainer/institutes_page.h"

#include "core/async.h"
#include "core/config.h"
#include "services/institutes_service.h"
#include "state/app_scope.h"
#include "theme/spacing.h"
#include "ui/institute/profile/store_dashboard_tab.h"
#include "ui/trainer/institute_sheet.h"
#include "ui/widgets/common.h"
#include "ui/widgets/overlays.h"
#include "ui/widgets/root_frame.h"
#include "ui/widgets/roll_view.h"
#include "ui/widgets/scroll_column.h"

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace ilv {

namespace {

// Empty parts are skipped, so no separator is left dangling: a period "2019", no detail and the
// role "Teacher" give "2019 · Teacher". Three empty parts give an empty string, which the row
// takes as having no subtitle.
QString subtitleOf(const MyInstitute &m)
{
    QStringList parts;
    for (const QString &part : {m.period(), m.detail, m.role})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QStringLiteral(" · "));
}

// An institute's card as a painted row of the roll: the cap square, the
// name with its tag, the subtitle on up to two lines, and the arrow of a
// public page or the lock of none.
struct InstituteRow {
    static constexpr int kSquare = 44;
    static constexpr int kSquareIcon = 21;
    static constexpr int kGap = 12;
    static constexpr int kLineGap = 3;
    static constexpr int kTagGap = 8;
    static constexpr int kArrow = 15;
    static constexpr int kLock = 11;
    static constexpr int kLockGap = 4;

    static TextStyle nameStyle() { return T::title(ColorRole::ink); }
    static TextStyle subtitleStyle() { return T::small(ColorRole::muted); }
    static TextStyle offStyle() { return T::label(ColorRole::muted, TextSize::tiny); }
    static QString offText() { return QStringLiteral("NOT ON ILVARAN"); }
    static QString tagText(const MyInstitute &m)
    {
        return m.current ? QStringLiteral("CURRENT") : QStringLiteral("PREVIOUS");
    }

    // The arrow takes 15. Without a page the end takes 11 + 4 plus the label's width, rounded up
    // so that a fraction of a pixel does not cut the label short.
    static int endWidth(const MyInstitute &m)
    {
        if (!m.slug.isEmpty())
            return kArrow;
        return kLock + kLockGap + int(std::ceil(QFontMetricsF(offStyle().font()).horizontalAdvance(offText())));
    }
    // The width the texts get in a row whose content is `content` wide.
    static qreal textWidth(const MyInstitute &m, qreal content) { return content - kSquare - 2 * kGap - endWidth(m); }
    // 0, 1 or 2: a subtitle that fits on one line takes one; any other two.
    static int subtitleLines(const QString &sub, qreal width)
    {
        if (sub.isEmpty())
            return 0;
        // A line break asks for the second line however short the text is, so the width is not
        // measured.
        if (sub.contains(QLatin1Char('\n')))
            return 2;
        // Only the first kTextLineChars characters are measured, which bounds the work for a very
        // long subtitle. qMin keeps first() within the length of a shorter one.
        const QStringView head = QStringView(sub).first(qMin(sub.size(), kTextLineChars));
        return QFontMetricsF(subtitleStyle().font()).horizontalAdvance(head.toString()) <= width ? 1 : 2;
    }
    // No subtitle means no gap either: 0 lines give the name's height alone, 2 lines give the
    // name, 3 and twice the subtitle's line height.
    static int textHeight(int lines)
    {
        const int name = lineHeightOf(nameStyle());
        return lines ? name + kLineGap + lines * lineHeightOf(subtitleStyle()) : name;
    }
    // `content` must be the width that paint() later gets as cell.content, or the subtitle could
    // wrap to more lines than were reserved. With a public page and a content width of 400, the
    // texts get 400 - 44 - 24 - 15 = 317. The square's 44 is the least height.
    static int height(const MyInstitute &m, qreal content)
    {
        return qMax(kSquare, textHeight(subtitleLines(subtitleOf(m), textWidth(m, content))));
    }

    static void paint(QPainter &p, const RollCell &cell, const MyInstitute &m)
    {
        const QRectF c = cell.content;
        const BrandTokens &t = cell.tokens;
        if (m.current) {
            // The card of a current institute is bordered in ink.
            const QRectF card = c.adjusted(-(RollMetrics::kPadX + 1), -(RollMetrics::kPadY + 1), RollMetrics::kPadX + 1,
                                           RollMetrics::kPadY + 1);
            // The content is grown on each side by the padding and one pixel more, the same amount
            // the constructor takes off the viewport's width when it measures a row.
            paintBox(p, card, RollMetrics::kRadius, Qt::transparent, t.ink);
        }
        const QRectF square(c.left(), c.center().y() - kSquare / 2.0, kSquare, kSquare);
        paintBox(p, square, Radius::box, m.current ? t.accent : t.sunken, m.current ? t.accent : t.line);
        // The icon sits centred in the square: (44 - 21) / 2 leaves 11.5 on each side.
        const qreal inset = (kSquare - kSquareIcon) / 2.0;
        paintIcon(p, Icon::cap, square.adjusted(inset, inset, -inset, -inset), m.current ? t.onAccent : t.ink2);

        const QString sub = subtitleOf(m);
        const qreal left = square.right() + kGap;
        const qreal width = textWidth(m, c.width());
        const QStringList lines =
            sub.isEmpty() ? QStringList() : layoutText(sub, subtitleStyle().font(), width, 2, true);
        const int nameH = lineHeightOf(nameStyle());
        // The block of name and subtitle is centred by the lines really laid out, so a row with
        // one line or none sits in the middle too.
        qreal top = c.center().y() - textHeight(int(lines.size())) / 2.0;
        const QString tag = tagText(m);
        const QSize tagSize = TagPainter::size(tag);
        // The name gets what the tag and its gap leave, and never less than 0 in a narrow row. The
        // returned width places the tag right behind the name instead of at the end of the line.
        const qreal nameW = paintTextLine(p, QRectF(left, top, qMax(0.0, width - kTagGap - tagSize.width()), nameH),
                                          m.name, nameStyle(), t);
        TagPainter::paint(
            p,
            QRectF(left + nameW + kTagGap, top + (nameH - tagSize.height()) / 2.0, tagSize.width(), tagSize.height()),
            tag, m.current ? TagTone::solid : TagTone::quiet, t);
        top += nameH + kLineGap;
        const int lineH = lineHeightOf(subtitleStyle());
        for (const QString &line : lines) {
            paintTextLine(p, QRectF(left, top, width, lineH), line, subtitleStyle(), t);
            top += lineH;
        }
        // The left edge of the room endWidth() keeps free at the right. The arrow and the lock
        // both start here, and the subtitle ends one gap before it.
        const qreal end = c.right() - endWidth(m);
        if (!m.slug.isEmpty()) {
            paintIcon(p, Icon::arrowRight, QRectF(end, c.center().y() - kArrow / 2.0, kArrow, kArrow), t.muted);
        } else {
            paintIcon(p, Icon::lock, QRectF(end, c.center().y() - kLock / 2.0, kLock, kLock), t.muted);
            const int offH = lineHeightOf(offStyle());
            paintTextLine(
                p,
                QRectF(end + kLock + kLockGap, c.center().y() - offH / 2.0, c.right() - end - kLock - kLockGap, offH),
                offText(), offStyle(), t);
        }
    }

    // Puts the painted parts in words for assistive tools, as in "Name, current, 2019 · Teacher".
    // The missing page is spoken as well, since the lock is only drawn.
    static QString accessibleText(const MyInstitute &m)
    {
        QStringList parts{m.name, m.current ? QStringLiteral("current") : QStringLiteral("previous")};
        if (const QString sub = subtitleOf(m); !sub.isEmpty())
            parts << sub;
        if (m.slug.isEmpty())
            parts << QStringLiteral("not on ilvaran");
        return parts.join(QStringLiteral(", "));
    }
};

} // namespace

InstitutesPage::InstitutesPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("InstitutesPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins({});
    // The column of My Space and its dashboard.
    auto *host = new CentredHost(StoreDashboardTab::kColumn, StoreDashboardTab::kSide);
    outer->addWidget(host);
    view_ = new RollView;
    view_->setObjectName(QStringLiteral("InstituteRoll"));
    view_->setAccessibleName(QStringLiteral("Institutes"));
    view_->setViewportMargins(0, 0, 10, 0);
    host->setView(view_);
    view_->setBottomRoom(104); // room for the floating bar
    // Rows are measured a batch at a time between frames.
    view_->setLayoutMode(QListView::Batched);
    view_->setBatchSize(200);
    // Institutes without a page share an empty slug, so the key adds the name to tell them apart;
    // the control character between the two keeps slug and name from running together. Rows
    // without a slug are not enabled, which matches the check in _open().
    roll_ = new Roll<MyInstitute>(
        {.key = [](const MyInstitute &m) { return m.slug + QLatin1Char('\x1f') + m.name; },
         .text = &InstituteRow::accessibleText,
         .section =
             [](const MyInstitute &m) { return m.current ? QStringLiteral("Current") : QStringLiteral("Previous"); },
         .enabled = [](const MyInstitute &m) { return !m.slug.isEmpty(); }});
    // The height is worked out from the viewport's current width, less the padding and border
    // pixel on both sides. It has to stay in step with the content width handed to
    // InstituteRow::paint.
    auto *cards =
        new RollPainter<MyInstitute>(*roll_, InstituteRow::kSquare, &InstituteRow::paint, [this](const MyInstitute &m) {
            return InstituteRow::height(m, view_->viewport()->width() - 2 * (RollMetrics::kPadX + 1));
        });
    cards->setShowsChevron(false);
    cards->setKeepsRows(true);
    view_->setRoll(roll_, cards);
    // The index counts the roll's records, which _show() has reordered. Looking it up in
    // institutes_, which keeps the service's order, could open the wrong institute.
    connect(view_, &RollView::recordActivated, this, [this](int i) { _open(roll_->record(i)); });

    auto *header = new QWidget;
    auto *hl = new QVBoxLayout(header);
    hl->setContentsMargins(0, 28, 0, 6);
    hl->setSpacing(0);
    hl->addWidget(new TextLabel(QStringLiteral("Institutes"), T::display(ColorRole::ink)));
    hl->addSpacing(Space::xxs);
    hl->addWidget(
        new TextLabel(QStringLiteral("The schools you teach at, past and present."), T::small(ColorRole::muted)));
    view_->setHeader(header);
    // Runs before the request is started, so the page shows as loading until the answer calls
    // _show() again.
    _show();
    within(this).run(lookup<InstitutesService>(this).mine(), [this](Outcome<QList<MyInstitute>> r) {
        // Every failure, a refusal included, reads the same here.
        if (r.ok())
            institutes_ = std::move(r.value());
        else
            failed_ = true;
        _show();
    });
}

void InstitutesPage::_show()
{
    view_->setLoading(!institutes_ && !failed_);
    // While the request is out the text stays empty, so neither the failure nor "not linked" is
    // claimed too early. Once a list has arrived the text is set even if there are rows, as it
    // concerns an empty roll only.
    view_->setEmptyText(!institutes_ ? (failed_ ? QStringLiteral("Could not load your institutes.") : QString())
                                     : QStringLiteral("You're not linked to any institute yet. When a school adds "
                                                      "you to its staff, it appears here."));
    if (!institutes_)
        return;
    // The current group, then the previous one, each in the service's order.
    QList<MyInstitute> ordered;
    ordered.reserve(institutes_->size());
    // Two passes keep the order within each group: previous B, current A, current C become A, C,
    // B.
    for (const bool current : {true, false})
        for (const MyInstitute &m : std::as_const(*institutes_))
            if (m.current == current)
                ordered << m;
    roll_->setRecords(std::move(ordered));
}

// Does nothing for an institute without a slug, as the sheet is about its public page. The sheet's
// outcome is not used.
void InstitutesPage::_open(const MyInstitute &m)
{
    if (!m.slug.isEmpty())
        within(this).run(showTallSheet(this, new InstituteSheet(m)), [](Outcome<std::optional<QVariant>>) {});
}

} // namespace ilv
