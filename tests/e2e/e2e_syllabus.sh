# The syllabus editor: open it from the hub, add a grade, a subject and a
# regulation, open the regulation, add a chapter and two topics, close the
# window over both screens, start again and open the editor: everything is
# there, both in the service's stored tree and on the screen. A save the
# service refuses, then a switch of scope: the editor asks before it lets the
# tree go. Screenshots, light and dark, of the editor and of the regulation
# screen under syllabus/.
source "$(dirname "$0")/lib.sh"

# open_syllabus AFTER: the hub's "Syllabus Management" tile; waits for the
# tree's read after request line AFTER and for the grades shown. Sets `load`.
open_syllabus() {
  click_name "Syllabus Management" "push button"
  load=$(wait_request "GET /api/syllabus cookie" 20 "$1")
  wait_name "Grade 1" 20 "push button"
  still
}
# restart_syllabus AFTER: the client started again with its kept session
# (the check with the cookie after request line AFTER), at 1280 x 820, and
# the editor opened. Sets `me` and `load`.
restart_syllabus() {
  start_app "$WORK/home"
  me=$(wait_request "GET /api/auth/me cookie" 20 "$1")
  resize 1280 820
  wait_name "Syllabus Management" 30 "push button"
  still
  open_syllabus "$me"
}
# add_grade NAME: NAME typed into the add row below the grades and added
# with Enter.
add_grade() {
  type_into "Grade name" "$1"
  keys Return
}
# add_entry FIELD NAME: like add_grade, in the add row whose field is named
# FIELD; waits for the tree's save after request line `put` and sets `put`.
add_entry() {
  type_into "$1" "$2"
  keys Return
  put=$(wait_request "PUT /api/syllabus cookie" 20 "$put")
}
# open_new_grade: Grade 11 Robotics and its Sensors Lab, closed when
# loaded, opened; the editor scrolled to its end.
open_new_grade() {
  click_name "Grade 11 Robotics" "push button"
  click_name "Sensors Lab" "push button"
  wait_name "Paper I" 20 "push button"
  scroll_to_end
}
# stored_tree: the curriculum tree the stand-in holds.
stored_tree() {
  local cookies=$WORK/curl.cookies
  [ -f "$cookies" ] || standin_sign_in "$cookies"
  curl -sf -b "$cookies" "http://127.0.0.1:${E2E_PORT}/api/syllabus?scope=curriculum" \
    || die "cannot read the stored tree"
}

open_stored_session
open_syllabus "$me"
park_pointer 640 40
shot_as syllabus/e2e_syllabus_loaded

# A grade: the add row below the ten closed grades. The new grade is open
# at the end with its subject row above ADD GRADE.
add_grade "Grade 11 Robotics"
put=$(wait_request "PUT /api/syllabus cookie" 20 "$load")
wait_name "Subject of Grade 11 Robotics" 20 text
scroll_to_end
park_pointer 640 40
shot_as syllabus/e2e_syllabus_grade_added
add_entry "Subject of Grade 11 Robotics" "Sensors Lab"
wait_name "Regulation of Sensors Lab, Grade 11 Robotics" 20 text
scroll_to_end
park_pointer 640 40
shot_as syllabus/e2e_syllabus_subject_added

# A regulation in the new subject, saved with the tree.
add_entry "Regulation of Sensors Lab, Grade 11 Robotics" "Paper I"
wait_name "Paper I" 20 "push button"
scroll_to_end
park_pointer 640 40
shot_as syllabus/e2e_syllabus_regulation_added

# The regulation screen opens on its Chapters tab.
click_name "Paper I" "push button"
wait_name "Chapter name" 20 text
still
park_pointer 640 40
shot_as syllabus/e2e_regulation_opened

# A chapter, saved with the tree.
add_entry "Chapter name" "Line following"
wait_name "Topic of Line following" 20 text
still
park_pointer 640 40
shot_as syllabus/e2e_regulation_chapter

# Two topics: Enter moves from the name to the hours, then adds.
click_name "Topic of Line following" text
type_text "Calibrating sensors"
keys Return
type_text "3"
keys Return
put=$(wait_request "PUT /api/syllabus cookie" 20 "$put")
wait_name "Delete topic Calibrating sensors" 20 "push button"
still
park_pointer 640 40
shot_as syllabus/e2e_regulation_topic
type_text "PID tuning"
keys Return
type_text "2"
keys Return
put=$(wait_request "PUT /api/syllabus cookie" 20 "$put")
wait_name "Delete topic PID tuning" 20 "push button"
still
park_pointer 640 40
shot_as syllabus/e2e_regulation_chapters_light
click_name PROFILE "page tab"
wait_name "TEACHING PLAN" 20
still
park_pointer 640 40
shot_as syllabus/e2e_regulation_profile_light

# Both screens closed at once, by closing the window; the next start opens
# the editor on the service's tree.
close_app
restart_syllabus "$put"
open_new_grade
park_pointer 640 40
shot_as syllabus/e2e_syllabus_reopened_light

# The service holds the whole tree as typed.
tree=$(stored_tree)
for text in "Grade 11 Robotics" "Sensors Lab" "Paper I" "Line following" "Calibrating sensors" "PID tuning"; do
  grep -qF "\"$text\"" <<< "$tree" || die "the stored tree lacks \"$text\": $tree"
done

# Dark: the setting is read at start.
restart_dark "$me"
open_syllabus "$me"
open_new_grade
park_pointer 640 40
shot_as syllabus/e2e_syllabus_reopened_dark
click_name "Paper I" "push button"
wait_name "Chapter name" 20 text
still
park_pointer 640 40
shot_as syllabus/e2e_regulation_chapters_dark
close_app

# --- Closing the window right after an edit --------------------------------
# A grade added and the window closed at once, long before its save is due:
# the close waits for the save, the program ends with 0, and after a restart
# the stand-in holds the grade and the editor shows it.
restart_syllabus "$me"
add_grade "Grade 12 Drones"
close_app
put=$(wait_request "PUT /api/syllabus cookie" 1 "$load")
restart_syllabus "$put"
wait_name "Grade 12 Drones" 20 "push button"
scroll_to_end
park_pointer 640 40
shot_as syllabus/e2e_syllabus_closed_after_edit_dark
tree=$(stored_tree)
grep -qF '"Grade 12 Drones"' <<< "$tree" || die "the edit made just before the close was not stored: $tree"

# --- Closing with a save on its way -------------------------------------------
# wait_exit: the program ends by itself within 30 s (as the waits scale),
# with status 0.
wait_exit() {
  for _ in $(seq $(($(secs 30) * 10))); do
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$APP_PID" 2>/dev/null && die "the program kept running for $(secs 30) s after its save was answered"
  local rc=0
  wait "$APP_PID" || rc=$?
  APP_PID=
  [ "$rc" -eq 0 ] || die "the program ended with status $rc: $(cat "$WORK/app.err")"
}
# The stand-in stopped, so the save of a grade added just before the close
# is held for longer than a fixed wait would last: 12 s later the window is
# still there and says that it saves; once the stand-in answers, the save is
# stored and the program ends with 0.
kill -STOP "$STANDIN_PID"
add_grade "Grade 13 Held"
xt close ilvaran || die "cannot close the window"
wait_held_request
wait_name "Saving your changes…" 20
sleep 12 # the service's silence under test, not a wait for the client
kill -0 "$APP_PID" 2>/dev/null || die "the window went with its save still held"
shows "Saving your changes…" || die "the held save is not said: $(names)"
park_pointer 640 40
shot_as syllabus/e2e_syllabus_closing_held
kill -CONT "$STANDIN_PID"
wait_exit
tree=$(stored_tree)
grep -qF '"Grade 13 Held"' <<< "$tree" || die "the save held during the close was not stored: $tree"
restart_syllabus "$load"

# QUIT NOW while a save is held: the program ends at once with 0 and without
# a leak report, the save cut off.
kill -STOP "$STANDIN_PID"
add_grade "Grade 14 Dropped"
xt close ilvaran || die "cannot close the window"
wait_held_request
click_name "QUIT NOW" "push button"
wait_exit
kill -CONT "$STANDIN_PID"

# --- A refused save, then a switch of scope ---------------------------------
# A grade whose name is longer than the service takes: its save is refused
# and the editor says so. A switch to the other scope sends the tree once
# more first; refused again, the editor asks before it lets the tree go:
# STAY keeps the tree and its failure shown, SWITCH goes on without it.
restart_syllabus "$load"
long=$(printf 'L%.0s' $(seq 2001))
add_grade "$long"
put=$(wait_request "PUT /api/syllabus cookie" 20 "$load")
wait_name "Could not save. Your last change may not have stuck." 20
shows UNSAVED || die "the refused save is not said: $(names)"
click_name EXTRA-CURRICULAR "radio button"
put=$(wait_request "PUT /api/syllabus cookie" 20 "$put")
wait_name "Switch without saving?" 20
park_pointer 640 40
shot_as syllabus/e2e_syllabus_switch_unsaved
click_name STAY "push button"
wait_gone "Switch without saving?" 20
expect_states CURRICULUM "radio button" checked
shows "Could not save. Your last change may not have stuck." || die "STAY dropped the failure: $(names)"
click_name EXTRA-CURRICULAR "radio button"
put=$(wait_request "PUT /api/syllabus cookie" 20 "$put")
wait_name "Switch without saving?" 20
click_name SWITCH "push button"
wait_gone "Switch without saving?" 20
wait_request "GET /api/syllabus cookie" 20 "$put" > /dev/null
still
expect_states EXTRA-CURRICULAR "radio button" checked
shows UNSAVED && die "the dropped tree is still said to be unsaved: $(names)"
tree=$(stored_tree)
grep -qF "\"$long\"" <<< "$tree" && die "a refused grade was stored"
close_app
note "ok"
