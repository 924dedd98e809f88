#pragma once
// The small controls of the kit, one header each; this one includes them all.
//
// Every interactive element takes focus with Tab, acts on Enter or Space,
// shows the pointing hand and is named by its visible text.
//
//     auto *save = new Button(QStringLiteral("SAVE"), Button::Filled);
//     auto *cancel = new Button(QStringLiteral("CANCEL"));            // outlined
//     auto *grid = new Switch(QStringLiteral("Grid background"));
//     auto *busy = new Spinner(Spinner::kSmall);

#include "ui/widgets/box.h"
#include "ui/widgets/button.h"
#include "ui/widgets/card.h"
#include "ui/widgets/focus_reason.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/rule.h"
#include "ui/widgets/spinner.h"
#include "ui/widgets/switch.h"
#include "ui/widgets/tappable.h"
