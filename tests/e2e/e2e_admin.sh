# The admin panel and the activity log against the stand-in: the demo
# institute opens the Admin panel from the hub, approves one access request
# and declines another, and the panel reloads with both decided; then Logs,
# another tab and one entry opened; screenshots light and dark, wide and
# narrow, under admin/ and logs/.
source "$(dirname "$0")/lib.sh"
mkdir -p "$SHOTS/admin" "$SHOTS/logs"

sign_in_demo

# The hub's Admin panel tile (08).
click 680 570
panel=$(wait_request "GET /api/institute/admin cookie" 20 "$login")
settle 1
park_pointer 640 810
shot_as admin/e2e_admin_1280_light

# APPROVE on the first pending request (Meera Iyer's, for Fees); the panel
# loads again, and the other pending request comes first.
click 1010 516
approved=$(wait_request "PATCH /api/institute/admin/requests/r1 cookie" 20 "$panel")
reload=$(wait_request "GET /api/institute/admin cookie" 20 "$approved")
settle 1
park_pointer 640 810
shot_as admin/e2e_admin_approved
# DECLINE on it (Sneha Patil's, for the exam cell).
click 911 516
declined=$(wait_request "PATCH /api/institute/admin/requests/r2 cookie" 20 "$reload")
reload=$(wait_request "GET /api/institute/admin cookie" 20 "$declined")
settle 1
none_after "$login" '^PATCH /api/institute/admin/requests/r(12|3) ' "a decided request was sent again"
park_pointer 640 810
shot_as admin/e2e_admin_decided

# Back to the hub, then its Logs tile (09): the log opens on Trainers.
keys Escape
settle 0.6
click 1050 570
logs=$(wait_request "GET /api/institute/logs cookie" 20 "$reload")
settle 1
park_pointer 640 810
shot_as logs/e2e_logs_1280_light

# The Admin panel tab holds today's two decisions; the newest opens to its
# details.
click 820 167
settle 0.6
click 640 250
settle 0.6
park_pointer 640 810
shot_as logs/e2e_logs_admin_open
resize 560 820
settle 0.8
park_pointer 280 810
shot_as logs/e2e_logs_560_light
none_after "$logs" '^(POST|PUT|PATCH|DELETE) ' "the log sent a change"

# Dark: the setting is read at start; the session is kept.
restart_dark "$logs"
click 680 570
wait_request "GET /api/institute/admin cookie" 20 "$me" > /dev/null
settle 1
park_pointer 640 810
shot_as admin/e2e_admin_1280_dark
resize 560 820
settle 0.8
park_pointer 280 810
shot_as admin/e2e_admin_560_dark
resize 1280 820
settle 0.5
keys Escape
settle 0.6
click 1050 570
wait_request "GET /api/institute/logs cookie" 20 "$me" > /dev/null
settle 1
click 640 250
settle 0.6
park_pointer 640 810
shot_as logs/e2e_logs_1280_dark
close_app
note "ok"
