#pragma once
// Small pieces shared by the login and sign-up screens.

#include "ui/widgets/fields.h"

#include <QLayout>
#include <QList>

class QLayoutItem;

namespace ilv::login {

// Lets a clickable box with a layout grow with its wrapped texts.
void growWithText(QWidget *box);

// A single-line input of the sign-in screens: no predictive text; Return
// moves on to `next` when given.
Input *makeField(const QString &hint, QWidget *next = nullptr);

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
