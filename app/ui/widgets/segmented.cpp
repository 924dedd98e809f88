/*
 * Shows a row of equal segments of which at most one is current, announced as radio buttons or,
 * after presentAsTabs, as tabs. A click only emits picked with the segment's index; the highlight
 * moves when setCurrent is called. The control filters its segments' key presses so that Left and
 * Right move the focus between them.
 */
#include "ui/widgets/segmented.h"

#include "ui/widgets/accessible.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

namespace ilv {

namespace {

class Segment : public Tappable {
public:
    Segment(const QString &label, const SegmentedStyle &style, QWidget *parent) : Tappable(parent), style_(style)
    {
        setText(label.toUpper());
        const QFontMetricsF fm(font_());
        setFixedHeight(qCeil(fm.height()) + 2 * style_.padY + 2);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setCurrent(bool on, bool tab)
    {
        // The accessible state is written before the early return below, so it is set even when
        // the highlight stays the same. The constructor's first call and the switch to tabs both
        // depend on this.
        if (tab)
            setSelectedState(on);
        else
            a11y::setChecked(this, on);
        if (current_ == on)
            return;
        current_ = on;
        update();
    }
    // The 16 spare pixels exceed the 8 that painting keeps free, so a label is not elided at its
    // preferred width.
    QSize sizeHint() const override { return {qCeil(QFontMetricsF(font_()).horizontalAdvance(text())) + 16, height()}; }
    QSize minimumSizeHint() const override { return {24, height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrandTokens &b = BrandContext::brand(this);
        QPainter p(this);
        paintBox(p, rect(), style_.radius, current_ ? b.accent : b.color(style_.idleFill),
                 current_ ? b.accent : b.line);
        const QFont f = font_();
        p.setFont(f);
        p.setPen(current_ ? b.onAccent : b.color(style_.idleText));
        p.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignCenter | Qt::TextSingleLine,
                   QFontMetrics(f).elidedText(text(), Qt::ElideRight, width() - 8));
        paintFocusRing(p, rect(), style_.radius);
    }

private:
    QFont font_() const { return T::label(style_.idleText, style_.textSize).font(); }

    SegmentedStyle style_;
    bool current_ = false;
};

} // namespace

SegmentedControl::SegmentedControl(const QStringList &labels, const SegmentedStyle &style, QWidget *parent)
    : QWidget(parent), style_(style)
{
    // A single choice: its segments are radio buttons, one of them checked.
    a11y::setContainerRole(this, QAccessible::Grouping);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins({});
    row->setSpacing(style_.gap);
    for (const QString &label : labels) {
        auto *s = new Segment(label, style_, this);
        // Taken before the append, so it equals the position this segment is about to get.
        const int index = int(segments_.size());
        connect(s, &QAbstractButton::clicked, this, [this, index] { Q_EMIT picked(index); });
        s->installEventFilter(this);
        row->addWidget(s, 1);
        segments_.append(s);
    }
    setCurrent(-1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SegmentedControl::setCurrent(int index)
{
    // An index outside the row becomes -1, which leaves no segment current.
    current_ = index >= 0 && index < count() ? index : -1;
    for (int i = 0; i < count(); ++i)
        static_cast<Segment *>(segments_[i])->setCurrent(i == current_, tabs_);
}

void SegmentedControl::presentAsTabs()
{
    tabs_ = true;
    a11y::setContainerRole(this, QAccessible::PageTabList);
    // Applies the same choice again, now that tabs_ sends it through the tab form of the state.
    setCurrent(current_);
}

bool SegmentedControl::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        const int at = int(segments_.indexOf(static_cast<Tappable *>(watched)));
        if (at >= 0 && (key == Qt::Key_Left || key == Qt::Key_Right)) {
            // Along the row, stopping at its ends.
            const int to = qBound(0, key == Qt::Key_Left ? at - 1 : at + 1, count() - 1);
            // Only the focus moves, not the choice. With three segments, Right on index 2 is
            // bounded back to 2, and the key is still consumed there, so it does not reach a
            // parent that might scroll.
            segments_[to]->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace ilv
