#pragma once
// The bar at the top of a page: a back control when the page was pushed,
// then the title.

#include <QWidget>

namespace ilv {

class PageBar : public QWidget {
    Q_OBJECT
public:
    PageBar(const QString &title, bool back, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

} // namespace ilv
