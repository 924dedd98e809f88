/*
 * Presets for the sign-in forms: a size policy whose height may depend on the width, and an input
 * that asks input methods not to predict or capitalise.
 */
#include "ui/login/form_parts.h"

namespace ilv::login {

void growWithText(QWidget *box)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    box->setSizePolicy(policy);
}

Input *makeField(const QString &hint, QWidget *next)
{
    auto *field = new Input(hint);
    field->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    if (next)
        field->setNext(next);
    return field;
}

} // namespace ilv::login
