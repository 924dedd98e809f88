# The grade screen against the stand-in: the demo institute opens Batches,
# a grade of the current year, a section's week (dated from the calendar)
# and a period's class diary, then the student list: adds a section,
# shuffles, saves and imports students from the past year; screenshots
# light and dark under grade/.
source "$(dirname "$0")/lib.sh"
mkdir -p "$SHOTS/grade"

sign_in_demo

# Batches; fold the past year, then the current year's Grade 1.
click_name Batches "push button"
tree=$(wait_request "GET /api/batches cookie" 20 "$login")
click_name 2024-2025 "push button"
still
click_name "Grade 1" "push button" 1
grade=$(wait_request "GET /api/batches/grade cookie" 20 "$tree")
wait_request "GET /api/batches/timetable cookie" 20 "$grade" > /dev/null
wait_request "GET /api/staff cookie" 20 "$grade" > /dev/null
settle 1.2
park_pointer 1150 810
shot_as grade/e2e_grade_1280_light

# Fold the subjects, pick Section A: its week and roster.
click 640 360
settle 0.9
click 290 590
settle 0.8
park_pointer 1150 810
shot_as grade/e2e_grade_section

# The calendar (holidays marked), and a Wednesday picked.
click_name Calendar "check box"
wait_name "04 Jun 2025" 20 "check box"
park_pointer 1150 810
shot_as grade/e2e_grade_calendar
click_name "04 Jun 2025" "check box"
wait_name Mon 20
park_pointer 1150 810
shot_as grade/e2e_grade_week

# Monday's second period: its class diary.
click_name P2 "push button"
diary=$(wait_request "GET /api/batches/diary cookie" 20 "$grade")
settle 1
park_pointer 1150 810
shot_as grade/e2e_grade_diary
keys Escape
settle 0.9

# Back to the top, and the student list.
click 1150 700
keys Page_Up Page_Up
settle 0.8
click 640 203
list=$(wait_request "GET /api/batches/grade cookie" 20 "$diary")
settle 1.2
park_pointer 1150 810
shot_as grade/e2e_grade_students

# Add section (C suggested), shuffle after confirming, save.
click 561 363
settle 0.8
shot_as grade/e2e_grade_new_section
click 799 458
added=$(wait_request "POST /api/batches/sections cookie" 20 "$list")
settle 1
click 309 363
settle 0.8
click 783 457
shuffled=$(wait_request "POST /api/batches/shuffle cookie" 20 "$added")
settle 1
click 673 363
saved=$(wait_request "POST /api/batches/save-sections cookie" 20 "$shuffled")
settle 0.3
park_pointer 1150 810
shot_as grade/e2e_grade_saved
none_after "$added" '^POST /api/batches/sections' "more than one section was added"

# Import: the past year's Grade 1, section B.
click 640 227
wait_request "GET /api/batches cookie" 20 "$saved" > /dev/null
settle 1
click 452 292
settle 0.9
click 640 697
settle 0.8
click 816 292
settle 0.9
click 640 605
settle 0.8
click 452 342
settle 0.8
click 635 443
imported=$(wait_request "POST /api/batches/import-students cookie" 20 "$saved")
settle 1
park_pointer 1150 810
shot_as grade/e2e_grade_imported
none_after "$imported" '^POST /api/batches/import-students' "more than one import was sent"

# Closing the list reloads the grade.
click 26 27
wait_request "GET /api/batches/grade cookie" 20 "$imported" > /dev/null
settle 1
park_pointer 1150 810
shot_as grade/e2e_grade_reloaded

# Dark: the setting is read at start; the session is kept.
restart_dark "$imported"
click 680 220
tree=$(wait_request "GET /api/batches cookie" 20 "$me")
settle 1
click 600 235
settle 0.8
click 240 492
grade=$(wait_request "GET /api/batches/grade cookie" 20 "$tree")
wait_request "GET /api/staff cookie" 20 "$grade" > /dev/null
settle 1.2
click 640 360
settle 0.9
click 290 590
settle 0.8
park_pointer 1150 810
shot_as grade/e2e_grade_section_dark
click 1150 700
keys Page_Up Page_Up
settle 0.8
click 640 203
wait_request "GET /api/batches/grade cookie" 20 "$grade" > /dev/null
settle 1.2
park_pointer 1150 810
shot_as grade/e2e_grade_students_dark
close_app
note "ok"
