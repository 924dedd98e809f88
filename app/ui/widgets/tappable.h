#pragma once
// The base of the kit's clickable elements that paint themselves (chips,
// tabs, icon buttons, the switch).
//
//     class Chip : public Tappable { ... };   // paints itself, with paintFocusRing

#include <QAbstractButton>
#include <QAccessible>

#include <optional>

namespace ilv {

// Base of the kit's own clickable elements: focus by Tab, Enter and Space
// click, pointing hand, accessible name from text().
class Tappable : public QAbstractButton {
    Q_OBJECT
public:
    explicit Tappable(QWidget *parent = nullptr);
    void setText(const QString &text);
    // One of a set the user picks one from (a destination, a tab, an
    // option): screen readers hear it as `role`, selected or not.
    void setSelectedState(bool selected, QAccessible::Role role = QAccessible::PageTab);
    std::optional<bool> selectedState() const { return selected_; }
    QAccessible::Role selectedRole() const { return selectedRole_; }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void enterEvent(QEnterEvent *e) override;
    void leaveEvent(QEvent *e) override;
    // Shown while focus came from the keyboard.
    bool showsFocus() const { return keyboardFocus_ && hasFocus(); }
    bool hovered() const { return hovered_; }
    // A 1.5-px ink ring inside `rect`, when focus is shown.
    void paintFocusRing(QPainter &p, const QRectF &rect, qreal radius) const;

private:
    bool keyboardFocus_ = false;
    bool hovered_ = false;
    std::optional<bool> selected_;
    QAccessible::Role selectedRole_ = QAccessible::PageTab;
};

} // namespace ilv
