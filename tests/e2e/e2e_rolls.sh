# The two rolls against the stand-in: the demo institute opens the staff
# roll from the hub, searches and filters it, then the students roll,
# searches, filters, selects three students and re-activates them;
# screenshots light and dark, selection mode included, under rolls/.
source "$(dirname "$0")/lib.sh"
mkdir -p "$SHOTS/rolls"

staff_search="Name, ID, subject…"
students_search="Name, ID, roll, phone…"

sign_in_demo

# The hub's staff tile (01).
click_name "Trainers & staff" "push button"
staff=$(wait_request "GET /api/staff cookie" 20 "$login")
wait_request "GET /api/staff/subjects cookie" 20 "$login" > /dev/null
wait_name "re:Meera Iyer, .*" 20 "list item"
park_pointer 640 810
shot_as rolls/e2e_staff_light
type_into "$staff_search" "a"
searched=$(wait_request "GET /api/staff cookie" 20 "$staff")
still
park_pointer 640 810
shot_as rolls/e2e_staff_search
# Status: Inactive.
click_name STATUS "push button"
wait_name Inactive 20 "list item"
shot_as rolls/e2e_staff_sheet
click_name Inactive "list item"
wait_request "GET /api/staff cookie" 20 "$searched" > /dev/null
wait_name INACTIVE 20 "push button" # the pill shows the pick
park_pointer 640 810
shot_as rolls/e2e_staff_filtered

# Back to the hub, and its students tile (03).
click_name Back "push button"
click_name Students "push button"
students=$(wait_request "GET /api/students cookie" 20 "$searched")
wait_request "GET /api/students/filters cookie" 20 "$searched" > /dev/null
wait_name "re:Diya Mehta, .*" 20 "list item"
park_pointer 640 810
shot_as rolls/e2e_students_light
type_into "$students_search" "an"
searched=$(wait_request "GET /api/students cookie" 20 "$students")
still
# Class: Grade 2.
click_name CLASS "push button"
wait_name "Grade 2" 20 "list item"
shot_as rolls/e2e_students_sheet
click_name "Grade 2" "list item"
filtered=$(wait_request "GET /api/students cookie" 20 "$searched")
wait_name "GRADE 2" 20 "push button"
park_pointer 640 810
shot_as rolls/e2e_students_filtered

# Three students by keyboard: from the search field past the four pills to
# the rows; Space selects the current row.
click_name "$students_search" text
keys Tab Tab Tab Tab Tab Down space Down space Down space
wait_name "3 selected" 20 label
park_pointer 640 700
shot_as rolls/e2e_students_selecting_light
click_name RE-ACTIVATE "push button"
bulk=$(wait_request "POST /api/students/bulk-activate cookie" 20 "$filtered")
reloaded=$(wait_request "GET /api/students cookie" 20 "$bulk")
wait_request "GET /api/students/filters cookie" 20 "$reloaded" > /dev/null
wait_gone "3 selected" 20 label
none_after "$bulk" '^POST /api/students/bulk' "more than one bulk action was sent"
park_pointer 640 700
shot_as rolls/e2e_students_reactivated

# Dark: the setting is read at start; the session is kept.
restart_dark "$reloaded"
click_name "Trainers & staff" "push button"
wait_request "GET /api/staff cookie" 20 "$me" > /dev/null
wait_name "re:Meera Iyer, .*" 20 "list item"
park_pointer 640 810
shot_as rolls/e2e_staff_dark
click_name Back "push button"
click_name Students "push button"
wait_request "GET /api/students cookie" 20 "$me" > /dev/null
wait_name "re:Diya Mehta, .*" 20 "list item"
park_pointer 640 810
shot_as rolls/e2e_students_dark
click_name "$students_search" text
keys Tab Tab Tab Tab Tab Down space Down Down space
wait_name "2 selected" 20 label
park_pointer 640 700
shot_as rolls/e2e_students_selecting_dark
# MARK EXIT asks for the day; Esc sends nothing.
click_name "MARK EXIT" "push button"
wait_name "re:Relieve 2 . exit date" 20 label
shot_as rolls/e2e_students_exit_picker_dark
keys Escape
wait_gone "re:Relieve 2 . exit date" 20 label
none_after "$me" '^POST /api/students/bulk-exit' "a dismissed exit picker sent a request"
close_app
note "ok"
