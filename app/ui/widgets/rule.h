#pragma once
// A 1-px horizontal rule between the parts of a card or a page.
//
//     layout->addWidget(new Rule);                    // `line`

#include "theme/tokens.h"

#include <QWidget>

namespace ilv {

// A horizontal 1-px rule in `line` (or `rule`).
class Rule : public QWidget {
    Q_OBJECT
public:
    explicit Rule(ColorRole color = ColorRole::line, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    ColorRole role_;
};

} // namespace ilv
