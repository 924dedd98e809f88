/*
 * Draws a centred, muted text on a sunken, rounded box in two ways. EmptyNotePainter wraps and
 * paints it with a painter; EmptyNote leaves the text to a label in a layout and paints just the
 * box. Both use the same style, padding and radius, so a change to those constants moves both.
 */
#include "ui/widgets/empty_note.h"

#include "ui/widgets/controls.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/text_line.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace ilv {

TextStyle EmptyNotePainter::textStyle() { return T::small(ColorRole::muted); }

int EmptyNotePainter::heightForWidth(const QString &text, int width)
{
    // The wrap width must match paint()'s inner width. At 300 px the text gets 300 - 2 * 19 = 262
    // px; two lines then need twice the line height plus 46.
    const TextStyle s = textStyle();
    const int lines = int(layoutText(text, s.font(), width - 2 * (kPadX + 1), 0, true).size());
    return lines * lineHeightOf(s) + 2 * (kPadY + 1);
}

void EmptyNotePainter::paint(QPainter &p, const QRectF &box, const QString &text, const BrandTokens &tokens)
{
    ilv::paintBox(p, box, kRadius, tokens.sunken, tokens.line);
    const TextStyle s = textStyle();
    const QRectF inner = box.adjusted(kPadX + 1, kPadY + 1, -(kPadX + 1), -(kPadY + 1));
    const int lh = lineHeightOf(s);
    qreal y = inner.top();
    // Lines run on past a box lower than heightForWidth() answers for its width.
    for (const QString &line : layoutText(text, s.font(), inner.width(), 0, true)) {
        paintTextLine(p, QRectF(inner.left(), y, inner.width(), lh), line.trimmed(), s, tokens, Qt::AlignHCenter);
        y += lh;
    }
}

EmptyNote::EmptyNote(const QString &text, QWidget *parent)
    : QWidget(parent), label_(new TextLabel(text, EmptyNotePainter::textStyle()))
{
    label_->setAlignment(Qt::AlignCenter);
    auto *l = new QVBoxLayout(this);
    constexpr int x = EmptyNotePainter::kPadX + 1;
    constexpr int y = EmptyNotePainter::kPadY + 1;
    l->setContentsMargins(x, y, x, y);
    l->addWidget(label_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(text);
}

QString EmptyNote::text() const { return label_->text(); }

void EmptyNote::setText(const QString &text)
{
    label_->setText(text);
    // The name is a copy of the text, so both change together.
    setAccessibleName(text);
}

void EmptyNote::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const BrandTokens &b = BrandContext::brand(this);
    paintBox(p, rect(), EmptyNotePainter::kRadius, b.sunken, b.line);
}

} // namespace ilv
