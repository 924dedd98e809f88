# The schedule screen against the stand-in: the demo institute opens
# Batches, the current year's Schedule academics, the timetable card's
# Section B and a Wednesday picked in its calendar; screenshots light and
# dark under schedule/.
source "$(dirname "$0")/lib.sh"
mkdir -p "$SHOTS/schedule"

sign_in_demo
settle 0.3

# Batches; fold the past year, then the current year's schedule.
click 680 220
tree=$(wait_request "GET /api/batches cookie" 20 "$login")
settle 1
click 600 235
settle 0.8
click 640 385
page=$(wait_request "GET /api/batches cookie" 20 "$tree")
wait_request "GET /api/batches/timetable cookie" 20 "$tree" > /dev/null
wait_request "GET /api/batches/scope cookie" 20 "$tree" > /dev/null
settle 1.2
park_pointer 1150 810
shot_as schedule/e2e_schedule_light

# Card 05: Section B's week, and Wednesday 4 June picked in the calendar.
click 640 504
settle 1
click 367 606
settle 0.8
click 969 663
settle 0.9
park_pointer 1150 810
shot_as schedule/e2e_schedule_calendar
click 537 810
settle 0.9
park_pointer 1150 810
shot_as schedule/e2e_schedule_week
none_after "$page" '^GET /api/batches/diary' "a diary was read before a period was tapped"

# Dark: the setting is read at start; the session is kept.
close_app
settings=$WORK/home/.local/share/ilvaran/settings.json
printf '{"themeMode":"dark","showGrid":true}' > "$settings"
start_app "$WORK/home"
me=$(wait_request "GET /api/auth/me cookie" 20 "$page")
settle 1.5
resize 1280 820
settle 0.8
click 680 220
tree=$(wait_request "GET /api/batches cookie" 20 "$me")
settle 1
click 600 235
settle 0.8
click 640 385
wait_request "GET /api/batches/timetable cookie" 20 "$tree" > /dev/null
settle 1.2
click 640 504
settle 1
park_pointer 1150 810
shot_as schedule/e2e_schedule_dark
close_app
note "ok"
