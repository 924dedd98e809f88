# The window as a screen reader reads it: the accessibility tree (AT-SPI) of
# the hub, both rolls, the add-person steps and the staff form, a pick sheet,
# both pagers, the account page and each destination of the trainer's shell
# has no focusable control without a name. A pick sheet opened from the
# keyboard and closed with Esc gives the focus back to the pill that opened
# it.
source "$(dirname "$0")/lib.sh"

sign_in_demo
all_named hub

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
