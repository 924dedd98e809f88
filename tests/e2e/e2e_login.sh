# Signed out, the login screen lists the demo accounts; one press on the
# Institute row signs in and opens the institute's workspace. The session is
# real: the account page then loads the profile with the session cookie.
source "$(dirname "$0")/lib.sh"

signed_out_start
click_name "Oakvantry Public School" "push button"
login=$(wait_request "POST /api/auth/login" 20 "$demo")
# A failed attempt brings a fresh login screen, which loads the demo list again.
wait_name "Institute profile" 30 "push button"
none_after "$login" '^GET /api/auth/demo-accounts' "the sign-in failed: the login screen came back"
none_after "$login" '^POST /api/auth/login' "more than one sign-in was sent"
park_pointer
shot_as e2e_login_institute

# Only the institute's workspace has the rail; its ACCOUNT entry loads the
# institute profile, with the cookie the sign-in granted.
click_name ACCOUNT "page tab"
wait_request "GET /api/profile cookie" 20 "$login" > /dev/null
close_app
note "ok"
