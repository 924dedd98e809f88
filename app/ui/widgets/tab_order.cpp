/*
 * Walks a widget tree depth first through its layouts and links the Tab stops found there into
 * Qt's focus chain. Two collect overloads, one for widgets and one for layouts, call each other
 * and append to one shared list. Widgets met in a layout go into a set, so the later pass over the
 * children takes only those outside it.
 */
#include "ui/widgets/tab_order.h"

#include <QGridLayout>
#include <QLayout>
#include <QSet>
#include <QWidget>

#include <algorithm>

namespace ilv {

namespace {

void collect(QWidget *w, QList<QWidget *> &out);

void collect(QLayout *layout, QList<QWidget *> &out, QSet<QWidget *> &placed)
{
    QList<QLayoutItem *> items;
    for (int i = 0; i < layout->count(); ++i)
        items.append(layout->itemAt(i));
    // itemAt gives the order items were added, so a grid is sorted by (row, column): (0, 1) comes
    // before (1, 0). Items that start in the same cell keep their order.
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        auto place = [grid](QLayoutItem *item) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(grid->indexOf(item), &row, &column, &rows, &columns);
            return std::pair(row, column);
        };
        std::stable_sort(items.begin(), items.end(),
                         [&](QLayoutItem *a, QLayoutItem *b) { return place(a) < place(b); });
    }
    for (QLayoutItem *item : std::as_const(items)) {
        if (QWidget *w = item->widget()) {
            placed.insert(w);
            collect(w, out);
        } else if (QLayout *inner = item->layout()) {
            // Widgets of a nested layout are children of the same parent widget, so they go into
            // the same set.
            collect(inner, out, placed);
        }
    }
}

void collect(QWidget *w, QList<QWidget *> &out)
{
    // A widget with a focus proxy hands its focus on and is no stop itself, but its children are
    // still walked.
    if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
        out.append(w);
    QSet<QWidget *> placed;
    if (QLayout *l = w->layout())
        collect(l, out, placed);
    for (QObject *o : w->children())
        if (auto *child = qobject_cast<QWidget *>(o); child && !child->isWindow() && !placed.contains(child))
            collect(child, out);
}

} // namespace

QList<QWidget *> tabStopsByLayout(QWidget *root)
{
    QList<QWidget *> stops;
    QSet<QWidget *> placed;
    if (QLayout *l = root->layout())
        collect(l, stops, placed);
    for (QObject *o : root->children())
        if (auto *child = qobject_cast<QWidget *>(o); child && !child->isWindow() && !placed.contains(child))
            collect(child, stops);
    return stops;
}

void orderTabsByLayout(QWidget *root)
{
    QList<QWidget *> stops = tabStopsByLayout(root);
    // The chain starts where `root` stands in the window's chain, so a part
    // filled in after the controls around it were made is reached between
    // them. setTabOrder passes over a widget without a focus policy: root
    // takes one for the moment.
    if (stops.isEmpty())
        return;
    const Qt::FocusPolicy policy = root->focusPolicy();
    // Stops {a, b} become {root, a, b}, linked root to a, then a to b. With a focus proxy, root
    // stays out and only the stops are linked.
    if (!root->focusProxy()) {
        if (policy == Qt::NoFocus)
            root->setFocusPolicy(Qt::TabFocus);
        stops.prepend(root);
    }
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops.at(i - 1), stops.at(i));
    root->setFocusPolicy(policy);
}

} // namespace ilv
