#pragma once
// The read-only cards of the admin panel: who may open which area, the
// year's fee collection, the month's payroll and the recent activity; and
// a region that scrolls once it reaches a height, which they share.
//
//     auto *fees = new FeesControl(panel.fees);
//     fees->setSummary(next.fees);   // keeps whether the card is open

#include "models/admin.h"
#include "ui/widgets/common.h"
#include "ui/widgets/lazy_tile_grid.h"

#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace ilv {

// A percentage in the shortest form that reads back as the same number,
// always with a fraction: 45 -> "45.0%", 62.5 -> "62.5%"; "—" for none.
QString percentText(std::optional<double> pct);
// "January" .. "December" for 1 .. 12; "" for any other month.
QString monthName(qint64 month);
// "2 of 5 students have paid in full.", with the termly clause while nobody
// has settled.
QString feesSentence(qint64 settled, qint64 students);
// The share credited, as a percentage; none when nothing is due.
std::optional<double> creditedShare(qint64 paid, qint64 pending);
// The icon of an activity kind; any unknown kind is the circle.
Icon activityIcon(const QString &kind);
// The names of the staff whose access holds `key` exactly, in list order.
QStringList holdersOf(const QString &key, const QList<AccessStaff> &staff);
// "OAK-S-001 · Teacher", leaving out empty parts.
QString codeAndRole(const QString &code, const QString &role);

// A transparent vertical scroll area as tall as its content up to `cap`.
class CappedScroll : public QScrollArea {
    Q_OBJECT
public:
    CappedScroll(QWidget *content, int cap, QWidget *parent = nullptr);
    int cap() const { return cap_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int cap_;
};

// One access area: its label and holder count, the sensitive mark, and the
// holders' names (or the area's description while nobody holds it).
class AccessTile : public QWidget {
    Q_OBJECT
public:
    AccessTile(const AccessArea &area, const QStringList &holders, QWidget *parent = nullptr);
    bool isSensitive() const { return sensitive_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool sensitive_;
};

// Card 2: the access areas as tiles.
class StaffAccess : public CollapseCard {
    Q_OBJECT
public:
    StaffAccess(const QList<AccessArea> &areas, const QList<AccessStaff> &staff, QWidget *parent = nullptr);
    void setData(const QList<AccessArea> &areas, const QList<AccessStaff> &staff);
    static int columnsFor(int width);
    static double aspectFor(int columns) { return columns == 1 ? 3.6 : 1.55; }
};

// Card 3: the year's billed, collected and outstanding amounts.
class FeesControl : public CollapseCard {
    Q_OBJECT
public:
    explicit FeesControl(const FeesSummary &summary, QWidget *parent = nullptr);
    void setSummary(const FeesSummary &summary);
    static int columnsFor(int width) { return width > 560 ? 4 : 2; }
};

// Card 4: the month's payroll and who has been credited.
class SalaryControl : public CollapseCard {
    Q_OBJECT
public:
    static constexpr int kListCap = 300;

    explicit SalaryControl(const SalarySummary &summary, QWidget *parent = nullptr);
    ~SalaryControl() override;
    void setSummary(const SalarySummary &summary);

private:
    // The entries the list's rows are made from.
    std::shared_ptr<const QList<SalaryStaff>> staff_;
};

// Card 5: the recent activity, newest first.
class Activity : public CollapseCard {
    Q_OBJECT
public:
    static constexpr int kListCap = 420;

    explicit Activity(const QList<ActivityEvent> &events, QWidget *parent = nullptr);
    ~Activity() override;
    void setEvents(const QList<ActivityEvent> &events);

private:
    std::shared_ptr<const QList<ActivityEvent>> events_;
};

} // namespace ilv
