/*
 * Lets the user choose one string from a list on a bottom sheet, and provides a form field and a
 * filter pill that open it. A click runs _open(), pickSheet() builds the rows through
 * pickContent(), and the clicked row closes the sheet with its value, which runForPlace() brings
 * back to the control. The control then emits changed() without storing the value, so its owner
 * has to call setValue() for the new choice to show. An empty string means nothing is chosen,
 * which differs from the missing answer of a dismissed sheet.
 */
#include "ui/widgets/pickers.h"

#include "core/async.h"
#include "theme/spacing.h"
#include "ui/widgets/common.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/keep_place.h"
#include "ui/widgets/lazy_area.h"
#include "ui/widgets/overlays.h"
#include "ui/widgets/text_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace ilv {

namespace {

// A value without a label is shown as it is.
QString shown(const QString &value, const Labels &labels) { return labels.value(value, value); }

// One row of the pick sheet. `dimmed` rows (the others of a titled sheet)
// are in ink2.
class PickRow : public Tappable {
public:
    PickRow(const QString &value, const QString &text, bool current, bool dimmed)
        : value_(value), current_(current), dimmed_(dimmed)
    {
        setText(text);
        setSelectedState(current, QAccessible::ListItem);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The row answers its value and not its label, so the "Any" row answers an empty string.
        connect(this, &QAbstractButton::clicked, this, [this] { closeOverlay(this, value_); });
    }
    QSize sizeHint() const override
    {
        // The height depends on the font and padding alone, never on the text; pickContent()
        // relies on this when it measures one row for the whole list.
        return {200, lineHeightOf(T::body(ColorRole::ink)) + 2 * PickSheetMetrics::kPadY};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const BrandTokens &b = BrandContext::brand(this);
        if (hovered() || isDown()) {
            QColor h = b.ink;
            h.setAlphaF(isDown() ? 0.07 : 0.04);
            p.fillRect(rect(), h);
        }
        using M = PickSheetMetrics;
        // Only the current row gives up room for the tick; the text of the others runs to the
        // right padding.
        const qreal right = current_ ? M::kPadX + M::kTick + M::kTickGap : M::kPadX;
        paintTextLine(p, QRectF(M::kPadX, 0, width() - M::kPadX - right, height()), text(),
                      T::body(dimmed_ ? ColorRole::ink2 : ColorRole::ink), b);
        if (current_)
            paintIcon(p, Icon::tick,
                      QRectF(width() - M::kPadX - M::kTick, (height() - M::kTick) / 2.0, M::kTick, M::kTick), b.ink);
        paintFocusRing(p, QRectF(rect()).adjusted(2, 1, -2, -1), Radius::control);
    }

private:
    QString value_;
    bool current_;
    bool dimmed_;
};

// The sheet's rows, as tall as they are and scrolling beyond the sheet. Only
// the rows near the visible part are made, so a list of thousands opens at
// once; the current row is made from the start and scrolled to on opening.
class PickList : public FitScroll {
public:
    PickList(QWidget *rows, LazyColumn *column, int current) : FitScroll(rows), column_(column), current_(current)
    {
        // Rows join the Tab order in the list's order, wherever they are made.
        connect(column, &LazyArea::madeChanged, this, [this] {
            const QList<QWidget *> made = column_->madeItems();
            // Links each made row to the one before it: with rows 4, 5 and 6 made, 4 leads to 5
            // and 5 to 6. Fewer than two rows leave nothing to link.
            for (qsizetype i = 1; i < made.size(); ++i)
                setTabOrder(made[i - 1], made[i]);
        });
    }

protected:
    void showEvent(QShowEvent *e) override
    {
        FitScroll::showEvent(e);
        // A negative index means the current value is not among the rows. The flag limits the
        // scrolling to the first showing, so a later show event does not undo the user's own
        // scrolling.
        if (current_ < 0 || scrolled_)
            return;
        scrolled_ = true;
        // Once the sheet has its size.
        QTimer::singleShot(0, this, [this] {
            // The margin of one row height keeps a neighbour of the current row in view, which
            // shows that the list goes on.
            if (QWidget *row = column_->madeItem(current_))
                ensureWidgetVisible(row, 0, row->height());
        });
    }

private:
    LazyColumn *column_;
    int current_;
    bool scrolled_ = false;
};

// The sheet's content: the title when there is one, then the rows; the focus
// starts on the current row.
QWidget *pickContent(const Labels &labels, const QStringList &options, const QString &title, const QString &current,
                     bool includeAny)
{
    const bool titled = !title.isEmpty();
    // The two lists run in parallel: index i is the same row in both, and is also the index the
    // column uses.
    QStringList values;
    QStringList texts;
    values.reserve(options.size() + 1);
    texts.reserve(options.size() + 1);
    if (includeAny) {
        // "Any" takes index 0 and moves the options up by one: options a and b become "", a, b, so
        // a current value of b has index 2, and an empty one has index 0 and ticks "Any".
        values << QString();
        texts << QStringLiteral("Any");
    }
    for (const QString &o : options) {
        values << o;
        texts << shown(o, labels);
    }
    // -1 when the current value is not listed; then no row is ticked, scrolled to or given the
    // focus.
    const int currentIndex = int(values.indexOf(current));
    auto *column = new LazyColumn(0);
    // A temporary row, made only to be measured and gone at the end of the statement.
    const int rowHeight = PickRow(QString(), QString(), false, false).sizeHint().height();
    // The lists are captured by value because rows are still being made after this function has
    // returned.
    column->setItems(
        int(values.size()), [rowHeight](int, int) { return rowHeight; },
        [values, texts, current, titled](int i) -> QWidget * {
            const bool isCurrent = values.at(i) == current;
            return new PickRow(values.at(i), texts.at(i), isCurrent, titled && !isCurrent);
        });
    column->setPinned(currentIndex);
    auto *rows = new QWidget;
    auto *rl = new QVBoxLayout(rows);
    rl->setContentsMargins(0, titled ? 0 : PickSheetMetrics::kTopGap, 0, PickSheetMetrics::kTopGap);
    rl->setSpacing(0);
    rl->addWidget(column);
    // Takes up spare height, so a short list stays at the top.
    rl->addStretch();
    QWidget *box = new PickList(rows, column, currentIndex);
    if (titled) {
        auto *list = box;
        box = new QWidget;
        auto *l = new QVBoxLayout(box);
        l->setContentsMargins({});
        l->setSpacing(0);
        l->addWidget(sheetTitle(title));
        // A titled sheet without rows shows its title alone. Deleting the list takes the rows and
        // the column with it, so `column` must not be used after this when `values` is empty;
        // currentIndex is -1 in that case, which keeps the connection below from being made.
        if (!values.isEmpty())
            l->addWidget(list);
        else
            delete list;
    }
    box->setObjectName(QStringLiteral("PickSheet"));
    // The current row is made once the sheet shows, before it takes the focus.
    if (currentIndex >= 0)
        QObject::connect(column, &LazyArea::madeChanged, box, [box, column, currentIndex] {
            // Looked up again at each change, so the proxy points to the row that exists now. As
            // `box` is the context, the connection ends with it.
            if (QWidget *row = column->madeItem(currentIndex))
                box->setFocusProxy(row);
        });
    return box;
}

QCoro::Task<std::optional<QString>> answerOf(QWidget *from, QWidget *content)
{
    auto answer = showSheet(from, content);
    const std::optional<QVariant> picked = co_await std::move(answer);
    // None is a dismissed sheet; an empty string is a real answer and is passed on.
    if (!picked)
        co_return std::nullopt;
    co_return picked->toString();
}

} // namespace

QCoro::Task<std::optional<QString>> pickSheet(QWidget *from, Labels labels, QStringList options, QString title,
                                              QString current, bool includeAny)
{
    return answerOf(from, pickContent(labels, options, title, current, includeAny));
}

QCoro::Task<std::optional<QString>> pickSheet(QWidget *from, QStringList options, Labels labels, QString current)
{
    // Without a title no row is dimmed, and there is no "Any" row.
    return answerOf(from, pickContent(labels, options, {}, current, false));
}

// PickField

PickField::PickField(const Options &options, const PickFieldStyle &style, QWidget *parent)
    : Tappable(parent), style_(style), value_(options.value), options_(options.options), labels_(options.labels),
      hint_(options.hint), sheet_(options.sheet), namedByText_(options.namedByText), name_(options.name)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // With PickSheet::none a click opens nothing here, and the owner can connect clicked() to its
    // own handling.
    if (sheet_ != PickSheet::none)
        connect(this, &QAbstractButton::clicked, this, &PickField::_open);
    _refresh();
}

// Only shows the value; changed() is kept for choices made on the sheet.
void PickField::setValue(const QString &value)
{
    value_ = value;
    _refresh();
}

// No refresh is needed: the shown text comes from the value, labels and hint, and the options are
// read when the sheet is next opened.
void PickField::setOptions(const QStringList &options) { options_ = options; }

void PickField::setLabels(const Labels &labels)
{
    labels_ = labels;
    _refresh();
}

void PickField::setHint(const QString &hint)
{
    hint_ = hint;
    _refresh();
}

QString PickField::shownText() const { return value_.isEmpty() ? hint_ : shown(value_, labels_); }

void PickField::_refresh()
{
    // The shown text describes the value; the name is left to the Field
    // that labels the field, unless it has one.
    if (!name_.isEmpty())
        setText(name_);
    else if (namedByText_)
        setText(shownText());
    else
        QAbstractButton::setText(shownText());
    setAccessibleDescription(shownText());
    updateGeometry();
    update();
}

QSize PickField::sizeHint() const
{
    const PickFieldStyle &s = style_;
    int width = s.width;
    // A width of zero or less in the style means as wide as the content: the text rounded up to
    // whole pixels, the paddings, and the icons that are present with their gaps.
    if (width <= 0) {
        const TextStyle &t = value_.isEmpty() ? s.hint : s.text;
        width = int(std::ceil(lineAdvance(QFontMetricsF(t.font()), shownText()))) + s.padLeft + s.padRight;
        if (s.lead)
            width += s.leadSize + s.leadGap;
        if (s.chevron > 0)
            width += s.chevron + s.chevronGap;
    }
    int height = s.height;
    if (height <= 0) {
        const QFontMetricsF fm(s.text.font());
        // The taller of the style's line and the font's own height, plus padding and a 1-px border
        // above and below. With size 14, line height 1.5, a font height of 17 and padY 10 this is
        // 21 + 2 * 11 = 43.
        height = int(std::ceil(qMax<qreal>(s.text.size * s.text.lineHeight, fm.height()))) + 2 * (s.padY + 1);
    }
    return {width, height};
}

// A layout may narrow the field down to the style's minimum, but the height stays that of the size
// hint.
QSize PickField::minimumSizeHint() const { return {style_.minWidth, sizeHint().height()}; }

void PickField::_open()
{
    // The titled sheet uses the hint as its title. Neither form offers "Any", so the field can't
    // be cleared from the sheet unless the options hold an empty string.
    auto sheet = sheet_ == PickSheet::titled ? pickSheet(this, labels_, options_, hint_, value_, false)
                                             : pickSheet(this, options_, labels_, value_);
    // A field its screen rebuilt while the sheet was open passes the answer
    // to the one now in its place.
    runForPlace(this, std::move(sheet), [](QWidget *now, Outcome<std::optional<QString>> r) {
        // The cast gives null when there is no widget or one of another kind in the place, and the
        // answer is then dropped. The last test asks whether there is an answer at all, so an
        // empty string still passes.
        auto *field = qobject_cast<PickField *>(now);
        if (field && r.ok() && r.value())
            Q_EMIT field->changed(*r.value());
    });
}

void PickField::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BrandTokens &b = BrandContext::brand(this);
    const PickFieldStyle &s = style_;
    if (!isEnabled())
        p.setOpacity(0.5);
    // Focus shows in one of two ways: a style with a focusBorder gets a thicker border in ink, any
    // other gets the ring drawn at the end.
    const bool ring = s.focusBorder <= 0;
    const bool focus = !ring && showsFocus();
    paintBox(p, rect(), s.radius, b.color(s.fill), focus ? b.ink : b.line, focus ? s.focusBorder : 1);
    qreal left = s.padLeft;
    if (s.lead) {
        paintIcon(p, *s.lead, QRectF(left, (height() - s.leadSize) / 2.0, s.leadSize, s.leadSize), b.muted);
        left += s.leadSize + s.leadGap;
    }
    // Moves leftwards as parts are placed: at width 200 with padRight 12, chevron 16 and gap 8,
    // the icon starts at 172 and the text ends at 164.
    qreal right = width() - s.padRight;
    if (s.chevron > 0) {
        right -= s.chevron;
        paintIcon(p, Icon::chevronDown, QRectF(right, (height() - s.chevron) / 2.0, s.chevron, s.chevron), b.muted);
        right -= s.chevronGap;
    }
    paintTextLine(p, QRectF(left, 0, right - left, height()), shownText(), value_.isEmpty() ? s.hint : s.text, b);
    // Full opacity again before the ring, so the dimming of a disabled field covers only its box,
    // icons and text.
    p.setOpacity(1);
    if (ring)
        paintFocusRing(p, rect(), s.radius);
}

// FilterPill

FilterPill::FilterPill(const QString &title, const Options &options, QWidget *parent)
    : Tappable(parent), title_(title), value_(options.value), options_(options.options), labels_(options.labels),
      textSize_(options.textSize), unsetText_(options.unsetText)
{
    // Maximum keeps a layout from stretching the pill beyond its size hint, while still letting it
    // shrink.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &FilterPill::_open);
    _refresh();
}

void FilterPill::setValue(const QString &value)
{
    value_ = value;
    _refresh();
}

void FilterPill::setOptions(const QStringList &options) { options_ = options; }

void FilterPill::setLabels(const Labels &labels)
{
    labels_ = labels;
    _refresh();
}

QString FilterPill::shownText() const { return (value_.isEmpty() ? title_ : shown(value_, labels_)).toUpper(); }

void FilterPill::_refresh()
{
    setText(shownText());
    // Chosen, the pill shows its value: the title says what it filters.
    setAccessibleDescription(value_.isEmpty() ? QString() : title_);
    // Any non-empty value counts as selected, whether or not it is among the options.
    setSelectedState(!value_.isEmpty(), QAccessible::Button);
    updateGeometry();
    update();
}

QSize FilterPill::sizeHint() const
{
    using M = FilterPillMetrics;
    const TextStyle s = T::label(unsetText_, textSize_);
    const QFontMetricsF fm(s.font());
    const int text = int(std::ceil(lineAdvance(fm, shownText())));
    // Padding and a 1-px border on both sides, then text, gap and chevron; paintEvent() divides
    // the width the same way, so at this width the text gets exactly its measured room.
    return {text + M::kChevronGap + M::kChevron + 2 * (M::kPadX + 1), heightFor(textSize_)};
}

int FilterPill::heightFor(double textSize)
{
    using M = FilterPillMetrics;
    const TextStyle s = T::label(ColorRole::ink2, textSize);
    // The taller of the text line and the chevron, plus padding and border on both sides: a line
    // of 12 * 1.5 = 18 over a chevron of 16 with kPadY 6 gives 18 + 2 * 7 = 32.
    return int(std::ceil(qMax<qreal>(s.size * s.lineHeight, M::kChevron))) + 2 * (M::kPadY + 1);
}

// Long pills may shrink to 60, while one whose hint is 45 keeps its 45.
QSize FilterPill::minimumSizeHint() const { return {qMin(sizeHint().width(), 60), sizeHint().height()}; }

void FilterPill::_open()
{
    // The last argument adds the "Any" row, through which the user clears the filter.
    auto sheet = pickSheet(this, labels_, options_, title_, value_, true);
    runForPlace(this, std::move(sheet), [](QWidget *now, Outcome<std::optional<QString>> r) {
        auto *pill = qobject_cast<FilterPill *>(now);
        // A dismissed sheet ends here and changes nothing; "Any" goes on and emits changed() with
        // an empty string.
        if (!pill || !r.ok() || !r.value())
            return;
        const QString v = *r.value();
        // A handler of changed() may delete the pill, for example by rebuilding the row of
        // filters. The guarded pointer is then null and afterPick() is left out; otherwise it
        // comes after changed().
        QPointer<FilterPill> self(pill);
        Q_EMIT pill->changed(v);
        if (self)
            Q_EMIT self->afterPick();
    });
}

void FilterPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const BrandTokens &b = BrandContext::brand(this);
    using M = FilterPillMetrics;
    // The same test as in _refresh(), so the accent fill and the selected state told to assistive
    // technology agree.
    const bool on = !value_.isEmpty();
    paintBox(p, rect(), M::kRadius, on ? b.accent : b.surface, on ? b.accent : b.line);
    const qreal left = M::kPadX + 1;
    const qreal chevronX = width() - left - M::kChevron;
    paintTextLine(p, QRectF(left, 0, chevronX - M::kChevronGap - left, height()), shownText(),
                  T::label(on ? ColorRole::onAccent : unsetText_, textSize_), b);
    paintIcon(p, Icon::chevronDown, QRectF(chevronX, (height() - M::kChevron) / 2.0, M::kChevron, M::kChevron),
              on ? b.onAccent : b.muted);
    paintFocusRing(p, QRectF(rect()).adjusted(-0.5, -0.5, 0.5, 0.5), M::kRadius);
}

} // namespace ilv
