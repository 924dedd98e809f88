# What a screen reader that stays connected hears as the screens change:
# the sign-up username's status told once per change; the last focus event after signing in, opening a pager and a failed
# payment names the control holding the keyboard focus; the staff roll's
# description (what stands in place of its rows) follows the rows as they
# load and a search finds nobody; an exam cell year card opening, a logs
# tab chosen and MARK PAID going busy each reach the reader as a state
# change, and the failure once.
source "$(dirname "$0")/lib.sh"
ROLL="Trainers & staff"

signed_out_start
listen

# The sign-up username's status is told as it changes, not once a keystroke.
click_name "re:.*Create an account"
wait_name "Create your account" 20 panel
still
mark=$(events_mark)
type_into "Username" "oakvantry"
wait_request "GET /api/auth/check-username" 20 "$demo" > /dev/null
wait_name "That username is already taken." 20 "alert message"
still
events_mark > /dev/null
said=$(tail -n +$((mark + 1)) "$WORK/events.log" |
  awk -F '\t' '$1 == "object:property-change:accessible-name" && $3 == "status bar"' | wc -l)
[ "$said" -le 2 ] || die "the username's status was told $said times for one word"
click_name "Log in"
wait_name "Oakvantry Public School" 20 "push button"

mark=$(events_mark)
click_name "Oakvantry Public School" "push button"
login=$(wait_request "POST /api/auth/login" 20 "$demo")
resize 1280 820
wait_name "Institute profile" 30 "push button"
still
expect_last_focus "signed in"
# No focus on the way names an object that went with the login screen
# (but the control clicked).
events_mark > /dev/null
gone=$(tail -n +$((mark + 1)) "$WORK/events.log" | awk -F '\t' '$1 == "focus:" && n++ && $3 == "gone"' | wc -l)
[ "$gone" -eq 0 ] || die "$gone focus events while signing in name objects now gone"

# The staff roll, its reply held: what a reader reads while it loads, then
# what it holds once the rows are there and once a search finds nobody.
kill -STOP "$STANDIN_PID"
click_name "Trainers & staff" "push button"
wait_held_request
wait_name "$ROLL" 20 list
xt heard "$ROLL" list > /dev/null || die "cannot read the roll"
kill -CONT "$STANDIN_PID"
staff=$(wait_request "GET /api/staff cookie" 20 "$login")
wait_name "re:Vikram Desai.*" 20 "list item"
still
expect_heard "$ROLL" list ""
type_into "re:Name, ID, subject.*" "zzzz-nobody"
searched=$(wait_request "GET /api/staff cookie" 20 "$staff")
still
nobody=$(xt states "$ROLL" list | cut -f3)
[ -n "$nobody" ] || die "the roll that found nobody has no description"
expect_heard "$ROLL" list "$nobody"
keys ctrl+a BackSpace
wait_request "GET /api/staff cookie" 20 "$searched" > /dev/null
wait_name "re:Vikram Desai.*" 20 "list item"
expect_heard "$ROLL" list ""

# A person's pager: the focus event names the control holding the focus.
click_name "re:Vikram Desai.*" "list item"
wait_name EDIT 20 "push button"
still
expect_last_focus "the staff pager opened"
click_name Back "push button"
wait_name "+ ADD" 20 "push button"
click_name Back "push button"
wait_name "Exam Cell" 20 "push button"

# A year card opens.
click_name "Exam Cell" "push button"
wait_name "2024-2025" 20 "push button"
still
mark=$(events_mark)
click_name "2024-2025" "push button"
expect_event "$mark" object:state-changed:expanded 1 "2024-2025"
mark=$(events_mark)
click_name "2024-2025" "push button"
expect_event "$mark" object:state-changed:expanded 0 "2024-2025"
click_name Back "push button"

# A tab is chosen.
click_name Logs "push button"
wait_name "ADMIN PANEL" 20 "page tab"
still
mark=$(events_mark)
click_name "ADMIN PANEL" "page tab"
expect_event "$mark" object:state-changed:selected 1 "ADMIN PANEL"
click_name Back "push button"

# MARK PAID goes busy while its call runs (it goes once the term is paid);
# then a failed one.
click_name "Fees Management" "push button"
fees=$(wait_request "GET /api/students/fees cookie" 20 "$login")
wait_name "re:Diya Mehta, .*" 20 "list item"
click_name 2026-2027 "radio button"
fees=$(wait_request "GET /api/students/fees cookie" 20 "$fees")
still
type_into "Name, ID, roll…" "OAK-00181"
wait_request "GET /api/students/fees cookie" 20 "$fees" > /dev/null
click_name "re:Aditi Sharma, .*OAK-00181.*" "list item"
wait_name "MARK PAID, Term 1" 20 "push button"
still
click_name "MARK PAID, Term 1" "push button"
wait_name "Mark Term 1 paid?" 20 "alert message"
still
mark=$(events_mark)
kill -STOP "$STANDIN_PID"
keys Return
wait_held_request
expect_event "$mark" object:state-changed:busy 1 "MARK PAID, Term 1"
kill -CONT "$STANDIN_PID"
wait_gone "MARK PAID, Term 1" 20 "push button" # paid
still
# With the service gone, an ad-hoc payment fails: the alert is heard, and
# the reader's focus stays where the keyboard's is.
click_name "RECORD AD-HOC PAYMENT" "push button"
wait_name "Record payment" 20 dialog
still
type_into Amount 100
kill "$STANDIN_PID"
wait "$STANDIN_PID" 2> /dev/null || true
STANDIN_PID=
mark=$(events_mark)
click_name "RECORD PAYMENT" "push button"
wait_gone "Record payment" 20 dialog
wait_name "re:.+" 20 "alert message"
still
expect_last_focus "the payment failed"
# Each alert is heard once: one showing change of it.
events_mark > /dev/null
alerts=$(tail -n +$((mark + 1)) "$WORK/events.log" | grep -P '^object:state-changed:showing\t1\talert message\t' || true)
[ -n "$alerts" ] || die "the failure was not told"
twice=$(printf '%s\n' "$alerts" | sort | uniq -d)
[ -z "$twice" ] || die "told twice: $twice"
close_app
note "ok"
