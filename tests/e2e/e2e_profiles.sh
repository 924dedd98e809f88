# The two profile pagers against the stand-in: the staff roll opens a
# member, pages twice, changes the role and goes back to a roll showing the new role without reloading it; the
# students roll opens a student, whose history and fee account load, and
# opens both cards. Screenshots light and dark under profiles/.
source "$(dirname "$0")/lib.sh"
mkdir -p "$SHOTS/profiles"
# Typing into a field opens Qt's input-method connection over D-Bus, whose
# one-time buffer libdbus keeps until exit.
printf 'leak:libdbus-1.so\n' > "$WORK/lsan.supp"
export LSAN_OPTIONS="suppressions=$WORK/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

start_standin
start_app "$WORK/home"
wait_request "GET /api/auth/me" > /dev/null
demo=$(wait_request "GET /api/auth/demo-accounts")
settle
activate
keys shift+Tab shift+Tab shift+Tab Return
login=$(wait_request "POST /api/auth/login" 20 "$demo")
settle 1.5
resize 1280 820
settle 0.5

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
# Back: the roll shows the third member's new role without a reload.
click 25 27
settle 1
none_after "$role" '^GET /api/staff ' "the roll reloaded after the pager closed"
park_pointer 640 810
shot_as profiles/e2e_staff_roll_after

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

# Dark: the setting is read at start; the session is kept.
close_app
settings=$WORK/home/.local/share/ilvaran/settings.json
printf '{"themeMode":"dark","showGrid":true}' > "$settings"
start_app "$WORK/home"
me=$(wait_request "GET /api/auth/me cookie" 20 "$students")
settle 1.5
resize 1280 820
settle 0.5
click 310 220
wait_request "GET /api/staff/grades cookie" 20 "$me" > /dev/null
settle 1
click 640 395
settle 1
park_pointer 640 810
shot_as profiles/e2e_staff_dark
click 25 27
settle 0.8
click 25 27
settle 0.8
click 1050 220
wait_request "GET /api/students/filters cookie" 20 "$me" > /dev/null
settle 1
click 640 411
wait_match '^GET /api/students/[^/ ]+/academics cookie$' 20 "$me" > /dev/null
settle 1
park_pointer 640 810
shot_as profiles/e2e_student_dark
close_app
note "ok"
