# The fees screen against the stand-in: the demo institute opens Fees from
# the hub, picks a year, finds a student by ID, marks an overdue term paid
# after confirming and records an ad-hoc payment whose answer is lost (the
# stand-in stores it and hangs up), each followed by the list loading again
# once; Esc closes the card before the screen; screenshots light and dark,
# wide and narrow, under fees/.
source "$(dirname "$0")/lib.sh"
mkdir -p "$SHOTS/fees"
E2E_DROP_ANSWER='POST /api/students/[^ ]+/fees/payment'

student="re:Aditi Sharma, .*OAK-00181.*"

sign_in_demo

# The hub's Fees tile (05): the filter lists, then the first year's view.
click_name "Fees Management" "push button"
filters=$(wait_request "GET /api/students/filters cookie" 20 "$login")
first=$(wait_request "GET /api/students/fees cookie" 20 "$filters")
wait_name "re:Diya Mehta, .*" 20 "list item"
park_pointer 640 810
shot_as fees/e2e_fees_1280_light

# The year chip 2026-2027, then a student's ID in the search.
click_name 2026-2027 "radio button"
year=$(wait_request "GET /api/students/fees cookie" 20 "$first")
still
type_into "Name, ID, roll…" "OAK-00181"
found=$(wait_request "GET /api/students/fees cookie" 20 "$year")
wait_name "$student" 20 "list item"
wait_gone "re:Diya Mehta, .*" 20 "list item"
none_after "$found" '^GET /api/students/fees' "the search was sent more than once"
park_pointer 640 810
shot_as fees/e2e_fees_found

# Open the card; its overdue term asks first, then is paid once.
click_name "$student" "list item"
wait_name "RECORD AD-HOC PAYMENT" 20 "push button"
park_pointer 1200 810
shot_as fees/e2e_fees_card
click_name "MARK PAID, Term 1" "push button"
wait_name "Mark Term 1 paid?" 20 label
shot_as fees/e2e_fees_confirm
click_name "MARK PAID" "push button" # the question's, above the card
paid=$(wait_match '^POST /api/students/[^ ]+/fees/pay-term cookie$' 20 "$found")
reload=$(wait_request "GET /api/students/fees cookie" 20 "$paid")
wait_gone "Mark Term 1 paid?" 20 label
wait_gone "MARK PAID, Term 1" 20 "push button"
none_after "$paid" '/fees/pay-term' "the term was sent more than once"
park_pointer 1200 810
shot_as fees/e2e_fees_paid

# An ad-hoc payment of 500: typed into the sheet, Enter records it. Its
# answer is lost: the account is read back once, and as it shows the
# payment, the card says it was recorded and takes payments again.
click_name "RECORD AD-HOC PAYMENT" "push button"
wait_name "Record payment" 20 label
type_text "500"
shot_as fees/e2e_fees_sheet
keys Return
payment=$(wait_match '^POST /api/students/[^ ]+/fees/payment cookie$' 20 "$reload")
readback=$(wait_request "GET /api/students/fees cookie" 20 "$payment")
wait_gone "Record payment" 20 label
wait_name "Payment recorded." 20 label
wait_gone "re:The answer from ilvaran was lost.*" 20 label
wait_name "RECORD AD-HOC PAYMENT" 20 "push button"
still
none_after "$payment" '/fees/(payment|pay-term)' "a payment was sent more than once"
none_after "$readback" '^GET /api/students/fees' "the account was read back more than once"
park_pointer 1200 810
shot_as fees/e2e_fees_recorded
resize 560 820
park_pointer 280 810
shot_as fees/e2e_fees_560_light

# Esc closes the open card first (the focus is back in it from the sheet),
# and only then leaves the screen.
keys Escape
wait_gone "RECORD AD-HOC PAYMENT" 20 "push button"
shows "Name, ID, roll…" || die "Esc left the fees screen with a card open"
keys Escape
wait_name "Fees Management" 20 "push button"

# Dark: the setting is read at start; the session is kept.
restart_dark "$payment"
click_name "Fees Management" "push button"
filters=$(wait_request "GET /api/students/filters cookie" 20 "$me")
wait_request "GET /api/students/fees cookie" 20 "$filters" > /dev/null
wait_name "re:Diya Mehta, .*" 20 "list item"
park_pointer 640 810
shot_as fees/e2e_fees_1280_dark
click_name "re:Diya Mehta, .*" "list item"
wait_name "RECORD AD-HOC PAYMENT" 20 "push button"
park_pointer 1200 810
shot_as fees/e2e_fees_card_dark
resize 560 820
park_pointer 280 810
shot_as fees/e2e_fees_560_dark
close_app
note "ok"
