#include "ui/widgets/text_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cmath>

namespace ilv {

QStringList layoutText(const QString &text, const QFont &font, qreal width, int maxLines, bool wrap)
{
    const QFontMetricsF fm(font);
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    QStringList out;
    // Where each line starts: paragraph index and offset, for the ellipsis.
    QList<std::pair<qsizetype, qsizetype>> starts;
    for (qsizetype pi = 0; pi < paragraphs.size(); ++pi) {
        const QString &para = paragraphs.at(pi);
        if (!wrap || width <= 0 || para.isEmpty()) {
            out << para;
            starts.append({pi, 0});
            continue;
        }
        QTextLayout layout(para, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            out << para.mid(line.textStart(), line.textLength());
            starts.append({pi, line.textStart()});
        }
        layout.endLayout();
    }
    const bool limited = maxLines > 0 && out.size() > maxLines;
    if (limited) {
        // The last line shown takes the rest of the text and is cut.
        const auto [pi, offset] = starts.at(maxLines - 1);
        QStringList rest{paragraphs.at(pi).mid(offset)};
        for (qsizetype i = pi + 1; i < paragraphs.size(); ++i)
            rest << paragraphs.at(i);
        out = out.mid(0, maxLines);
        QString tail = rest.join(QLatin1Char(' ')) + QStringLiteral("\u2026");
        out.last() = fm.elidedText(tail, Qt::ElideRight, width > 0 ? width : 1e6);
    } else if (width > 0 && (maxLines > 0 || wrap)) {
        for (QString &l : out)
            if (fm.horizontalAdvance(l.trimmed()) > width)
                l = fm.elidedText(l, Qt::ElideRight, width);
    }
    return out;
}

TextLabel::TextLabel(const QString &text, const TextStyle &style, QWidget *parent)
    : QLabel(parent), style_(style)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(style_.font());
    _policy();
}

void TextLabel::setTextStyle(const TextStyle &style)
{
    style_ = style;
    setFont(style_.font());
    updateGeometry();
    update();
}

void TextLabel::setMaxLines(int lines)
{
    maxLines_ = qMax(0, lines);
    _policy();
    updateGeometry();
    update();
}

void TextLabel::setWrapping(bool on)
{
    wrap_ = on;
    _policy();
    updateGeometry();
    update();
}

void TextLabel::_policy()
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(wrap_ && maxLines_ != 1);
    setSizePolicy(policy);
}

qreal TextLabel::lineHeight() const { return style_.size * style_.lineHeight; }

QStringList TextLabel::lines(int width) const
{
    return layoutText(text(), style_.font(), width, maxLines_, wrap_ && maxLines_ != 1);
}

bool TextLabel::isElided(int width) const
{
    const QStringList ls = lines(width);
    return !ls.isEmpty() && ls.last().endsWith(QChar(0x2026)) && !text().endsWith(QChar(0x2026));
}

QSize TextLabel::sizeHint() const
{
    const QFontMetricsF fm(style_.font());
    qreal w = 0;
    const QStringList paragraphs = text().split(QLatin1Char('\n'));
    for (const QString &p : paragraphs)
        w = qMax(w, fm.horizontalAdvance(p));
    int lines = int(paragraphs.size());
    if (maxLines_ > 0)
        lines = qMin(lines, maxLines_);
    const QMargins m = contentsMargins();
    return {int(std::ceil(w)) + 1 + m.left() + m.right(),
            int(std::ceil(lines * lineHeight())) + m.top() + m.bottom()};
}

QSize TextLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    if (!wrap_ && maxLines_ == 0)
        return sizeHint();
    const QFontMetricsF fm(style_.font());
    return {int(std::ceil(fm.horizontalAdvance(QStringLiteral("M\u2026")))) + m.left() + m.right(),
            int(std::ceil(lineHeight())) + m.top() + m.bottom()};
}

bool TextLabel::hasHeightForWidth() const { return wrap_ && maxLines_ != 1; }

int TextLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    const int inner = width - m.left() - m.right();
    return int(std::ceil(lines(inner).size() * lineHeight())) + m.top() + m.bottom();
}

void TextLabel::changeEvent(QEvent *e)
{
    QLabel::changeEvent(e);
    if (e->type() == QEvent::FontChange && font() != style_.font())
        setFont(style_.font());
}

void TextLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont f = style_.font();
    p.setFont(f);
    p.setPen(style_.resolve(BrandContext::brand(this)));
    const QRect r = contentsRect();
    const QStringList ls = lines(r.width());
    const QFontMetricsF fm(f);
    const qreal lh = lineHeight();
    const qreal total = ls.size() * lh;
    qreal top = r.top();
    const Qt::Alignment a = alignment();
    if (a & Qt::AlignVCenter)
        top += (r.height() - total) / 2;
    else if (a & Qt::AlignBottom)
        top += r.height() - total;
    const qreal lead = (lh - fm.ascent() - fm.descent()) / 2;
    for (qsizetype i = 0; i < ls.size(); ++i) {
        QString line = ls.at(i);
        // Trailing spaces of a wrapped line do not count for alignment.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        const qreal w = fm.horizontalAdvance(line);
        qreal x = r.left();
        const Qt::Alignment h = QStyle::visualAlignment(layoutDirection(), a) & Qt::AlignHorizontal_Mask;
        if (h & Qt::AlignHCenter)
            x += (r.width() - w) / 2;
        else if (h & Qt::AlignRight)
            x += r.width() - w;
        const qreal baseline = top + i * lh + lead + fm.ascent();
        p.drawText(QPointF(x, baseline), line);
    }
}

} // namespace ilv
