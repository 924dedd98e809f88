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
first_member="re:Meera Iyer, .*"
first_student="re:Diya Mehta, .*"
# open_third_member AFTER: from the hub, the staff roll's first row and
# next twice; waits for the roll's requests after line AFTER.
open_third_member() {
  click_name "Trainers & staff" "push button"
  wait_request "GET /api/staff cookie" 20 "$1" > /dev/null
  wait_request "GET /api/staff/grades cookie" 20 "$1" > /dev/null
  click_name "$first_member" "list item"
  wait_name "re:.+, 1 of 40" 20 label
  click_name Next "push button"
  wait_name "re:.+, 2 of 40" 20 label
  click_name Next "push button"
  wait_name "re:.+, 3 of 40" 20 label
  still
}
# open_history: the Professional history card below the closed Assign
# card, its add button scrolled into view.
open_history() {
  click_name "Professional history" "push button"
  show_name "+ ADD WORK EXPERIENCE" "push button"
  still
}
# add_experience NAME FROM TO AFTER SHOT: the card's add button, the sheet
# filled field by field (Return moves on, and saves on the last one); waits
# for the add after line AFTER and prints its line.
add_experience() {
  click_name "+ ADD WORK EXPERIENCE" "push button" >&2
  wait_name "Add work experience" 20 label
  type_text "$1"
  keys Return
  type_text "$2"
  keys Return
  type_text "$3"
  park_pointer 1200 810
  shot_as "profiles/$5" >&2
  keys Return
  wait_match '^POST /api/staff/[^/ ]+/experience cookie$' 20 "$4"
  wait_gone "Add work experience" 20 label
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
# edit_name NAME AFTER SHOT: the open student's EDIT, the name field
# replaced by NAME, then SAVE CHANGES at the form's end; waits for the
# change after line AFTER and for the profile showing NAME, and prints the
# change's line.
edit_name() {
  click_name EDIT "push button" >&2
  type_into "Full name" "$1" >&2
  park_pointer 1200 810
  shot_as "profiles/$3" >&2
  click_name "SAVE CHANGES" "push button" >&2
  wait_match '^PATCH /api/students/[^/ ]+ cookie$' 20 "$2"
  wait_gone "SAVE CHANGES" 20 "push button"
  wait_name "$1" 20 label
}

sign_in_demo
standin_sign_in "$cookies"

# The hub's staff tile (01), then the roll's first row.
click_name "Trainers & staff" "push button"
wait_request "GET /api/staff cookie" 20 "$login" > /dev/null
grades=$(wait_request "GET /api/staff/grades cookie" 20 "$login")
wait_name "$first_member" 20 "list item"
shot_as profiles/e2e_staff_roll
click_name "$first_member" "list item"
wait_name "re:.+, 1 of 40" 20 label
shot_as profiles/e2e_staff_first
# Next, twice: the third member.
click_name Next "push button"
wait_name "re:.+, 2 of 40" 20 label
click_name Next "push button"
wait_name "re:.+, 3 of 40" 20 label
park_pointer 640 810
shot_as profiles/e2e_staff_third_light
# Assign: the role field opens its sheet.
click_name "Assign role" "push button"
click_name "Role / designation" "push button"
wait_name Librarian 20 "list item"
shot_as profiles/e2e_staff_role_sheet
click_name Librarian "list item"
role=$(wait_match '^PATCH /api/staff/[^/ ]+/role cookie$' 20 "$grades")
wait_gone Principal 20 "list item"
still
park_pointer 640 810
shot_as profiles/e2e_staff_role_changed

# Professional history: the Assign card closed again, the history card
# opened, and a past post added through its sheet.
click_name "Assign role" "push button"
wait_gone "Role / designation" 20 "push button"
open_history
park_pointer 1200 810
shot_as profiles/e2e_staff_history_light
added=$(add_experience "Riverside Academy" 2004 2009 "$role" e2e_staff_experience_sheet_light)
member=$(id_in "$added")
show_name "Riverside Academy" label
still
park_pointer 1200 810
shot_as profiles/e2e_staff_experience_added_light

# Back: the roll shows the third member's new role without a reload.
click_name Back "push button"
wait_name "re:Ananya Rao, .*Librarian.*" 20 "list item"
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
click_name Back "push button"
click_name Students "push button"
students=$(wait_request "GET /api/students cookie" 20 "$role")
wait_request "GET /api/students/filters cookie" 20 "$role" > /dev/null
wait_name "$first_student" 20 "list item"
shot_as profiles/e2e_students_roll
click_name "$first_student" "list item"
wait_match '^GET /api/students/[^/ ]+/academics cookie$' 20 "$students" > /dev/null
wait_request "GET /api/students/fees cookie" 20 "$students" > /dev/null
wait_name "Academic history" 20 "push button"
still
# The history card, then the fee card above it.
click_name "Academic history" "push button"
click_name Fees "push button"
still
park_pointer 1200 810
shot_as profiles/e2e_student_light

# EDIT: a new name, saved; the profile shows it with its cards still open,
# and so does the roll after going back, without a reload.
edited=$(edit_name "Saanvi Iyer Menon" "$students" e2e_student_form_light)
park_pointer 1200 810
shot_as profiles/e2e_student_edited_light
click_name Back "push button"
wait_name "re:Saanvi Iyer Menon, .*" 20 "list item"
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
added=$(add_experience "Lakeside School" 2001 2004 "$me" e2e_staff_experience_sheet_dark)
show_name "Lakeside School" label
still
park_pointer 1200 810
shot_as profiles/e2e_staff_experience_added_dark
grep -qF '"institutionName":"Lakeside School"' <<< "$(stored_staff "Ananya Rao")" \
  || die "the stand-in does not hold the second post"
click_name Back "push button"
wait_name "re:Ananya Rao, .*" 20 "list item"
click_name Back "push button"
click_name Students "push button"
students=$(wait_request "GET /api/students/filters cookie" 20 "$added")
first_student="re:Saanvi Iyer Menon, .*"
wait_name "$first_student" 20 "list item"
click_name "$first_student" "list item"
wait_match '^GET /api/students/[^/ ]+/academics cookie$' 20 "$students" > /dev/null
wait_name "Academic history" 20 "push button"
still
park_pointer 640 810
shot_as profiles/e2e_student_dark
edited=$(edit_name "Saanvi Menon" "$students" e2e_student_form_dark)
park_pointer 1200 810
shot_as profiles/e2e_student_edited_dark
click_name Back "push button"
wait_name "re:Saanvi Menon, .*" 20 "list item"
park_pointer 1200 810
shot_as profiles/e2e_students_roll_after_dark
grep -qF "\"_id\":\"$student\"" <<< "$(stored_students "Saanvi Menon")" \
  || die "the stand-in does not hold the second name of $student"
close_app
note "ok"
