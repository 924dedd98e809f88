#pragma once
// A numbered card of the schedule screen over the grades of one year: its
// badge counts the grades, and what it shows inside exists only while it is
// open (`opened` builds it; `closed` forgets what pointed into it).

#include "ui/widgets/collapse_card.h"

#include <QStringList>

namespace ilv {

class ScheduleCard : public CollapseCard {
    Q_OBJECT
protected:
    ScheduleCard(const QString &title, const QString &subtitle, const QString &year, const QStringList &grades,
                 int cardNumber, QWidget *parent);

    // The card opened: its content goes in.
    virtual void opened() = 0;
    // The card closed and its content went.
    virtual void closed() {}

    QString year_;
    QStringList grades_;
    QString grade_; // the grade chosen, the first to start with
};

} // namespace ilv
