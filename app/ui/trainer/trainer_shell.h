#pragma once
// The trainer's workspace: My Space (the store dashboard), the institutes,
// the library and the account page, switched in place from a rail (wide
// windows) or the floating bar. Only the selected page exists.

#include "ui/shell/destination_shell.h"

namespace ilv {

// Destinations: 0 my space, 1 institutes, 2 library, 3 account.
class TrainerShell : public DestinationShell {
    Q_OBJECT
public:
    explicit TrainerShell(QWidget *parent = nullptr);

    static constexpr int destinationCount = 4;
};

} // namespace ilv
