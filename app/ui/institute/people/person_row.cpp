/*
 * Lays out and paints one person's row inside a roll cell, and gives the same content as plain
 * text. The roll can size its rows with height() before there is a painter; paint() then repeats
 * that sum of line heights and gaps step by step to place the parts. A gap or text style changed
 * in one of the two must change in the other, or the block is no longer centred.
 */
#include "ui/institute/people/person_row.h"

#include "ui/institute/people/people_labels.h"
#include "ui/widgets/common.h"

#include <QPainter>

namespace ilv {

PersonRow PersonRow::of(const QString &name, bool active)
{
    PersonRow r;
    r.name = name;
    if (!active)
        r.nameTag = people::status(false);
    return r;
}

int PersonRow::height(bool withTags)
{
    const int text =
        lineHeightOf(T::title(ColorRole::ink)) + kLineGap + lineHeightOf(T::mono(ColorRole::ink2, kLineSize));
    const int tags = withTags ? kTagsGap + TagPainter::size(QStringLiteral("A")).height() : 0;
    return qMax(kAvatar, text + tags);
}

void PersonRow::paint(QPainter &p, const RollCell &cell) const
{
    const QRectF c = cell.content;
    const BrandTokens &t = cell.tokens;
    const int h = height(!tags.isEmpty());
    // Centred by this row's own height, so a row without tags in a cell sized for them still sits
    // in the middle: 40 px of content in 60 starts 10 down.
    const qreal top = c.top() + (c.height() - h) / 2;
    AvatarPainter::paint(p, QRectF(c.left(), c.center().y() - kAvatar / 2.0, kAvatar, kAvatar), initialsOf(name), t);
    const qreal left = c.left() + kAvatar + kAvatarGap;
    const qreal width = c.right() - left;
    const TextStyle title = T::title(ColorRole::ink);
    const int titleH = lineHeightOf(title);
    qreal tagW = 0;
    if (!nameTag.isEmpty())
        tagW = TagPainter::size(nameTag.toUpper()).width() + 8;
    const qreal nameW = paintTextLine(p, QRectF(left, top, width - tagW, titleH), name, title, t);
    if (!nameTag.isEmpty()) {
        const QSize ts = TagPainter::size(nameTag.toUpper());
        // With content from 0 to 300 and a 50 px tag, the name gets 254 - 58 = 196. Painted 100
        // wide, it puts the tag at 154; at the full 196 the tag starts at 250 and ends at the
        // edge.
        const qreal x = qMin(left + nameW + 8, c.right() - ts.width());
        TagPainter::paint(p, QRectF(x, top + (titleH - ts.height()) / 2.0, ts.width(), ts.height()), nameTag.toUpper(),
                          nameTagTone, t);
    }
    const TextStyle mono = T::mono(ColorRole::ink2, kLineSize);
    const qreal lineTop = top + titleH + kLineGap;
    paintTextLine(p, QRectF(left, lineTop, width, lineHeightOf(mono)), line, mono, t);
    qreal x = left;
    const qreal tagsTop = lineTop + lineHeightOf(mono) + kTagsGap;
    for (const auto &[text, tone] : tags) {
        const QString shown = text.toUpper();
        const QSize ts = TagPainter::size(shown);
        // The last tag is narrowed to the room left. After it x lies past the edge, w turns
        // negative and the loop ends.
        const qreal w = qMin<qreal>(ts.width(), c.right() - x);
        if (w < 12)
            break;
        TagPainter::paint(p, QRectF(x, tagsTop, w, ts.height()), shown, tone, t);
        x += w + kTagSpacing;
    }
}

QString PersonRow::accessibleText() const
{
    QStringList parts{name};
    if (!nameTag.isEmpty())
        parts << nameTag;
    if (!line.isEmpty())
        parts << line;
    for (const auto &tag : tags)
        parts << tag.first;
    return parts.join(QStringLiteral(", "));
}

} // namespace ilv
