#pragma once
// Small pieces shared by the login and sign-up screens.

#include "ui/widgets/controls.h"

#include <QLayout>
#include <QLineEdit>
#include <QList>

class QLayoutItem;

namespace ilv::login {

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

// Lets a clickable box with a layout grow with its wrapped texts.
void growWithText(QWidget *box);

// A single-line field: monospace 13, no predictive text; Return moves on to
// `next` when given.
QLineEdit *makeField(const QString &hint, QWidget *next = nullptr);
void moveOnReturn(QLineEdit *field, QWidget *next);
// An icon at the field's start (16 px, muted).
void addLeadIcon(QLineEdit *field, Icon icon);
// The eye toggle at the field's end; flips the echo mode of `field`.
EyeToggle *addEyeToggle(QLineEdit *field, int iconSize);
// Marks a field as refused: its border turns ink.
void setFlagged(QLineEdit *field, bool on);
// The screens' additions to the application style sheet (room for the
// field icons, the refused border, the password dots).
QString formSheet();

// Keeps a screen's own style sheet in step with the theme.
class FormSheet : public QObject {
public:
    explicit FormSheet(QWidget *page);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QWidget *page_;
    bool dark_;
};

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
