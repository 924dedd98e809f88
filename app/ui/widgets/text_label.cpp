#include "ui/widgets/text_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <cmath>

namespace ilv {

namespace {

constexpr QChar kEllipsis(0x2026);
// Widths kept per label: a paint and the widths layouts ask for while they
// settle (a box, its scroll area with and without a bar, a window being
// resized), so that each is laid out once.
constexpr qsizetype kLaidWidths = 16;

// The last cut at or before `at` that splits no character cluster (looking a
// few characters back only, so a long text is not analysed whole).
qsizetype clusterCut(QStringView s, qsizetype at)
{
    if (at <= 0)
        return 0;
    if (at >= s.size())
        return s.size();
    const qsizetype from = qMax<qsizetype>(0, at - 32);
    const qsizetype to = qMin(s.size(), at + 8);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s.sliced(from, to - from));
    finder.setPosition(at - from);
    if (finder.isAtBoundary())
        return at;
    const qsizetype back = finder.toPreviousBoundary();
    return back > 0 ? from + back : at;
}

// At most kTextLineChars characters of `s`, with an ellipsis when cut.
QString capped(QStringView s)
{
    if (s.size() <= kTextLineChars)
        return s.toString();
    return s.first(clusterCut(s, kTextLineChars)).toString() + kEllipsis;
}

QString elide(const QFontMetricsF &fm, const QString &text, qreal width)
{
    // elidedText measures its whole input: give it a head that is already too
    // wide, growing it while it still fits.
    qsizetype n = qMax<qsizetype>(256, qsizetype(width / qMax(1.0, fm.averageCharWidth())) * 2 + 16);
    while (n < text.size()) {
        const QString head = text.first(clusterCut(text, n));
        if (fm.horizontalAdvance(head) > width)
            return fm.elidedText(head, Qt::ElideRight, width);
        if (n >= kTextLineChars)
            return fm.elidedText(head + kEllipsis, Qt::ElideRight, width);
        n *= 2;
    }
    return fm.elidedText(text, Qt::ElideRight, width);
}

// Wider than kTextLineChars characters of the font: wider than any window
// (a layout asking at a long text's natural width or its largest size).
// Lines there are cut after kTextLineChars characters, unmeasured.
bool vastWidth(const QFontMetricsF &fm, qreal width) { return width >= kTextLineChars * fm.averageCharWidth(); }

struct Line {
    qsizetype start; // in the whole text
    QString text;
};

// Wraps one paragraph until `want` lines are laid out. QTextLayout's time for
// one long word grows with the square of the text it is given, so the text is
// given a piece of a dozen lines at a time; the last lines of a piece may
// break differently once the text goes on, so they are laid out again with
// the next piece.
void wrapInto(QStringView para, qsizetype at, const QFont &font, qreal width, qsizetype want, QList<Line> &out)
{
    constexpr qsizetype kPieceLines = 12;
    constexpr qsizetype kRedo = 2;
    const QFontMetricsF fm(font);
    // Characters a line holds, guessed a quarter over the average so that a
    // piece is little longer than its lines; too few grow the next piece.
    qsizetype perLine =
        qBound<qsizetype>(8, qsizetype(width / qMax(1.0, fm.averageCharWidth()) * 1.25) + 4, kTextLineChars);
    const bool vast = vastWidth(fm, width);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    qsizetype from = 0;
    // A line that would be longer than kTextLineChars characters ends there,
    // so no more than that is laid out for one line.
    const auto cutLongLine = [&] {
        if (para.size() - from <= kTextLineChars)
            return false;
        const QStringView line = para.sliced(from, clusterCut(para.sliced(from), kTextLineChars));
        if (!vast && fm.horizontalAdvance(line.toString()) > width)
            return false;
        out.append({at + from, line.toString()});
        --want;
        from += line.size();
        return true;
    };
    while (want > 0 && from < para.size()) {
        // Only a width of thousands of characters is measured for it.
        if (perLine >= kTextLineChars && cutLongLine())
            continue;
        const qsizetype target = from + perLine * (qMin(want, kPieceLines) + kRedo);
        const bool cut = target < para.size();
        const qsizetype end = cut ? clusterCut(para, target) : para.size();
        QTextLayout layout(para.sliced(from, end - from).toString(), font);
        layout.setTextOption(option);
        layout.beginLayout();
        QList<std::pair<qsizetype, qsizetype>> got;
        while (got.size() < want + (cut ? kRedo : 0)) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            got.append({line.textStart(), line.textLength()});
        }
        layout.endLayout();
        const qsizetype keep = qMin(want, cut ? got.size() - kRedo : got.size());
        qsizetype next = from;
        for (qsizetype i = 0; i < keep; ++i) {
            out.append({at + from + got[i].first, para.sliced(from + got[i].first, got[i].second).toString()});
            next = from + got[i].first + got[i].second;
        }
        if (keep <= 0 || next == from) {
            if (!cut)
                break;
            // Characters narrower than guessed: a larger piece.
            if (perLine < kTextLineChars)
                perLine = qMin(perLine * 2, kTextLineChars);
            else if (!cutLongLine())
                break;
            continue;
        }
        want -= keep;
        from = next;
    }
}

} // namespace

QString elideToWidth(const QString &text, const QFont &font, qreal width)
{
    return elide(QFontMetricsF(font), text, width);
}

qreal lineAdvance(const QFontMetricsF &fm, const QString &text)
{
    if (text.size() <= kTextLineChars)
        return fm.horizontalAdvance(text);
    return fm.horizontalAdvance(QStringView(text).first(clusterCut(text, kTextLineChars)).toString());
}

QStringList layoutText(const QString &text, const QFont &font, qreal width, int maxLines, bool wrap)
{
    const QFontMetricsF fm(font);
    const qsizetype limit = maxLines > 0 ? maxLines : kTextLineCap;
    QList<Line> laid;
    for (qsizetype pos = 0; laid.size() <= limit;) {
        const qsizetype nl = text.indexOf(QLatin1Char('\n'), pos);
        const qsizetype end = nl < 0 ? text.size() : nl;
        const QStringView para = QStringView(text).sliced(pos, end - pos);
        if (!wrap || width <= 0 || para.isEmpty())
            laid.append({pos, capped(para)});
        else
            wrapInto(para, pos, font, width, limit + 1 - laid.size(), laid);
        if (nl < 0)
            break;
        pos = nl + 1;
    }
    QStringList out;
    out.reserve(qMin(laid.size(), limit));
    if (laid.size() > limit) {
        for (qsizetype i = 0; i + 1 < limit; ++i)
            out << laid.at(i).text;
        // The last line shown takes the rest of the text and is cut.
        const QStringView restOfText = QStringView(text).sliced(laid.at(limit - 1).start);
        QString rest = capped(restOfText);
        rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // One ellipsis, also where the cap has put it already.
        if (rest.size() == restOfText.size())
            rest += kEllipsis;
        out << elide(fm, rest, width > 0 ? width : 1e6);
    } else {
        for (Line &l : laid)
            out << std::move(l.text);
        if (width > 0 && (maxLines > 0 || wrap) && !(wrap && vastWidth(fm, width)))
            for (QString &l : out)
                if (fm.horizontalAdvance(l.trimmed()) > width)
                    l = elide(fm, l, width);
    }
    return out;
}

TextLabel::TextLabel(const QString &text, const TextStyle &style, QWidget *parent)
    : QLabel(parent), style_(style), font_(style.font())
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font_);
    _policy();
}

TextLabel *TextLabel::oneLine(const QString &text, const TextStyle &style, Presses presses, QWidget *parent)
{
    auto *label = new TextLabel(text, style, parent);
    label->setMaxLines(1);
    if (presses == Presses::PassThrough)
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void TextLabel::setTextStyle(const TextStyle &style)
{
    style_ = style;
    font_ = style_.font();
    setFont(font_);
    _changed();
}

void TextLabel::setMaxLines(int lines)
{
    maxLines_ = qMax(0, lines);
    _policy();
    _changed();
}

void TextLabel::setWrapping(bool on)
{
    wrap_ = on;
    _policy();
    _changed();
}

void TextLabel::_changed()
{
    laid_.clear();
    hint_.reset();
    updateGeometry();
    update();
}

void TextLabel::_check() const
{
    const QString &t = text();
    if (t.isSharedWith(laidText_) || t == laidText_)
        return;
    laidText_ = t;
    laid_.clear();
    hint_.reset();
}

void TextLabel::_policy()
{
    // QLabel sets the height-for-width flag from its word wrap at every
    // setText, so the word wrap follows ours (its own layout is never used).
    const bool hfw = wrap_ && maxLines_ != 1;
    setWordWrap(hfw);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(hfw);
    setSizePolicy(policy);
}

qreal TextLabel::lineHeight() const { return style_.size * style_.lineHeight; }

QStringList TextLabel::lines(int width) const
{
    _check();
    for (qsizetype i = 0; i < laid_.size(); ++i)
        if (laid_.at(i).width == width) {
            if (i > 0)
                laid_.move(i, 0);
            return laid_.first().lines;
        }
    laid_.prepend({width, layoutText(text(), font_, width, maxLines_, wrap_ && maxLines_ != 1)});
    if (laid_.size() > kLaidWidths)
        laid_.removeLast();
    return laid_.first().lines;
}

bool TextLabel::isElided(int width) const
{
    const QStringList ls = lines(width);
    return !ls.isEmpty() && ls.last().endsWith(kEllipsis) && !text().endsWith(kEllipsis);
}

QSize TextLabel::sizeHint() const
{
    _check();
    if (hint_)
        return *hint_;
    // Natural width of the widest paragraph shown, at most as many lines as
    // can be shown.
    const QFontMetricsF fm(font_);
    const QString &t = text();
    const qsizetype limit = maxLines_ > 0 ? maxLines_ : kTextLineCap;
    qreal w = 0;
    qsizetype lines = 0;
    for (qsizetype pos = 0; lines < limit; ++lines) {
        const qsizetype nl = t.indexOf(QLatin1Char('\n'), pos);
        const qsizetype end = nl < 0 ? t.size() : nl;
        w = qMax(w, fm.horizontalAdvance(capped(QStringView(t).sliced(pos, end - pos))));
        if (nl < 0) {
            ++lines;
            break;
        }
        pos = nl + 1;
    }
    const QMargins m = contentsMargins();
    hint_ = QSize(int(std::ceil(w)) + 1 + m.left() + m.right(),
                  int(std::ceil(lines * lineHeight())) + m.top() + m.bottom());
    return *hint_;
}

QSize TextLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    if (!wrap_ && maxLines_ == 0)
        return sizeHint();
    const QFontMetricsF fm(font_);
    return {int(std::ceil(fm.horizontalAdvance(QStringLiteral("M\u2026")))) + m.left() + m.right(),
            int(std::ceil(lineHeight())) + m.top() + m.bottom()};
}

bool TextLabel::hasHeightForWidth() const { return wrap_ && maxLines_ != 1; }

int TextLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    const int inner = width - m.left() - m.right();
    _check();
    // A width that shows the line limit tells every narrower one: no layout.
    const qsizetype limit = maxLines_ > 0 ? maxLines_ : kTextLineCap;
    qsizetype count = -1;
    for (const Laid &l : std::as_const(laid_))
        if (l.width == inner || (inner > 0 && l.width > inner && l.lines.size() >= limit)) {
            count = l.width == inner ? l.lines.size() : limit;
            break;
        }
    if (count < 0)
        count = lines(inner).size();
    return int(std::ceil(count * lineHeight())) + m.top() + m.bottom();
}

void TextLabel::changeEvent(QEvent *e)
{
    QLabel::changeEvent(e);
    if (e->type() == QEvent::FontChange && font() != font_)
        setFont(font_);
    else if (e->type() == QEvent::ContentsRectChange)
        hint_.reset();
}

void TextLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font_);
    p.setPen(style_.resolve(BrandContext::brand(this)));
    const QRect r = contentsRect();
    const QStringList ls = lines(r.width());
    const QFontMetricsF fm(font_);
    const qreal lh = lineHeight();
    const qreal total = ls.size() * lh;
    qreal top = r.top();
    const Qt::Alignment a = alignment();
    if (a & Qt::AlignVCenter)
        top += (r.height() - total) / 2;
    else if (a & Qt::AlignBottom)
        top += r.height() - total;
    const qreal lead = (lh - fm.ascent() - fm.descent()) / 2;
    const Qt::Alignment h = QStyle::visualAlignment(layoutDirection(), a) & Qt::AlignHorizontal_Mask;
    for (qsizetype i = 0; i < ls.size(); ++i) {
        QString line = ls.at(i);
        // Trailing spaces of a wrapped line do not count for alignment.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        qreal x = r.left();
        if (h & (Qt::AlignHCenter | Qt::AlignRight)) {
            const qreal w = fm.horizontalAdvance(line);
            x += h & Qt::AlignHCenter ? (r.width() - w) / 2 : r.width() - w;
        }
        const qreal baseline = top + i * lh + lead + fm.ascent();
        p.drawText(QPointF(x, baseline), line);
    }
}

} // namespace ilv
