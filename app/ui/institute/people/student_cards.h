#pragma once
// The two extras cards of the student profile: the fee account for the
// student's class and year, and the academic history by school, year and
// exam. Both only show what the pager received.

#include "models/student.h"
#include "ui/widgets/common.h"

#include <functional>
#include <optional>

namespace ilv {

// The whole-number percentage of `total` out of `max`, halves rounded up;
// none when `max` is below 1. Worked out in integers, so 29 of 200 is 15.
std::optional<qint64> roundedPercent(qint64 total, qint64 max);

class FeesCard : public CollapseCard {
    Q_OBJECT
public:
    explicit FeesCard(QWidget *parent = nullptr);
    // `settled`: an answer is held (`account` or none).
    void fill(const std::optional<FeeRow> &account, bool settled);
    // The last request failed: the failure shows, TRY AGAIN runs `retry`.
    void fillFailed(std::function<void()> retry);
};

class AcademicsCard : public CollapseCard {
    Q_OBJECT
public:
    explicit AcademicsCard(QWidget *parent = nullptr);
    // None while the history has not arrived.
    void fill(const std::optional<AcademicHistory> &history);
    // The last request failed: the failure shows, TRY AGAIN runs `retry`.
    void fillFailed(std::function<void()> retry);
};

} // namespace ilv
