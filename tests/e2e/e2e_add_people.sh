# Adding people against the stand-in: from the staff roll, find a person by
# their ilvaran id, continue, fill the form and save: the new member is first
# in the roll, with no reload of it. The same for a student. Screenshots of
# both flows and both forms, light and dark, under add-people/.
source "$(dirname "$0")/lib.sh"
mkdir -p "$SHOTS/add-people"

# find_person ID AFTER LOOKUP: the ilvaran id typed into the find field
# (focused), Return; waits for the lookup request LOOKUP after line AFTER
# and prints its line.
find_person() {
  type_text "$1"
  keys Return
  wait_request "$3" 20 "$2"
}

sign_in_demo

# Staff: the hub's "Trainers & staff", then "+ ADD"; the id field has the
# focus, and blanks around the id are trimmed.
click_name "Trainers & staff" "push button"
roll=$(wait_match "^GET /api/staff cookie$" 20 "$login")
wait_name "re:Meera Iyer, .*" 20 "list item"
click_name "+ ADD" "push button"
wait_name "Add staff" 20 label
found=$(find_person "  ILV-TR-20003 " "$roll" "GET /api/staff/lookup cookie")
wait_name "CONTINUE TO DETAILS" 20 "push button"
park_pointer 640 810
shot_as add-people/e2e_staff_flow_light
click_name "CONTINUE TO DETAILS" "push button"
wait_name "Full name" 20 text
park_pointer 640 810
shot_as add-people/e2e_staff_form_light
# Role: the sheet opens on the current role; the row above is picked.
click_name "Role / designation" "push button"
wait_name Principal 20 "list item"
shot_as add-people/e2e_staff_roles_light
keys shift+Tab Return
wait_gone Principal 20 "list item"
# Joining date typed, then Return through the fields to the button.
click_name "Joining date" text
type_text "2026-06-01"
keys Return Return Return Return
type_text "42000"
keys Return Return Return Return Tab Return Return Return Tab
still
shot_as add-people/e2e_staff_form_end_light
keys Return
saved=$(wait_request "POST /api/staff cookie" 20 "$found")
wait_name "re:Ishaan Bhosale, .*" 20 "list item"
still
none_after "$saved" '^POST /api/staff cookie$' "the member was sent twice"
none_after "$saved" '^GET /api/staff cookie$' "the roll was loaded again after the save"
park_pointer 640 810
shot_as add-people/e2e_staff_roll_added_light

# Students: back to the hub, "Students", "+ ADD".
click_name Back "push button"
click_name Students "push button"
sroll=$(wait_match "^GET /api/students cookie$" 20 "$saved")
wait_name "re:Diya Mehta, .*" 20 "list item"
click_name "+ ADD" "push button"
wait_name "Enrol student" 20 label
sfound=$(find_person "ILV-ST-30003" "$sroll" "GET /api/students/lookup cookie")
wait_name "CONTINUE TO DETAILS" 20 "push button"
park_pointer 640 810
shot_as add-people/e2e_student_flow_light
keys Tab Tab Return
wait_name "Full name" 20 text
park_pointer 640 810
shot_as add-people/e2e_student_form_light
# Tab to the identity number; Return through class, section and roll.
keys Tab Tab Tab Tab Tab Tab
type_text "1234 5678 9012"
keys Return
type_text "9"
keys Return
type_text "B"
keys Return
type_text "21"
keys Return Tab Tab Return Return Return Return Return Return Return Return Return Tab Return Return Return Tab
still
shot_as add-people/e2e_student_form_end_light
keys Return
enrolled=$(wait_request "POST /api/students cookie" 20 "$sfound")
wait_gone "Full name" 20 text
still
none_after "$enrolled" '^POST /api/students cookie$' "the student was sent twice"
none_after "$enrolled" '^GET /api/students cookie$' "the roll was loaded again after the enrolment"
park_pointer 640 810
shot_as add-people/e2e_student_roll_added_light

# Dark: the setting is read at start; the session is kept. The member just
# added shows as on the roll; an unknown id is refused.
restart_dark "$enrolled"
click_name "Trainers & staff" "push button"
roll=$(wait_match "^GET /api/staff cookie$" 20 "$me")
wait_name "re:Meera Iyer, .*" 20 "list item"
click_name "+ ADD" "push button"
wait_name "Add staff" 20 label
found=$(find_person "ILV-TR-20003" "$roll" "GET /api/staff/lookup cookie")
wait_name "re:.* is already on your staff roll\\." 20 label
park_pointer 640 810
shot_as add-people/e2e_staff_flow_on_roll_dark
keys ctrl+a
found=$(find_person "ILV-NOBODY" "$found" "GET /api/staff/lookup cookie")
wait_gone "re:.* is already on your staff roll\\." 20 label
still
park_pointer 640 810
shot_as add-people/e2e_staff_flow_unknown_dark
keys ctrl+a
found=$(find_person "ILV-TR-20004" "$found" "GET /api/staff/lookup cookie")
wait_name "CONTINUE TO DETAILS" 20 "push button"
park_pointer 640 810
shot_as add-people/e2e_staff_flow_dark
keys Tab Tab Return
wait_name "Full name" 20 text
park_pointer 640 810
shot_as add-people/e2e_staff_form_dark
# Closed: the roll, then back to the hub.
click_name Close "push button"
wait_name "re:Meera Iyer, .*" 20 "list item"
click_name Back "push button"
click_name Students "push button"
sroll=$(wait_match "^GET /api/students cookie$" 20 "$found")
wait_name "re:Diya Mehta, .*" 20 "list item"
click_name "+ ADD" "push button"
wait_name "Enrol student" 20 label
find_person "ILV-ST-30004" "$sroll" "GET /api/students/lookup cookie" > /dev/null
wait_name "CONTINUE TO DETAILS" 20 "push button"
park_pointer 640 810
shot_as add-people/e2e_student_flow_dark
keys Tab Tab Return
wait_name "Full name" 20 text
park_pointer 640 810
shot_as add-people/e2e_student_form_dark
close_app
note "ok"
