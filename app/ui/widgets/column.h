#pragma once
// The vertical layout most cards and pages start from.

#include <QMargins>
#include <QVBoxLayout>
#include <QWidget>

namespace ilv {

// A vertical layout on `w` with these margins and spacing.
inline QVBoxLayout *column(QWidget *w, const QMargins &margins = {}, int spacing = 0)
{
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(margins);
    l->setSpacing(spacing);
    return l;
}

} // namespace ilv
