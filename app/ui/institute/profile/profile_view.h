#pragma once
// The read view of an institute's profile: identity, figures at a glance,
// the about text and the management summary, one card under the other.

#include "models/profile.h"

#include <QWidget>

#include <functional>

namespace ilv {

class ProfileView : public QWidget {
    Q_OBJECT
public:
    // `onChanged` receives the profile that an edit saved.
    ProfileView(InstituteProfile profile, std::function<void(InstituteProfile)> onChanged, QWidget *parent = nullptr);

    const InstituteProfile &profile() const { return profile_; }

private:
    // Opens the editor; a saved profile goes to `onChanged`.
    void _edit();

    InstituteProfile profile_;
    std::function<void(InstituteProfile)> onChanged_;
};

} // namespace ilv
