# The auto-generate wizard and the trainer seats card against the stand-in:
# the demo institute opens the schedule of the current year, runs the wizard
# through its seven steps, generates, previews and assigns the plan, closes
# it (the schedule reads the year again and shows the new timetables), then
# hands a seat over; screenshots light and dark under wizard/.
source "$(dirname "$0")/lib.sh"
mkdir -p "$SHOTS/wizard"

sign_in_demo

# Batches, then the current year's (the second) "Schedule academics".
click_name Batches "push button"
tree=$(wait_request "GET /api/batches cookie" 20 "$login")
click_name "Schedule academics" "push button" 2
sched=$(wait_request "GET /api/batches cookie" 20 "$tree")
wait_request "GET /api/seats cookie" 20 "$tree" > /dev/null
settle 1.2
park_pointer 1150 810
shot_as wizard/e2e_schedule_before

# AUTO GENERATE: the sheet gathers, then steps 1 to 6.
click 1180 777
wait_match "^GET /api/exams/grade cookie" 20 "$sched" > /dev/null
settle 1.2
park_pointer 100 700
shot_as wizard/e2e_step1
for n in 2 3 4 5 6; do
  click 895 786
  settle 0.7
  park_pointer 100 700
  shot_as wizard/e2e_step$n
done
click 895 786
settle 0.7
shot_as wizard/e2e_step7

# START GENERATING: the preview of the stand-in's plan.
click 640 377
gen=$(wait_request "GET /api/batches/generate cookie" 20 "$sched")
settle 1.2
park_pointer 100 700
shot_as wizard/e2e_preview
# ASSIGN TO RECORDS is the sheet's last control.
keys shift+Tab
settle 0.4
keys space
settle 0.8
shot_as wizard/e2e_confirm
click 787 457
commit=$(wait_request "POST /api/batches/generate/commit cookie" 20 "$gen")
settle 1.2
park_pointer 100 700
shot_as wizard/e2e_done
none_after "$commit" '^POST /api/batches/generate/commit' "the plan was committed twice"

# CLOSE answers true: the schedule reads the year again and the timetable
# card shows the committed week.
click 640 441
reread=$(wait_request "GET /api/batches cookie" 20 "$commit")
settle 1
click 640 522
wait_request "GET /api/batches/timetable cookie" 20 "$commit" > /dev/null
settle 1.2
park_pointer 1150 810
shot_as wizard/e2e_timetable
click 640 522
settle 0.6

# The seats card: open it and its first seat.
click 640 206
settle 0.8
park_pointer 1150 810
shot_as wizard/e2e_seats
click 640 284
settle 0.8
park_pointer 1150 810
shot_as wizard/e2e_seat_open
click 920 412
settle 0.8
park_pointer 1150 810
shot_as wizard/e2e_reassign_form
# The first teacher offered, the day after the session starts, REASSIGN.
click 634 458
settle 0.8
shot_as wizard/e2e_reassign_pick
keys space
settle 0.6
click 462 515
settle 0.8
keys Right Return
settle 0.6
shot_as wizard/e2e_reassign_filled
click 924 569
handed=$(wait_match "^POST /api/seats/[^/]+/handover cookie" 20 "$reread")
wait_request "GET /api/seats cookie" 20 "$handed" > /dev/null
settle 1
park_pointer 1150 810
shot_as wizard/e2e_reassigned
none_after "$handed" '^POST /api/seats/.*/handover' "the seat was handed over twice"

# Dark: the setting is read at start; the session is kept.
restart_dark "$handed"
click 680 220
tree=$(wait_request "GET /api/batches cookie" 20 "$me")
settle 1
click 640 788
sched=$(wait_request "GET /api/batches cookie" 20 "$tree")
wait_request "GET /api/seats cookie" 20 "$tree" > /dev/null
settle 1.2
click 640 206
settle 0.8
click 640 284
settle 0.8
park_pointer 1150 810
shot_as wizard/e2e_seats_dark
click 1180 777
wait_match "^GET /api/exams/grade cookie" 20 "$sched" > /dev/null
settle 1.2
park_pointer 100 700
shot_as wizard/e2e_step1_dark
click 895 786
settle 0.7
shot_as wizard/e2e_step2_dark
keys Escape
settle 0.8
close_app
note "ok"
