/*
 * Presents a roll view to screen readers as a list whose children are its rows and the widgets
 * lying over them. Qt calls the factory at the end for a view; the resulting list interface
 * creates row interfaces on demand, registers them with Qt and remembers their ids by row number.
 * Rows read their text, state and place from the model and view at each call and store nothing but
 * the row number. That number goes stale when the model changes, so the list listens to the
 * model's signals and discards or renumbers its rows.
 */
#include "ui/widgets/roll_accessible.h"

#include "ui/widgets/roll_model.h"
#include "ui/widgets/roll_surface.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QWindow>

#include <utility>

namespace ilv {

namespace {

using Kind = RollModel::Kind;

// One row: a record, a section label or the "load more" row.
class RollRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // `view` is held weakly, as a screen reader may keep a row longer than the view lives.
    RollRowAccessible(QAbstractItemView *view, int row) : view_(view), row_(row) {}
    int row() const { return row_; }
    // The row this one now stands for, after the rows changed.
    void moveTo(int row) { row_ = row; }

    // The other methods test this before index(), which uses the view and its model unchecked.
    bool isValid() const override { return view_ && view_->model() && row_ < view_->model()->rowCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override {}

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        return index().data(Qt::AccessibleTextRole).toString();
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // visualRect() is in viewport coordinates, so the viewport does the mapping; mapping from
        // the view would be off by its frame and margins.
        const QRect r = view_->visualRect(index());
        return QRect(view_->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override
    {
        switch (kind()) {
        case Kind::section: return QAccessible::Heading;
        case Kind::loadMore: return QAccessible::Button;
        default: return QAccessible::ListItem;
        }
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        // An invalid row reports just that, since the flags below need a live index.
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const QModelIndex i = index();
        const auto *roll = qobject_cast<const RollModel *>(view_->model());
        const Kind k = kind();
        // Section labels cannot be activated, so they are neither focusable nor reported as
        // disabled.
        const bool acts = k == Kind::record || k == Kind::loadMore;
        s.focusable = acts;
        s.disabled = acts && !(i.flags() & Qt::ItemIsEnabled);
        s.focused = acts && view_->hasFocus() && view_->currentIndex() == i;
        if (k == Kind::record && roll && roll->isSelectable()) {
            s.selectable = true;
            s.selected = i.data(RollModel::SelectedRole).toBool();
            s.checkable = roll->inSelectionMode();
            s.checked = s.selected;
        }
        // Rows scrolled out of sight stay children of the list and are merely marked as offscreen.
        if (!view_->viewport()->rect().intersects(view_->visualRect(i)))
            s.offscreen = true;
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        // The cast matters: the action interface is the second base, so `this` passed on as a
        // plain void pointer would point at the wrong part of the object.
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override
    {
        return kind() == Kind::record || kind() == Kind::loadMore ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString &action) override
    {
        if (action != pressAction() || !isValid())
            return;
        // As Enter on the row does.
        view_->setCurrentIndex(index());
        // The key acts on the view's current row, so the row is made current before the event is
        // sent.
        view_->setFocus(Qt::OtherFocusReason);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Handled before sendEvent() returns, so the event can live on the stack. No member is
        // used afterwards, because a handler that changes the rows can get this object deleted.
        QCoreApplication::sendEvent(view_, &press);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QModelIndex index() const { return view_->model()->index(row_, 0); }
    // Falls back to a record for an invalid row, so role() and actionNames() can be called on one
    // without reaching for its index.
    Kind kind() const { return isValid() ? Kind(index().data(RollModel::KindRole).toInt()) : Kind::record; }

    QPointer<QAbstractItemView> view_;
    int row_;
};

// Children are numbered by model row first, then come the extra widgets: with 20 rows and one
// widget over them childCount() is 21 and child 20 is that widget. child() and indexOfChild() must
// keep to the same numbering.
class RollViewAccessible : public QAccessibleWidget {
public:
    RollViewAccessible(QAbstractItemView *view, const RollSurface &surface)
        : QAccessibleWidget(view, QAccessible::List), surface_(surface)
    {
    }
    ~RollViewAccessible() override { _forget(); }

    QAbstractItemView *view() const { return static_cast<QAbstractItemView *>(widget()); }

    int childCount() const override
    {
        // Connects to the current model first. child() comes through here too, so no row is
        // remembered before its model is being followed.
        _follow();
        return _rowCount() + int(_extras().size());
    }
    QAccessibleInterface *child(int i) const override
    {
        if (i < 0 || i >= childCount())
            return nullptr;
        if (i >= _rowCount())
            return QAccessible::queryAccessibleInterface(_extras().at(i - _rowCount()));
        if (QWidget *header = _headerAt(i))
            return QAccessible::queryAccessibleInterface(header);
        // An id whose interface is gone from Qt's registry gives null; a new row is then made and
        // replaces the entry.
        if (const auto it = rows_.constFind(i); it != rows_.cend())
            if (QAccessibleInterface *row = QAccessible::accessibleInterface(*it))
                return row;
        auto *row = new RollRowAccessible(view(), i);
        // Registering hands ownership to Qt, so the row is released by id in _forget() and never
        // deleted directly.
        rows_.insert(i, QAccessible::registerAccessibleInterface(row));
        return row;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        // The null test is needed: rows have no object, and without a header both sides would be
        // null and any row would be taken for child 0.
        if (child->object() && child->object() == surface_.header())
            return 0;
        if (const qsizetype extra = _extras().indexOf(child->object()); extra >= 0)
            return _rowCount() + int(extra);
        // Rows are recognised by their registered id, as they have no object to compare.
        const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface *>(child));
        for (auto it = rows_.cbegin(); it != rows_.cend(); ++it)
            if (it.value() == id)
                return it.key();
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Screen coordinates become viewport ones, which indexAt() expects. Widgets are tried
        // before rows because they cover them.
        const QPoint at = view()->viewport()->mapFromGlobal(QPoint(x, y));
        if (QWidget *header = surface_.header(); header && header->isVisible() && header->geometry().contains(at))
            return QAccessible::queryAccessibleInterface(header);
        for (QObject *o : _extras())
            if (static_cast<QWidget *>(o)->geometry().contains(at))
                return QAccessible::queryAccessibleInterface(o);
        const QModelIndex i = view()->indexAt(at);
        return i.isValid() ? child(i.row()) : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        // With the focus inside the header, the header's own interface names the focused widget,
        // whatever the view's current row is.
        if (QWidget *header = surface_.header(); header && header->isAncestorOf(QApplication::focusWidget()))
            return QAccessible::queryAccessibleInterface(header)->focusChild();
        const QModelIndex i = view()->currentIndex();
        return view()->hasFocus() && i.isValid() ? child(i.row()) : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        QString s = QAccessibleWidget::text(t);
        // What stands in place of the rows.
        if (t == QAccessible::Description && s.isEmpty())
            s = surface_.stateText();
        return s;
    }

private:
    const RollModel *_roll() const { return qobject_cast<const RollModel *>(view()->model()); }
    int _rowCount() const { return view()->model() ? view()->model()->rowCount() : 0; }
    // Widgets shown over the rows besides the header (a card opened in
    // place), after the rows.
    QList<QObject *> _extras() const
    {
        QList<QObject *> out;
        // isHidden() asks about the widget itself, so one that was shown still counts while its
        // window is not on screen.
        for (QObject *o : view()->viewport()->children())
            if (auto *w = qobject_cast<QWidget *>(o); w && w != surface_.header() && !w->isHidden())
                out.append(w);
        return out;
    }
    QWidget *_headerAt(int i) const
    {
        const RollModel *roll = _roll();
        QWidget *header = surface_.header();
        // Where the model reserves row 0 for the header, the real widget answers for it, so its
        // own controls can be reached.
        return i == 0 && header && roll && roll->hasHeaderRow() ? header : nullptr;
    }
    // Row interfaces are dropped whenever the rows change, except the
    // current row's: it follows its record (the view keeps the current row
    // across a reload by its key), so a screen reader's focus never names
    // a destroyed object.
    void _follow() const
    {
        QAbstractItemModel *m = view()->model();
        if (m == model_)
            return;
        // Rows of the previous model go first, as their numbers mean nothing in the new one.
        _forget();
        if (model_)
            QObject::disconnect(model_, nullptr, &context_, nullptr);
        model_ = m;
        if (!m)
            return;
        // Each kind of change needs both halves: `keep` runs while row numbers still match rows_,
        // `forget` once the view can tell the new ones.
        auto keep = [this] { _keepCurrent(); };
        auto forget = [this] { _forget(true); };
        QObject::connect(m, &QAbstractItemModel::modelAboutToBeReset, &context_, keep);
        QObject::connect(m, &QAbstractItemModel::layoutAboutToBeChanged, &context_, keep);
        QObject::connect(m, &QAbstractItemModel::rowsAboutToBeInserted, &context_, keep);
        QObject::connect(m, &QAbstractItemModel::rowsAboutToBeRemoved, &context_, keep);
        QObject::connect(m, &QAbstractItemModel::rowsAboutToBeMoved, &context_, keep);
        QObject::connect(m, &QAbstractItemModel::modelReset, &context_, forget);
        QObject::connect(m, &QAbstractItemModel::layoutChanged, &context_, forget);
        QObject::connect(m, &QAbstractItemModel::rowsInserted, &context_, forget);
        QObject::connect(m, &QAbstractItemModel::rowsRemoved, &context_, forget);
        QObject::connect(m, &QAbstractItemModel::rowsMoved, &context_, forget);
    }
    // Before the rows change: which interface stands for the current row.
    void _keepCurrent() const
    {
        const QModelIndex current = view()->currentIndex();
        // 0 stands for none: no current row, or one nobody has asked an interface for.
        kept_ = current.isValid() ? rows_.value(current.row(), 0) : 0;
    }
    // After: the current row's interface moves to where the view put its
    // record (it goes when the record went); every other one goes.
    void _forget(bool keepCurrent = false) const
    {
        const QAccessible::Id kept = std::exchange(kept_, 0);
        // Both members are emptied up front, so a kept row goes into a fresh map and not the one
        // being walked. With current row 3 and one row inserted above it, the id stored under 3 is
        // put back under 4.
        const auto rows = std::exchange(rows_, {});
        for (const QAccessible::Id id : rows) {
            QAccessibleInterface *iface = QAccessible::accessibleInterface(id);
            if (!iface)
                continue;
            // Without keepCurrent the view is not asked at all, which matters when the destructor
            // calls this.
            if (keepCurrent && id == kept) {
                const QModelIndex now = view()->currentIndex();
                // The cast holds because child() puts nothing but RollRowAccessible ids into
                // rows_.
                auto *row = static_cast<RollRowAccessible *>(iface);
                const bool record = now.isValid() && !_headerAt(now.row()) &&
                                    now.data(RollModel::KindRole).toInt() == int(Kind::record);
                if (record) {
                    row->moveTo(now.row());
                    rows_.insert(now.row(), id);
                    continue;
                }
            }
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    // Not owned; the surface has to outlive this interface.
    const RollSurface &surface_;
    // Being a member, it ends the connections when this interface is destroyed, so the lambdas
    // cannot run on a dead `this`.
    mutable QObject context_; // of the connections to the model
    mutable QPointer<QAbstractItemModel> model_;
    mutable QHash<int, QAccessible::Id> rows_;
    mutable QAccessible::Id kept_ = 0;
};

// Qt offers class names from the object's own up through its bases; null means not handled here
// and lets it go on looking.
QAccessibleInterface *rollViewAccessible(const QString &className, QObject *object)
{
    if (className != QLatin1String("ilv::RollView") || !object || !object->isWidgetType())
        return nullptr;
    auto *view = qobject_cast<QAbstractItemView *>(object);
    const RollSurface *surface = RollSurface::of(view);
    if (view && surface)
        return new RollViewAccessible(view, *surface);
    return nullptr;
}

} // namespace

void describeRollViews()
{
    // The static initialiser runs once, so repeated calls install the factory a single time; the
    // comma expression just supplies a value to store.
    static const bool installed = (QAccessible::installFactory(rollViewAccessible), true);
    Q_UNUSED(installed);
}

} // namespace ilv
