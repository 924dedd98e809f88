#pragma once
// A horizontally scrolling row of tabs over a 1-px line rule: each tab its
// label over a 2-px ink underline when selected, and its count as a tag
// after it (solid when selected, quiet otherwise). It keeps no state: a tap
// tells the callback its key, and the caller decides.
//
//     auto *tabs = new UnderlineTabs({{"all", "All", 48}, {"A", "Sec A", 12}}, "all",
//                                    [this](const QString &key) { select(key); });

#include "ui/widgets/chip.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace ilv {

// One tab's look: the label in the title face at item size, ink when
// selected and muted otherwise.
const ChipStyle &underlineTabStyle();

class UnderlineTabs : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QString key;
        QString label;
        std::optional<qint64> count;
    };

    UnderlineTabs(QList<Item> items, const QString &selected, std::function<void(const QString &)> onTap,
                  QWidget *parent = nullptr);
    QList<Chip *> tabs() const { return tabs_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<Chip *> tabs_;
};

} // namespace ilv
