# The batches screen against the stand-in: the demo institute opens Batches
# from the hub, adds an academic year, makes it current after confirming,
# and adds a holiday to the new year's schedule; screenshots light and dark,
# wide and narrow, under batches/.
source "$(dirname "$0")/lib.sh"
mkdir -p "$SHOTS/batches"

sign_in_demo

# The hub's Batches tile (02).
click 680 220
tree=$(wait_request "GET /api/batches cookie" 20 "$login")
settle 1
park_pointer 640 810
shot_as batches/e2e_batches_1280_light

# ADD ACADEMIC YEAR, then the name and Enter.
click 640 163
settle 0.5
type_text "2027-2028"
keys Return
added=$(wait_request "POST /api/batches/years cookie" 20 "$tree")
settle 1
park_pointer 640 810
shot_as batches/e2e_batches_added

# Fold the three older years; the new one's SET CURRENT then asks first.
click 600 235
settle 0.4
click 600 313
settle 0.4
click 600 392
settle 0.4
park_pointer 640 810
shot_as batches/e2e_batches_folded
click 1190 470
settle 0.8
shot_as batches/e2e_batches_confirm
click 783 442
wait_request "POST /api/batches/active cookie" 20 "$added" > /dev/null
settle 1
park_pointer 640 810
shot_as batches/e2e_batches_current_1280_light
resize 560 820
settle 0.8
park_pointer 280 810
shot_as batches/e2e_batches_560_light

# The new year's schedule: its leave card (04) holds the whole year's leave.
resize 1280 820
settle 0.8
click 640 543
wait_request "GET /api/holidays cookie" 20 "$added" > /dev/null
settle 1
click 640 347
settle 0.6
park_pointer 640 810
shot_as batches/e2e_batches_schedule

# Add, a name, From picked in the calendar (today), ADD HOLIDAY.
click 974 424
settle 0.5
type_text "Founders Day"
click 462 593
settle 0.8
shot_as batches/e2e_batches_calendar
keys Return
settle 0.8
park_pointer 640 810
shot_as batches/e2e_batches_holiday_form
click 640 647
holiday=$(wait_request "POST /api/holidays cookie" 20 "$added")
settle 1
none_after "$holiday" '^POST /api/holidays' "more than one holiday was sent"
park_pointer 640 810
shot_as batches/e2e_batches_holiday_added

# Dark: the setting is read at start; the session is kept.
restart_dark "$added"
click 680 220
wait_request "GET /api/batches cookie" 20 "$me" > /dev/null
settle 1
park_pointer 640 810
shot_as batches/e2e_batches_1280_dark
resize 560 820
settle 0.8
park_pointer 280 810
shot_as batches/e2e_batches_560_dark
close_app
note "ok"
