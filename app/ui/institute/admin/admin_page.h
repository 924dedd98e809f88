#pragma once
// The admin panel of an institute account: the overview counts, the access
// requests to approve or decline, and the read-only control cards.

#include "models/admin.h"
#include "core/unsure_writes.h"
#include "state/busy_keys.h"
#include "ui/widgets/common.h"
#include "ui/widgets/navigation.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace ilv {

class AdminService;
class Activity;
class LazyTileGrid;
class Button;
class FeesControl;
class LoadPane;
class Refresh;
class SalaryControl;
class StaffAccess;

// Sends a decision ("approve" or "decline") on the request with this id.
using Decide = std::function<void(const QString &id, const QString &action)>;

// The four overview counts as tiles: four columns above 560 px, else two.
class Overview : public QWidget {
    Q_OBJECT
public:
    explicit Overview(QWidget *parent = nullptr);
    void setOverview(const AdminOverview &o);
    static int columnsFor(int width) { return width > 560 ? 4 : 2; }
    LazyTileGrid *grid() const { return grid_; }

private:
    LazyTileGrid *grid_;
    QList<StatTile *> tiles_;
};

// One access request: who asks for what and why, and its decision buttons
// while it is pending (its status once decided).
class RequestRow : public Card {
    Q_OBJECT
public:
    RequestRow(const AccessRequest &request, Decide decide, QWidget *parent = nullptr);
    const QString &id() const { return id_; }
    // Both buttons take no press while a decision on this request runs;
    // the spinner stands on APPROVE.
    void setBusy(bool busy);
    Button *approve() const { return approve_; }
    Button *decline() const { return decline_; }

protected:
    // The row holds the focus after its request was decided; the keyboard
    // ring shows it there.
    void paintEvent(QPaintEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    QString id_;
    bool ring_ = false;
    Button *approve_ = nullptr;
    Button *decline_ = nullptr;
};

// Card 1: the queue's counts and its requests, pending ones first.
class RequestApproval : public CollapseCard {
    Q_OBJECT
public:
    RequestApproval(const RequestQueue &queue, const BusyKeys &busy, Decide decide, QWidget *parent = nullptr);
    void setQueue(const RequestQueue &queue, const BusyKeys &busy);
    void setBusy(const BusyKeys &busy);
    QList<RequestRow *> rows() const { return rows_; }

    // Pending requests first, then the rest, each in the service's order.
    static QList<AccessRequest> ordered(const QList<AccessRequest> &requests);

private:
    Decide decide_;
    QList<RequestRow *> rows_;
};

class AdminPage : public Page {
    Q_OBJECT
public:
    explicit AdminPage(QWidget *parent = nullptr);
    ~AdminPage() override;

    const std::optional<AdminPanel> &panel() const { return panel_; }
    const std::optional<QString> &error() const { return error_; }
    const BusyKeys &busy() const { return busy_; }
    Refresh *refresh() const { return refresh_; }

private:
    [[nodiscard]] QCoro::Task<> _load();
    [[nodiscard]] QCoro::Task<> _decideThenLoad(QString id, QString action);
    void _decide(const QString &id, const QString &action);
    void _redraw(bool panelChanged);

    AdminService &service_;
    std::optional<AdminPanel> panel_;
    std::optional<QString> error_;
    BusyKeys busy_;
    UnsureWrites unsure_; // decisions whose answer was lost, by request

    LoadPane *pane_;
    QScrollArea *scroll_;
    Refresh *refresh_;
    QWidget *live_;
    Overview *overview_;
    Callout *inlineError_;
    QVBoxLayout *cards_;
    RequestApproval *requests_ = nullptr;
    StaffAccess *access_ = nullptr;
    FeesControl *fees_ = nullptr;
    SalaryControl *salary_ = nullptr;
    Activity *activity_ = nullptr;
};

} // namespace ilv
