#pragma once
// The trainer's workspace: My Space (the store dashboard), the institutes,
// the library and the account page, switched in place from a rail (wide
// windows) or the floating bar. Only the selected page exists.

#include <QWidget>

namespace ilv {

class FloatingNav;
class NavRail;

class TrainerShell : public QWidget {
    Q_OBJECT
public:
    explicit TrainerShell(QWidget *parent = nullptr);

    // The selected destination: 0 my space, 1 institutes, 2 library, 3 account.
    int index() const { return index_; }
    // The selected destination's page; the only one that exists.
    QWidget *page() const { return page_; }
    bool showsRail() const;
    void select(int index);
    // The control of the selected destination (rail or bar, as shown).
    QWidget *currentEntry() const;

    static constexpr int railFrom = 720;
    static constexpr int destinationCount = 4;

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;
    void focusInEvent(QFocusEvent *) override;

private:
    void _layout();
    void _focusEntry();

    int index_ = 0;
    QWidget *page_ = nullptr;
    NavRail *rail_;
    FloatingNav *nav_;
};

} // namespace ilv
