# What a screen reader that stays connected hears as the screens change:
# the sign-up username's status told once per change; Shift+Tab from the
# trainer's MY SPACE brings SIGN OUT into view; the payment sheet opens on
# Amount with Close before it; the last focus event after signing in
# (trainer and institute), opening a pager, a refused payment and a failed
# term payment names the control holding the keyboard focus, and that
# failure shows whole; the staff roll's description (what stands in place
# of its rows) follows the rows as they load and a search finds nobody; an
# exam cell year card opening, a logs tab chosen and a payment button going
# busy each reach the reader as a state change, and each failure once.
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

# The demo trainer signs in: the last focus event names the control holding
# the focus. On a phone-sized window, Shift+Tab from the bar's MY SPACE
# reaches the account page's SIGN OUT, scrolled into view; it signs out.
click_name "re:Meera Iyer.*" "push button"
login=$(wait_request "POST /api/auth/login" 20 "$demo")
wait_name INSTITUTES 20 "page tab"
still
expect_last_focus "the trainer signed in"
resize 400 700
click_name ACCOUNT "page tab"
wait_request "GET /api/store/settings cookie" 20 "$login" > /dev/null
still
for _ in 1 2 3 4; do
  [ "$(focused_name)" = "MY SPACE" ] && break
  keys shift+Tab
done
expect_focus "MY SPACE" "Shift+Tab along the bar"
keys shift+Tab
still
expect_focus "SIGN OUT" "Shift+Tab from MY SPACE"
expect_whole "SIGN OUT" "push button" "Shift+Tab from MY SPACE"
keys Return
out=$(wait_request "POST /api/auth/logout cookie" 20 "$login")
demo=$(wait_request "GET /api/auth/demo-accounts" 20 "$out")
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

# On a student's fee card: an ad-hoc payment above the balance is refused,
# the refusal heard once and the reader's focus where the keyboard's is;
# RECORD AD-HOC PAYMENT goes busy while a payment's call runs; then, with
# the service gone, a term payment fails: the failure shows whole and the
# reader's last focus is MARK PAID, which keeps the keyboard's.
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
click_name "RECORD AD-HOC PAYMENT" "push button"
wait_name "Record payment" 20 dialog
still
# The sheet opens on Amount; its Close, top right, comes before it.
expect_focus Amount "the payment sheet opened"
keys shift+Tab
expect_focus Close "Shift+Tab from Amount"
keys Tab
expect_focus Amount "Tab from Close"
type_into Amount 9999999
mark=$(events_mark)
keys Return
wait_gone "Record payment" 20 dialog
wait_name "re:The amount is more than the balance.*" 20 "alert message"
still
expect_last_focus "the payment was refused"
told_once() {
  local alerts twice
  events_mark > /dev/null
  alerts=$(tail -n +$((mark + 1)) "$WORK/events.log" | grep -P '^object:state-changed:showing\t1\talert message\t' || true)
  [ -n "$alerts" ] || die "$1: the failure was not told"
  twice=$(printf '%s\n' "$alerts" | sort | uniq -d)
  [ -z "$twice" ] || die "$1: told twice: $twice"
}
told_once "the payment was refused"

click_name "RECORD AD-HOC PAYMENT" "push button"
wait_name "Record payment" 20 dialog
still
type_into Amount 100
mark=$(events_mark)
kill -STOP "$STANDIN_PID"
keys Return
wait_held_request
expect_event "$mark" object:state-changed:busy 1 "RECORD AD-HOC PAYMENT"
kill -CONT "$STANDIN_PID"
expect_event "$mark" object:state-changed:busy 0 "RECORD AD-HOC PAYMENT" 20
still

kill "$STANDIN_PID"
wait "$STANDIN_PID" 2> /dev/null || true
STANDIN_PID=
click_name "MARK PAID, Term 1" "push button"
wait_name "Mark Term 1 paid?" 20 "alert message"
still
mark=$(events_mark)
keys Return
wait_gone "Mark Term 1 paid?" 20 "alert message"
wait_name "Could not reach ilvaran." 20 "alert message"
still
expect_focus "MARK PAID, Term 1" "the term payment failed"
expect_last_focus "the term payment failed"
expect_whole "Could not reach ilvaran." "alert message" "the term payment failed"
told_once "the term payment failed"
close_app
note "ok"
