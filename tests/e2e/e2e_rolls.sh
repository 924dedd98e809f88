# The two rolls against the stand-in: the demo institute opens the staff
# roll from the hub, searches and filters it, then the students roll,
# searches, filters, selects three students and re-activates them;
# screenshots light and dark, selection mode included, under rolls/.
source "$(dirname "$0")/lib.sh"
mkdir -p "$SHOTS/rolls"

sign_in_demo

# The hub's staff tile (01).
click 310 220
staff=$(wait_request "GET /api/staff cookie" 20 "$login")
wait_request "GET /api/staff/subjects cookie" 20 "$login" > /dev/null
settle 1
park_pointer 640 810
shot_as rolls/e2e_staff_light
click 640 242
type_text "a"
searched=$(wait_request "GET /api/staff cookie" 20 "$staff")
settle 1
park_pointer 640 810
shot_as rolls/e2e_staff_search
click 447 288
settle 0.8
shot_as rolls/e2e_staff_sheet
click 361 789
wait_request "GET /api/staff cookie" 20 "$searched" > /dev/null
settle 1
park_pointer 640 810
shot_as rolls/e2e_staff_filtered

# Back to the hub, and its students tile (03).
click 25 27
settle 0.8
click 1050 220
students=$(wait_request "GET /api/students cookie" 20 "$searched")
wait_request "GET /api/students/filters cookie" 20 "$searched" > /dev/null
settle 1
park_pointer 640 810
shot_as rolls/e2e_students_light
click 640 271
type_text "an"
searched=$(wait_request "GET /api/students cookie" 20 "$students")
settle 1
# Class: Grade 2.
click 297 315
settle 0.8
shot_as rolls/e2e_students_sheet
click 361 789
filtered=$(wait_request "GET /api/students cookie" 20 "$searched")
settle 1
park_pointer 640 810
shot_as rolls/e2e_students_filtered

# Three students by keyboard: from the search field past the four pills to
# the rows; Space selects the current row.
click 640 271
keys Tab Tab Tab Tab Tab Down space Down space Down space
settle 0.5
park_pointer 640 700
shot_as rolls/e2e_students_selecting_light
click 957 786
bulk=$(wait_request "POST /api/students/bulk-activate cookie" 20 "$filtered")
reloaded=$(wait_request "GET /api/students cookie" 20 "$bulk")
wait_request "GET /api/students/filters cookie" 20 "$reloaded" > /dev/null
none_after "$bulk" '^POST /api/students/bulk' "more than one bulk action was sent"
settle 1
park_pointer 640 700
shot_as rolls/e2e_students_reactivated

# Dark: the setting is read at start; the session is kept.
restart_dark "$reloaded"
click 310 220
wait_request "GET /api/staff cookie" 20 "$me" > /dev/null
settle 1
park_pointer 640 810
shot_as rolls/e2e_staff_dark
click 25 27
settle 0.8
click 1050 220
wait_request "GET /api/students cookie" 20 "$me" > /dev/null
settle 1
park_pointer 640 810
shot_as rolls/e2e_students_dark
click 640 271
keys Tab Tab Tab Tab Tab Down space Down Down space
settle 0.5
park_pointer 640 700
shot_as rolls/e2e_students_selecting_dark
# MARK EXIT asks for the day; Esc sends nothing.
click 323 786
settle 0.8
shot_as rolls/e2e_students_exit_picker_dark
keys Escape
settle 0.5
none_after "$me" '^POST /api/students/bulk-exit' "a dismissed exit picker sent a request"
close_app
note "ok"
