#pragma once
// Small pieces shared by the login and sign-up screens.

#include <QAbstractButton>
#include <QLayout>
#include <QLineEdit>
#include <QList>

class QLayoutItem;
class QToolButton;

namespace ilv::login {

// A painted control that behaves as a button: Tab focus, Enter and Space,
// pointing-hand cursor, its visible text as its accessible name.
class Tappable : public QAbstractButton {
    Q_OBJECT
public:
    explicit Tappable(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void paintFocus(class QPainter &p, const QRectF &r, qreal radius) const;
};

// The filled button of the forms: its label (label style at 11) with an
// optional trailing icon, or a progress ring while busy.
class FilledButton : public Tappable {
    Q_OBJECT
public:
    FilledButton(const QString &text, const QString &trailingIcon, QWidget *parent = nullptr);
    void setBusy(bool on);
    bool busy() const { return busy_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString icon_;
    bool busy_ = false;
    QWidget *ring_ = nullptr;
};

// The password field's eye toggle: the eye while hidden, the crossed-out eye
// while shown.
class EyeToggle : public Tappable {
    Q_OBJECT
public:
    EyeToggle(QLineEdit *field, int iconSize);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void _sync();
    QLineEdit *field_;
    int iconSize_;
};

// A 1-px rule in the line colour.
class Rule : public QWidget {
public:
    explicit Rule(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;
};

// A single-line field: monospace 13, no predictive text; Return moves on to
// `next` when given.
QLineEdit *makeField(const QString &hint, QWidget *next = nullptr);
void moveOnReturn(QLineEdit *field, QWidget *next);
// An icon at the field's start (16 px, muted).
void addLeadIcon(QLineEdit *field, const QString &icon);
// The eye toggle at the field's end; flips the echo mode of `field`.
EyeToggle *addEyeToggle(QLineEdit *field, int iconSize);

// Pages above the home screen: `page` goes on top of the stack that holds
// the home screen above `from`; popping removes and deletes it. Without such
// a stack the page opens as a window of its own.
void pushPage(QWidget *from, QWidget *page);
void popPage(QWidget *page);

// Items laid out left to right, wrapping; items centred on their line.
class FlowRow : public QLayout {
public:
    explicit FlowRow(QWidget *parent, int spacing);
    ~FlowRow() override;
    void addItem(QLayoutItem *item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem *itemAt(int i) const override { return items_.value(i); }
    QLayoutItem *takeAt(int i) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return _place(QRect(0, 0, w, 0), false); }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    void setGeometry(const QRect &r) override;

private:
    int _place(const QRect &r, bool apply) const;
    QList<QLayoutItem *> items_;
    int spacing_;
};

} // namespace ilv::login
