# The window as a screen reader reads it (AT-SPI): the login screen and its
# refusal told as an alert, the sign-up page's taken username, the
# not-available screen; the hub; fees with its year choice, a student's
# card, its confirmation and payment sheet (dialogs over a page that stops
# showing), the admin panel, the logs' tabs, the exam cell's cards, its date
# picker and an exam's detail with its chapters, the syllabus's scope switch
# and a regulation's tabs, the schedule and its wizard, by name, role and
# state; both rolls, the add-person steps and the staff form, a pick sheet,
# both pagers, the account page and each destination of the trainer's shell
# have no focusable control without a name. A pick sheet opened from the
# keyboard and closed with Esc gives the focus back to the pill that opened
# it.
source "$(dirname "$0")/lib.sh"

# Signed out: the login screen is named; a refused sign-in is announced, the
# service's message an alert.
signed_out_start
expect_states "Sign in" panel showing
all_named "login"
type_into "Email or username" "nobody@example.in"
type_into "Password" "not-the-password"
click_name "SIGN IN" "push button"
refused=$(wait_request "POST /api/auth/login" 20 "$demo")
wait_name "Invalid email/username or password." 20 "alert message"
expect_states "Invalid email/username or password." "alert message" showing
all_named "login refused"

# The sign-up page: a taken username is announced and becomes the field's
# description.
click_name "re:.*Create an account"
wait_name "Create your account" 20 panel
still
all_named "sign-up"
type_into "Username" "oakvantry"
wait_request "GET /api/auth/check-username" 20 "$refused" > /dev/null
wait_name "That username is already taken." 20 "alert message"
expect_description "Username" text "That username is already taken. pick a handle"
show_name "Log in"
click_name "Log in"
wait_name "Oakvantry Public School" 20 "push button"

# A student has no workspace: the not-available screen is named and its one
# control holds the focus.
click_name "re:Arjun Nair.*" "push button"
student=$(wait_request "POST /api/auth/login" 20 "$refused")
wait_name "Not available yet" 20 panel
still
expect_focus "SIGN OUT" "the not-available screen opened"
all_named "not available"
click_name "SIGN OUT" "push button"
out=$(wait_request "POST /api/auth/logout cookie" 20 "$student")
wait_name "Oakvantry Public School" 20 "push button"
click_name "Oakvantry Public School" "push button"
login=$(wait_request "POST /api/auth/login" 20 "$out")
resize 1280 820
wait_name "Institute profile" 30 "push button"
still
all_named hub

# A pushed screen says where the user is: it is named by its title and the
# focus lands on the title, so Tab goes on to its first control. Sheets and
# confirmations are modal dialogs, and the screen under them is not showing.
click_name "Fees Management" "push button"
fees=$(wait_request "GET /api/students/fees cookie" 20 "$login")
wait_name "re:Diya Mehta, .*" 20 "list item"
still
expect_focus Fees "the fees screen opened"
expect_states Fees panel showing
all_named "fees"
# The year chips are a single choice, one checked.
click_name 2026-2027 "radio button"
fees=$(wait_request "GET /api/students/fees cookie" 20 "$fees")
still
expect_states 2026-2027 "radio button" checked
expect_states 2025-2026 "radio button" -checked
type_into "Name, ID, roll…" "OAK-00181"
wait_request "GET /api/students/fees cookie" 20 "$fees" > /dev/null
click_name "re:Aditi Sharma, .*OAK-00181.*" "list item"
wait_name "RECORD AD-HOC PAYMENT" 20 "push button"
still
all_named "fee card"
# Repeated buttons name what they act on.
wait_name "MARK PAID, Term 1" 20 "push button"
click_name "MARK PAID, Term 1" "push button"
wait_name "Mark Term 1 paid?" 20 "alert message"
still
expect_states "Mark Term 1 paid?" "alert message" modal
wait_gone Fees 20 panel # not showing under it
all_named "the confirmation"
keys Escape
wait_gone "Mark Term 1 paid?" 20 "alert message"
expect_states Fees panel showing
click_name "RECORD AD-HOC PAYMENT" "push button"
wait_name "Record payment" 20 dialog
still
expect_states "Record payment" dialog modal
wait_gone Fees 20 panel # not showing under it
all_named "payment sheet"
keys Escape
wait_gone "Record payment" 20 dialog
click_name Back "push button"
wait_name "Admin panel" 20 "push button"

# The admin panel: its cards open and close, its meter is a progress bar,
# and each request's buttons name whose request they decide.
click_name "Admin panel" "push button"
wait_name "Meera Iyer" 20 frame
still
expect_focus "Admin panel" "the admin panel opened"
wait_name "re:APPROVE, Meera Iyer.*" 20 "push button"
fees_card=$(xt names | grep -m1 -P '\tpush button\tFees control$' | cut -f3 || true)
if [ -n "$fees_card" ]; then
  expect_states "Fees control" "push button" expandable
fi
all_named "admin panel"
click_name Back "push button"

# The activity log: its classes are page tabs, one selected.
click_name Logs "push button"
wait_name "ADMIN PANEL" 20 "page tab"
still
expect_states "ADMIN PANEL" "page tab" selectable -selected
click_name "ADMIN PANEL" "page tab"
still
expect_states "ADMIN PANEL" "page tab" selected
all_named "logs"
click_name Back "push button"

# The exam cell: its tabs, a grade's card opening, an exam's chapters as
# check boxes.
click_name "Exam Cell" "push button"
wait_name "2024-2025" 20 "push button"
still
expect_states "2024-2025" "push button" expandable -expanded
click_name "2024-2025" "push button"
still
expect_states "2024-2025" "push button" expandable expanded
all_named "exam cell"
click_name "Grade 1" "push button"
new_exam="Exam name, Grade 1, 2024-2025"
wait_name "$new_exam" 20 text
click_name "$new_exam" text
type_text "Revision Test"
keys Return
added=$(wait_request "POST /api/exams/exams cookie" 20 "$login")
# The date picker is a modal dialog over the cell, which stops showing.
click_name "SET DATE, Revision Test" "push button"
wait_name "Revision Test — date" 20 dialog
still
expect_states "Revision Test — date" dialog modal
wait_gone "Exam Cell" 20 panel # not showing under it
all_named "date picker"
keys Escape
wait_gone "Revision Test — date" 20 dialog
expect_states "Exam Cell" panel showing
# The exam's detail: a subject opens, its chapters are check boxes, tagged
# or not.
click_name "Revision Test" "push button"
syllabus=$(wait_request "GET /api/syllabus cookie" 20 "$added")
wait_name English 20 "push button"
still
expect_focus "Revision Test" "the exam detail opened"
expect_states English "push button" expandable -expanded
click_name English "push button"
wait_name "Reading Together" 20 "check box"
still
expect_states English "push button" expandable expanded
expect_states "Reading Together" "check box" -checked
click_name "Reading Together" "check box"
wait_request "POST /api/exams/chapters cookie" 20 "$syllabus" > /dev/null
still
expect_states "Reading Together" "check box" checked
all_named "exam detail"
click_name Back "push button"
wait_name "Revision Test" 20 "push button"
click_name Back "push button"

# The syllabus: its scope switch is a single choice, one checked.
click_name "Syllabus Management" "push button"
wait_name CURRICULUM 20 "radio button"
still
expect_states CURRICULUM "radio button" checked
expect_states EXTRA-CURRICULAR "radio button" -checked
all_named "syllabus"
# A new grade, subject and regulation, then the regulation screen: its two
# tabs are page tabs, one selected; its fields are named by their labels.
type_into "Grade name" "Grade 11 Robotics"
keys Return
wait_name "Subject of Grade 11 Robotics" 20 text
type_into "Subject of Grade 11 Robotics" "Sensors Lab"
keys Return
wait_name "Regulation of Sensors Lab, Grade 11 Robotics" 20 text
type_into "Regulation of Sensors Lab, Grade 11 Robotics" "Paper I"
keys Return
wait_name "Paper I" 20 "push button"
click_name "Paper I" "push button"
wait_name "Chapter name" 20 text
still
expect_focus Regulation "the regulation opened"
expect_states CHAPTERS "page tab" selectable selected
expect_states PROFILE "page tab" selectable -selected
all_named "regulation"
click_name PROFILE "page tab"
still
expect_states PROFILE "page tab" selected
all_named "regulation profile"
click_name Back "push button"
wait_name CURRICULUM 20 "radio button"
click_name Back "push button"
wait_name "Trainers & staff" 20 "push button"

# The schedule, then the wizard: a modal dialog over the schedule, which
# stops showing.
click_name Batches "push button"
tree=$(wait_request "GET /api/batches cookie" 20 "$login")
click_name "re:Schedule academics, .*" "push button" 2
wait_name "AUTO GENERATE" 20 "push button"
still
expect_focus "Schedule academics" "the schedule opened"
expect_states Timetable "push button" expandable -expanded
all_named "schedule"
click_name "AUTO GENERATE" "push button"
wait_name "Step 1 of 7" 20 label
still
expect_states "re:Auto generate · .*" dialog modal
wait_gone "Schedule academics" 20 panel # not showing under it
all_named "wizard"
click_name CANCEL "push button"
wait_gone "Step 1 of 7" 20 label
expect_states "Schedule academics" panel showing
click_name Back "push button"
wait_name "re:Schedule academics, .*" 20 "push button"
click_name Back "push button"
wait_name "Trainers & staff" 20 "push button"

# The staff roll; a pill reached with Tab from the search field opens its
# sheet with Return, and Esc closes it.
click_name "Trainers & staff" "push button"
staff=$(wait_request "GET /api/staff cookie" 20 "$login")
wait_name "re:Vikram Desai.*" 20 "list item"
still
all_named "staff roll"
click_name "re:Name, ID, subject.*" text
keys Tab
pill=$(focused_name)
[ -n "$pill" ] || die "Tab from the search field reached no named control"
keys Return
for _ in $(seq 100); do [ "$(focused_name)" != "$pill" ] && break; sleep 0.1; done
[ "$(focused_name)" != "$pill" ] || die "Return on \"$pill\" opened no sheet"
still
all_named "pick sheet of $pill"
keys Escape
still
expect_focus "$pill" "Esc on the sheet of \"$pill\""

# The add-person steps and the staff form.
click_name "+ ADD" "push button"
wait_name "ilvaran id" 20 text
all_named "add a staff member"
type_into "ilvaran id" "ILV-TR-20003"
keys Return
wait_request "GET /api/staff/lookup cookie" 20 "$staff" > /dev/null
click_name "CONTINUE TO DETAILS" "push button"
wait_name "Full name" 20 text
still
all_named "staff form"
click_name Close "push button" # the form took the place of the search step
wait_name "+ ADD" 20 "push button"

# The staff pager.
click_name "re:Vikram Desai.*" "list item"
wait_name EDIT 20 "push button"
still
all_named "staff pager"
click_name Back "push button"
wait_name "+ ADD" 20 "push button" # the roll again, well past a double-click's span
still

# The students roll and pager.
click_name Back "push button"
click_name Students "push button"
students=$(wait_request "GET /api/students cookie" 20 "$staff")
still
all_named "students roll"
type_into "re:Name, ID, roll, phone.*" "Arjun"
wait_request "GET /api/students cookie" 20 "$students" > /dev/null
click_name "re:Arjun Nair.*" "list item"
wait_name EDIT 20 "push button"
still
all_named "student pager"
click_name Back "push button"
wait_name "re:Name, ID, roll, phone.*" 20 text # the roll again
still
click_name Back "push button"
wait_name ACCOUNT 20 "page tab"

# The account page, then the trainer's shell.
click_name ACCOUNT "page tab"
wait_name "SIGN OUT" 20 "push button"
still
all_named "account page"
click_name "SIGN OUT" "push button"
out=$(wait_request "POST /api/auth/logout cookie" 20 "$staff")
demo=$(wait_request "GET /api/auth/demo-accounts" 20 "$out")
click_name "re:Meera Iyer.*" "push button"
wait_name INSTITUTES 20 "page tab"
still
all_named "trainer: my space"
for tab in INSTITUTES LIBRARY ACCOUNT; do
  click_name "$tab" "page tab"
  still
  all_named "trainer: $tab"
done
close_app
note "ok"
