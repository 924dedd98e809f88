#pragma once
// The upper-cased label that opens a section, with a rule after it; SectionLabelPainter
// sizes and paints it for the widget and for painted rows.

#include "theme/tokens.h"

#include <QWidget>

namespace ilv {

struct SectionLabelPainter {
    static constexpr double kFontSize = TextSize::compact;
    static constexpr int kGap = 10;
    static TextStyle textStyle();
    static int height();
    static void paint(QPainter &p, const QRectF &box, const QString &shown, const BrandTokens &tokens);
};

class SectionLabel : public QWidget {
    Q_OBJECT
public:
    explicit SectionLabel(const QString &text, QWidget *parent = nullptr);
    QString text() const { return text_; }
    void setText(const QString &text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString text_;
};

} // namespace ilv
