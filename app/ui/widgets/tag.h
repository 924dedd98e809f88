#pragma once
// A tag: a short upper-cased label in a tone; TagPainter sizes and paints it for the widget and
// for painted rows.

#include "theme/spacing.h"
#include "theme/tokens.h"

#include <QWidget>

namespace ilv {

struct TagPainter {
    static constexpr double kFontSize = TextSize::caption;
    static constexpr double kRadius = Radius::mark;
    // Inside the 1-px border.
    static constexpr double kPadX = 7;
    static constexpr double kPadY = 3;

    struct Colors {
        QColor fill; // transparent for none
        QColor text;
        QColor border;
        bool strike = false;
    };
    static Colors colorsFor(TagTone tone, const BrandTokens &tokens);
    static TextStyle textStyle(TagTone tone);
    // The whole tag around `shown` (already upper-cased).
    static QSize size(const QString &shown);
    static void paint(QPainter &p, const QRectF &box, const QString &shown, TagTone tone, const BrandTokens &tokens);
};

class Tag : public QWidget {
    Q_OBJECT
public:
    using Colors = TagPainter::Colors;
    static Colors colorsFor(TagTone tone, const BrandTokens &tokens) { return TagPainter::colorsFor(tone, tokens); }

    Tag(const QString &text, TagTone tone, QWidget *parent = nullptr);
    // The text as shown (upper-cased).
    QString text() const { return text_; }
    TagTone tone() const { return tone_; }
    void setText(const QString &text);
    void setTone(TagTone tone);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString text_;
    TagTone tone_;
};

} // namespace ilv
