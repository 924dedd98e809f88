#pragma once
// Small elements shared by the syllabus editor and the regulation screen.

#include "theme/spacing.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/text_label.h"

#include <QLayout>

#include <optional>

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

// A tappable row laid out by its own layout (labels inside it take no
// clicks): hover and press shading, the focus ring, named by setText().
class HeaderButton : public Tappable {
    Q_OBJECT
public:
    explicit HeaderButton(QWidget *parent = nullptr);
    void setRadius(qreal r) { radius_ = r; }
    // Draws the row as a box of its own (fill, line-coloured border).
    void setBox(std::optional<ColorRole> fill)
    {
        box_ = fill;
        update();
    }

    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }
    bool hasHeightForWidth() const override { return layout() && layout()->hasHeightForWidth(); }
    int heightForWidth(int w) const override { return layout() ? layout()->totalHeightForWidth(w) : -1; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal radius_ = Radius::panel;
    std::optional<ColorRole> box_;
};

} // namespace ilv::syllabus
