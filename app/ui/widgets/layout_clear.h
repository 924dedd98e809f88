#pragma once
// Emptying a layout that a screen fills anew.

#include <QLayout>
#include <QWidget>

namespace ilv {

// Deletes the layout's widgets at once, and nested layouts with theirs.
inline void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QLayout *nested = item->layout())
            clearLayout(nested);
        delete item->widget();
        delete item; // a nested layout is its own item
    }
}

// Hides the layout's widgets and deletes them on a later turn of the loop,
// for a rebuild that one of them may have started (its click still being
// emitted); nested layouts likewise. The first `keep` items stay.
inline void clearLayoutLater(QLayout *layout, int keep = 0)
{
    while (QLayoutItem *item = layout->takeAt(keep)) {
        if (QLayout *nested = item->layout())
            clearLayoutLater(nested);
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

// Takes every item out of the layout and leaves its widgets where they are,
// for a screen that places some of them again; answers the widgets in order.
inline QList<QWidget *> releaseLayout(QLayout *layout)
{
    QList<QWidget *> widgets;
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            widgets << w;
        delete item;
    }
    return widgets;
}

} // namespace ilv
