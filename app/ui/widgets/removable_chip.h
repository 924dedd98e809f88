#pragma once
// A chip with a cross after its label: only the cross reacts, as a button
// of its own named "Remove <label>". A RemovableChipStyle says how it looks.
//
//     auto *chip = new RemovableChip(category, kCategoryChip, [this, category] { remove(category); });
//     setTabOrder(previous, chip->cross());

#include "theme/tokens.h"
#include "ui/widgets/chip.h"

#include <QFontMetricsF>
#include <QMargins>
#include <QWidget>

#include <functional>

namespace ilv {

struct RemovableChipStyle {
    ChipStyle::Look look{ColorRole::sunken, ColorRole::line, ColorRole::ink};
    qreal radius = 6;
    // Around the label and the cross, and between them.
    QMargins pad{10, 5, 6, 5};
    int gap = 4;
    int cross = 12;
    ColorRole crossColor = ColorRole::muted;
    TextStyle text = T::small(ColorRole::ink);
};

class RemovableChip : public QWidget {
    Q_OBJECT
public:
    RemovableChip(const QString &text, const RemovableChipStyle &style, std::function<void()> remove,
                  QWidget *parent = nullptr);

    // The chip's size for `text` without making it: its label on one line
    // (measured as the label measures it, so a huge one costs its first
    // line) and the cross; `fm` and `lineHeight` are the style's text's.
    static QSize sizeFor(const RemovableChipStyle &style, const QFontMetricsF &fm, int lineHeight, const QString &text);
    static QSize sizeFor(const RemovableChipStyle &style, const QString &text);

    QWidget *cross() const { return cross_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    RemovableChipStyle style_;
    QWidget *cross_;
};

} // namespace ilv
