#pragma once
// Refresh for any scroll area (a scrolling column or a list view): pulling
// it down while it is at its top, by mouse drag or by wheel and touchpad
// (once the wheel has rested there), and F5 or Ctrl+R while it is shown, all
// run one action. A round spinner
// follows the pull from the top edge and turns until the action's task ends;
// while it runs, a further pull or key starts nothing.
//
//     auto *refresh = new Refresh(scroll, [this] { return controller_->load(); });
//
// The Refresh belongs to the scroll area; the action's task is awaited only
// while it lives, so closing the screen mid-refresh delivers nothing.

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractScrollArea;
class QScrollBar;
class QShortcut;
class QTimer;
class QWheelEvent;

namespace ilv {

class AppFilter;
class RefreshIndicator;

class Refresh : public QObject {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<>()>;

    // How far the pull must reach, in logical pixels, to refresh.
    static constexpr int kThreshold = 64;
    // A wheel pull starts only once the wheel has left the view at its top
    // this long: a quick scroll that runs on past the top pulls nothing.
    static constexpr int kRestMs = 400;

    Refresh(QAbstractScrollArea *area, Action action);
    ~Refresh() override;

    bool isRefreshing() const { return running_; }
    // The current pull, 0 when none.
    qreal pull() const { return pull_; }
    RefreshIndicator *indicator() const { return indicator_; }

    // Refreshes as a completed pull would: nothing while a refresh runs or
    // while the area is hidden. False when nothing was started.
    bool trigger();

Q_SIGNALS:
    void started();
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    bool _atTop() const;
    bool _wheel(QWheelEvent *e);
    // Whether the wheel event goes to the pull rather than the view.
    bool _pulling(QWheelEvent *e);
    void _setPull(qreal pull);
    void _release();
    void _place();

    // Held as widgets: the area may be half torn down when events arrive.
    QPointer<QWidget> area_;
    QPointer<QWidget> viewport_;
    QPointer<QScrollBar> bar_;
    Action action_;
    RefreshIndicator *indicator_;
    QShortcut *f5_;
    QShortcut *ctrlR_;
    QTimer *wheelIdle_;
    // Since the wheel last moved (or tried to move) the view.
    QElapsedTimer wheelMoved_;
    qreal pull_ = 0;
    bool running_ = false;
    bool dragging_ = false;
    QPointF dragStart_;
    QPointer<AppFilter> filter_;
};

// The round spinner at the top edge: an arc that grows with the pull and
// turns while refreshing.
class RefreshIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 36;

    explicit RefreshIndicator(QWidget *parent = nullptr);
    // 0..1 of the threshold while pulled.
    void setProgress(qreal progress);
    void setSpinning(bool on);
    bool isSpinning() const { return spinning_; }
    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal progress_ = 0;
    qreal angle_ = 0;
    bool spinning_ = false;
    QTimer *timer_;
};

} // namespace ilv
