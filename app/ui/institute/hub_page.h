#pragma once
// The institute's hub: nine numbered tiles, one per area of running the
// institute; a tile opens its area's screen on the navigation stack.

#include "ui/widgets/ilv_icon.h"
#include "ui/widgets/navigation.h"

#include <QList>
#include <QString>
#include <QWidget>

class QScrollArea;

namespace ilv {

struct HubSection {
    QString key;
    QString title;
    QString description;
    Icon icon;
};

class HubPage : public QWidget {
    Q_OBJECT
public:
    explicit HubPage(QWidget *parent = nullptr);

    // The nine sections in order; a tile's number is its place here.
    static const QList<HubSection> &sections();
    // The screen a key opens; any key not named opens the admin panel.
    static Page *_pageFor(const QString &key);
    // Columns for the width available to the hub.
    static int columnsFor(int width);

    int columns() const;
    QScrollArea *scrollArea() const { return scroll_; }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    QScrollArea *scroll_;
    class FigureGrid *grid_;
};

} // namespace ilv
