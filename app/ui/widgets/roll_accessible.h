#pragma once
// What assistive technology reads of a RollView: a list whose children are
// its rows, the first being the view's header widget (with the controls in
// it) when it has one.

namespace ilv {

// Installs the description of RollViews (once; the view's constructor calls it).
void describeRollViews();

} // namespace ilv
