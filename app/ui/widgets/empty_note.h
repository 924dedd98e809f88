#pragma once
// The note a list shows while it has nothing; EmptyNotePainter sizes and paints it for the
// widget and for painted rows.

#include "theme/spacing.h"
#include "theme/tokens.h"

#include <QWidget>

namespace ilv {

class TextLabel;

struct EmptyNotePainter {
    static constexpr double kRadius = Radius::box;
    // Inside the 1-px border.
    static constexpr int kPadX = 18;
    static constexpr int kPadY = 22;
    static TextStyle textStyle();
    static int heightForWidth(const QString &text, int width);
    static void paint(QPainter &p, const QRectF &box, const QString &text, const BrandTokens &tokens);
};

class EmptyNote : public QWidget {
    Q_OBJECT
public:
    explicit EmptyNote(const QString &text, QWidget *parent = nullptr);
    QString text() const;
    void setText(const QString &text);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    TextLabel *label_;
};

} // namespace ilv
