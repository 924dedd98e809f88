# The syllabus editor: open it from the hub, add a grade, a subject and a
# regulation, open the regulation, add a chapter and two topics, close both
# screens at once, open the editor again: everything is there, both in the
# service's stored tree and on the screen. Screenshots, light and dark, of
# the editor and of both tabs of the regulation screen.
source "$(dirname "$0")/lib.sh"

start_standin --grant-session office@oakvantry.example
start_app "$WORK/home"
first=$(wait_request "GET /api/auth/me")
sleep 1 # the reply's cookie is written to the store
close_app
start_app "$WORK/home"
me=$(wait_request "GET /api/auth/me cookie" 20 "$first")
settle 1.5
resize 1280 820
settle 0.5

# Positions are window pixels at 1280 x 820 with the seeded ten grades.
open_syllabus() {
  click 310 390 # the hub's "Syllabus Management" tile
}
scroll_to_end() {
  for _ in 1 2 3 4 5 6 7 8; do click 1275 812; done # the scroll bar's track
  settle 0.3
}

open_syllabus
load=$(wait_request "GET /api/syllabus cookie" 20 "$me")
settle 1
park_pointer 640 40
shot_as syllabus/e2e_syllabus_loaded

# A grade: the add row below the ten closed grades.
click 600 731
type_text "Grade 11 Robotics"
keys Return
put=$(wait_request "PUT /api/syllabus cookie" 20 "$load")
scroll_to_end
park_pointer 640 40
shot_as syllabus/e2e_syllabus_grade_added
# The new grade is open at the end with its subject row above ADD GRADE.
click 600 656
type_text "Sensors Lab"
keys Return
settle 0.3
scroll_to_end
park_pointer 640 40
shot_as syllabus/e2e_syllabus_subject_added
