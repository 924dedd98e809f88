#pragma once
// The institute's account page: who is signed in, the institute's profile,
// the appearance settings and signing out.

#include "models/profile.h"

#include <QWidget>

#include <optional>

class QScrollArea;

namespace ilv {

class LoadPane;

class AccountPage : public QWidget {
    Q_OBJECT
public:
    explicit AccountPage(QWidget *parent = nullptr);

    const std::optional<InstituteProfile> &profile() const { return profile_; }
    bool failed() const { return failed_; }
    QScrollArea *scrollArea() const { return scroll_; }

private:
    void _showProfile();

    std::optional<InstituteProfile> profile_;
    bool failed_ = false;
    QScrollArea *scroll_;
    LoadPane *profilePane_;
};

} // namespace ilv
