/*
 * Builds the log page: header counts, a tab for each class, and a list whose rows open to show
 * their details. The page loads its data in a coroutine, and _redraw then fills the header,
 * remakes the tabs and calls _showClass, which hands the chosen class's entries to the LogRoll.
 * The roll groups them by day into row items and gives its painter one callback for a row's height
 * and one for its drawing. Both rest on the same measuring helpers, so sizes and painting have to
 * be changed together.
 */
#include "ui/institute/admin/logs_page.h"
#include "ui/widgets/accessible.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/json.h"
#include "services/logs_service.h"
#include "state/app_scope.h"
#include "theme/spacing.h"
#include "ui/widgets/chevron.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/common.h"
#include "ui/widgets/ilv_icon.h"
#include "ui/widgets/keep_place.h"
#include "ui/widgets/load_pane.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/side_strip.h"
#include "ui/widgets/tab_order.h"
#include "ui/widgets/text_label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace ilv {

namespace {

// A class's tab: ink over a 2-px underline when selected, muted otherwise,
// its count in a pill after the label.
const ChipStyle kClassTab{.idle = {std::nullopt, std::nullopt, ColorRole::muted},
                          .selected = {std::nullopt, ColorRole::ink, ColorRole::ink},
                          .wash = 0.03,
                          .pressWash = 0.03,
                          .washToEdge = true,
                          .radius = 0,
                          .padX = 10,
                          .height = 40,
                          .text = T::label(ColorRole::muted),
                          .align = Qt::AlignLeft,
                          .count =
                              ChipStyle::Count{.text = T::mono(ColorRole::muted, TextSize::chipSmall, 700),
                                               .idle = {ColorRole::sunken, ColorRole::sunken, ColorRole::muted},
                                               .selected = {ColorRole::accent, ColorRole::accent, ColorRole::onAccent}},
                          .underlineContent = true,
                          .selectedUnderline = 2,
                          .boxed = false,
                          .focusInset = {1, 1, 1, 1},
                          .focusRadius = 6};

const QString kLoadFailed = QStringLiteral("Could not load the log.");

// Sizes of a log row, for sizing and painting alike.
struct LogRowMetrics {
    static constexpr int kClock = 46;
    static constexpr int kGap = 12;
    static constexpr int kTagGap = 6;
    static constexpr int kMark = 18;
    static constexpr int kMarkGap = 6;
    static constexpr int kActorGap = 3;
    static constexpr int kRightMax = 210;
    static constexpr int kChevron = 14;
    static constexpr int kChevronGap = 10;
    static constexpr int kDetailsGap = 10;
    static constexpr int kLabelColumn = 110;
    static constexpr int kDetailGap = 7;
    static constexpr int kValueLines = 8;
    // An open row's summary wraps over at most this many lines.
    static constexpr int kSummaryLines = 8;
    // Longer detail values are cut to this length before they are laid out or read aloud, which
    // bounds the work for a huge one.
    static constexpr qsizetype kValueChars = 2000;
};
using M = LogRowMetrics;

TextStyle clockStyle() { return T::mono(ColorRole::ink, TextSize::figure, 700); }
TextStyle summaryStyle() { return T::body(ColorRole::ink); }
TextStyle nameStyle() { return T::title(ColorRole::ink).withSize(TextSize::item); }
TextStyle actorStyle() { return T::small(ColorRole::muted); }
TextStyle detailLabelStyle() { return T::label(ColorRole::muted, TextSize::caps); }
TextStyle detailValueStyle() { return T::mono(ColorRole::ink, TextSize::small, 500); }

TagTone toneTag(LogTone tone)
{
    switch (tone) {
    case LogTone::created: return TagTone::solid;
    case LogTone::changed: return TagTone::quiet;
    case LogTone::removed: return TagTone::strike;
    case LogTone::notable: return TagTone::outline;
    }
    // Reached by a value that has no case above; it is drawn like a change.
    return TagTone::quiet;
}

// The line heights of the row's styles, measured once: laying out thousands
// of rows then computes no text.
struct LineHeights {
    int summary = lineHeightOf(summaryStyle());
    int actor = lineHeightOf(actorStyle());
    int detailLabel = lineHeightOf(detailLabelStyle());
    int tag = TagPainter::size(QStringLiteral("A")).height();
};
const LineHeights &lines()
{
    // Measured on the first call and not at program start, since fonts need a running
    // QGuiApplication.
    static const LineHeights h;
    return h;
}

// The summary's column in a row whose content is `contentWidth` wide: after
// the clock, before the actor and the chevron.
struct Middle {
    qreal left;
    qreal width;
    qreal actorWidth;
};
// The actor gets 38 percent of what the clock and chevron leave, at most 210. With a chevron, a
// width of 600 leaves 576 - 58 = 518, so the actor gets 196.84 and the summary 309.16; a width of
// 700 leaves 618, whose share of 234.84 is capped to 210, and the summary gets 396.
Middle middleOf(const LogEntry &e, qreal contentWidth)
{
    const qreal right = contentWidth - (e.hasMore() ? M::kChevron + M::kChevronGap : 0);
    const qreal left = M::kClock + M::kGap;
    const qreal actorWidth = qMin<qreal>(M::kRightMax, (right - left) * 0.38);
    return {left, right - actorWidth - M::kGap - left, actorWidth};
}

bool isOpen(const LogRowItem &item) { return item.open && item.entry.hasMore(); }

// The summary as shown: one line cut with "…" in a closed row, wrapped over
// as many lines as it needs (up to kSummaryLines) in an open one, so it can
// be read whole at any width. A row that cannot open always wraps it.
QStringList summaryLines(const LogRowItem &item, qreal contentWidth)
{
    if (!isOpen(item) && item.entry.hasMore())
        return {item.entry.summary}; // cut as it is painted
    const Middle m = middleOf(item.entry, contentWidth);
    // In a very narrow row the computed width falls below zero, so at least one pixel is passed
    // on.
    const qreal width = qMax<qreal>(1, m.width);
    // Most summaries fit on their line: those are not laid out.
    if (!item.entry.summary.contains(QLatin1Char('\n')) &&
        QFontMetricsF(summaryStyle().font()).horizontalAdvance(item.entry.summary.left(kTextLineChars)) <= width)
        return {item.entry.summary};
    // Reached by a summary that holds a line break or is too wide for one line.
    return layoutText(item.entry.summary, summaryStyle().font(), width, M::kSummaryLines, true);
}

// The part above the details, with the summary on `summaryLineCount` lines.
int topHeight(const LogEntry &e, qsizetype summaryLineCount)
{
    const LineHeights &l = lines();
    const int middle = int(summaryLineCount) * l.summary + (e.action.isEmpty() ? 0 : M::kTagGap + l.tag);
    const int right = M::kMark + M::kActorGap + l.actor;
    // The actor's two lines on the right can be taller than a one-line summary without an action,
    // so the taller side decides.
    return qMax(middle, right);
}

int topHeight(const LogRowItem &item, qreal contentWidth)
{
    // The same condition as in summaryLines, tested first so that a closed row counts as one line
    // without building any text.
    const bool wraps = isOpen(item) || !item.entry.hasMore();
    return topHeight(item.entry, wraps ? qMax<qsizetype>(1, summaryLines(item, contentWidth).size()) : 1);
}

// The label and value pairs of an open row. Measuring, painting and the accessible text all take
// them from here, so they agree on number and order. The target comes first, with its kind after a
// dot if it has one.
QList<std::pair<QString, QString>> detailRows(const LogEntry &e)
{
    QList<std::pair<QString, QString>> rows;
    if (!e.targetLabel.isEmpty())
        rows.push_back({QStringLiteral("On"), e.targetKind.isEmpty()
                                                  ? e.targetLabel
                                                  : e.targetLabel + QStringLiteral(" \u00b7 ") + e.targetKind});
    for (const auto &kv : e.details)
        rows.push_back({prettyLogKey(dec::fromUtf8(kv.key())), detailText(kv.value()).left(M::kValueChars)});
    return rows;
}

// A detail value's lines as shown, at most kValueLines, the last cut with an
// ellipsis: only those are laid out, however long the value.
QStringList valueLines(const QString &value, int width)
{
    return layoutText(value, detailValueStyle().font(), qMax(1, width), M::kValueLines, true);
}

int valueHeight(const QStringList &lines)
{
    const QFontMetrics fm(detailValueStyle().font());
    // A value without any line still takes the height of one, so its row does not collapse.
    return qMax(fm.height(), int(lines.size()) * fm.lineSpacing());
}

int valueHeight(const QString &value, int width) { return valueHeight(valueLines(value, width)); }

// Must add up to what paintRow steps through below the top part: gap, one-pixel rule, gap, then
// the rows with a gap between them. Three rows of height 14 give 21 + 42 + 14 = 77.
int detailsHeight(const LogEntry &e, int contentWidth)
{
    // The same width paintRow gives the values. If the two differed, text could wrap over more
    // lines than the row has room for.
    const int valueWidth = contentWidth - M::kLabelColumn - M::kGap;
    int h = M::kDetailsGap + 1 + M::kDetailsGap;
    const auto rows = detailRows(e);
    // A row is as tall as the taller of its label and its wrapped value.
    for (qsizetype i = 0; i < rows.size(); ++i)
        h += (i ? M::kDetailGap : 0) + qMax(lines().detailLabel, valueHeight(rows[i].second, valueWidth));
    return h;
}

void paintMark(QPainter &p, const QRectF &box, const LogActor &actor, const BrandTokens &t)
{
    // The painter is shared with the rest of the row, so pen, brush, font and render hint are put
    // back at the end.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const bool staff = actor.isStaff();
    p.setPen(QPen(staff ? t.accent : t.line, 1));
    p.setBrush(staff ? QBrush(t.accent) : Qt::NoBrush);
    // Half a pixel inwards on each side, so that the one-pixel outline lies inside the box on
    // whole pixels.
    p.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
    const TextStyle style = T::mono(staff ? ColorRole::onAccent : ColorRole::ink2, TextSize::pip, 700);
    p.setFont(style.font());
    p.setPen(style.resolve(t));
    p.drawText(box, Qt::AlignCenter, actorInitials(actor.name));
    p.restore();
}

// `turn`: the chevron's half turn, 0 closed to 1 open.
void paintRow(QPainter &p, const RollCell &cell, const LogRowItem &item, qreal turn)
{
    const LogEntry &e = item.entry;
    const BrandTokens &t = cell.tokens;
    const QRectF c = cell.content;
    const bool open = isOpen(item);
    if (open) {
        // The card reaches past the content by the padding and its one-pixel border, the same
        // amount the roll takes off the viewport's width on each side to get the content width.
        const QRectF card = c.adjusted(-(RollMetrics::kPadX + 1), -(RollMetrics::kPadY + 1), RollMetrics::kPadX + 1,
                                       RollMetrics::kPadY + 1);
        paintBox(p, card, RollMetrics::kRadius, t.sunken, t.line);
    }
    const int top = topHeight(item, c.width());
    qreal right = c.right();
    if (e.hasMore()) {
        // Level with the first line, however many the summary takes.
        const int first = topHeight(e, 1);
        const QRectF chevron(right - M::kChevron, c.top() + (first - M::kChevron) / 2.0, M::kChevron, M::kChevron);
        paintIcon(p, Icon::chevronDown, chevron, t.muted, 180 * turn);
        // Moves the right edge in by 14 + 10 = 24, exactly what middleOf takes off for the
        // chevron, so the actor's column starts one gap after the summary's.
        right = chevron.left() - M::kChevronGap;
    }
    // Clock.
    const int line = lines().summary;
    paintTextLine(p, QRectF(c.left(), c.top(), M::kClock, line), logClock(e.at), clockStyle(), t);
    // Actor, aligned to the end.
    const Middle middle = middleOf(e, c.width());
    // middleOf counts from the content's left edge, so the row's own offset is added here.
    const qreal middleLeft = c.left() + middle.left;
    const qreal rightWidth = middle.actorWidth;
    const QRectF mark(right - M::kMark, c.top(), M::kMark, M::kMark);
    paintMark(p, mark, e.actor, t);
    // The name stops 24 before the right edge, which leaves 18 for the mark and 6 as a gap; the
    // line below it has no mark beside it and uses the full width.
    paintTextLine(p, QRectF(right - rightWidth, c.top(), rightWidth - M::kMark - M::kMarkGap, M::kMark), e.actor.name,
                  nameStyle(), t, Qt::AlignRight);
    paintTextLine(p, QRectF(right - rightWidth, c.top() + M::kMark + M::kActorGap, rightWidth, lines().actor),
                  actorLine(e.actor), actorStyle(), t, Qt::AlignRight);
    // Summary and action.
    const qreal middleRight = middleLeft + middle.width;
    qreal y = c.top();
    for (const QString &l : summaryLines(item, c.width())) {
        paintTextLine(p, QRectF(middleLeft, y, middle.width, line), l, summaryStyle(), t);
        y += line;
    }
    if (!e.action.isEmpty()) {
        const QString shown = e.action.toUpper();
        const QSize size = TagPainter::size(shown);
        // The tag stays below the first line even if the summary gave no lines, matching
        // topHeight, which counts at least one. Its width is cut to the summary's column.
        const QRectF tag(middleLeft, qMax(y, c.top() + line) + M::kTagGap,
                         qMin<qreal>(size.width(), middleRight - middleLeft), size.height());
        TagPainter::paint(p, tag, shown, toneTag(toneOf(e.action)), t);
    }
    if (!open)
        return;
    // Details below a line.
    y = c.top() + top + M::kDetailsGap;
    // The rule runs through the padding on both sides, up to the card's border.
    p.fillRect(QRectF(c.left() - RollMetrics::kPadX, y, c.width() + 2 * RollMetrics::kPadX, 1), t.line);
    y += 1 + M::kDetailsGap;
    const qreal valueLeft = c.left() + M::kLabelColumn + M::kGap;
    const int valueWidth = int(c.right() - valueLeft);
    const TextStyle valueStyle = detailValueStyle();
    const QFontMetrics valueMetrics(valueStyle.font());
    for (const auto &[label, value] : detailRows(e)) {
        const int labelH = lines().detailLabel;
        // Laid out once and used for both the height and the drawing of this value.
        const QStringList shown = valueLines(value, valueWidth);
        const int h = qMax(labelH, valueHeight(shown));
        paintTextLine(p, QRectF(c.left(), y, M::kLabelColumn, labelH), label.toUpper(), detailLabelStyle(), t);
        p.save();
        // Intersecting keeps the clip the painter already has, so a partly visible row cannot draw
        // outside it.
        p.setClipRect(QRectF(valueLeft, y, valueWidth, h), Qt::IntersectClip);
        p.setFont(valueStyle.font());
        p.setPen(valueStyle.resolve(t));
        // drawText takes the baseline, hence the ascent added to the top of each line.
        for (qsizetype i = 0; i < shown.size(); ++i)
            p.drawText(QPointF(valueLeft, y + i * valueMetrics.lineSpacing() + valueMetrics.ascent()), shown.at(i));
        p.restore();
        // The gap added after the last row is not part of detailsHeight; nothing is drawn after
        // it.
        y += h + M::kDetailGap;
    }
}

QString accessibleTextOf(const LogRowItem &item)
{
    const LogEntry &e = item.entry;
    QStringList parts;
    // Empty parts are left out, so an entry without a time or an action leaves no stray commas.
    for (const QString &s : {logClock(e.at), e.summary, e.action, e.actor.name, actorLine(e.actor)})
        if (!s.isEmpty())
            parts << s;
    QString text = parts.join(QStringLiteral(", "));
    // An open row reads its details too.
    if (item.open && e.hasMore())
        for (const auto &[label, value] : detailRows(e))
            text += QStringLiteral("; ") + label + QStringLiteral(": ") + value;
    return text;
}

// The header's four tiles in one row; where a tile that narrow would cut a
// word of its label, in two rows of two.
class HeaderTiles : public QWidget {
public:
    explicit HeaderTiles(const QList<StatTile *> &tiles, const QStringList &labels) : tiles_(tiles)
    {
        setObjectName(QStringLiteral("LogsHeader"));
        grid_ = new QGridLayout(this);
        grid_->setContentsMargins({});
        grid_->setSpacing(Space::s);
        const QFontMetricsF fm(T::label(ColorRole::ink2, StatTileMetrics::kLabelSize).font());
        qreal widest = 0;
        // The longest single word of all labels decides, since a label may wrap between words but
        // not inside one.
        for (const QString &label : labels)
            for (const QString &word : label.toUpper().split(QLatin1Char(' '), Qt::SkipEmptyParts))
                widest = std::max(widest, fm.horizontalAdvance(word));
        // The widest word plus padding and a one-pixel border on both sides, rounded up so that
        // the word is not cut by a fraction.
        leastTile_ = int(std::ceil(widest)) + 2 * (StatTileMetrics::kPad + 1);
        // Starts with all tiles in one row; the first resize corrects this if they do not fit.
        _place(int(tiles_.size()));
    }

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QWidget::resizeEvent(e);
        const int n = int(tiles_.size());
        // Four tiles with a least width of 100 need 400 plus three gaps to stay in one row; with
        // less they go two across. An odd number would put the larger half in the first row.
        const int across = n * leastTile_ + (n - 1) * Space::s <= e->size().width() ? n : (n + 1) / 2;
        // The grid is rebuilt only when the number across changes, not at each step of a resize.
        if (across != across_)
            _place(across);
    }

private:
    void _place(int across)
    {
        across_ = across;
        // This takes the tiles out of the grid but does not delete them; they are placed again
        // below.
        for (StatTile *t : tiles_)
            grid_->removeWidget(t);
        // Columns no longer used must lose their stretch, or after a change from four to two the
        // empty ones would still claim half the width.
        for (int c = 0; c < int(tiles_.size()); ++c)
            grid_->setColumnStretch(c, c < across ? 1 : 0);
        // Fills row by row: with two across, tile 3 goes to row 1, column 1.
        for (int i = 0; i < int(tiles_.size()); ++i)
            grid_->addWidget(tiles_[i], i / across, i % across);
    }

    QList<StatTile *> tiles_;
    QGridLayout *grid_;
    int leastTile_ = 0;
    int across_ = 0;
};

} // namespace

// LogRoll

LogRoll::LogRoll(QWidget *parent) : RollView(parent)
{
    setObjectName(QStringLiteral("LogList"));
    rows_ = new Roll<LogRowItem>({.key = [](const LogRowItem &r) { return r.key; },
                                  .text = [](const LogRowItem &r) { return accessibleTextOf(r); },
                                  .section = [](const LogRowItem &r) { return r.day; }});
    auto *painter = new RollPainter<LogRowItem>(
        *rows_, 0,
        [this](QPainter &p, const RollCell &cell, const LogRowItem &r) { paintRow(p, cell, r, chevronTurn(r)); },
        [this](const LogRowItem &r) {
            // The width inside padding and border. toggleRect computes it in the same way and has
            // to stay equal, or the summary would wrap differently there.
            const int content = viewport()->width() - 2 * (RollMetrics::kPadX + 1);
            int h = topHeight(r, content);
            if (isOpen(r))
                h += detailsHeight(r.entry, content);
            return h;
        });
    // paintRow draws its own chevron, level with the first line.
    painter->setShowsChevron(false);
    // A row's chevron turns after its record changed.
    painter->setStamp([this](const LogRowItem &r) { return QVariant(chevronTurn(r)); });
    painter->setKeepsRows(true);
    setRoll(rows_, painter);
    turn_ = new QVariantAnimation(this);
    turn_->setDuration(IlvChevron::kTurnMs);
    turn_->setEasingCurve(QEasingCurve::InOutCubic);
    // Each step of the animation repaints the viewport, and painting then asks chevronTurn for the
    // current angle.
    connect(turn_, &QVariantAnimation::valueChanged, viewport(), qOverload<>(&QWidget::update));
    connect(this, &RollView::recordActivated, this, [this](int record) {
        // With a mouse release only the row's top part toggles, so a click in the open details
        // does not close them. An activation without a release point, as from the keyboard,
        // toggles at once.
        if (releasedAt_ && !toggleRect(record).contains(*releasedAt_))
            return;
        toggle(record);
    });
}

void LogRoll::setEntries(const QList<LogEntry> &entries)
{
    // One moment for all labels, so a list built across midnight does not mix two meanings of
    // "Today".
    const QDateTime now = Clock::now();
    QList<LogRowItem> items;
    items.reserve(entries.size());
    int n = 0;
    QList<LogDay> days = groupByDay(entries);
    for (LogDay &day : days) {
        // Read before the loop below moves the entries out of the group. A group is made together
        // with its first entry, so first() has one to return.
        const QString label = day.date ? logDayLabel(day.entries.first().at, now) : logDayLabel(std::nullopt, now);
        // Keys are running numbers in the grouped order and start at 0 for each new list, so they
        // identify a row only within the current one.
        for (LogEntry &e : day.entries)
            items.push_back({QString::number(n++), label, std::move(e), false});
    }
    // A turn still running would otherwise be applied to whichever new row has the old row's key.
    turn_->stop();
    rows_->setRecords(std::move(items));
    scrollToTop();
}

void LogRoll::toggle(int record)
{
    // An index outside the list, or a row without details, leaves everything as it is.
    if (record < 0 || record >= rows_->recordCount())
        return;
    LogRowItem item = rows_->record(record);
    if (!item.entry.hasMore())
        return;
    item.open = !item.open;
    // Only one row turns at a time: if another is still turning, its chevron jumps to its end
    // position.
    turning_ = item.key;
    turn_->stop();
    turn_->setStartValue(item.open ? 0.0 : 1.0);
    turn_->setEndValue(item.open ? 1.0 : 0.0);
    turn_->start();
    // Replaced after the animation has started, so that a repaint finds the chevron at its old
    // angle and not already at its final one.
    rows_->replace(item);
}

// The turning row reports the animation's value between 0 and 1; the others report their resting
// position.
qreal LogRoll::chevronTurn(const LogRowItem &r) const
{
    if (r.key == turning_ && turn_->state() == QAbstractAnimation::Running)
        return turn_->currentValue().toReal();
    return r.open ? 1 : 0;
}

// The part of a row that answers a click: border, upper padding, the part above the details and
// half a padding more. It spans the whole width. Without a row rectangle the result is null and
// contains no point.
QRect LogRoll::toggleRect(int record) const
{
    const QRect row = recordRect(record);
    if (row.isNull())
        return {};
    const int content = viewport()->width() - 2 * (RollMetrics::kPadX + 1);
    const int h = 1 + RollMetrics::kPadY + topHeight(rows_->record(record), content) + RollMetrics::kPadY / 2;
    return {row.left(), row.top(), row.width(), h};
}

void LogRoll::mouseReleaseEvent(QMouseEvent *e)
{
    // Set before the base class handles the release, so that a recordActivated sent from there can
    // test the point, and cleared afterwards so that a later keyboard activation is not judged by
    // it.
    releasedAt_ = e->position().toPoint();
    RollView::mouseReleaseEvent(e);
    releasedAt_.reset();
}

// LogsPage

LogsPage::LogsPage(QWidget *parent) : Page(QStringLiteral("Logs"), parent)
{
    setObjectName(QStringLiteral("LogsPage"));
    auto *bl = new QVBoxLayout(body());
    bl->setContentsMargins({});
    bl->setSpacing(0);
    pane_ = new LoadPane;
    bl->addWidget(pane_, 1);

    // The content: a centred column at most 900 wide.
    auto *outer = new QWidget;
    auto *ol = new QHBoxLayout(outer);
    ol->setContentsMargins(Space::l, Space::l, Space::l, 0);
    auto *content = new QWidget;
    content->setMaximumWidth(900);
    ol->addStretch(1);
    // The huge stretch gives the column practically the whole width until it reaches 900; beyond
    // that the two equal stretches share the rest and centre it.
    ol->addWidget(content, 100000);
    ol->addStretch(1);
    pane_->setContent(outer);
    auto *cl = new QVBoxLayout(content);
    cl->setContentsMargins({});
    cl->setSpacing(0);

    // The order matters: _redraw sets the tiles by index, total first and latest last.
    const QStringList labels{QStringLiteral("total entries"), QStringLiteral("by institute"),
                             QStringLiteral("by staff"), QStringLiteral("latest")};
    // The list is still empty when the first tile is made, so only that one is highlighted.
    for (const QString &label : labels)
        headerTiles_ << new StatTile(QStringLiteral("0"), label, {.highlighted = headerTiles_.isEmpty()});
    headerTiles_.back()->setObjectName(QStringLiteral("Latest"));
    cl->addWidget(new HeaderTiles(headerTiles_, labels));
    cl->addSpacing(Space::m);

    auto *strip = new SideStrip;
    strip->setObjectName(QStringLiteral("ClassTabs"));
    strip_ = strip;
    auto *tabsHost = new RoleBox(QAccessible::PageTabList);
    tabsHost->setAccessibleName(QStringLiteral("Log classes"));
    tabsLayout_ = new QHBoxLayout(tabsHost);
    tabsLayout_->setContentsMargins({});
    tabsLayout_->setSpacing(0);
    // The trailing stretch keeps the tabs to the left; _redraw inserts them in front of it.
    tabsLayout_->addStretch(1);
    strip->setWidget(tabsHost);
    // Comes after setWidget, since QScrollArea turns background filling on for the widget it is
    // given.
    tabsHost->setAutoFillBackground(false);
    strip->setFixedHeight(kClassTab.height);
    cl->addWidget(strip);
    cl->addWidget(new Rule(ColorRole::line));

    auto *stackHost = new QWidget;
    // Shows either the list or the message for an empty class; _showClass picks which.
    listStack_ = new QStackedLayout(stackHost);
    list_ = new LogRoll;
    list_->setAccessibleName(title());
    list_->setViewportMargins(0, 4, 0, 24);
    listStack_->addWidget(list_);
    empty_ = new QWidget;
    empty_->setObjectName(QStringLiteral("LogEmpty"));
    auto *el = new QVBoxLayout(empty_);
    el->setContentsMargins(24, 40, 24, 40);
    el->setSpacing(Space::sm);
    el->addStretch(1);
    emptyIcon_ = new IlvIcon(Icon::circle, 28, ColorRole::muted);
    el->addWidget(emptyIcon_, 0, Qt::AlignHCenter);
    emptyTitle_ = new TextLabel(QString(), T::title(ColorRole::ink2));
    emptyTitle_->setObjectName(QStringLiteral("LogEmptyTitle"));
    emptyTitle_->setAlignment(Qt::AlignHCenter);
    el->addWidget(emptyTitle_);
    emptyDesc_ = new TextLabel(QString(), T::small(ColorRole::muted));
    emptyDesc_->setObjectName(QStringLiteral("LogEmptyDesc"));
    emptyDesc_->setAlignment(Qt::AlignHCenter);
    el->addWidget(emptyDesc_);
    // One part of the spare height above and two below place the message a third of the way down.
    el->addStretch(2);
    listStack_->addWidget(empty_);
    cl->addWidget(stackHost, 1);

    // Started last because the end of the load calls _redraw, which needs all the widgets above.
    // The _redraw that follows shows the loading state while no answer is there.
    ilv::within(this).run(_load(), [](Outcome<void>) {});
    _redraw();
}

LogsPage::~LogsPage() = default;

QCoro::Task<> LogsPage::_load()
{
    Outcome<LogsData> r = co_await ilv::run(this, [this] { return lookup<LogsService>(this).load(); });
    if (r.ok()) {
        data_ = std::move(r.value());
        error_.reset();
    } else {
        // Data from an earlier load is kept, and _redraw prefers it to the error, so a failed
        // reload leaves the log on screen.
        error_ = r.message(kLoadFailed);
    }
    _redraw();
}

void LogsPage::_redraw()
{
    // Data wins over an error, and an error over the loading state.
    if (data_)
        pane_->showContent();
    else if (error_)
        pane_->showFailure(*error_);
    else
        pane_->showLoading();
    if (!data_)
        return;
    const LogsData &d = *data_;
    headerTiles_[0]->setValue(QString::number(d.total));
    headerTiles_[1]->setValue(QString::number(d.byInstitute));
    headerTiles_[2]->setValue(QString::number(d.byStaff));
    // The age is computed at this moment and stays as it is until the next redraw.
    headerTiles_[3]->setValue(logAgo(d.latest, Clock::now()));

    // A reload makes the tabs anew: the focused one is found again by its class.
    KeepPlace keep(nullptr, strip_->widget());
    // Deleted only after keep has been made, as it needs the old tabs to know which had the focus.
    // The list is cleared too, since _showClass walks it and must not meet deleted tabs.
    qDeleteAll(tabs_);
    tabs_.clear();
    for (const LogClass &c : logClasses) {
        const QString key = c.key.toString();
        // One class's tab: the label upper-cased and its count in a badge.
        auto *tab = new Chip(c.label.toString().toUpper(), kClassTab, Chip::Choice::tab);
        tab->setObjectName(QStringLiteral("ClassTab"));
        tab->setProperty("classKey", key);
        tab->setCount(d.countFor(key));
        // Reads the count back from the tab, so setCount has to come first.
        tab->setAccessibleDescription(plural(*tab->count(), QStringLiteral("entry"), QStringLiteral("entries")));
        setPlaceKey(tab, QStringLiteral("logs/class:") + key);
        connect(tab, &QAbstractButton::clicked, this, [this, key] { select(key); });
        // The last item is the stretch, so inserting before it keeps the tabs in the order of
        // logClasses.
        tabsLayout_->insertWidget(tabsLayout_->count() - 1, tab);
        // A child added to a parent already on screen starts hidden; this makes it visible before
        // focus and scroll position are settled.
        tab->show();
        tabs_ << tab;
    }
    orderTabsByLayout(strip_->widget()); // between the header and the list, made before them
    _showClass();
}

void LogsPage::select(const QString &key)
{
    // _showClass needs data_, so a choice before the first load is ignored. Choosing the current
    // class again is ignored too, because refilling the list would close its open rows and scroll
    // it to the top.
    if (!data_ || key == current_)
        return;
    current_ = key;
    _showClass();
}

void LogsPage::_showClass()
{
    for (Chip *tab : std::as_const(tabs_)) {
        const bool current = tab->property("classKey").toString() == current_;
        tab->setSelected(current);
        if (current)
            strip_->keepInView(tab);
    }
    // Stays null if current_ matches no class; the page then shows an empty list, as there is no
    // label or icon for the message.
    const LogClass *shown = nullptr;
    for (const LogClass &c : logClasses)
        if (c.key == current_)
            shown = &c;
    const QList<LogEntry> entries = data_->rowsFor(current_);
    if (entries.isEmpty() && shown) {
        emptyIcon_->setIcon(logCategoryIcon(shown->icon.toString()));
        emptyTitle_->setText(QStringLiteral("Nothing logged under ") + shown->label.toString().toLower() +
                             QStringLiteral(" yet"));
        emptyDesc_->setText(shown->description.toString());
        // The hidden list is emptied as well, so it does not hold on to the rows of the class
        // shown before.
        list_->setEntries({});
        listStack_->setCurrentWidget(empty_);
        return;
    }
    list_->setEntries(entries);
    listStack_->setCurrentWidget(list_);
}

} // namespace ilv
