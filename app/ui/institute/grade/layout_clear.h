#pragma once
// Empties a layout: its widgets are deleted, and nested layouts with theirs.

#include <QLayout>
#include <QWidget>

namespace ilv {

inline void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QLayout *nested = item->layout())
            clearLayout(nested);
        delete item->widget();
        delete item; // a nested layout is its own item
    }
}

} // namespace ilv
