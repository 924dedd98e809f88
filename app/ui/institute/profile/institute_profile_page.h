#pragma once
// "Institute profile": the institute's public profile (PROFILE) and its store
// dashboard (DASHBOARD). The profile loads once; the dashboard is made anew
// each time its segment is shown.

#include "models/profile.h"
#include "ui/widgets/navigation.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace ilv {

class LoadPane;
class SegmentedControl;

class InstituteProfilePage : public Page {
    Q_OBJECT
public:
    explicit InstituteProfilePage(QWidget *parent = nullptr);

    const std::optional<InstituteProfile> &profile() const { return profile_; }
    const std::optional<QString> &error() const { return error_; }
    int segment() const { return segment_; }
    void select(int segment);

private:
    [[nodiscard]] QCoro::Task<> _load();
    void _redraw();

    std::optional<InstituteProfile> profile_;
    std::optional<QString> error_;
    int segment_ = 0;

    SegmentedControl *segments_;
    LoadPane *pane_;
    // The profile segment's column and its view, while shown.
    QPointer<QScrollArea> scroll_;
    QPointer<QWidget> view_;
    QVBoxLayout *column_ = nullptr;
};

} // namespace ilv
