# The fees screen against the stand-in: the demo institute opens Fees from
# the hub, picks a year, finds a student by ID, marks an overdue term paid
# after confirming and records an ad-hoc payment, each followed by the list
# loading again; screenshots light and dark, wide and narrow, under fees/.
source "$(dirname "$0")/lib.sh"
mkdir -p "$SHOTS/fees"

sign_in_demo

# The hub's Fees tile (05): the filter lists, then the first year's view.
click 680 395
filters=$(wait_request "GET /api/students/filters cookie" 20 "$login")
first=$(wait_request "GET /api/students/fees cookie" 20 "$filters")
settle 1
park_pointer 640 810
shot_as fees/e2e_fees_1280_light

# The year chip 2026-2027, then a student's ID in the search.
click 517 198
year=$(wait_request "GET /api/students/fees cookie" 20 "$first")
settle 1
click 635 465
type_text "OAK-00181"
found=$(wait_request "GET /api/students/fees cookie" 20 "$year")
settle 1
none_after "$found" '^GET /api/students/fees' "the search was sent more than once"
park_pointer 640 810
shot_as fees/e2e_fees_found

# Open the card; its overdue term asks first, then is paid once.
click 635 600
settle 1
park_pointer 1200 810
shot_as fees/e2e_fees_card
click 357 715
settle 0.8
shot_as fees/e2e_fees_confirm
click 775 457
paid=$(wait_match '^POST /api/students/[^ ]+/fees/pay-term cookie$' 20 "$found")
reload=$(wait_request "GET /api/students/fees cookie" 20 "$paid")
settle 1
none_after "$paid" '/fees/pay-term' "the term was sent more than once"
park_pointer 1200 810
shot_as fees/e2e_fees_paid

# An ad-hoc payment of 500: typed into the sheet, Enter records it.
click 635 778
settle 0.8
type_text "500"
settle 0.3
shot_as fees/e2e_fees_sheet
keys Return
payment=$(wait_match '^POST /api/students/[^ ]+/fees/payment cookie$' 20 "$reload")
wait_request "GET /api/students/fees cookie" 20 "$payment" > /dev/null
settle 1
none_after "$payment" '/fees/(payment|pay-term)' "a payment was sent more than once"
park_pointer 1200 810
shot_as fees/e2e_fees_recorded
resize 560 820
settle 0.8
park_pointer 280 810
shot_as fees/e2e_fees_560_light

# Dark: the setting is read at start; the session is kept.
restart_dark "$payment"
click 680 395
filters=$(wait_request "GET /api/students/filters cookie" 20 "$me")
wait_request "GET /api/students/fees cookie" 20 "$filters" > /dev/null
settle 1
park_pointer 640 810
shot_as fees/e2e_fees_1280_dark
click 635 600
settle 1
park_pointer 1200 810
shot_as fees/e2e_fees_card_dark
resize 560 820
settle 0.8
park_pointer 280 810
shot_as fees/e2e_fees_560_dark
close_app
note "ok"
