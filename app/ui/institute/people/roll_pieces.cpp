/*
 * Builds the frame that a roll page fills in: a title bar action, a stack that shows either the
 * rows or a centred failure, and a header that scrolls with the rows. The constructor creates the
 * widgets once; subclasses then add tiles and pills, set the tab order and the refresh action, and
 * report each change through showState(). That one call decides which side of the stack shows and
 * which callout carries the error. An action's failure takes a separate path, through
 * showActionError() to a slot below the stack, and stays until it is set again.
 */
#include "ui/institute/people/roll_pieces.h"

#include "theme/spacing.h"
#include "ui/institute/academic/academic_pieces.h"
#include "ui/widgets/announce.h"
#include "ui/widgets/common.h"
#include "ui/widgets/error_slot.h"
#include "ui/widgets/figure_grid.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/fields.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/refresh.h"
#include "ui/widgets/roll_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ilv {

namespace {

constexpr int kColumn = 760; // the widest the rows grow
constexpr int kSide = 16;    // least room either side of the rows
constexpr int kPartGap = 16;
constexpr int kLabelGap = 10;

TextStyle actionStyle() { return T::label(ColorRole::ink, TextSize::meta); }

} // namespace

// TextAction

TextAction::TextAction(const QString &text, QWidget *parent) : Tappable(parent)
{
    setText(text);
    setFont(actionStyle().font());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TextAction::sizeHint() const
{
    const QFontMetricsF fm(actionStyle().font());
    // The width is rounded up so that a fraction of a pixel does not cut the text, and the 16 px
    // added leave 8 on either side of the centred line.
    return {int(std::ceil(fm.horizontalAdvance(text()))) + 16, 36};
}

void TextAction::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BrandTokens &t = BrandContext::brand(this);
    // Pressed wins over hovered: the wash is ink at 8 % while down and at 4 % under the pointer.
    // It is inset 4 px at top and bottom, so 28 of the 36 px are tinted.
    if (hovered() || isDown()) {
        QColor wash = t.ink;
        wash.setAlphaF(isDown() ? 0.08 : 0.04);
        paintBox(p, QRectF(rect()).adjusted(1, 4, -1, -4), Radius::control, wash, Qt::transparent);
    }
    paintTextLine(p, QRectF(rect()), text(), actionStyle(), t, Qt::AlignHCenter);
    if (showsFocus())
        paintFocusRing(p, QRectF(rect()).adjusted(1, 4, -1, -4), Radius::control);
}

// countGrid

FigureGrid *countGrid(const QList<StatTile *> &tiles, int wide, int threshold)
{
    // The list is built anew from the iterators because a QList of StatTile pointers does not
    // convert to one of QWidget pointers.
    auto *grid = new FigureGrid(QList<QWidget *>(tiles.begin(), tiles.end()), {.wide = wide,
                                                                               .narrow = 2,
                                                                               .breakAt = threshold,
                                                                               .aspect = 2.2,
                                                                               .whole = true,
                                                                               .hintWidth = 600,
                                                                               .minWidth = 160});
    grid->setObjectName(QStringLiteral("CountGrid"));
    return grid;
}

// RollPage

namespace {

// The header above the rows: its height follows its width.
class RollHeader : public QWidget {
public:
    RollHeader()
    {
        setObjectName(QStringLiteral("RollHeader"));
        setAccessibleName(QStringLiteral("Search and filters"));
        setAttribute(Qt::WA_TranslucentBackground);
    }
};

// Keeps the rows in a centred column as the view's width changes.
class ColumnKeeper : public QObject {
public:
    // The view is the parent, so the keeper is freed with it and view_ stays valid for as long as
    // events arrive.
    explicit ColumnKeeper(RollView *view) : QObject(view), view_(view) { view->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == view_ && e->type() == QEvent::Resize) {
            const int w = static_cast<QResizeEvent *>(e)->size().width();
            // Half the room beyond 760 px goes to each side, but at least 16: a view 1000 px wide
            // gets margins of 120, one of 780 gets 16 rather than 10.
            const int side = std::max(kSide, (w - kColumn) / 2);
            view_->setViewportMargins(side, 0, side, 0);
        }
        // False lets the view go on to handle the resize itself.
        return false;
    }

private:
    RollView *view_;
};

} // namespace

RollPage::RollPage(const QString &title, const QString &searchHint, QWidget *parent) : Page(title, parent)
{
    add_ = new TextAction(QStringLiteral("+ ADD"));
    titleBar()->addAction(add_);

    bodyLayout_ = new QVBoxLayout(body());
    bodyLayout_->setContentsMargins({});
    bodyLayout_->setSpacing(0);
    stack_ = new QStackedWidget;
    // The stretch gives the stack the spare height, so the error slot below takes just what it
    // needs.
    bodyLayout_->addWidget(stack_, 1);
    actionError_ = new ErrorSlot;
    actionError_->setCalloutName(QStringLiteral("RollActionError"));
    actionError_->setContentsMargins(Space::m, Space::s, Space::m, 0);
    bodyLayout_->addWidget(actionError_);

    view_ = new RollView;
    view_->setObjectName(QStringLiteral("Roll"));
    view_->setAccessibleName(title);
    new ColumnKeeper(view_);
    // A stacked widget shows the first page added to it, so the page opens on the rows and not on
    // the failure.
    stack_->addWidget(view_);

    failure_ = new QWidget;
    failure_->setObjectName(QStringLiteral("RollFailure"));
    auto *fl = new QVBoxLayout(failure_);
    fl->setContentsMargins(Space::margins(Space::xxl));
    // This stretch and the one after the callout keep it in the middle of the page's height.
    fl->addStretch(1);
    failureCallout_ = Callout::failure(QString());
    addCentred(fl, failureCallout_, kColumn);
    fl->addStretch(1);
    stack_->addWidget(failure_);

    auto *header = new RollHeader;
    auto *hl = new QVBoxLayout(header);
    hl->setContentsMargins(0, Space::ml, 0, Space::sm);
    hl->setSpacing(0);

    rollPart_ = new QWidget;
    rollLayout_ = new QVBoxLayout(rollPart_);
    rollLayout_->setContentsMargins(0, 0, 0, kPartGap);
    rollLayout_->setSpacing(kLabelGap);
    rollLayout_->addWidget(new SectionLabel(QStringLiteral("Roll")));
    // Hidden until showState() reports a loaded roll, so tiles without counts are not shown during
    // the first load.
    rollPart_->hide();
    hl->addWidget(rollPart_);

    hl->addWidget(new SectionLabel(QStringLiteral("Find")));
    hl->addSpacing(kLabelGap);
    search_ = new Input(searchHint);
    search_->setObjectName(QStringLiteral("RollSearch"));
    search_->setAccessibleName(searchHint);
    search_->setLeadIcon(Icon::search);
    hl->addWidget(search_);
    hl->addSpacing(Space::s);
    pills_ = new QWidget;
    pills_->setObjectName(QStringLiteral("RollFilters"));
    // The layout installs itself on pills_; addPill() reaches it again through pills_->layout().
    new FlowLayout(pills_, 6);
    hl->addWidget(pills_);

    errorCallout_ = Callout::failure(QString());
    errorCallout_->setObjectName(QStringLiteral("RollError"));
    // A failed reload above the rows is told, not scrolled to: the rows stay
    // where the user was. An action's failure shows beside the bar instead.
    markAlert(errorCallout_, Reveal::No);
    errorCallout_->hide();
    hl->addSpacing(Space::m);
    hl->addWidget(errorCallout_);

    hl->addSpacing(kPartGap);
    countLine_ = new QHBoxLayout;
    countLine_->setContentsMargins({});
    countLine_->setSpacing(Space::sm);
    // Stands until a subclass sets the count through countLabel().
    count_ = new SectionLabel(QStringLiteral("Loading"));
    count_->setObjectName(QStringLiteral("RollCount"));
    countLine_->addWidget(count_, 1);
    hl->addLayout(countLine_);
    view_->setHeader(header);
}

void RollPage::setTiles(FigureGrid *grid) { rollLayout_->addWidget(grid); }

void RollPage::addPill(QWidget *pill)
{
    pills_->layout()->addWidget(pill);
    // The list keeps the pills in the order added, for orderTabs() to read.
    pillList_.append(pill);
}

void RollPage::orderTabs(const QList<QWidget *> &first, const QList<QWidget *> &after)
{
    // The chain is put together at the time of the call, so pills added later are not in it; call
    // this once they are all there.
    QList<QWidget *> chain = first;
    chain << titleBar()->backButton() << add_ << search_ << pillList_ << view_ << after;
    // Each widget is linked to the one before it. With two pills and both lists empty the order is
    // back, add, search, pill, pill, rows.
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain.at(i - 1), chain.at(i));
}

void RollPage::setRefreshAction(std::function<QCoro::Task<>()> action)
{
    // refresh() returns null until this has run.
    refresh_ = new Refresh(view_, std::move(action));
}

void RollPage::showActionError(const QString &error) { actionError_->setError(error); }

QString RollPage::actionError() const { return actionError_->error(); }

void RollPage::showState(bool loaded, const QString &error, const QString &emptyText)
{
    error_ = error;
    // The failure takes the whole page just when there is nothing loaded to keep. Once a roll is
    // loaded, an error goes to the callout above the rows instead, and the rows stay.
    const bool full = !loaded && !error.isEmpty();
    if (full)
        failureCallout_->setText(error);
    // A retry that clears the error of a failed first load comes back to the rows, which then show
    // as loading.
    stack_->setCurrentWidget(full ? failure_ : view_);
    rollPart_->setVisible(loaded);
    errorCallout_->setText(error);
    errorCallout_->setVisible(!error.isEmpty() && !full);
    view_->setLoading(!loaded);
    view_->setEmptyText(emptyText);
}

} // namespace ilv
