# The exam cell against the stand-in: the demo institute opens the Exam Cell
# tile, opens a year and a grade, adds an exam, sets its date in the picker,
# opens it and tags two chapters of the grade's syllabus; screenshots light
# and dark, wide and narrow, under exams/.
source "$(dirname "$0")/lib.sh"
mkdir -p "$SHOTS/exams"

open_stored_session

# Positions are window pixels at 1280 x 820; the exam cell's column is 760
# wide, centred.
open_cell() { click 1050 390; } # the hub's "Exam Cell" tile (06)

open_cell
plan=$(wait_request "GET /api/exams/plan cookie" 20 "$me")
settle 1
park_pointer 640 810
shot_as exams/e2e_exams_cell

# The current year, then its first grade.
click 640 160
settle 0.4
click 640 216
settle 0.5
park_pointer 640 810
shot_as exams/e2e_exams_grade

# A new exam through the add row under the grade's exams.
click 560 469
type_text "Revision Test"
keys Return
added=$(wait_request "POST /api/exams/exams cookie" 20 "$plan")
settle 1
park_pointer 640 810
shot_as exams/e2e_exams_added

# Its SET DATE chip, then Enter on the picker's day.
click 874 452
settle 0.8
shot_as exams/e2e_exams_picker
keys Return
dated=$(wait_request "PATCH /api/exams/exams cookie" 20 "$added")
settle 1
park_pointer 640 810
shot_as exams/e2e_exams_dated

# The exam's detail; its second subject (English) opened; two chapters tagged.
click 400 452
syllabus=$(wait_request "GET /api/syllabus cookie" 20 "$dated")
settle 1
park_pointer 640 810
shot_as exams/e2e_exams_detail
click 640 300
settle 0.5
shot_as exams/e2e_exams_subject
click 340 360
one=$(wait_request "POST /api/exams/chapters cookie" 20 "$syllabus")
settle 1
click 520 360
two=$(wait_request "POST /api/exams/chapters cookie" 20 "$one")
settle 1
park_pointer 640 810
shot_as exams/e2e_exams_tagged_1280_light
resize 420 820
settle 0.8
park_pointer 10 400
shot_as exams/e2e_exams_tagged_420_light
resize 1280 820
settle 0.5

# Dark: the setting is read at start; the session and the plan are kept.
restart_dark "$two"
open_cell
wait_request "GET /api/exams/plan cookie" 20 "$me" > /dev/null
settle 1
click 640 160
settle 0.4
click 640 216
settle 0.5
park_pointer 640 810
shot_as exams/e2e_exams_grade_1280_dark
click 400 452
wait_request "GET /api/syllabus cookie" 20 "$me" > /dev/null
settle 1
click 640 300
settle 0.5
park_pointer 640 810
shot_as exams/e2e_exams_detail_1280_dark
resize 420 820
settle 0.8
park_pointer 10 400
shot_as exams/e2e_exams_detail_420_dark
close_app
note "ok"
