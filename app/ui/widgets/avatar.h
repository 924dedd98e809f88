#pragma once
// A square with a name's initials; AvatarPainter paints it for the widget and for painted rows.

#include "theme/spacing.h"
#include "theme/tokens.h"

#include <QWidget>

namespace ilv {

struct AvatarPainter {
    static constexpr double kRadius = Radius::control;
    static constexpr double kTextScale = 0.3;
    static void paint(QPainter &p, const QRectF &box, const QString &initials, const BrandTokens &tokens);
};

class Avatar : public QWidget {
    Q_OBJECT
public:
    Avatar(const QString &name, int size, QWidget *parent = nullptr);
    QString initials() const { return initials_; }
    void setName(const QString &name);
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int size_;
    QString initials_;
};

} // namespace ilv
