# From the login screen, "Create an account" opens the sign-up page; a new
# individual trainer filled in from the keyboard is registered (the screen is
# captured while the request is held) and lands on the trainer's screen. The
# next start restores that session, and SIGN OUT there leads back to the login
# screen. A second run captures the busy sign-up in the dark theme.
source "$(dirname "$0")/lib.sh"

signed_out_start

# Login screen, backwards from its last stops, the demo rows (Student,
# Trainer, Institute): the sign-up link.
activate
keys shift+Tab shift+Tab shift+Tab shift+Tab Return
wait_name "Create your account" 20 label
# The sign-up page starts on the Trainer card (selected); then come Student,
# the type pills Individual, Institution, Coaching, the institution name
# (hidden for an individual), store name, full name, username, email and
# password. Return in the password field submits.
keys Tab Tab Return
keys Tab Tab Tab Tab
type_text "Asha Rao"
keys Tab
user="asha.rao$(( $$ % 1000 ))"
type_text "$user"
# The username is checked after a pause; wait for the answer before going on.
check=$(wait_request "GET /api/auth/check-username" 20 "$demo")
wait_name "✓ available" 20
keys Tab
type_text "$user@example.in"
keys Tab
type_text "Lesson-plan-7"
# The stand-in holds its answer while the busy screen is captured.
kill -STOP "$STANDIN_PID"
keys Return
wait_held_request
park_pointer
shot busy_light
kill -CONT "$STANDIN_PID"
register=$(wait_request "POST /api/auth/register" 20 "$check")
# A refused sign-up keeps the page and rebuilds the login screen beneath it,
# which loads the demo list again.
wait_name INSTITUTES 20 "page tab"
none_after "$register" '^GET /api/auth/demo-accounts' "the sign-up failed"
none_after "$register" '^POST /api/auth/register' "more than one sign-up was sent"
park_pointer
shot trainer
close_app

# The registration's session cookie was kept: the next start is signed in.
start_app "$WORK/home"
restored=$(wait_request "GET /api/auth/me cookie" 20 "$register")
wait_name INSTITUTES 20 "page tab"
none_after "$restored" '^GET /api/auth/demo-accounts' "the new account's session was not restored"
# The trainer's workspace: ACCOUNT is the rail's fourth entry; back from it
# past the other three, Tab wraps round to the page's last control, SIGN OUT.
activate
click_name ACCOUNT "page tab"
wait_request "GET /api/store/settings cookie" 20 "$restored" > /dev/null
wait_name "SAVE SETTINGS" 20 "push button"
keys shift+Tab shift+Tab shift+Tab shift+Tab Return
out=$(wait_request "POST /api/auth/logout cookie" 20 "$restored")
wait_request "GET /api/auth/demo-accounts" 20 "$out" > /dev/null
wait_name "Oakvantry Public School" 20 "push button"
park_pointer
shot signed_out
close_app

# Dark: the same form, held at its submission.
mkdir -p "$WORK/dark/.local/share/ilvaran"
printf '{"themeMode":"dark","showGrid":true}' > "$WORK/dark/.local/share/ilvaran/settings.json"
start_app "$WORK/dark"
me=$(wait_request "GET /api/auth/me" 20 "$out")
demo=$(wait_request "GET /api/auth/demo-accounts" 20 "$out") # asked for beside the check
wait_name "Oakvantry Public School" 20 "push button"
activate
keys shift+Tab shift+Tab shift+Tab shift+Tab Return
wait_name "Create your account" 20 label
keys Tab Tab Return
keys Tab Tab Tab Tab
type_text "Ravi Rao"
keys Tab Tab
type_text "ravi$(( $$ % 1000 ))@example.in"
keys Tab
type_text "Lesson-plan-8"
kill -STOP "$STANDIN_PID"
keys Return
wait_held_request
park_pointer
shot busy_dark
kill -CONT "$STANDIN_PID"
wait_request "POST /api/auth/register" 20 "$demo" > /dev/null
wait_name INSTITUTES 20 "page tab"
close_app
note "ok"
