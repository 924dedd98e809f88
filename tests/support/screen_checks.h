#pragma once
// Checks every screen test makes of its window as it closes, as a keyboard
// and screen-reader user meets it:
// - the accessibility tree reaches every control Tab can reach, and each
//   focusable control in it has a name and a role;
// - Tab goes once around the window in the reading order of the controls'
//   places (top to bottom, left to right within a row; a column beside
//   another is read whole first), and Shift+Tab goes the same way back.
//
// The screen tests' frames are TestFrames, which run them before they go;
// a test with a window of another kind calls auditScreen itself.
//
//     auto frame = std::make_unique<TestFrame>(*app.settings);

#include "ui/widgets/root_frame.h"

#include <QStringList>

class QWidget;

namespace ilv::test {

// Focusable controls without a name or a role, and Tab stops missing from
// the accessibility tree.
QStringList accessibilityFaults(QWidget *window);
// Steps of a Tab round against the reading order, a Tab that stays put, and
// a Shift+Tab round that is not the Tab round backwards. Moves the focus.
QStringList tabOrderFaults(QWidget *window);
// Both checks of a shown window. A fault fails the current test, unless
// ILV_SCREEN_CHECKS is "print" (to read all of a screen's faults at once
// while mending it), where it is printed.
void auditScreen(QWidget *window);
bool strictScreenChecks();

// The window of a screen test: a RootFrame that audits itself as it goes
// (when shown), unless told not to.
class TestFrame : public RootFrame {
public:
    using RootFrame::RootFrame;
    ~TestFrame() override;
    void skipAudit() { audit_ = false; }

private:
    bool audit_ = true;
};

} // namespace ilv::test
