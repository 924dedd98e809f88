# The sign-in survives a restart: the first run gets a session cookie (the
# stand-in grants one on its first reply) and keeps it in the client's own
# store; the second run with the same home sends it with "/auth/me" and opens
# the institute's workspace.
source "$(dirname "$0")/lib.sh"

start_standin --grant-session office@oakvantry.example
start_app "$WORK/home"
first=$(wait_request "GET /api/auth/me")
wait_cookie "$WORK/home"
close_app

start_app "$WORK/home"
wait_request "GET /api/auth/me cookie" 20 "$first" > /dev/null
wait_name "Institute profile" 30 "push button"
shot restored
close_app
note "ok"
