# The exam cell against the stand-in: the demo institute opens the Exam Cell
# tile, opens a year and a grade, adds an exam, sets its date in the picker,
# opens it and tags two chapters of the grade's syllabus; screenshots light
# and dark, wide and narrow, under exams/.
source "$(dirname "$0")/lib.sh"
mkdir -p "$SHOTS/exams"

open_stored_session

open_cell() { click_name "Exam Cell" "push button"; }
new_exam="Exam name, Grade 1, 2024-2025"

open_cell
plan=$(wait_request "GET /api/exams/plan cookie" 20 "$me")
wait_name "2024-2025" 20 "push button"
park_pointer 640 810
shot_as exams/e2e_exams_cell

# The first year, then its first grade.
click_name "2024-2025" "push button"
click_name "Grade 1" "push button"
wait_name "$new_exam" 20 text
park_pointer 640 810
shot_as exams/e2e_exams_grade

# A new exam through the add row under the grade's exams.
click_name "$new_exam" text
type_text "Revision Test"
keys Return
added=$(wait_request "POST /api/exams/exams cookie" 20 "$plan")
wait_name "Revision Test" 20 "push button"
park_pointer 640 810
shot_as exams/e2e_exams_added

# Its SET DATE chip, then Enter on the picker's day.
click_name "SET DATE, Revision Test" "push button"
wait_name "Revision Test — date" 20
shot_as exams/e2e_exams_picker
keys Return
dated=$(wait_request "PATCH /api/exams/exams cookie" 20 "$added")
wait_gone "Revision Test — date" 20
park_pointer 640 810
shot_as exams/e2e_exams_dated

# The exam's detail; its second subject (English) opened; two chapters tagged.
click_name "Revision Test" "push button"
syllabus=$(wait_request "GET /api/syllabus cookie" 20 "$dated")
wait_name English 20 "push button"
park_pointer 640 810
shot_as exams/e2e_exams_detail
click_name English "push button"
wait_name "Reading Together" 20 "check box"
shot_as exams/e2e_exams_subject
click_name "Reading Together" "check box"
one=$(wait_request "POST /api/exams/chapters cookie" 20 "$syllabus")
click_name "Naming Words" "check box"
two=$(wait_request "POST /api/exams/chapters cookie" 20 "$one")
still
park_pointer 640 810
shot_as exams/e2e_exams_tagged_1280_light
resize 420 820
park_pointer 10 400
shot_as exams/e2e_exams_tagged_420_light
resize 1280 820

# Dark: the setting is read at start; the session and the plan are kept.
restart_dark "$two"
open_cell
wait_request "GET /api/exams/plan cookie" 20 "$me" > /dev/null
click_name "2024-2025" "push button"
click_name "Grade 1" "push button"
wait_name "Revision Test" 20 "push button"
park_pointer 640 810
shot_as exams/e2e_exams_grade_1280_dark
click_name "Revision Test" "push button"
wait_request "GET /api/syllabus cookie" 20 "$me" > /dev/null
click_name English "push button"
wait_name "Reading Together" 20 "check box"
park_pointer 640 810
shot_as exams/e2e_exams_detail_1280_dark
resize 420 820
park_pointer 10 400
shot_as exams/e2e_exams_detail_420_dark
close_app
note "ok"
