#pragma once
// A label in one of the text styles, coloured by a colour role at paint
// time. Wrapping labels keep the style's line height and may be limited to a
// number of lines; the last shown line is cut with an ellipsis.

#include "ui/shell/kit_bridge.h"

#include <QLabel>

namespace ilv::shell {

class TextLabel : public QLabel {
    Q_OBJECT
public:
    TextLabel(const QString &text, const TextStyle &style, Role role, QWidget *parent = nullptr);

    // 1: one line cut with an ellipsis (the default); 0: wrap freely; n: at most n lines.
    void setMaxLines(int n);
    void setRole(Role role, qreal opacity = 1.0);
    void setStruck(bool on);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return maxLines_ != 1; }
    int heightForWidth(int w) const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    struct Line {
        QString text;
        qreal width;
    };
    QList<Line> _lines(qreal width) const;
    qreal _lineStep() const;

    TextStyle style_;
    Role role_;
    qreal opacity_ = 1.0;
    int maxLines_ = 1;
};

} // namespace ilv::shell
