#pragma once
// Details, the web note and COPY PAGE LINK, on a card of its own that
// floats clear of the window's edges over a transparent sheet.

#include "models/my_institute.h"

#include <QWidget>

namespace ilv {

class Card;

// The copied link of an institute's public page: no scheme, the slug as
// the last path segment.
QString institutePageLink(const QString &slug);

class InstituteSheet : public QWidget {
public:
    static constexpr int kMargin = 12;

    explicit InstituteSheet(const MyInstitute &m, QWidget *parent = nullptr);

protected:
    // The margin around the card is outside it, as the scrim is.
    void mousePressEvent(QMouseEvent *e) override;

private:
    void _copy();

    QString slug_;
    Card *card_;
};

} // namespace ilv
