#pragma once

#include "models/log_entry.h"
#include "ui/widgets/controls.h"

namespace ilv {

// One class's tab: the label upper-cased and its count in a badge.
class ClassTab : public Tappable {
    Q_OBJECT
public:
    ClassTab(const LogClass &logClass, qint64 count, QWidget *parent = nullptr);
    QString key() const { return key_; }
    qint64 count() const { return count_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool on);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr int kHeight = 40;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString key_;
    QString shown_;
    qint64 count_;
    bool selected_ = false;
};

} // namespace ilv
