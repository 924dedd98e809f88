#pragma once
// A figure with its label under it, shrunk to fit its tile.
//
//     new StatTile(money(total), QStringLiteral("collected"), {.highlighted = true});

#include "theme/spacing.h"
#include "theme/tokens.h"

#include <QList>
#include <QWidget>

namespace ilv {

class TextLabel;

struct StatTileMetrics {
    static constexpr double kRadius = Radius::box;
    // Inside the 1-px border: left, top and right, and bottom.
    static constexpr int kPad = 12;
    static constexpr int kPadBottom = 11;
    static constexpr int kLabelGap = 5;
    static constexpr double kValueSize = TextSize::banner;
    // The value shrinks no further than the smallest text the kit sets (a
    // tag's 9) and is cut with an ellipsis beyond that.
    static constexpr double kValueMinSize = TextSize::caption;
    static constexpr int kValueWeight = 700;
    static constexpr double kLabelSize = TextSize::caps;
    static constexpr int kLabelLines = 2;
};

struct StatTileOptions {
    // On the accent colour; wins over `dim`.
    bool highlighted = false;
    // The value in `muted`.
    bool dim = false;
};

class StatTile : public QWidget {
    Q_OBJECT
public:
    using Options = StatTileOptions;
    //     new StatTile(money(total), QStringLiteral("collected"), {.highlighted = true});
    StatTile(const QString &value, const QString &label, const Options &options = {}, QWidget *parent = nullptr);
    void setValue(const QString &value);
    void setLabel(const QString &label);
    void setHighlighted(bool on);
    void setDim(bool on);
    QString value() const;
    // How much the value is shrunk to fit (1 when it fits; never above 1,
    // never below kValueMinSize / kValueSize).
    qreal valueScale() const;
    // The value as drawn: cut with an ellipsis when even the smallest size
    // does not fit.
    QString shownValue() const;
    // The tiles of one row draw their values at one size: the smallest any
    // of them needs.
    static void shareValueSize(const QList<StatTile *> &row);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void _colors();
    class FitValue;
    FitValue *value_;
    TextLabel *label_;
    bool highlighted_;
    bool dim_;
};

} // namespace ilv
