/*
 * Decodes the demo accounts offered at sign-in and the answer to a username check.
 */
#include "models/sign_in.h"

#include "core/config.h"
#include "core/json.h"

namespace ilv {

DemoAccount DemoAccount::fromJson(const json::object &o) { return {dec::text(o, "label"), dec::text(o, "identifier")}; }

DemoAccounts DemoAccounts::fromJson(const json::object &o)
{
    DemoAccounts d;
    // The configured password stands in only when the reply yields none. value_or takes its
    // argument ready made, so demoPassword() is called in either case.
    d.password = dec::optText(o, "password").value_or(AppConfig::demoPassword());
    d.institutions = dec::records<DemoAccount>(o, "institutions");
    d.trainers = dec::records<DemoAccount>(o, "trainers");
    d.students = dec::records<DemoAccount>(o, "students");
    return d;
}

UsernameCheck UsernameCheck::fromJson(const json::object &o)
{
    UsernameCheck c;
    // Three states: true, false, or no value when the reply gives no answer, which must not be
    // read as "taken".
    c.available = dec::optBool(dec::field(o, "available"));
    c.invalid = dec::flag(o, "invalid");
    c.message = dec::text(o, "message");
    c.suggestions = dec::texts(o, "suggestions");
    return c;
}

} // namespace ilv
