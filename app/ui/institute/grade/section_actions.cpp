/*
 * Builds a hint and a wrapping row of chips that act on a grade's sections. A press calls the
 * function handed in for that chip; nothing here reads or changes students. The look is set from
 * outside: setState receives the whole state on each call and keeps no copy, so the owner calls it
 * again whenever sections, the busy mark or the saved mark change.
 */
#include "ui/institute/grade/section_actions.h"

#include "theme/spacing.h"
#include "ui/institute/academic/academic_pieces.h"
#include "ui/widgets/chip.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/common.h"

#include <QVBoxLayout>

namespace ilv {

namespace {

// A small bordered button with an icon; Save is filled with the accent
// colour.
const ChipStyle kAction{.idle = {std::nullopt, ColorRole::line, ColorRole::ink2},
                        .hoverFill = ColorRole::sunken,
                        .radius = Radius::box,
                        .padX = 11,
                        .height = 34,
                        .text = T::label(ColorRole::ink2),
                        .align = Qt::AlignLeft,
                        .icon = 14,
                        .iconGap = 6,
                        .inertOpacity = 0.5};
// Copies kAction, so it has to stay below it: constants in one file are initialised from top to
// bottom. The hover fill is dropped so that the accent fill stays under the on-accent text.
const ChipStyle kSaveAction = [] {
    ChipStyle s = kAction;
    s.idle = {ColorRole::accent, ColorRole::accent, ColorRole::onAccent};
    s.hoverFill.reset();
    return s;
}();

Chip *action(Icon icon, const QString &label, const ChipStyle &style = kAction)
{
    auto *chip = new Chip(label, style);
    chip->setIcon(icon);
    return chip;
}

} // namespace

SectionActions::SectionActions(Actions actions, QWidget *parent) : QWidget(parent), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("SectionActions"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins({});
    l->setSpacing(Space::sm);
    hint_ = new TextLabel({}, T::small(ColorRole::muted));
    hint_->setObjectName(QStringLiteral("SectionHint"));
    l->addWidget(hint_);
    auto *buttons = new QWidget;
    auto *wrap = new FlowLayout(buttons, 8);
    shuffle_ = action(Icon::crossingArrows, QStringLiteral("Shuffle"));
    split_ = action(Icon::scales, QStringLiteral("Split even"));
    add_ = action(Icon::plus, QStringLiteral("Add section"));
    save_ = action(Icon::disk, QStringLiteral("Save"), kSaveAction);
    // Each chip is paired with a pointer to a member of Actions, so the handler looks the function
    // up in actions_ at the click.
    for (auto [chip, run] : {std::pair{shuffle_, &Actions::shuffle},
                             {split_, &Actions::split},
                             {add_, &Actions::add},
                             {save_, &Actions::save}}) {
        wrap->addWidget(chip);
        // Inert, a key press clicks it still: it runs nothing.
        connect(chip, &QAbstractButton::clicked, this, [this, chip, run] {
            if (!chip->isInert())
                (actions_.*run)();
        });
    }
    l->addWidget(buttons);
}

// With one section, canShuffle is false and hasSections true, which leaves Add section and Save;
// with no section only Add section remains.
void SectionActions::setState(bool canShuffle, bool hasSections, bool busy, bool saved)
{
    hint_->setText(canShuffle ? QStringLiteral("Reassign students across sections, or add a new one.")
                              : QStringLiteral("Add sections to organise students."));
    shuffle_->setVisible(canShuffle);
    split_->setVisible(canShuffle);
    save_->setVisible(hasSections);
    save_->setLabel(saved ? QStringLiteral("Saved") : QStringLiteral("Save"));
    save_->setIcon(saved ? Icon::tick : Icon::disk);
    for (Chip *chip : {shuffle_, split_, add_, save_})
        chip->setInert(busy);
    // Hidden chips and the change between Save and Saved alter how the row wraps, so the height is
    // worked out again.
    layout()->invalidate();
    updateGeometry();
}

} // namespace ilv
