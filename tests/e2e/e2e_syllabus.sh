# The syllabus editor: open it from the hub, add a grade, a subject and a
# regulation, open the regulation, add a chapter and two topics, close the
# window over both screens, start again and open the editor: everything is
# there, both in the service's stored tree and on the screen. Screenshots,
# light and dark, of the editor and of the regulation screen under syllabus/.
source "$(dirname "$0")/lib.sh"

open_stored_session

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
put=$(wait_request "PUT /api/syllabus cookie" 20 "$put")
settle 0.3
scroll_to_end
park_pointer 640 40
shot_as syllabus/e2e_syllabus_subject_added

# A regulation in the new subject, saved with the tree.
click 600 594
type_text "Paper I"
keys Return
put=$(wait_request "PUT /api/syllabus cookie" 20 "$put")
settle 0.5
scroll_to_end
park_pointer 640 40
shot_as syllabus/e2e_syllabus_regulation_added

# The regulation screen opens on its Chapters tab.
click 630 543
settle 1
park_pointer 640 40
shot_as syllabus/e2e_regulation_opened

# A chapter, saved with the tree.
click 600 327
type_text "Line following"
keys Return
put=$(wait_request "PUT /api/syllabus cookie" 20 "$put")
settle 0.8
park_pointer 640 40
shot_as syllabus/e2e_regulation_chapter

# Two topics: Enter moves from the name to the hours, then adds.
click 580 311
type_text "Calibrating sensors"
keys Return
type_text "3"
keys Return
put=$(wait_request "PUT /api/syllabus cookie" 20 "$put")
settle 0.8
park_pointer 640 40
shot_as syllabus/e2e_regulation_topic
type_text "PID tuning"
keys Return
type_text "2"
keys Return
put=$(wait_request "PUT /api/syllabus cookie" 20 "$put")
settle 0.8
park_pointer 640 40
shot_as syllabus/e2e_regulation_chapters_light
click 327 145 # PROFILE
settle 0.5
park_pointer 640 40
shot_as syllabus/e2e_regulation_profile_light

# Both screens closed at once, by closing the window; the next start opens
# the editor on the service's tree.
close_app
start_app "$WORK/home"
me=$(wait_request "GET /api/auth/me cookie" 20 "$put")
settle 1.5
resize 1280 820
settle 0.5
open_syllabus
wait_request "GET /api/syllabus cookie" 20 "$me" > /dev/null
settle 1
click 600 700 # Grade 11 Robotics, closed when loaded
settle 0.5
scroll_to_end
click 600 605 # Sensors Lab
settle 0.5
scroll_to_end
park_pointer 640 40
shot_as syllabus/e2e_syllabus_reopened_light

# The service holds the whole tree as typed.
cookies=$WORK/curl.cookies
standin_sign_in "$cookies"
tree=$(curl -sf -b "$cookies" "http://127.0.0.1:${E2E_PORT}/api/syllabus?scope=curriculum") \
  || die "cannot read the stored tree"
for text in "Grade 11 Robotics" "Sensors Lab" "Paper I" "Line following" "Calibrating sensors" "PID tuning"; do
  grep -qF "\"$text\"" <<< "$tree" || die "the stored tree lacks \"$text\": $tree"
done

# Dark: the setting is read at start.
restart_dark "$me"
open_syllabus
wait_request "GET /api/syllabus cookie" 20 "$me" > /dev/null
settle 1
click 600 700
settle 0.5
scroll_to_end
click 600 605
settle 0.5
scroll_to_end
park_pointer 640 40
shot_as syllabus/e2e_syllabus_reopened_dark
click 630 543 # Paper I
settle 1
park_pointer 640 40
shot_as syllabus/e2e_regulation_chapters_dark
close_app

# --- Closing the window right after an edit --------------------------------
# A grade added and the window closed at once, long before its save is due:
# the close waits for the save, the program ends with 0, and after a restart
# the stand-in holds the grade and the editor shows it.
start_app "$WORK/home"
me=$(wait_request "GET /api/auth/me cookie" 20 "$me")
settle 1.5
resize 1280 820
settle 0.5
open_syllabus
load=$(wait_request "GET /api/syllabus cookie" 20 "$me")
settle 1
scroll_to_end
click 600 757 # the add row below the eleven closed grades
type_text "Grade 12 Drones"
keys Return
close_app
put=$(wait_request "PUT /api/syllabus cookie" 1 "$load")
start_app "$WORK/home"
me=$(wait_request "GET /api/auth/me cookie" 20 "$put")
settle 1.5
resize 1280 820
settle 0.5
open_syllabus
wait_request "GET /api/syllabus cookie" 20 "$me" > /dev/null
settle 1
scroll_to_end
park_pointer 640 40
shot_as syllabus/e2e_syllabus_closed_after_edit_dark
drain_cookies=$WORK/curl.drain.cookies
standin_sign_in "$drain_cookies"
tree=$(curl -sf -b "$drain_cookies" "http://127.0.0.1:${E2E_PORT}/api/syllabus?scope=curriculum") \
  || die "cannot read the stored tree"
grep -qF '"Grade 12 Drones"' <<< "$tree" || die "the edit made just before the close was not stored: $tree"
close_app
note "ok"
