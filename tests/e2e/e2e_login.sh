# Signed out, the login screen lists the demo accounts; one press on the
# Institute row signs in and opens the institute's workspace. The session is
# real: the account page then loads the profile with the session cookie.
source "$(dirname "$0")/lib.sh"

start_standin
start_app "$WORK/home"
me=$(wait_request "GET /api/auth/me")
demo=$(wait_request "GET /api/auth/demo-accounts") # asked for beside the check
settle

# The demo rows are the screen's last Tab stops (Institute, Trainer, Student);
# Shift+Tab reaches the last one whether or not the identifier field took
# the focus when the window became active.
activate
keys shift+Tab shift+Tab shift+Tab Return
login=$(wait_request "POST /api/auth/login" 20 "$demo")
# A failed attempt brings a fresh login screen, which loads the demo list again.
settle 1.5
none_after "$login" '^GET /api/auth/demo-accounts' "the sign-in failed: the login screen came back"
none_after "$login" '^POST /api/auth/login' "more than one sign-in was sent"
park_pointer
shot_as e2e_login_institute

# Only the institute's workspace has the rail; its ACCOUNT entry loads the
# institute profile, with the cookie the sign-in granted.
click 40 180
wait_request "GET /api/profile cookie" 20 "$login" > /dev/null
close_app
note "ok"
