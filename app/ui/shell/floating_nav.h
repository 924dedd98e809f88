#pragma once
// The floating bottom bar of the shells: one pill per destination, the
// selected one filled and labelled. It places itself at the bottom of the
// widget it floats over.

#include "ui/widgets/ilv_icon.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace ilv {

struct NavEntry {
    Icon icon;
    QString label;
};

class FloatingNav : public QWidget {
    Q_OBJECT
public:
    // `host` is the widget the bar floats over (its parent).
    FloatingNav(int index, QList<NavEntry> items, std::function<void(int)> onTap, QWidget *host);

    int index() const { return index_; }
    // The owner passes the new selection; tapping alone does not change it.
    void setIndex(int index);
    // The control of destination `i`.
    QWidget *entry(int i) const;

    // The bar's height and its distance from the bottom edge.
    static constexpr int barHeight = 58;
    static constexpr int bottomGap = 12;
    static constexpr int sideGap = 22;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void _place();
    void _layoutItems();

    int index_;
    QList<class NavItem *> items_;
};

} // namespace ilv
