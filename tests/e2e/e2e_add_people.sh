# Adding people against the stand-in: from the staff roll, find a person by
# their ilvaran id, continue, fill the form and save: the new member is first
# in the roll, with no reload of it. The same for a student. Screenshots of
# both flows and both forms, light and dark, under add-people/.
source "$(dirname "$0")/lib.sh"
mkdir -p "$SHOTS/add-people"

sign_in_demo

# Staff: the hub's "Trainers & staff", then "+ ADD"; the id field has the
# focus, and blanks around the id are trimmed.
click 310 220
roll=$(wait_match "^GET /api/staff cookie$" 20 "$login")
settle 1
click 1240 27
settle 0.8
type_text "  ILV-TR-20003 "
keys Return
found=$(wait_request "GET /api/staff/lookup cookie" 20 "$roll")
settle 1
park_pointer 640 810
shot_as add-people/e2e_staff_flow_light
click 640 584
settle 1
park_pointer 640 810
shot_as add-people/e2e_staff_form_light
# Role: the sheet opens on the current role; the row above is picked.
click 640 487
settle 0.8
shot_as add-people/e2e_staff_roles_light
keys shift+Tab Return
settle 0.6
# Joining date typed, then Return through the fields to the button.
click 640 733
type_text "2026-06-01"
keys Return Return Return Return
type_text "42000"
keys Return Return Return Return Tab Return Return Return Tab
settle 0.4
shot_as add-people/e2e_staff_form_end_light
keys Return
saved=$(wait_request "POST /api/staff cookie" 20 "$found")
settle 1.2
none_after "$saved" '^POST /api/staff cookie$' "the member was sent twice"
none_after "$saved" '^GET /api/staff cookie$' "the roll was loaded again after the save"
park_pointer 640 810
shot_as add-people/e2e_staff_roll_added_light

# Students: back to the hub, "Students", "+ ADD".
click 25 27
settle 0.8
click 1050 220
sroll=$(wait_match "^GET /api/students cookie$" 20 "$saved")
settle 1
click 1240 27
settle 0.8
type_text "ILV-ST-30003"
keys Return
sfound=$(wait_request "GET /api/students/lookup cookie" 20 "$sroll")
settle 1
park_pointer 640 810
shot_as add-people/e2e_student_flow_light
keys Tab Tab Return
settle 1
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
settle 0.4
shot_as add-people/e2e_student_form_end_light
keys Return
enrolled=$(wait_request "POST /api/students cookie" 20 "$sfound")
settle 1.2
none_after "$enrolled" '^POST /api/students cookie$' "the student was sent twice"
none_after "$enrolled" '^GET /api/students cookie$' "the roll was loaded again after the enrolment"
park_pointer 640 810
shot_as add-people/e2e_student_roll_added_light

# Dark: the setting is read at start; the session is kept. The member just
# added shows as on the roll; an unknown id is refused.
restart_dark "$enrolled"
click 310 220
roll=$(wait_match "^GET /api/staff cookie$" 20 "$me")
settle 1
click 1240 27
settle 0.8
type_text "ILV-TR-20003"
keys Return
found=$(wait_request "GET /api/staff/lookup cookie" 20 "$roll")
settle 1
park_pointer 640 810
shot_as add-people/e2e_staff_flow_on_roll_dark
keys ctrl+a
type_text "ILV-NOBODY"
keys Return
found=$(wait_request "GET /api/staff/lookup cookie" 20 "$found")
settle 1
park_pointer 640 810
shot_as add-people/e2e_staff_flow_unknown_dark
keys ctrl+a
type_text "ILV-TR-20004"
keys Return
found=$(wait_request "GET /api/staff/lookup cookie" 20 "$found")
settle 1
park_pointer 640 810
shot_as add-people/e2e_staff_flow_dark
keys Tab Tab Return
settle 1
park_pointer 640 810
shot_as add-people/e2e_staff_form_dark
click 25 27
settle 0.8
click 25 27
settle 0.8
click 25 27
settle 0.8
click 1050 220
sroll=$(wait_match "^GET /api/students cookie$" 20 "$found")
settle 1
click 1240 27
settle 0.8
type_text "ILV-ST-30004"
keys Return
wait_request "GET /api/students/lookup cookie" 20 "$sroll" > /dev/null
settle 1
park_pointer 640 810
shot_as add-people/e2e_student_flow_dark
keys Tab Tab Return
settle 1
park_pointer 640 810
shot_as add-people/e2e_student_form_dark
close_app
note "ok"
