# The schedule screen against the stand-in: the demo institute opens
# Batches, the current year's Schedule academics, the timetable card's
# Section B of Grade 1, picks Wednesday 4 June in its calendar and opens
# that day's first period in the class diary, all by keyboard from the
# calendar button on; it sets the period's topic and saves it, and the
# stand-in then holds it. Screenshots light and dark under schedule/.
source "$(dirname "$0")/lib.sh"
mkdir -p "$SHOTS/schedule"

# What the stand-in holds for Grade 1 B's first period on 4 June 2025.
cookies=$WORK/curl.cookies
diary_of_day() {
  curl -sf -b "$cookies" \
    "http://127.0.0.1:${E2E_PORT}/api/batches/diary?year=2025-2026&grade=Grade%201&section=B&date=2025-06-04" \
    || die "cannot read the diary from the stand-in"
}
# first_period FIELD: the text of a field of period 1 in the diary on stdin;
# "chapter" is its first chapter option.
first_period() {
  local body
  body=$(grep -o '"period":1,[^]]*' || true)
  case $1 in
    topic) sed -n 's/.*"topic":"\([^"]*\)".*/\1/p' <<< "$body" ;;
    chapter) sed -n 's/.*"chapters":\[{"regulation":"[^"]*","name":"\([^"]*\)".*/\1/p' <<< "$body" ;;
  esac
}

# open_schedule AFTER: from the hub, Batches and the current year's
# Schedule academics (the past year folded first); waits for the requests
# after line AFTER.
open_schedule() {
  click_name Batches "push button"
  local tree
  tree=$(wait_request "GET /api/batches cookie" 20 "$1")
  click_name 2024-2025 "push button"
  still
  click_name "re:Schedule academics, .*" "push button"
  wait_request "GET /api/batches/timetable cookie" 20 "$tree" > /dev/null
  wait_request "GET /api/batches/scope cookie" 20 "$tree" > /dev/null
  wait_name Timetable 20 "push button"
  still
}
# pick_wednesday: card 05's Section B of Grade 1 and its calendar, then
# Wednesday 4 June by keyboard: Tab reaches the month's first school day
# (2 June) and the arrows move on; Enter is left to the caller.
pick_wednesday() {
  click_name Timetable "push button"
  click_name "Sec B" "radio button"
  click_name Calendar "check box"
  wait_name "June 2025" 20 label
  keys Tab Tab Tab Right Right
  still
}
# pick_day: Enter picks the day; the focus is back on the calendar button
# and the week is dated. Sets `page` (the request count before).
pick_day() {
  page=$(wc -l < "$REQUESTS")
  keys Return
  wait_gone "June 2025" 20 label
  wait_name clear 20 "push button"
  still
}
# open_first_period: from the calendar button, Tab passes "clear" and
# Monday's and Tuesday's six periods to Wednesday's first, and Enter opens
# its diary; waits for its read and for the diary shown. Sets `read`.
open_first_period() {
  keys Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Return
  read=$(wait_request "GET /api/batches/diary cookie" 20 "$page")
  wait_name "Section B · P1" 20 label
  wait_name Edit 20 "push button"
  still
}

sign_in_demo
standin_sign_in "$cookies"
before=$(diary_of_day)
chapter=$(first_period chapter <<< "$before")
[ -n "$chapter" ] || die "the period offers no chapter: $before"
[ -z "$(first_period topic <<< "$before")" ] || die "the period has a topic already: $before"
start=$(wc -l < "$REQUESTS")

open_schedule "$start"
park_pointer 1150 810
shot_as schedule/e2e_schedule_light
pick_wednesday
park_pointer 1150 810
shot_as schedule/e2e_schedule_calendar
pick_day
park_pointer 1150 810
shot_as schedule/e2e_schedule_week
none_after "$page" '^GET /api/batches/diary' "a diary was read before a period was tapped"

# The diary: Tab reaches Edit; Enter opens the topic field and Enter its
# list, where Tab passes "— No topic —" to the first chapter; Enter picks
# it, and Tab Tab Enter saves.
open_first_period
keys Tab Return
wait_name "No topic" 20 "push button"
keys Return
wait_name "— No topic —" 20 "push button"
keys Tab Return
wait_gone "— No topic —" 20 "push button"
wait_name "$chapter" 20 "push button"
keys Tab Tab Return
wait_request "PATCH /api/batches/diary cookie" 20 "$read" > /dev/null
wait_name Edit 20 "push button"
wait_name "$chapter" 20 label
shot_as schedule/e2e_schedule_diary_light
after=$(diary_of_day)
[ "$(first_period topic <<< "$after")" = "$chapter" ] \
  || die "the stand-in does not hold the topic \"$chapter\": $after"
keys Escape
wait_gone "Section B · P1" 20 label

# Dark: the setting is read at start; the session is kept. The diary read
# again shows the stored topic.
mark=$(wc -l < "$REQUESTS")
restart_dark "$mark"
open_schedule "$me"
pick_wednesday
park_pointer 1150 810
shot_as schedule/e2e_schedule_dark
pick_day
open_first_period
wait_name "$chapter" 20 label
shot_as schedule/e2e_schedule_diary_dark
close_app
note "ok"
