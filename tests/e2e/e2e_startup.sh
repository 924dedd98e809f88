# First start with an empty home: the window appears, the client checks the
# sign-in and loads the demo list for the login screen, and closing the
# window ends the program with status 0.
source "$(dirname "$0")/lib.sh"

start_standin
start_app "$WORK/home"
me=$(wait_request "GET /api/auth/me")
[ "$me" -eq 1 ] || die "the first request was not the sign-in check: $(head -1 "$REQUESTS")"
wait_request "GET /api/auth/demo-accounts" 20 "$me" > /dev/null
shot login
close_app
note "ok"
