#pragma once
// Small pieces shared by the login and sign-up screens.

#include "ui/widgets/fields.h"

namespace ilv::login {

// Lets a clickable box with a layout grow with its wrapped texts.
void growWithText(QWidget *box);

// A single-line input of the sign-in screens: no predictive text; Return
// moves on to `next` when given.
Input *makeField(const QString &hint, QWidget *next = nullptr);

} // namespace ilv::login
