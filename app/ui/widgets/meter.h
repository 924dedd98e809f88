#pragma once
// A thin bar filled to a percent.

#include <QWidget>

#include <optional>

namespace ilv {

class Meter : public QWidget {
    Q_OBJECT
public:
    explicit Meter(std::optional<double> percent, QWidget *parent = nullptr);
    void setPercent(std::optional<double> percent);
    std::optional<double> percent() const { return percent_; }
    // The filled part, held between 0 and 1; 0 without a percent.
    double fraction() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::optional<double> percent_;
};

} // namespace ilv
