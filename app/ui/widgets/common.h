#pragma once
// The shared display elements, one header each (tag.h, callout.h, ...);
// this one includes them all. Each takes its colours from the current token
// set when it is drawn, so it follows a change of theme, and upper-cases its
// own label where it has one: callers pass ordinary text.
//
//     layout->addWidget(new Tag(QStringLiteral("paid"), TagTone::solid));      // PAID
//     layout->addWidget(Callout::failure(message));                            // strong, warning icon
//     layout->addWidget(new Callout(QStringLiteral("Locked"), Icon::lock));     // plain note
//     layout->addWidget(new CollapseCard(title, {.subtitle = sub, .badge = 3, .index = 1}, content));
//
// Each element's sizes live once, in its painter (TagPainter, AvatarPainter,
// ...), which both sizes and paints it: the widget and a list row that
// paints the element (the roll view's delegates) draw the same thing.

#include "ui/widgets/avatar.h"
#include "ui/widgets/callout.h"
#include "ui/widgets/chevron.h"
#include "ui/widgets/collapse_card.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/empty_note.h"
#include "ui/widgets/ilv_icon.h"
#include "ui/widgets/meter.h"
#include "ui/widgets/section_label.h"
#include "ui/widgets/stat_tile.h"
#include "ui/widgets/tag.h"
#include "ui/widgets/text_functions.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/text_line.h"
