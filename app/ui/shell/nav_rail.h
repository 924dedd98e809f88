#pragma once
// The navigation rail of wide windows: one destination under the other,
// icon over label, the selected one on a faint indicator.

#include "ui/shell/floating_nav.h"

#include <QWidget>

#include <functional>

namespace ilv {

class NavRail : public QWidget {
    Q_OBJECT
public:
    NavRail(int index, QList<NavEntry> items, std::function<void(int)> onTap, QWidget *parent = nullptr);

    void setIndex(int index);
    // The control of destination `i`.
    QWidget *entry(int i) const;
    int index() const { return index_; }

    static constexpr int railWidth = 80;

private:
    int index_;
    QList<class RailItem *> items_;
};

} // namespace ilv
