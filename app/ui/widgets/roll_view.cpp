#include "ui/widgets/roll_view.h"

#include "core/memory.h"
#include "ui/widgets/announce.h"
#include "ui/widgets/common.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/ilv_icon.h"
#include "ui/widgets/navigation.h"
#include "ui/widgets/roll_accessible.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSet>
#include <QWheelEvent>
#include <QtMath>

#include <cmath>
#include <memory>

namespace ilv {

RollView::RollView(QWidget *parent) : QListView(parent)
{
    describeRollViews();
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(false);
    setResizeMode(QListView::Adjust);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    // On a page, whose Esc goes back, Esc ends a selection first.
    nav::onEscape(this, [this] {
        if (!roll_ || !roll_->inSelectionMode())
            return false;
        roll_->clearSelection();
        return true;
    });
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_Hover);
    verticalScrollBar()->setSingleStep(24);
    spinner_ = new Spinner(Spinner::kLarge, ColorRole::ink, viewport());
    spinner_->hide();
    // The failure is painted with the rows; this stand-in over its box is
    // what assistive technology hears: an alert named by the message, told
    // when it shows and scrolled into view as the kit's other alerts are.
    errorMark_ = new QWidget(viewport());
    errorMark_->setObjectName(QStringLiteral("RollViewFailure"));
    errorMark_->setAttribute(Qt::WA_TransparentForMouseEvents);
    errorMark_->setFocusPolicy(Qt::NoFocus);
    errorMark_->hide();
    markAlert(errorMark_);
    // After the scroll area has shown or hidden its bar (which it does on a
    // later turn too).
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &RollView::_applyMargins, Qt::QueuedConnection);
}

void RollView::setViewportMargins(int left, int top, int right, int bottom)
{
    margins_ = QMargins(left, top, right, bottom);
    _applyMargins();
}

void RollView::_applyMargins()
{
    const QScrollBar *bar = verticalScrollBar();
    const bool shown = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn ||
                       (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && bar->maximum() > bar->minimum());
    const int room = shown ? bar->sizeHint().width() : 0;
    const QMargins m(margins_.left(), margins_.top(), std::max(0, margins_.right() - room), margins_.bottom());
    if (m != viewportMargins())
        QListView::setViewportMargins(m);
}

RollView::~RollView()
{
    // Its records and kept row images go with it (the model and the delegate
    // are its children).
    if (roll_ && roll_->recordCount() >= RollModel::kLargeRoll)
        memory::releaseFreedMemorySoon();
}

void RollView::setRoll(RollModel *roll, RollDelegate *delegate)
{
    if (roll_)
        disconnect(roll_, nullptr, this, nullptr);
    roll_ = roll;
    if (!roll->parent())
        roll->setParent(this);
    if (!delegate->parent())
        delegate->setParent(this);
    roll->setHeaderRow(header_ != nullptr);
    setModel(roll);
    setItemDelegate(delegate);
    connect(roll, &RollModel::selectionChanged, viewport(), qOverload<>(&QWidget::update));
    connect(roll, &QAbstractItemModel::dataChanged, this, [this] { scheduleDelayedItemsLayout(); });
    connect(roll, &QAbstractItemModel::modelReset, this, &RollView::_placeState);
    // A reload keeps the current row (by its record's key), so Enter still
    // opens what it opened before.
    struct Current {
        QString key;
        bool resetting = false;
    };
    auto current = std::make_shared<Current>();
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this, current](const QModelIndex &now) {
        if (current->resetting)
            return;
        const int record = roll_->recordAt(now.row());
        current->key = record >= 0 ? roll_->keyOf(record) : QString();
    });
    connect(roll, &QAbstractItemModel::modelAboutToBeReset, this, [current] { current->resetting = true; });
    connect(roll, &QAbstractItemModel::modelReset, this, [this, current] {
        current->resetting = false;
        const int record = current->key.isEmpty() ? -1 : roll_->findKey(current->key);
        if (record >= 0) {
            // Kept, not scrolled to: the view stays where the user left it.
            const bool scrolls = hasAutoScroll();
            setAutoScroll(false);
            selectionModel()->setCurrentIndex(roll_->index(roll_->rowOf(record)), QItemSelectionModel::NoUpdate);
            setAutoScroll(scrolls);
        } else {
            current->key.clear();
        }
    });
    connect(roll, &QAbstractItemModel::rowsInserted, this, &RollView::_placeState);
    connect(roll, &QAbstractItemModel::rowsRemoved, this, &RollView::_placeState);
    // Kept row images are by record.
    connect(roll, &QAbstractItemModel::modelReset, delegate, &RollDelegate::forgetRows);
    connect(roll, &QAbstractItemModel::layoutChanged, delegate, &RollDelegate::forgetRows);
    connect(roll, &QAbstractItemModel::dataChanged, delegate, &RollDelegate::forgetRows);
    connect(roll, &QAbstractItemModel::rowsInserted, delegate, &RollDelegate::forgetRows);
    connect(roll, &QAbstractItemModel::rowsRemoved, delegate, &RollDelegate::forgetRows);
    connect(roll, &QAbstractItemModel::rowsMoved, delegate, &RollDelegate::forgetRows);
    _placeState();
}

void RollView::setHeader(QWidget *header)
{
    if (header_ == header)
        return;
    delete header_;
    header_ = header;
    if (header_) {
        header_->setParent(viewport());
        header_->installEventFilter(this);
        header_->show();
    }
    if (roll_)
        roll_->setHeaderRow(header_ != nullptr);
    lastHeaderHeight_ = headerHeight();
    _placeHeader();
    _placeState();
}

RowState RollView::rowState(const QModelIndex &index) const
{
    return {.hovered = hover_ == index && (index.flags() & Qt::ItemIsEnabled),
            .pressed = pressed_ == index && !held_,
            .focusRing = keyboardFocus_ && hasFocus() && currentIndex() == index};
}

void RollView::countRow(bool drawn) const
{
    ++figures_.rows;
    if (drawn)
        ++figures_.drawn;
}

int RollView::headerHeight() const
{
    if (!header_)
        return 0;
    const int w = viewport()->width();
    return header_->hasHeightForWidth() ? header_->heightForWidth(w) : header_->sizeHint().height();
}

void RollView::setErrorText(const QString &text)
{
    error_ = text;
    errorMark_->setAccessibleName(text);
    _placeState();
    alertChanged(errorMark_);
    viewport()->update();
}

void RollView::setLoading(bool on)
{
    loading_ = on;
    _placeState();
    viewport()->update();
}

void RollView::setEmptyText(const QString &text)
{
    empty_ = text;
    _tellState();
    viewport()->update();
}

void RollView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // QListView tells a new current row as the focus even while the focus
    // is elsewhere (a control of a card open over the rows, after a
    // reload): told only while the view holds it.
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(current.row());
        QAccessible::updateAccessibility(&focus);
    }
    QAbstractItemView::currentChanged(current, previous);
}

QString RollView::stateText() const
{
    if (!roll_ || roll_->recordCount() > 0)
        return {};
    if (!error_.isEmpty())
        return error_;
    return loading_ ? QString() : empty_;
}

void RollView::_tellState()
{
    // A screen reader keeps the description it read (an empty roll's while
    // it loaded): it hears each change.
    const QString now = stateText();
    if (now == toldState_)
        return;
    toldState_ = now;
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
}

QRect RollView::stateRect() const
{
    if (!roll_ || roll_->recordCount() > 0)
        return {};
    const int top = headerHeight() - verticalOffset() + RollMetrics::kStateTop;
    const int w = viewport()->width();
    if (!error_.isEmpty())
        return {0, top, w, CalloutPainter::heightForWidth(error_, w)};
    if (loading_)
        return {0, top, w, Spinner::kLarge + 2 * 24};
    if (!empty_.isEmpty())
        return {0, top, w, EmptyNotePainter::heightForWidth(empty_, w)};
    return {};
}

int RollView::hoveredRecord() const { return roll_ && hover_.isValid() ? roll_->recordAt(hover_.row()) : -1; }

void RollView::_hover(const QModelIndex &index)
{
    if (index == hover_)
        return;
    if (hover_.isValid())
        viewport()->update(visualRect(hover_));
    hover_ = index;
    if (hover_.isValid())
        viewport()->update(visualRect(hover_));
    viewport()->setCursor(index.isValid() && (index.flags() & Qt::ItemIsEnabled) ? Qt::PointingHandCursor
                                                                                 : Qt::ArrowCursor);
}

int RollView::currentRecord() const { return roll_ ? roll_->recordAt(currentIndex().row()) : -1; }

void RollView::setCurrentRecord(int record)
{
    if (roll_ && roll_->rowOf(record) >= 0)
        setCurrentIndex(roll_->index(roll_->rowOf(record)));
}

QRect RollView::recordRect(int record) const
{
    return roll_ && roll_->rowOf(record) >= 0 ? visualRect(roll_->index(roll_->rowOf(record))) : QRect();
}

void RollView::_act(int row, Qt::KeyboardModifiers mods)
{
    if (!roll_)
        return;
    switch (roll_->kindAt(row)) {
    case RollModel::Kind::record: {
        const bool toggles =
            roll_->isSelectable() &&
            (roll_->inSelectionMode() || (mods & (Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier)));
        if (toggles)
            _toggleRow(row);
        else
            Q_EMIT recordActivated(roll_->recordAt(row));
        break;
    }
    case RollModel::Kind::loadMore:
        if (!roll_->loadMoreBusy())
            Q_EMIT loadMoreRequested();
        break;
    default: break;
    }
}

void RollView::_toggleRow(int row)
{
    const int record = roll_ ? roll_->recordAt(row) : -1;
    if (record >= 0)
        roll_->toggle(roll_->keyOf(record));
}

void RollView::keyPressEvent(QKeyEvent *e)
{
    const int row = currentIndex().row();
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (currentIndex().isValid() && !e->isAutoRepeat())
            _act(row, e->modifiers());
        e->accept();
        return;
    case Qt::Key_Space:
        if (currentIndex().isValid() && !e->isAutoRepeat()) {
            if (roll_ && roll_->isSelectable() && roll_->kindAt(row) == RollModel::Kind::record)
                _toggleRow(row);
            else
                _act(row, e->modifiers());
        }
        e->accept();
        return;
    case Qt::Key_Escape:
        if (roll_ && roll_->inSelectionMode()) {
            roll_->clearSelection();
            e->accept();
        } else {
            e->ignore();
        }
        return;
    default: break;
    }
    keyboardFocus_ = true;
    const QModelIndex before = currentIndex();
    QListView::keyPressEvent(e);
    if (currentIndex() != before)
        viewport()->update();
}

void RollView::mousePressEvent(QMouseEvent *e)
{
    keyboardFocus_ = false;
    held_ = false;
    pressed_ = QPersistentModelIndex();
    if (e->button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(e->position().toPoint());
        // A press soon after the last one and at its place, on a row that
        // has come under the pointer since, acts on nothing.
        const QString key = _pressKey(index);
        const bool burst = pressSeen_ && e->timestamp() >= pressTime_ &&
                           e->timestamp() - pressTime_ <= quint64(QApplication::doubleClickInterval()) &&
                           (e->globalPosition() - pressAt_).manhattanLength() <= QApplication::startDragDistance();
        const bool moved = burst && key != pressedKey_;
        pressTime_ = e->timestamp();
        pressAt_ = e->globalPosition();
        pressSeen_ = true;
        if (!moved)
            pressedKey_ = key;
        if (!moved && index.isValid() && (index.flags() & Qt::ItemIsEnabled)) {
            pressed_ = index;
            pressPos_ = e->position().toPoint();
            if (roll_ && roll_->isSelectable() && roll_->kindAt(index.row()) == RollModel::Kind::record)
                hold_.start(RollMetrics::kPressHoldMs, this);
        }
    }
    QListView::mousePressEvent(e);
    viewport()->update();
}

void RollView::mouseMoveEvent(QMouseEvent *e)
{
    pointer_ = e->position().toPoint();
    if (hold_.isActive() && (e->position().toPoint() - pressPos_).manhattanLength() > QApplication::startDragDistance())
        hold_.stop();
    _hover(indexAt(e->position().toPoint()));
    QListView::mouseMoveEvent(e);
}

void RollView::mouseReleaseEvent(QMouseEvent *e)
{
    hold_.stop();
    const QModelIndex index = indexAt(e->position().toPoint());
    const bool click = e->button() == Qt::LeftButton && !held_ && pressed_.isValid() && index == pressed_;
    pressed_ = QPersistentModelIndex();
    held_ = false;
    QListView::mouseReleaseEvent(e);
    viewport()->update();
    if (click)
        _act(index.row(), e->modifiers());
}

void RollView::mouseDoubleClickEvent(QMouseEvent *e)
{
    // A double click acts once, with its first click: its second press
    // meets the row that click acted on, or one that came under the pointer.
    hold_.stop();
    pressed_ = QPersistentModelIndex();
    pressTime_ = e->timestamp();
    pressAt_ = e->globalPosition();
    e->accept();
}

QString RollView::_pressKey(const QModelIndex &index) const
{
    if (!roll_ || !index.isValid())
        return {};
    switch (roll_->kindAt(index.row())) {
    case RollModel::Kind::record: return QStringLiteral("r:") + roll_->keyOf(roll_->recordAt(index.row()));
    case RollModel::Kind::loadMore: return QStringLiteral("more");
    default: return {};
    }
}

QModelIndex RollView::moveCursor(CursorAction action, Qt::KeyboardModifiers mods)
{
    if (!roll_ || (action != MovePageUp && action != MovePageDown))
        return QListView::moveCursor(action, mods);
    // A page: the enabled row a viewport's height away, or the last one
    // that way.
    const int rows = roll_->rowCount();
    const QModelIndex current = currentIndex();
    const int step = action == MovePageDown ? 1 : -1;
    const QRect from = current.isValid() ? visualRect(current) : QRect(0, 0, 1, 1);
    const int targetY = from.center().y() + step * viewport()->height();
    const auto enabled = [&](int row) { return roll_->flags(roll_->index(row)) & Qt::ItemIsEnabled; };
    int row = current.isValid() ? current.row() : (step > 0 ? -1 : rows);
    int best = -1;
    for (int r = row + step; r >= 0 && r < rows; r += step) {
        if (!enabled(r))
            continue;
        best = r;
        const QRect rect = visualRect(roll_->index(r));
        if (step > 0 ? rect.bottom() >= targetY : rect.top() <= targetY)
            break;
    }
    return best >= 0 ? roll_->index(best) : current;
}

void RollView::timerEvent(QTimerEvent *e)
{
    if (e->timerId() != hold_.timerId()) {
        QListView::timerEvent(e);
        return;
    }
    hold_.stop();
    if (!pressed_.isValid())
        return;
    held_ = true;
    _toggleRow(pressed_.row());
    viewport()->update();
}

void RollView::focusInEvent(QFocusEvent *e)
{
    keyboardFocus_ = showsKeyboardFocus(e->reason());
    QListView::focusInEvent(e);
    viewport()->update();
}

bool RollView::viewportEvent(QEvent *e)
{
    switch (e->type()) {
    case QEvent::Leave:
    case QEvent::HoverLeave:
        hold_.stop();
        pointer_.reset();
        _hover({});
        break;
    case QEvent::HoverMove:
    case QEvent::HoverEnter:
        pointer_ = static_cast<QHoverEvent *>(e)->position().toPoint();
        _hover(indexAt(*pointer_));
        break;
    case QEvent::Wheel: pointer_ = static_cast<QWheelEvent *>(e)->position().toPoint(); break;
    case QEvent::Resize: _relayout(); break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // A widget laid over the rows (the header, an open card) keeps its
        // presses: one it leaves unused reaches no row beneath it.
        QWidget *over = viewport()->childAt(static_cast<QMouseEvent *>(e)->position().toPoint());
        if (over && over != spinner_) {
            e->accept();
            return true;
        }
        break;
    }
    default: break;
    }
    return QListView::viewportEvent(e);
}

bool RollView::event(QEvent *e)
{
    // The side margins are the view's own, outside the viewport, and a
    // scroll area hands their wheel on to its parent: it scrolls the rows
    // (and reaches a pull to refresh) as a wheel over the viewport does.
    if (e->type() == QEvent::Wheel) {
        auto *we = static_cast<QWheelEvent *>(e);
        const QPointF at = we->position();
        if (!viewport()->geometry().contains(at.toPoint())) {
            QWheelEvent forwarded(at - QPointF(viewport()->pos()), we->globalPosition(), we->pixelDelta(),
                                  we->angleDelta(), we->buttons(), we->modifiers(), we->phase(), we->inverted(),
                                  we->source(), we->pointingDevice());
            // A wheel the rows leave unused has gone on from the viewport
            // to the parents already.
            QCoreApplication::sendEvent(viewport(), &forwarded);
            e->accept();
            return true;
        }
    }
    return QListView::event(e);
}

void RollView::paintEvent(QPaintEvent *e)
{
    QElapsedTimer clock;
    clock.start();
    figures_ = {};
    QListView::paintEvent(e);
    const QRect box = stateRect();
    if (!box.isEmpty() && (!error_.isEmpty() || (!loading_ && !empty_.isEmpty()))) {
        QPainter p(viewport());
        p.setRenderHint(QPainter::Antialiasing);
        const BrandTokens &t = BrandContext::brand(this);
        if (!error_.isEmpty())
            CalloutPainter::paint(p, box, error_, Icon::warning, true, t);
        else
            EmptyNotePainter::paint(p, box, empty_, t);
    }
    figures_.nsecs = clock.nsecsElapsed();
}

void RollView::hideEvent(QHideEvent *e)
{
    QListView::hideEvent(e);
    // Kept row images are for rows on screen.
    if (auto *rows = qobject_cast<RollDelegate *>(itemDelegate()))
        rows->forgetRows();
}

void RollView::resizeEvent(QResizeEvent *e)
{
    QListView::resizeEvent(e);
    _relayout();
}

void RollView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    // The rows moved under a pointer that stayed where it was seen last.
    if (pointer_ && viewport()->underMouse())
        _hover(indexAt(*pointer_));
    _placeHeader();
    _placeState();
}

void RollView::verticalScrollbarValueChanged(int value)
{
    // What the base does, less asking the window system where the pointer is
    // (a round trip to the display server on every scroll step): the hover
    // follows in scrollContentsBy.
    if (value == verticalScrollBar()->maximum() && model() && model()->canFetchMore(rootIndex()))
        model()->fetchMore(rootIndex());
}

void RollView::setBottomRoom(int px)
{
    bottomRoom_ = std::max(0, px);
    updateGeometries();
}

void RollView::updateGeometries()
{
    QListView::updateGeometries();
    // Only once the rows overflow: room added to rows that fit would bring
    // the scroll bar in and out on every layout.
    if (bottomRoom_ > 0 && verticalScrollBar()->maximum() > 0)
        verticalScrollBar()->setMaximum(verticalScrollBar()->maximum() + bottomRoom_);
    _placeHeader();
    _placeState();
}

bool RollView::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == header_ && (e->type() == QEvent::LayoutRequest || e->type() == QEvent::ShowToParent))
        _relayout();
    return QListView::eventFilter(watched, e);
}

void RollView::_relayout()
{
    // Rows and the header may be taller at a narrower width: a change of the
    // viewport's width (a resize, a margin, the scroll bar coming or going)
    // lays the rows out again, as a change of the header's height does. The
    // list itself re-lays out only when its height changes.
    const int h = headerHeight();
    const int w = viewport()->width();
    if (h != lastHeaderHeight_ || w != lastWidth_) {
        lastHeaderHeight_ = h;
        lastWidth_ = w;
        scheduleDelayedItemsLayout();
    }
    _placeHeader();
    _placeState();
}

void RollView::_placeHeader()
{
    if (header_)
        header_->setGeometry(0, -verticalOffset(), viewport()->width(), headerHeight());
}

void RollView::_placeState()
{
    if (!spinner_)
        return; // still being built
    const QRect box = stateRect();
    const bool failed = !error_.isEmpty() && !box.isEmpty();
    if (failed)
        errorMark_->setGeometry(box);
    errorMark_->setVisible(failed);
    const bool spin = roll_ && roll_->recordCount() == 0 && error_.isEmpty() && loading_;
    if (spin) {
        spinner_->move(box.center().x() - Spinner::kLarge / 2, box.center().y() - Spinner::kLarge / 2);
    }
    spinner_->setVisible(spin);
    _tellState();
}

} // namespace ilv
