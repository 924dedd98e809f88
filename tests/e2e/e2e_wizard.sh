# The auto-generate wizard and the trainer seats card against the stand-in:
# the demo institute opens the schedule of the current year, runs the wizard
# through its seven steps, generates, previews and assigns the plan, closes
# it (the schedule reads the year again and its open timetable card shows
# the new week), then hands a seat over; screenshots light and dark under
# wizard/.
source "$(dirname "$0")/lib.sh"
mkdir -p "$SHOTS/wizard"

# open_wizard AFTER: AUTO GENERATE; the sheet gathers (the exams read after
# request line AFTER) and shows its first step.
open_wizard() {
  click_name "AUTO GENERATE" "push button"
  wait_match "^GET /api/exams/grade cookie" 20 "$1" > /dev/null
  wait_name "Step 1 of 7" 20 label
  still
}
# next_step BUTTON SHOWN [ROLE]: the wizard's forward button, named BUTTON;
# waits until the next step shows SHOWN and rests.
next_step() {
  click_name "$1" "push button"
  wait_name "$2" 20 ${3:+"$3"}
  still
}

sign_in_demo

# Batches, then the current year's (the second) "Schedule academics".
click_name Batches "push button"
tree=$(wait_request "GET /api/batches cookie" 20 "$login")
click_name "re:Schedule academics, .*" "push button" 2
sched=$(wait_request "GET /api/batches cookie" 20 "$tree")
wait_request "GET /api/seats cookie" 20 "$tree" > /dev/null
wait_name "AUTO GENERATE" 20 "push button"
still
park_pointer 1150 810
shot_as wizard/e2e_schedule_before
# The timetable card open before the wizard: the reload keeps it open.
click_name Timetable "push button"
still

# AUTO GENERATE: the sheet gathers, then steps 1 to 6.
open_wizard "$sched"
park_pointer 100 700
shot_as wizard/e2e_step1
for n in 2 3 4 5 6; do
  next_step "NEXT →" "Step $n of 7" label
  park_pointer 100 700
  shot_as wizard/e2e_step$n
done
next_step "REVIEW →" "START GENERATING" "push button"
shot_as wizard/e2e_step7

# START GENERATING: the preview of the stand-in's plan.
click_name "START GENERATING" "push button"
gen=$(wait_request "GET /api/batches/generate cookie" 20 "$sched")
wait_name "ASSIGN TO RECORDS" 20 "push button"
park_pointer 100 700
shot_as wizard/e2e_preview
# ASSIGN TO RECORDS, then the confirmation's Assign.
click_name "ASSIGN TO RECORDS" "push button"
wait_name ASSIGN 20 "push button"
shot_as wizard/e2e_confirm
click_name ASSIGN "push button"
commit=$(wait_request "POST /api/batches/generate/commit cookie" 20 "$gen")
wait_name CLOSE 20 "push button"
park_pointer 100 700
shot_as wizard/e2e_done
none_after "$commit" '^POST /api/batches/generate/commit' "the plan was committed twice"

# CLOSE answers true: the schedule reads the year again; the timetable card,
# still open where it was, shows the committed week, and the focus is back
# on AUTO GENERATE.
click_name CLOSE "push button"
reread=$(wait_request "GET /api/batches cookie" 20 "$commit")
wait_request "GET /api/batches/timetable cookie" 20 "$commit" > /dev/null
wait_name "Sec A" 20 "radio button"
expect_focus "AUTO GENERATE" "after the wizard closed"
park_pointer 1150 810
shot_as wizard/e2e_timetable
click_name Timetable "push button"

# The seats card: open it and its first seat.
click_name Trainers "push button"
park_pointer 1150 810
shot_as wizard/e2e_seats
click_name MAT-01 "push button"
wait_name "Reassign this seat, MAT-01" 20 "push button"
park_pointer 1150 810
shot_as wizard/e2e_seat_open
click_name "Reassign this seat, MAT-01" "push button"
wait_name REASSIGN 20 "push button"
park_pointer 1150 810
shot_as wizard/e2e_reassign_form
# The first teacher offered, the day after the session starts, REASSIGN.
click_name "Taking over" "push button"
still
shot_as wizard/e2e_reassign_pick
keys space
still
click_name "From date" "push button"
still
keys Right Return
still
shot_as wizard/e2e_reassign_filled
click_name REASSIGN "push button"
handed=$(wait_match "^POST /api/seats/[^/]+/handover cookie" 20 "$reread")
wait_request "GET /api/seats cookie" 20 "$handed" > /dev/null
wait_gone REASSIGN 20 "push button"
still
park_pointer 1150 810
shot_as wizard/e2e_reassigned
none_after "$handed" '^POST /api/seats/.*/handover' "the seat was handed over twice"

# Dark: the setting is read at start; the session is kept.
restart_dark "$handed"
click_name Batches "push button"
tree=$(wait_request "GET /api/batches cookie" 20 "$me")
click_name "re:Schedule academics, .*" "push button" 2
sched=$(wait_request "GET /api/batches cookie" 20 "$tree")
wait_request "GET /api/seats cookie" 20 "$tree" > /dev/null
click_name Trainers "push button"
click_name MAT-01 "push button"
wait_name "Reassign this seat, MAT-01" 20 "push button"
park_pointer 1150 810
shot_as wizard/e2e_seats_dark
open_wizard "$sched"
park_pointer 100 700
shot_as wizard/e2e_step1_dark
next_step "NEXT →" "Step 2 of 7" label
shot_as wizard/e2e_step2_dark
keys Escape
wait_gone "Step 2 of 7" 20 label
still
close_app
note "ok"
