# The two profile pagers against the stand-in: the staff roll opens a
# member, pages twice, changes the role, adds a work-experience entry
# through the history sheet and goes back to a roll showing the new role
# without reloading it; the students roll opens a student, whose history
# and fee account load, opens both cards, edits the name and goes back to
# a roll showing it. The stand-in then holds the entry and the name.
# Screenshots light and dark under profiles/.
source "$(dirname "$0")/lib.sh"
mkdir -p "$SHOTS/profiles"

cookies=$WORK/curl.cookies
scroll_to_end() {
  for _ in 1 2 3 4 5 6 7 8; do click 1275 812; done # the scroll bar's track
  settle 0.4
}
# open_third_member AFTER: from the hub, the staff roll's first row and
# next twice; waits for the roll's requests after line AFTER.
open_third_member() {
  click 310 220
  wait_request "GET /api/staff cookie" 20 "$1" > /dev/null
  wait_request "GET /api/staff/grades cookie" 20 "$1" > /dev/null
  settle 1
  click 640 395
  settle 1
  click 1253 28
  settle 0.4
  click 1253 28
  settle 1
}
# open_history: the Professional history card below the closed Assign
# card, scrolled into view.
open_history() {
  click 1275 812
  settle 0.4
  click 635 667
  settle 0.8
  scroll_to_end
}
# add_experience Y NAME FROM TO AFTER SHOT: the card's add button (at
# height Y), the sheet filled field by field (Return moves on, and saves on
# the last one); waits for the add after line AFTER and prints its line.
add_experience() {
  local y=$1
  shift
  click 635 "$y"
  settle 0.8
  type_text "$1"
  keys Return
  type_text "$2"
  keys Return
  type_text "$3"
  park_pointer 1200 810
  shot_as "profiles/$5" >&2
  keys Return
  wait_match '^POST /api/staff/[^/ ]+/experience cookie$' 20 "$4"
}
# stored_staff NAME: the stand-in's roll searched for NAME.
stored_staff() {
  curl -sf -b "$cookies" -G --data-urlencode "q=$1" "http://127.0.0.1:${E2E_PORT}/api/staff" \
    || die "cannot read the staff roll from the stand-in"
}
stored_students() {
  curl -sf -b "$cookies" -G --data-urlencode "q=$1" "http://127.0.0.1:${E2E_PORT}/api/students" \
    || die "cannot read the students roll from the stand-in"
}
# id_in LINE: the id in a recorded request path /api/<roll>/<id>[/...].
id_in() { sed -n "${1}s#^[A-Z]* /api/[a-z]*/\([^/ ]*\).*#\1#p" "$REQUESTS"; }
# edit_name NAME AFTER: the open student's EDIT, the name field (focused
# first) replaced by NAME, then SAVE CHANGES at the form's end; waits for
# the change after line AFTER and prints its line.
edit_name() {
  click 606 191
  settle 1
  keys ctrl+a
  type_text "$1"
  park_pointer 1200 810
  shot_as "profiles/$3" >&2
  scroll_to_end
  click 635 756
  wait_match '^PATCH /api/students/[^/ ]+ cookie$' 20 "$2"
}

sign_in_demo
standin_sign_in "$cookies"

# The hub's staff tile (01), then the roll's first row.
click 310 220
wait_request "GET /api/staff cookie" 20 "$login" > /dev/null
grades=$(wait_request "GET /api/staff/grades cookie" 20 "$login")
settle 1
shot_as profiles/e2e_staff_roll
click 640 395
settle 1
shot_as profiles/e2e_staff_first
# Next, twice: the third member.
click 1253 28
settle 0.4
click 1253 28
settle 1
park_pointer 640 810
shot_as profiles/e2e_staff_third_light
# Assign: the role field opens its sheet.
click 635 711
settle 0.8
click 635 800
settle 1
shot_as profiles/e2e_staff_role_sheet
click 364 476
role=$(wait_match '^PATCH /api/staff/[^/ ]+/role cookie$' 20 "$grades")
settle 1
park_pointer 640 810
shot_as profiles/e2e_staff_role_changed

# Professional history: the Assign card closed again, the history card
# opened, and a past post added through its sheet.
click 635 711
settle 0.8
open_history
park_pointer 1200 810
shot_as profiles/e2e_staff_history_light
added=$(add_experience 552 "Riverside Academy" 2004 2009 "$role" e2e_staff_experience_sheet_light)
member=$(id_in "$added")
settle 1
scroll_to_end
park_pointer 1200 810
shot_as profiles/e2e_staff_experience_added_light

# Back: the roll shows the third member's new role without a reload.
click 25 27
settle 1
none_after "$role" '^GET /api/staff ' "the roll reloaded after the pager closed"
park_pointer 640 810
shot_as profiles/e2e_staff_roll_after
# The stand-in holds the added post (read after the check above: the
# stand-in records these reads too).
stored=$(stored_staff "Ananya Rao")
grep -qF "\"_id\":\"$member\"" <<< "$stored" || die "the stand-in has no member $member named Ananya Rao: $stored"
grep -qF '"institutionName":"Riverside Academy","fromYear":"2004","toYear":"2009","isCurrent":false' <<< "$stored" \
  || die "the stand-in does not hold the added post: $stored"

# Back to the hub, and its students tile (03), then the first student.
click 25 27
settle 0.8
click 1050 220
students=$(wait_request "GET /api/students cookie" 20 "$role")
wait_request "GET /api/students/filters cookie" 20 "$role" > /dev/null
settle 1
shot_as profiles/e2e_students_roll
click 640 411
wait_match '^GET /api/students/[^/ ]+/academics cookie$' 20 "$students" > /dev/null
wait_request "GET /api/students/fees cookie" 20 "$students" > /dev/null
settle 1
# The history card, then the fee card above it.
click 640 693
settle 0.5
click 640 594
settle 0.8
park_pointer 1200 810
shot_as profiles/e2e_student_light

# EDIT: a new name, saved; the profile shows it with its cards still open,
# and so does the roll after going back, without a reload.
edited=$(edit_name "Saanvi Iyer Menon" "$students" e2e_student_form_light)
settle 1
park_pointer 1200 810
shot_as profiles/e2e_student_edited_light
click 25 27
settle 1
none_after "$edited" '^GET /api/students ' "the roll reloaded after the pager closed"
park_pointer 1200 810
shot_as profiles/e2e_students_roll_after_light
student=$(id_in "$edited")
stored=$(stored_students "Saanvi Iyer Menon")
grep -qF "\"_id\":\"$student\"" <<< "$stored" || die "the stand-in does not hold the new name of $student: $stored"

# Dark, the same steps: a second post for the third member, then the
# student's name once more.
restart_dark "$edited"
open_third_member "$me"
open_history
park_pointer 1200 810
shot_as profiles/e2e_staff_dark
added=$(add_experience 465 "Lakeside School" 2001 2004 "$me" e2e_staff_experience_sheet_dark)
settle 1
scroll_to_end
park_pointer 1200 810
shot_as profiles/e2e_staff_experience_added_dark
grep -qF '"institutionName":"Lakeside School"' <<< "$(stored_staff "Ananya Rao")" \
  || die "the stand-in does not hold the second post"
click 25 27
settle 0.8
click 25 27
settle 0.8
click 1050 220
students=$(wait_request "GET /api/students/filters cookie" 20 "$added")
settle 1
click 640 411
wait_match '^GET /api/students/[^/ ]+/academics cookie$' 20 "$students" > /dev/null
settle 1
park_pointer 640 810
shot_as profiles/e2e_student_dark
edited=$(edit_name "Saanvi Menon" "$students" e2e_student_form_dark)
settle 1
park_pointer 1200 810
shot_as profiles/e2e_student_edited_dark
click 25 27
settle 1
park_pointer 1200 810
shot_as profiles/e2e_students_roll_after_dark
grep -qF "\"_id\":\"$student\"" <<< "$(stored_students "Saanvi Menon")" \
  || die "the stand-in does not hold the second name of $student"
close_app
note "ok"
