#pragma once
// Small elements shared by the syllabus editor and the regulation screen.

#include "ui/widgets/text_label.h"

namespace ilv {
class SyllabusController;
}

namespace ilv::syllabus {

// The save indicator at the end of the app bar, a status for assistive
// technology: "UNSAVED" in the ink colour while the holder has a failure,
// else "SAVING…" while a save is due or under way, else "SAVED".
class SaveState : public TextLabel {
    Q_OBJECT
public:
    explicit SaveState(QWidget *parent = nullptr);
    void follow(const SyllabusController &c);
};

} // namespace ilv::syllabus
