#pragma once
// The sheets that add an entry to a staff member's history: work
// experience, an activity and an achievement. Each answers every key of its
// fields with the trimmed text (empty ones included), or none when closed;
// the caller sends the answer as it stands (form::toJson).

#include "ui/widgets/sheet_form.h"

namespace ilv {

[[nodiscard]] QCoro::Task<std::optional<form::Values>> showExperienceForm(QWidget *context);
[[nodiscard]] QCoro::Task<std::optional<form::Values>> showActivityForm(QWidget *context);
[[nodiscard]] QCoro::Task<std::optional<form::Values>> showAchievementForm(QWidget *context);

} // namespace ilv
