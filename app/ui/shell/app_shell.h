#pragma once
// The institute's workspace: the hub, the library and the account page,
// switched in place from a rail (wide windows) or the floating bar.

#include "ui/shell/destination_shell.h"

namespace ilv {

// Destinations: 0 hub, 1 library, 2 account.
class AppShell : public DestinationShell {
    Q_OBJECT
public:
    explicit AppShell(QWidget *parent = nullptr);
};

} // namespace ilv
