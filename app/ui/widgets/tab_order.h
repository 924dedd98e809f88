#pragma once
// Tab in the order controls stand on the screen. Qt's focus chain follows
// the order widgets were made in, so a part built later (a header filled in
// after the body, a card rebuilt in place) would be reached last: after such
// a build, the part's owner puts the chain in layout order again.
//
//     profile::refill(header_, profile::header(...), 18);
//     orderTabsByLayout(this);

#include <QList>

class QWidget;

namespace ilv {

// Chains the Tab stops under `root` in the order of its layouts: each
// layout's items in turn (a grid's row by row), a widget's own stops before
// those of its children, widgets outside any layout after the rest of their
// parent's. The chain takes the place `root` holds in the window's chain.
void orderTabsByLayout(QWidget *root);

// The Tab stops under `root` (not `root` itself) in the order above.
QList<QWidget *> tabStopsByLayout(QWidget *root);

} // namespace ilv
