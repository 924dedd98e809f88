#pragma once
// A painted control that behaves as a button: focus with Tab, Enter and
// Space act, the pointing-hand cursor; its accessible name is its text.

#include <QAbstractButton>

namespace ilv::shell {

class Tappable : public QAbstractButton {
    Q_OBJECT
public:
    explicit Tappable(QWidget *parent = nullptr);

    // Sets the visible text and the accessible name together.
    void setName(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void paintEvent(QPaintEvent *) override {}
    // A focus ring inside `r` while the control has keyboard focus.
    void paintFocus(class QPainter &p, const QRectF &r, qreal radius) const;

private:
    bool keyboardFocus_ = false;
};

} // namespace ilv::shell
