#pragma once
// The kit's one application-wide event filter. The kit's listeners see every
// event of the application through it, in a fixed order (the first to
// return true takes the event from those after it):
//
//   1. each `Refresh`, the newest first;
//   2. the focus follower;
//   3. the root frame (buttons' look, Enter on a button);
//   4. the click guard.
//
// It is made when first needed (a control, a `Refresh`, a test without a
// frame) and the root frame takes it over while it lives.
//
//     AppFilter::get()->listen(AppFilter::Order::refresh, this, [this](QObject *w, QEvent *e) { ... });

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

namespace ilv {

class AppFilter : public QObject {
    Q_OBJECT
public:
    enum class Order { refresh, focus, frame, guard };
    using Listener = std::function<bool(QObject *watched, QEvent *e)>;

    // The application's filter, made and installed on first use.
    static AppFilter *get();

    // Calls `listener` for every event until `owner` goes or stops
    // listening.
    void listen(Order order, QObject *owner, Listener listener);
    void stopListening(const QObject *owner);

    // The frame holds the filter while it lives, then hands it back to the
    // application.
    void takeOver(QObject *frame);
    void handBack(const QObject *frame);

    ~AppFilter() override;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    explicit AppFilter(QObject *parent);
    void _tidy();

    struct Entry {
        Order order;
        QPointer<QObject> owner;
        Listener listener;
    };
    std::vector<Entry> entries_;
    // Listeners added while an event is handed round join after it.
    std::vector<Entry> joining_;
    int depth_ = 0;
    bool stale_ = false;
};

} // namespace ilv
