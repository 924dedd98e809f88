#pragma once
// One line of text painted in a text style, for widgets and painted rows alike.

#include "theme/tokens.h"

#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

namespace ilv {

// One line of text in a style, cut with an ellipsis to `box`'s width and
// centred on its height. Returns the width drawn.
qreal paintTextLine(QPainter &p, const QRectF &box, const QString &text, const TextStyle &style,
                    const BrandTokens &tokens, Qt::Alignment align = Qt::AlignLeft);
// The height one line of a style takes.
int lineHeightOf(const TextStyle &style);

// The box one line of `text` takes in a style: its advance and the style's
// line height.
QSize textLineSize(const TextStyle &style, const QString &text);

} // namespace ilv
