# The batches screen against the stand-in: the demo institute opens Batches
# from the hub, adds an academic year, makes it current after confirming,
# and adds a holiday to the new year's schedule; screenshots light and dark,
# wide and narrow, under batches/.
source "$(dirname "$0")/lib.sh"
mkdir -p "$SHOTS/batches"

sign_in_demo

click_name Batches "push button"
tree=$(wait_request "GET /api/batches cookie" 20 "$login")
wait_name "2026-2027" 20 "push button"
park_pointer 640 810
shot_as batches/e2e_batches_1280_light

# ADD ACADEMIC YEAR, then the name and Enter.
click_name "ADD ACADEMIC YEAR" "push button"
wait_name "Academic year" 20 text
type_text "2027-2028"
keys Return
added=$(wait_request "POST /api/batches/years cookie" 20 "$tree")
wait_name "2027-2028" 20 "push button"
park_pointer 640 810
shot_as batches/e2e_batches_added

# Fold the three older years; the new one's SET CURRENT then asks first.
for year in 2024-2025 2025-2026 2026-2027; do
  click_name "$year" "push button"
done
wait_name "SET CURRENT" 20 "push button"
park_pointer 640 810
shot_as batches/e2e_batches_folded
click_name "SET CURRENT" "push button"
wait_name CONFIRM 20 "push button"
shot_as batches/e2e_batches_confirm
click_name CONFIRM "push button"
wait_request "POST /api/batches/active cookie" 20 "$added" > /dev/null
wait_gone CONFIRM 20 "push button"
park_pointer 640 810
shot_as batches/e2e_batches_current_1280_light
resize 560 820
park_pointer 280 810
shot_as batches/e2e_batches_560_light

# The new year's schedule: its leave card holds the whole year's leave.
resize 1280 820
click_name "re:Schedule academics, .*" "push button"
wait_request "GET /api/holidays cookie" 20 "$added" > /dev/null
click_name "Leave management" "push button"
wait_name ADD 20 "push button"
park_pointer 640 810
shot_as batches/e2e_batches_schedule

# Add, a name, From picked in the calendar (today), ADD HOLIDAY.
click_name ADD "push button"
type_into "Holiday name" "Founders Day"
click_name From "push button"
wait_name "Pick a day" 20 filler # the date picker
shot_as batches/e2e_batches_calendar
keys Return
wait_gone "Pick a day" 20 filler
park_pointer 640 810
shot_as batches/e2e_batches_holiday_form
click_name "ADD HOLIDAY" "push button"
holiday=$(wait_request "POST /api/holidays cookie" 20 "$added")
wait_gone "ADD HOLIDAY" 20 "push button"
none_after "$holiday" '^POST /api/holidays' "more than one holiday was sent"
park_pointer 640 810
shot_as batches/e2e_batches_holiday_added

# Dark: the setting is read at start; the session is kept.
restart_dark "$added"
click_name Batches "push button"
wait_request "GET /api/batches cookie" 20 "$me" > /dev/null
wait_name "2027-2028" 20 "push button"
park_pointer 640 810
shot_as batches/e2e_batches_1280_dark
resize 560 820
park_pointer 280 810
shot_as batches/e2e_batches_560_dark
close_app
note "ok"
