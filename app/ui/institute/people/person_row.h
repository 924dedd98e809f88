#pragma once
// The painted row of the people rolls, for a RollPainter:
//
//     new RollPainter<Staff>(*roll, PersonRow::height(true), [](QPainter &p, const RollCell &cell, const Staff &m) {
//         rowOf(m).paint(p, cell);
//     });

#include "theme/tokens.h"
#include "ui/widgets/roll_delegate.h"

#include <QList>
#include <QString>

#include <utility>

class QPainter;

namespace ilv {

// The people rows of the rolls (staff, students): an avatar, the name with
// an optional tag after it, a monospaced line and an optional line of tags.
struct PersonRow {
    static constexpr int kAvatar = 34;
    static constexpr int kAvatarGap = 12;
    static constexpr int kLineGap = 3;
    static constexpr int kTagsGap = 6;
    static constexpr int kTagSpacing = 5;
    static constexpr double kLineSize = TextSize::label;

    QString name;
    // After the name, e.g. "inactive" struck through; empty for none.
    QString nameTag;
    TagTone nameTagTone = TagTone::strike;
    QString line;
    QList<std::pair<QString, TagTone>> tags;

    // The row of a person by that name, the inactive ones tagged so.
    static PersonRow of(const QString &name, bool active);
    static int height(bool withTags);
    void paint(QPainter &p, const RollCell &cell) const;
    // Name, tags and line, for assistive technology.
    QString accessibleText() const;
};

} // namespace ilv
