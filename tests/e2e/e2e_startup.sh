# First start with an empty home: the window appears, the client checks the
# sign-in and loads the demo list for the login screen at the same time, and closing the
# window ends the program with status 0.
source "$(dirname "$0")/lib.sh"

start_standin
start_app "$WORK/home"
# Without a stored session both are asked for together, in either order.
me=$(wait_request "GET /api/auth/me")
demo=$(wait_request "GET /api/auth/demo-accounts")
[ $((me + demo)) -eq 3 ] || die "the first requests were not the sign-in check and the demo list: $(head -2 "$REQUESTS" | tr '\n' ';')"
wait_name "Oakvantry Public School" 20 "push button"
shot login
close_app
note "ok"
