#pragma once
// No click goes through: the second press of a double click never acts on
// a control that the first press revealed or moved under the pointer. A
// press within the double-click interval of the one before, at about the
// same place (a double click's second press always is), that lands on
// another widget than that press did is dropped with its release; so is
// each further press of the burst, until the pointer moves away or rests.
// The roll view keeps the same rule for its rows.
//
// Presses are read as the window receives them, before any widget (or the
// focus) sees them, through the kit's application filter. The root frame
// makes one for the application.

#include <QObject>
#include <QPointF>
#include <QPointer>

class QWidget;
class QWindow;

namespace ilv {

class AppFilter;

class ClickGuard : public QObject {
    Q_OBJECT
public:
    explicit ClickGuard(QObject *parent = nullptr);
    ~ClickGuard() override;

    // The widget a press at `pos` in `window` goes to, as the window
    // picks it.
    static QWidget *targetAt(QWindow *window, const QPointF &pos);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    // The widget the last press that went through landed on.
    QPointer<QWidget> target_;
    bool pressed_ = false;
    QPointF at_;
    quint64 time_ = 0;
    // Buttons whose press was dropped: their release goes nowhere either.
    Qt::MouseButtons dropped_;
    QPointer<AppFilter> filter_;
};

} // namespace ilv
