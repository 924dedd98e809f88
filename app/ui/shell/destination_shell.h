#pragma once
// A workspace of destinations switched in place: a rail on wide windows, the
// floating bar on narrow ones, and only the selected destination's page
// alive (made anew on each selection).

#include "ui/shell/floating_nav.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace ilv {

class NavRail;

class DestinationShell : public QWidget {
    Q_OBJECT
public:
    // `pageFor(i)` makes destination i's page; the shell owns it.
    DestinationShell(const QList<NavEntry> &destinations, std::function<QWidget *(int)> pageFor,
                     QWidget *parent = nullptr);

    int index() const { return index_; }
    // The selected destination's page; the only one that exists.
    QWidget *page() const { return page_; }
    bool showsRail() const;
    void select(int index);
    // The control of the selected destination (rail or bar, as shown).
    QWidget *currentEntry() const;

    static constexpr int railFrom = 720;

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;
    void focusInEvent(QFocusEvent *) override;

private:
    void _layout();
    void _focusEntry();

    int count_;
    std::function<QWidget *(int)> pageFor_;
    int index_ = 0;
    QWidget *page_ = nullptr;
    NavRail *rail_;
    FloatingNav *nav_;
};

} // namespace ilv
