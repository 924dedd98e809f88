#pragma once
// The one label of the kit: plain text in a TextStyle, laid out with the
// style's line height, wrapped by default, and cut with an ellipsis after
// `maxLines` lines. Never shows rich text.
//
//     auto *name = new TextLabel(person.name, T::title(ColorRole::ink));
//     name->setMaxLines(1);                 // one line, cut with "…"
//     auto *code = TextLabel::oneLine(person.code, T::mono(ColorRole::muted));
//
// It is a QLabel, so text() and tests that look for labels find it.
//
// Text from the service can be any length: only what can be shown is laid
// out (the line limit plus one, or kTextLineCap lines without a limit, and at
// most kTextLineChars characters of one line), so a huge text costs what the
// shown part costs. The laid-out lines are kept until the text, the style or
// the limits change.

#include "theme/tokens.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLabel>

#include <optional>

namespace ilv {

// Lines shown by a label without a line limit; the last one shown ends in an
// ellipsis when the text goes on.
inline constexpr int kTextLineCap = 200;
// Characters of one line that are measured; a longer unwrapped line is cut
// there with an ellipsis.
inline constexpr qsizetype kTextLineChars = 2000;

class TextLabel : public QLabel {
    Q_OBJECT
public:
    explicit TextLabel(const QString &text = {}, const TextStyle &style = T::body(ColorRole::ink),
                       QWidget *parent = nullptr);

    // Whether presses on the label reach the widget below it (a label inside
    // a painted tappable row).
    enum class Presses { Take, PassThrough };
    // A label of one line, cut with "…".
    static TextLabel *oneLine(const QString &text, const TextStyle &style, Presses presses = Presses::Take,
                              QWidget *parent = nullptr);

    const TextStyle &textStyle() const { return style_; }
    void setTextStyle(const TextStyle &style);
    // 0: as many lines as the text needs (up to kTextLineCap).
    int maxLines() const { return maxLines_; }
    void setMaxLines(int lines);
    // Off: one line per paragraph at its natural width, cut only beyond
    // kTextLineChars characters.
    void setWrapping(bool on);

    // The lines as drawn at `width`.
    QStringList lines(int width) const;
    bool isElided(int width) const;
    qreal lineHeight() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *e) override;

private:
    void _policy();
    void _changed();
    // Drops what was laid out when the text changed behind QLabel::setText.
    void _check() const;

    TextStyle style_;
    QFont font_;
    int maxLines_ = 0;
    bool wrap_ = true;

    struct Laid {
        int width;
        QStringList lines;
    };
    mutable QString laidText_;
    mutable QList<Laid> laid_; // most recent first, a few widths
    mutable std::optional<QSize> hint_;
};

// Lays `text` out in `font` at `width`: paragraphs are split at line
// breaks, wrapped when `wrap`, and the last of `maxLines` lines ends in an
// ellipsis when text is left over (0: no limit, which means kTextLineCap).
QStringList layoutText(const QString &text, const QFont &font, qreal width, int maxLines, bool wrap);

// `text` cut with an ellipsis to fit `width`, measuring only as much of it as
// can be shown.
QString elideToWidth(const QString &text, const QFont &font, qreal width);

// The width of `text` on one line, measuring at most kTextLineChars
// characters of it (wider than any window): what sizes an element around a
// text that may be huge.
qreal lineAdvance(const QFontMetricsF &fm, const QString &text);

} // namespace ilv
