# The grade screen against the stand-in: the demo institute opens Batches,
# a grade of the current year, a section's week (dated from the calendar)
# and a period's class diary, then the student list: adds a section,
# shuffles, saves and imports students from the past year; screenshots
# light and dark under grade/.
source "$(dirname "$0")/lib.sh"
mkdir -p "$SHOTS/grade"

# open_grade AFTER: from the hub, Batches with the past year folded, then
# the current year's Grade 1; waits for its reads after request line AFTER.
# Sets `grade` (the grade's read).
open_grade() {
  click_name Batches "push button"
  local tree
  tree=$(wait_request "GET /api/batches cookie" 20 "$1")
  click_name 2024-2025 "push button"
  still
  click_name "re:Grade 1, .*" "push button" 1
  grade=$(wait_request "GET /api/batches/grade cookie" 20 "$tree")
  wait_request "GET /api/batches/timetable cookie" 20 "$grade" > /dev/null
  wait_request "GET /api/staff cookie" 20 "$grade" > /dev/null
  wait_name "Subjects & activities" 20 "push button"
  still
}
# pick_section_a: folds the subjects and picks Section A: its week and roster.
pick_section_a() {
  click_name "Subjects & activities" "push button"
  still
  click_name "Section A" "page tab"
  wait_name Calendar 20 "check box"
  still
}
# open_student_list AFTER: the grade's student list; waits for the grade's
# read after request line AFTER and for the section actions. Sets `list`.
open_student_list() {
  click_name "Student list" "push button"
  list=$(wait_request "GET /api/batches/grade cookie" 20 "$1")
  wait_name "Add section" 20 "push button"
  still
}

sign_in_demo
open_grade "$login"
park_pointer 1150 810
shot_as grade/e2e_grade_1280_light

pick_section_a
park_pointer 1150 810
shot_as grade/e2e_grade_section
# The remade tabs keep the focus on the tab pressed: Space closes the
# section and opens it again.
expect_focus "Section A" "after picking Section A"
keys space
wait_gone Calendar 20 "check box"
expect_focus "Section A" "after closing Section A by Space"
keys space
wait_name Calendar 20 "check box"
expect_focus "Section A" "after opening Section A by Space"
still

# The calendar, two months on (holidays marked), and a Wednesday picked.
click_name Calendar "check box"
wait_name "June 2025" 20 label
click_name "Next month" "push button"
click_name "Next month" "push button"
wait_name "August 2025" 20 label
turn_wheel "August 2025" label 4
park_pointer 1150 810
shot_as grade/e2e_grade_calendar
click_name "06 Aug 2025" "check box"
wait_name Mon 20
park_pointer 1150 810
shot_as grade/e2e_grade_week

# Monday's second period: its class diary.
click_name "Mon, P2" cell
diary=$(wait_request "GET /api/batches/diary cookie" 20 "$grade")
wait_name Edit 20 "push button"
park_pointer 1150 810
shot_as grade/e2e_grade_diary
keys Escape
wait_gone "Section A · P2" 20 label

# The student list (scrolled back into view).
open_student_list "$diary"
park_pointer 1150 810
shot_as grade/e2e_grade_students

# Add section (C suggested), shuffle after confirming, save.
click_name "Add section" "push button"
wait_name "New section" 20 label
shot_as grade/e2e_grade_new_section
click_name ADD "push button"
added=$(wait_request "POST /api/batches/sections cookie" 20 "$list")
wait_gone "New section" 20 label
wait_name "Section C" 20 "page tab"
click_name Shuffle "push button"
wait_name SHUFFLE 20 "push button"
click_name SHUFFLE "push button"
shuffled=$(wait_request "POST /api/batches/shuffle cookie" 20 "$added")
wait_gone SHUFFLE 20 "push button"
click_name Save "push button"
saved=$(wait_request "POST /api/batches/save-sections cookie" 20 "$shuffled")
still
park_pointer 1150 810
shot_as grade/e2e_grade_saved
none_after "$added" '^POST /api/batches/sections' "more than one section was added"

# Import: the past year's Grade 1, section B.
click_name "Import students" "push button"
wait_request "GET /api/batches cookie" 20 "$saved" > /dev/null
click_name "Academic year" "push button"
click_name 2024-2025 "list item"
wait_gone 2024-2025 20 "list item"
click_name Grade "push button"
click_name "Grade 1" "list item"
wait_gone "Grade 1" 20 "list item"
click_name "re:Sec B \([0-9]+\)" "check box"
click_name "re:IMPORT [0-9]+ STUDENTS?" "push button"
imported=$(wait_request "POST /api/batches/import-students cookie" 20 "$saved")
wait_name "re:Imported .*"
park_pointer 1150 810
shot_as grade/e2e_grade_imported
none_after "$imported" '^POST /api/batches/import-students' "more than one import was sent"

# Closing the list reloads the grade.
click_name Back "push button"
wait_request "GET /api/batches/grade cookie" 20 "$imported" > /dev/null
wait_name "Student list" 20 "push button"
still
park_pointer 1150 810
shot_as grade/e2e_grade_reloaded

# Dark: the setting is read at start; the session is kept.
restart_dark "$imported"
open_grade "$me"
pick_section_a
park_pointer 1150 810
shot_as grade/e2e_grade_section_dark
open_student_list "$grade"
park_pointer 1150 810
shot_as grade/e2e_grade_students_dark
close_app
note "ok"
