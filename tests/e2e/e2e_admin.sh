# The admin panel and the activity log against the stand-in: the demo
# institute opens the Admin panel from the hub, approves one access request
# and declines another, and the panel reloads with both decided; then Logs,
# another tab and one entry opened; screenshots light and dark, wide and
# narrow, under admin/ and logs/.
source "$(dirname "$0")/lib.sh"
mkdir -p "$SHOTS/admin" "$SHOTS/logs"

sign_in_demo

click_name "Admin panel" "push button"
panel=$(wait_request "GET /api/institute/admin cookie" 20 "$login")
wait_name "Meera Iyer" 20 frame
park_pointer 640 810
shot_as admin/e2e_admin_1280_light

# APPROVE on the first pending request (Meera Iyer's, for Fees); the panel
# loads again, and the other pending request comes first.
click_name "re:APPROVE, .*" "push button" 1
approved=$(wait_request "PATCH /api/institute/admin/requests/r1 cookie" 20 "$panel")
reload=$(wait_request "GET /api/institute/admin cookie" 20 "$approved")
wait_name "1 WAITING ON YOU" 20
park_pointer 640 810
shot_as admin/e2e_admin_approved
# DECLINE on it (Sneha Patil's, for the exam cell).
click_name "re:DECLINE, .*" "push button" 1
declined=$(wait_request "PATCH /api/institute/admin/requests/r2 cookie" 20 "$reload")
reload=$(wait_request "GET /api/institute/admin cookie" 20 "$declined")
wait_gone "re:DECLINE, .*" 20 "push button"
none_after "$login" '^PATCH /api/institute/admin/requests/r(12|3) ' "a decided request was sent again"
park_pointer 640 810
shot_as admin/e2e_admin_decided

# Back to the hub, then its Logs tile: the log opens on Trainers.
keys Escape
click_name Logs "push button"
logs=$(wait_request "GET /api/institute/logs cookie" 20 "$reload")
wait_name "ADMIN PANEL" 20 "page tab"
park_pointer 640 810
shot_as logs/e2e_logs_1280_light

# The Admin panel tab holds today's two decisions; the newest (the decline)
# opens to its details.
click_name "ADMIN PANEL" "page tab"
wait_name "re:[0-9]{2}:[0-9]{2}, Declined Exam cell for Sneha Patil, .*" 20 "list item"
click_name "re:[0-9]{2}:[0-9]{2}, Declined Exam cell for Sneha Patil, .*" "list item"
park_pointer 640 810
shot_as logs/e2e_logs_admin_open
resize 560 820
park_pointer 280 810
shot_as logs/e2e_logs_560_light
none_after "$logs" '^(POST|PUT|PATCH|DELETE) ' "the log sent a change"

# Dark: the setting is read at start; the session is kept.
restart_dark "$logs"
click_name "Admin panel" "push button"
wait_request "GET /api/institute/admin cookie" 20 "$me" > /dev/null
wait_name "Vikram Desai" 20 frame
park_pointer 640 810
shot_as admin/e2e_admin_1280_dark
resize 560 820
park_pointer 280 810
shot_as admin/e2e_admin_560_dark
resize 1280 820
keys Escape
click_name Logs "push button"
wait_request "GET /api/institute/logs cookie" 20 "$me" > /dev/null
entry="re:[0-9]{2}:[0-9]{2}, .*"
wait_name "$entry" 20 "list item"
click_name "$entry" "list item" 1
park_pointer 640 810
shot_as logs/e2e_logs_1280_dark
close_app
note "ok"
