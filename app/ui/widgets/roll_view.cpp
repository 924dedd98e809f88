#include "ui/widgets/roll_view.h"

#include "ui/widgets/common.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/ilv_icon.h"
#include "ui/widgets/roll_accessible.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSet>
#include <QtMath>

#include <cmath>
#include <memory>

namespace ilv {

// PersonRow

int PersonRow::height(bool withTags)
{
    const int text =
        lineHeightOf(T::title(ColorRole::ink)) + kLineGap + lineHeightOf(T::mono(ColorRole::ink2, kLineSize));
    const int tags = withTags ? kTagsGap + TagPainter::size(QStringLiteral("A")).height() : 0;
    return qMax(kAvatar, text + tags);
}

void PersonRow::paint(QPainter &p, const RollCell &cell) const
{
    const QRectF c = cell.content;
    const BrandTokens &t = cell.tokens;
    const int h = height(!tags.isEmpty());
    const qreal top = c.top() + (c.height() - h) / 2;
    AvatarPainter::paint(p, QRectF(c.left(), c.center().y() - kAvatar / 2.0, kAvatar, kAvatar), initialsOf(name), t);
    const qreal left = c.left() + kAvatar + kAvatarGap;
    const qreal width = c.right() - left;
    const TextStyle title = T::title(ColorRole::ink);
    const int titleH = lineHeightOf(title);
    qreal tagW = 0;
    if (!nameTag.isEmpty())
        tagW = TagPainter::size(nameTag.toUpper()).width() + 8;
    const qreal nameW = paintTextLine(p, QRectF(left, top, width - tagW, titleH), name, title, t);
    if (!nameTag.isEmpty()) {
        const QSize ts = TagPainter::size(nameTag.toUpper());
        const qreal x = qMin(left + nameW + 8, c.right() - ts.width());
        TagPainter::paint(p, QRectF(x, top + (titleH - ts.height()) / 2.0, ts.width(), ts.height()), nameTag.toUpper(),
                          nameTagTone, t);
    }
    const TextStyle mono = T::mono(ColorRole::ink2, kLineSize);
    const qreal lineTop = top + titleH + kLineGap;
    paintTextLine(p, QRectF(left, lineTop, width, lineHeightOf(mono)), line, mono, t);
    qreal x = left;
    const qreal tagsTop = lineTop + lineHeightOf(mono) + kTagsGap;
    for (const auto &[text, tone] : tags) {
        const QString shown = text.toUpper();
        const QSize ts = TagPainter::size(shown);
        const qreal w = qMin<qreal>(ts.width(), c.right() - x);
        if (w < 12)
            break;
        TagPainter::paint(p, QRectF(x, tagsTop, w, ts.height()), shown, tone, t);
        x += w + kTagSpacing;
    }
}

QString PersonRow::accessibleText() const
{
    QStringList parts{name};
    if (!nameTag.isEmpty())
        parts << nameTag;
    if (!line.isEmpty())
        parts << line;
    for (const auto &tag : tags)
        parts << tag.first;
    return parts.join(QStringLiteral(", "));
}

// RollModel

RollModel::RollModel(QObject *parent) : QAbstractListModel(parent) {}

int RollModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(entries_.size()); }

RollModel::Kind RollModel::kindAt(int row) const
{
    return row >= 0 && row < entries_.size() ? entries_.at(row).kind : Kind::header;
}

int RollModel::recordAt(int row) const
{
    if (row < 0 || row >= entries_.size() || entries_.at(row).kind != Kind::record)
        return -1;
    return entries_.at(row).record;
}

int RollModel::rowOf(int record) const
{
    return record >= 0 && record < rowOfRecord_.size() ? rowOfRecord_.at(record) : -1;
}

QString RollModel::sectionAt(int row) const
{
    if (row < 0 || row >= entries_.size() || entries_.at(row).kind != Kind::section)
        return {};
    return sectionOf(entries_.at(row).record);
}

QVariant RollModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= entries_.size())
        return {};
    const Entry &e = entries_.at(index.row());
    switch (role) {
    case KindRole: return int(e.kind);
    case RecordRole: return e.kind == Kind::record ? e.record : -1;
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        switch (e.kind) {
        case Kind::record: return textOf(e.record);
        case Kind::section: return sectionOf(e.record);
        case Kind::loadMore: return loadMoreText_;
        case Kind::header: return {};
        }
        return {};
    case KeyRole: return e.kind == Kind::record ? QVariant(keyOf(e.record)) : QVariant();
    case SelectedRole: return e.kind == Kind::record && isSelected(keyOf(e.record));
    case SectionRole: return e.kind == Kind::section ? QVariant(sectionOf(e.record)) : QVariant();
    case Qt::CheckStateRole:
        if (e.kind == Kind::record && selectable_)
            return isSelected(keyOf(e.record)) ? Qt::Checked : Qt::Unchecked;
        return {};
    default: return {};
    }
}

Qt::ItemFlags RollModel::flags(const QModelIndex &index) const
{
    switch (kindAt(index.row())) {
    case Kind::record:
        return isEnabled(recordAt(index.row())) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                                                : Qt::ItemNeverHasChildren;
    case Kind::loadMore: return loadMoreBusy_ ? Qt::ItemNeverHasChildren : Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    default: return Qt::ItemNeverHasChildren; // section labels and the header take no focus
    }
}

void RollModel::setSelectable(bool on)
{
    if (selectable_ == on)
        return;
    selectable_ = on;
    if (!on)
        clearSelection();
}

void RollModel::toggle(const QString &key)
{
    if (!selectable_ || findKey(key) < 0)
        return;
    if (!selected_.removeOne(key))
        selected_.append(key);
    Q_EMIT selectionChanged();
}

void RollModel::clearSelection()
{
    if (selected_.isEmpty())
        return;
    selected_.clear();
    Q_EMIT selectionChanged();
}

int RollModel::findKey(const QString &key) const
{
    for (int i = 0, n = recordCount(); i < n; ++i)
        if (keyOf(i) == key)
            return i;
    return -1;
}

void RollModel::setLoadMore(const QString &text, bool busy)
{
    const bool had = !loadMoreText_.isEmpty();
    const bool has = !text.isEmpty();
    const int row = int(entries_.size()) - (had ? 1 : 0);
    if (had && !has) {
        beginRemoveRows({}, row, row);
        loadMoreText_.clear();
        loadMoreBusy_ = false;
        entries_.removeLast();
        endRemoveRows();
        return;
    }
    if (!had && has) {
        beginInsertRows({}, row, row);
        loadMoreText_ = text;
        loadMoreBusy_ = busy;
        entries_.append({Kind::loadMore, -1});
        endInsertRows();
        return;
    }
    loadMoreText_ = text;
    loadMoreBusy_ = busy;
    if (has)
        Q_EMIT dataChanged(index(row), index(row));
}

void RollModel::setHeaderRow(bool on)
{
    if (header_ == on)
        return;
    header_ = on;
    rebuild();
}

void RollModel::_entries(int fromRecord, QList<Entry> &out) const
{
    QString previous = fromRecord > 0 ? sectionOf(fromRecord - 1) : QString();
    for (int i = fromRecord, n = recordCount(); i < n; ++i) {
        const QString section = sectionOf(i);
        if (!section.isEmpty() && (i == 0 || section != previous))
            out.append({Kind::section, i});
        previous = section;
        out.append({Kind::record, i});
    }
}

void RollModel::rebuild()
{
    beginResetModel();
    entries_.clear();
    entries_.reserve(recordCount() + 2);
    if (header_)
        entries_.append({Kind::header, -1});
    _entries(0, entries_);
    if (!loadMoreText_.isEmpty())
        entries_.append({Kind::loadMore, -1});
    rowOfRecord_ = QList<int>(recordCount(), -1);
    for (int row = 0; row < entries_.size(); ++row)
        if (entries_.at(row).kind == Kind::record)
            rowOfRecord_[entries_.at(row).record] = row;
    endResetModel();
    _dropMissingKeys();
}

void RollModel::appended(int count)
{
    const int first = recordCount() - count;
    QList<Entry> added;
    _entries(first, added);
    const int at = int(entries_.size()) - (loadMoreText_.isEmpty() ? 0 : 1);
    beginInsertRows({}, at, at + int(added.size()) - 1);
    for (qsizetype i = 0; i < added.size(); ++i)
        entries_.insert(at + i, added.at(i));
    rowOfRecord_.resize(recordCount());
    for (int row = at; row < at + added.size(); ++row)
        if (entries_.at(row).kind == Kind::record)
            rowOfRecord_[entries_.at(row).record] = row;
    endInsertRows();
}

void RollModel::changed(int record)
{
    const int row = rowOf(record);
    if (row >= 0)
        Q_EMIT dataChanged(index(row), index(row));
}

void RollModel::_dropMissingKeys()
{
    if (selected_.isEmpty())
        return;
    QSet<QString> keys;
    for (int i = 0, n = recordCount(); i < n; ++i)
        keys.insert(keyOf(i));
    const auto before = selected_.size();
    selected_.removeIf([&](const QString &k) { return !keys.contains(k); });
    if (selected_.size() != before)
        Q_EMIT selectionChanged();
}

// RollDelegate

RollDelegate::RollDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QRectF RollDelegate::cardRect(const QRect &row) { return QRectF(row).adjusted(0, 0, 0, -RollMetrics::kGap); }

QRectF RollDelegate::checkRect(const QRect &row)
{
    const QRectF card = cardRect(row);
    return {card.left() + RollMetrics::kPadX + 1, card.center().y() - RollMetrics::kCheck / 2.0,
            double(RollMetrics::kCheck), double(RollMetrics::kCheck)};
}

QSize RollDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = static_cast<const RollModel *>(index.model());
    switch (model->kindAt(index.row())) {
    case RollModel::Kind::header: {
        const auto *view = qobject_cast<const RollView *>(option.widget);
        return {1, view ? view->headerHeight() : 0};
    }
    case RollModel::Kind::section:
        return {1, RollMetrics::kSectionTop + SectionLabelPainter::height() + RollMetrics::kSectionBottom};
    case RollModel::Kind::loadMore: return {1, RollMetrics::kLoadMoreHeight + RollMetrics::kGap};
    case RollModel::Kind::record: break;
    }
    const int content = qMax(contentHeight(model->recordAt(index.row())), RollMetrics::kCheck);
    return {1, content + 2 * (RollMetrics::kPadY + 1) + RollMetrics::kGap};
}

void RollDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = static_cast<const RollModel *>(index.model());
    const auto *view = qobject_cast<const RollView *>(option.widget);
    const BrandTokens &t = BrandContext::brand(option.widget);
    const int row = index.row();
    const bool hovered = view && view->hover_ == index && (index.flags() & Qt::ItemIsEnabled);
    const bool pressed = view && view->pressed_ == index && !view->held_;
    const bool focusRing = view && view->keyboardFocus_ && view->hasFocus() && view->currentIndex() == index;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::TextAntialiasing);
    switch (model->kindAt(row)) {
    case RollModel::Kind::header: break;
    case RollModel::Kind::section:
        SectionLabelPainter::paint(*p,
                                   QRectF(option.rect.left(), option.rect.top() + RollMetrics::kSectionTop,
                                          option.rect.width(), SectionLabelPainter::height()),
                                   model->sectionAt(row).toUpper(), t);
        break;
    case RollModel::Kind::loadMore: {
        const QRectF box = cardRect(option.rect);
        const bool busy = model->loadMoreBusy();
        QColor fill = Qt::transparent;
        if (!busy && (hovered || pressed)) {
            fill = t.ink;
            fill.setAlphaF(pressed ? 0.08 : 0.04);
        }
        paintBox(*p, box, RollMetrics::kRadius, fill, t.line);
        paintTextLine(*p, box.adjusted(12, 0, -12, 0), model->loadMoreText(),
                      T::label(busy ? ColorRole::muted : ColorRole::ink, 11), t, Qt::AlignHCenter);
        if (focusRing)
            paintBox(*p, box.adjusted(1, 1, -1, -1), RollMetrics::kRadius - 1, Qt::transparent, t.ink, 1.5);
        break;
    }
    case RollModel::Kind::record: {
        const int record = model->recordAt(row);
        RowState s{hovered, pressed, focusRing, false, model->inSelectionMode()};
        s.selected = s.selectionMode && model->isSelected(model->keyOf(record));
        const QTransform &m = p->worldTransform();
        const bool whole =
            m.type() <= QTransform::TxTranslate && m.dx() == std::floor(m.dx()) && m.dy() == std::floor(m.dy());
        if (keep_ && whole) {
            p->drawImage(cardRect(option.rect).topLeft(), _keptRow(option.rect, record, s, t, p->device(), view));
        } else {
            _paintCard(*p, option.rect, record, s, t);
            if (view)
                ++view->figures_.drawn;
        }
        if (view)
            ++view->figures_.rows;
        break;
    }
    }
    p->restore();
}

void RollDelegate::setKeepsRows(bool on)
{
    keep_ = on;
    forgetRows();
}

void RollDelegate::forgetRows()
{
    kept_.clear();
    keptTokens_.reset();
}

QImage RollDelegate::_keptRow(const QRect &row, int record, const RowState &s, const BrandTokens &t,
                              const QPaintDevice *device, const RollView *view) const
{
    const QRect card = cardRect(row).toRect();
    const qreal dpr = device->devicePixelRatio();
    if (!keptTokens_ || *keptTokens_ != t || keptWidth_ != card.width() || keptDpr_ != dpr) {
        kept_.clear();
        keptTokens_ = t;
        keptWidth_ = card.width();
        keptDpr_ = dpr;
    }
    // Room for about three viewports of rows.
    const QSize area = view ? view->viewport()->size() : card.size();
    const auto limit = qMax<qsizetype>(256, qsizetype(3 * 4 * dpr * dpr * area.width() * area.height() / 1024));
    if (kept_.maxCost() != limit)
        kept_.setMaxCost(limit);
    QVariant stamp = stampOf(record);
    if (const KeptRow *k = kept_.object(record); k && k->state == s && k->size == card.size() && k->stamp == stamp)
        return k->image;

    QImage image(QSize(qCeil(card.width() * dpr), qCeil(card.height() * dpr)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // Text sizes in points resolve as on the target.
    image.setDotsPerMeterX(qRound(device->logicalDpiX() / 0.0254));
    image.setDotsPerMeterY(qRound(device->logicalDpiY() / 0.0254));
    image.fill(Qt::transparent);
    {
        QPainter ip(&image);
        ip.setRenderHint(QPainter::Antialiasing);
        ip.setRenderHint(QPainter::TextAntialiasing);
        ip.translate(-card.topLeft());
        _paintCard(ip, row, record, s, t);
    }
    kept_.insert(record, new KeptRow{image, card.size(), s, std::move(stamp)},
                 qMax<qsizetype>(1, image.sizeInBytes() / 1024));
    if (view)
        ++view->figures_.drawn;
    return image;
}

void RollDelegate::_paintCard(QPainter &p, const QRect &row, int record, const RowState &s, const BrandTokens &t) const
{
    const QRectF card = cardRect(row);
    QColor border = t.line;
    if (s.selected) {
        border = t.ink;
        border.setAlphaF(0.4);
    }
    paintBox(p, card, RollMetrics::kRadius, s.selected ? t.sunken : t.surface, border);
    if (s.hovered || s.pressed) {
        QColor h = t.ink;
        h.setAlphaF(s.pressed ? 0.06 : 0.03);
        paintBox(p, card, RollMetrics::kRadius, h, Qt::transparent);
    }
    if (s.focusRing)
        paintBox(p, card.adjusted(1, 1, -1, -1), RollMetrics::kRadius - 1, Qt::transparent, t.ink, 1.5);
    QRectF content = card.adjusted(RollMetrics::kPadX + 1, RollMetrics::kPadY + 1, -(RollMetrics::kPadX + 1),
                                   -(RollMetrics::kPadY + 1));
    if (s.selectionMode) {
        const QRectF box = checkRect(row);
        if (s.selected) {
            paintBox(p, box, RollMetrics::kCheckRadius, t.accent, t.accent);
            const qreal m = (RollMetrics::kCheck - RollMetrics::kCheckTick) / 2.0;
            paintIcon(p, Icon::tick, box.adjusted(m, m, -m, -m), t.onAccent);
        } else {
            paintBox(p, box, RollMetrics::kCheckRadius, Qt::transparent, t.line);
        }
        content.setLeft(box.right() + RollMetrics::kCheckGap);
    } else if (chevron_) {
        const QRectF icon(content.right() - RollMetrics::kChevron, content.center().y() - RollMetrics::kChevron / 2.0,
                          RollMetrics::kChevron, RollMetrics::kChevron);
        paintIcon(p, Icon::chevronRight, icon, t.muted);
        content.setRight(icon.left() - RollMetrics::kChevronGap);
    }
    p.save();
    p.setClipRect(card);
    paintRecord(p, RollCell{content, t, s.hovered, s.selected, s.selectionMode}, record);
    p.restore();
}

// RollView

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
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_Hover);
    verticalScrollBar()->setSingleStep(24);
    spinner_ = new Spinner(Spinner::kLarge, ColorRole::ink, viewport());
    spinner_->hide();
}

RollView::~RollView() = default;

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
    _placeState();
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
    viewport()->update();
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
    const int h = headerHeight();
    if (h != lastHeaderHeight_) {
        lastHeaderHeight_ = h;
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
    const bool spin = roll_ && roll_->recordCount() == 0 && error_.isEmpty() && loading_;
    if (spin) {
        const QRect box = stateRect();
        spinner_->move(box.center().x() - Spinner::kLarge / 2, box.center().y() - Spinner::kLarge / 2);
    }
    spinner_->setVisible(spin);
}

} // namespace ilv
