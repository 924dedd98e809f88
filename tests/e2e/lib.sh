# Shared steps of the end-to-end checks; sourced by tests/e2e/e2e_*.sh, run as
#   bash e2e_<name>.sh <bin-dir> <screenshots-dir>
# Each check runs under its own Xvfb and session bus and starts the stand-in and the
# launcher as separate processes with a private home folder. The client must
# be built against the stand-in on loopback, e.g.
#   -DILVARAN_API_BASE=http://127.0.0.1:18765/api
# (the port is read from the build tree's CMakeCache.txt; 18765 without one).
set -eEuo pipefail

E2E_PORT=18765
# Every wait for a condition below holds out E2E_WAIT_SCALE times the seconds
# its step names (ILV_E2E_WAIT_SCALE; 3 by default), long enough for a
# sanitised client on a loaded machine. Only a failing check waits it out.
E2E_WAIT_SCALE=${ILV_E2E_WAIT_SCALE:-3}
# secs N: N seconds of a step, as long as the waits hold out.
secs() { echo $(($1 * E2E_WAIT_SCALE)); }
E2E_NAME=$(basename "$0" .sh)
# A step that fails without a word (set -e) says which it was.
trap 'echo "$E2E_NAME: FAIL: line $LINENO: \"$BASH_COMMAND\" ended with status $?" >&2' ERR

die() { echo "$E2E_NAME: FAIL: $*" >&2; exit 1; }
note() { echo "$E2E_NAME: $*"; }

[ $# -ge 2 ] || die "usage: bash $0 <bin-dir> <screenshots-dir>"
BIN=$(cd "$1" && pwd)
SHOTS=$2
mkdir -p "$SHOTS"

# Each check has its own X display (Xvfb, started below) and its own session
# bus, on which the accessibility bus (at-spi2-core) tells the controls by name.
if [ -z "${ILV_E2E_IN_XVFB:-}" ]; then
  command -v Xvfb >/dev/null || die "Xvfb is missing (Debian package xvfb)"
  command -v dbus-run-session >/dev/null || die "dbus-run-session is missing (Debian package dbus-daemon)"
  exec dbus-run-session -- env ILV_E2E_IN_XVFB=1 bash "$0" "$@"
fi

for f in ilvaran_app ilvaran_standin ilv_xtool libApp.so; do
  [ -e "$BIN/$f" ] || die "$BIN/$f is missing; build first"
done
# The test fonts of the build tree (CTest sets them; a check run by hand gets
# them here).
if [ -z "${FONTCONFIG_FILE:-}" ] && [ -f "$BIN/../fonts/fonts.conf" ]; then
  export FONTCONFIG_FILE=$BIN/../fonts/fonts.conf
fi
# The client must be built against the stand-in on loopback; each check then
# runs its own stand-in on a free port and points the client there
# (ILVARAN_STANDIN_PORT), so that checks can run side by side.
if [ -f "$BIN/../CMakeCache.txt" ]; then
  base=$(sed -n 's/^ILVARAN_API_BASE:STRING=//p' "$BIN/../CMakeCache.txt")
  printf '%s' "$base" | grep -Eq '^http://127\.0\.0\.1:[0-9]+/api$' \
    || die "the client is built against $base, not the stand-in: configure with -DILVARAN_API_BASE=http://127.0.0.1:18765/api"
fi
E2E_PORT=

# LeakSanitizer's suppressions of leaks that are not ours (the asan test
# preset gives the same file; a check run by hand gets it here).
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/lsan.supp}"

WORK=$(mktemp -d)
# The tools' own runtime folder (the client gets one in its home).
export XDG_RUNTIME_DIR=$WORK/run
mkdir -m 700 "$XDG_RUNTIME_DIR"
STANDIN_PID=
APP_PID=
A11Y_PID=
XVFB_PID=
XT_PID=
XT_IN=
XT_OUT=
# end_all PID...: ends those processes: TERM, and CONT for one that is
# stopped (kill -STOP), which would otherwise hold TERM until it runs again;
# whatever still runs 10 s later is killed.
end_all() {
  local p left
  for p in "$@"; do
    kill -TERM "$p" 2>/dev/null || true
    kill -CONT "$p" 2>/dev/null || true
  done
  for _ in $(seq 100); do
    left=
    for p in "$@"; do kill -0 "$p" 2>/dev/null && left=1; done
    [ -z "$left" ] && return 0
    sleep 0.1
  done
  for p in "$@"; do kill -KILL "$p" 2>/dev/null || true; done
}
cleanup() {
  if [ -n "$XT_PID" ]; then
    exec {XT_IN}>&- {XT_OUT}<&-
  fi
  local pids=() p
  for p in "$XT_PID" "$APP_PID" "$STANDIN_PID" "$A11Y_PID" "$XVFB_PID"; do
    [ -n "$p" ] && pids+=("$p")
  done
  [ ${#pids[@]} -gt 0 ] && end_all "${pids[@]}"
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# The check's X server. It takes a free display number itself and writes it
# once it accepts clients (-displayfd), so that checks started at the same
# time never pick the same display (as xvfb-run -a can). It keeps running
# as it is when its last client leaves (-noreset): the accessibility bus
# launcher connects only to set a root window property and leaves at once,
# and the reset that followed closed the connection the tool had just opened
# ("could not connect to display").
Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp -noreset 3> "$WORK/display" 2> "$WORK/xvfb.err" &
XVFB_PID=$!
for _ in $(seq $(($(secs 30) * 20))); do
  grep -q '^[0-9][0-9]*$' "$WORK/display" 2>/dev/null && break
  kill -0 "$XVFB_PID" 2>/dev/null || die "Xvfb did not start: $(cat "$WORK/xvfb.err")"
  sleep 0.05
done
grep -q '^[0-9][0-9]*$' "$WORK/display" || die "Xvfb gave no display within $(secs 30) s"
export DISPLAY=:$(cat "$WORK/display")
REQUESTS=$WORK/requests.txt
: > "$REQUESTS"

# start_standin [options...]: the stand-in on a free port, recording
# requests; sets E2E_PORT and points the client started next at it. With
# E2E_DROP_ANSWER set, the first request matching it loses its answer.
start_standin() {
  # The output file exists before the loop below reads it: the redirection
  # happens in the child, which may not have run yet.
  : > "$WORK/standin.out"
  "$BIN/ilvaran_standin" --port 0 --record "$REQUESTS" ${E2E_DROP_ANSWER:+--drop-answer "$E2E_DROP_ANSWER"} "$@" \
    > "$WORK/standin.out" 2> "$WORK/standin.err" &
  STANDIN_PID=$!
  for _ in $(seq $(($(secs 10) * 10))); do
    E2E_PORT=$(sed -n '1s/^listening on \([0-9][0-9]*\)$/\1/p' "$WORK/standin.out" 2>/dev/null)
    if [ -n "$E2E_PORT" ]; then
      export ILVARAN_STANDIN_PORT=$E2E_PORT
      return 0
    fi
    kill -0 "$STANDIN_PID" 2>/dev/null || die "the stand-in did not start: $(cat "$WORK/standin.err")"
    sleep 0.1
  done
  die "the stand-in did not start listening"
}

# xt ARGS...: one ilv_xtool command, given to the check's one ilv_xtool
# process once start_a11y started it (no start-up, one connection to the
# accessibility bus); its output and status as the command's own.
xt() {
  [ -n "$XT_PID" ] || { "$BIN/ilv_xtool" "$@"; return; }
  local line
  { printf '%s\037' "$@"; printf '\n'; } >&"$XT_IN"
  while IFS= read -r line <&"$XT_OUT"; do
    case $line in
      o*) printf '%s\n' "${line#o}" ;;
      e*) printf '%s\n' "${line#e}" >&2 ;;
      r*) return "${line#r}" ;;
    esac
  done
  echo "$E2E_NAME: ilv_xtool ended" >&2
  return 1
}

# The accessibility bus, up before the client starts: Qt joins it only when
# it is there. Then the check's ilv_xtool process, which reads commands
# from one pipe and replies on another; its first lookup starts the
# registry on the bus.
start_a11y() {
  [ -n "$A11Y_PID" ] && return 0
  local launcher=/usr/libexec/at-spi-bus-launcher line
  [ -x "$launcher" ] || die "$launcher is missing (Debian package at-spi2-core)"
  "$launcher" --launch-immediately > /dev/null 2>&1 &
  A11Y_PID=$!
  mkfifo "$WORK/xt.in" "$WORK/xt.out"
  "$BIN/ilv_xtool" serve < "$WORK/xt.in" > "$WORK/xt.out" 2> "$WORK/xt.err" &
  XT_PID=$!
  exec {XT_IN}> "$WORK/xt.in" {XT_OUT}< "$WORK/xt.out"
  line=
  while IFS= read -r line <&"$XT_OUT"; do
    case $line in
      e*) printf '%s\n' "${line#e}" >&2 ;;
      r0) break ;;
      *) die "the accessibility bus did not start" ;;
    esac
  done
  [ "$line" = r0 ] || die "ilv_xtool did not start: $(cat "$WORK/xt.err")"
  xt names > /dev/null || die "the accessibility bus did not start"
}

# start_app HOME [PROGRAM]: the launcher (the build's, or PROGRAM) with a
# private home folder; waits for its window.
start_app() {
  local home=$1 program=${2:-$BIN/ilvaran_app}
  start_a11y
  mkdir -p "$home/.local/share" "$home/.config" "$home/.cache" "$home/run"
  chmod 700 "$home/run"
  HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache \
    XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 \
    "$program" > "$WORK/app.out" 2> "$WORK/app.err" {XT_IN}>&- {XT_OUT}<&- &
  APP_PID=$!
  xt wait ilvaran "$(secs 60)" > /dev/null || die "no window appeared: $(cat "$WORK/app.err")"
}

# wait_request LINE [SECONDS] [AFTER]: waits until the stand-in recorded LINE
# (exactly) after line number AFTER; prints its line number.
wait_request() {
  local line=$1 seconds after=${3:-0} n
  seconds=$(secs "${2:-20}")
  for _ in $(seq $((seconds * 10))); do
    n=$(awk -v l="$line" -v a="$after" 'NR > a && $0 == l { print NR; exit }' "$REQUESTS")
    if [ -n "$n" ]; then echo "$n"; return 0; fi
    kill -0 "$APP_PID" 2>/dev/null || die "the client ended while waiting for \"$line\": $(cat "$WORK/app.err")"
    sleep 0.1
  done
  die "the client did not send \"$line\" within ${seconds}s; requests: $(tr '\n' ';' < "$REQUESTS")"
}

# shot NAME: a screenshot of the window, once nothing on it moves.
shot() {
  shot_still
  xt shot "$SHOTS/${E2E_NAME}_$1.png" ilvaran || die "no screenshot"
  note "screenshot $SHOTS/${E2E_NAME}_$1.png"
}

# close_app: closes the window as a user would; the program must end with 0.
close_app() {
  xt close ilvaran || die "cannot close the window"
  for _ in $(seq $(($(secs 30) * 10))); do
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$APP_PID" 2>/dev/null; then
    die "the program kept running for $(secs 30) s after its window was closed"
  fi
  local rc=0
  wait "$APP_PID" || rc=$?
  APP_PID=
  [ "$rc" -eq 0 ] || die "the program ended with status $rc: $(cat "$WORK/app.err")"
}

# sign_in_demo: starts the stand-in and the client and signs the demo
# institute in with its row on the login screen; the window then shows the
# hub at 1280 x 820. Sets `me` and `demo` (the start's check and demo list)
# and `login` (the sign-in), as request line numbers.
sign_in_demo() {
  signed_out_start
  click_name "Oakvantry Public School" "push button"
  login=$(wait_request "POST /api/auth/login" 20 "$demo")
  resize 1280 820
  wait_name "Institute profile" 30 "push button"
  still
}

# open_stored_session: the stand-in grants the demo institute a session on
# the first check; the client keeps its cookie, starts again and opens the
# workspace with it; the window then shows the hub at 1280 x 820. Sets
# `first` (the first check) and `me` (the check with the cookie).
open_stored_session() {
  start_standin --grant-session office@oakvantry.example
  start_app "$WORK/home"
  first=$(wait_request "GET /api/auth/me")
  wait_cookie "$WORK/home"
  close_app
  start_app "$WORK/home"
  me=$(wait_request "GET /api/auth/me cookie" 20 "$first")
  resize 1280 820
  wait_name "Institute profile" 30 "push button"
  still
}

# restart_dark AFTER [NAME]: closes the client, stores the dark theme in its
# settings (read at start) and starts it again with the kept session; waits
# for the check with the cookie after request line AFTER and for the
# workspace's control NAME (the hub's "Institute profile" tile by default);
# the window is then 1280 x 820. Sets `me` (that check's line).
restart_dark() {
  local after=$1 name=${2:-Institute profile}
  close_app
  printf '{"themeMode":"dark","showGrid":true}' > "$WORK/home/.local/share/ilvaran/settings.json"
  start_app "$WORK/home"
  me=$(wait_request "GET /api/auth/me cookie" 20 "$after")
  resize 1280 820
  wait_name "$name" 30
  still
}

# institute_profile_edit [HOOK]: from the hub, the institute profile: its
# tile, DASHBOARD and back to PROFILE, then EDIT, a new about text, and
# Return on the last field saves; the view shows the text without reading
# the profile again. HOOK, a function, is called after each step with its
# name (profile, dashboard, edit, saved), e.g. for a screenshot. Sets
# `profile`, `dash` and `saved` (request line numbers).
institute_profile_edit() {
  local hook=${1:-:}
  click_name "Institute profile" "push button"
  profile=$(wait_request "GET /api/profile cookie" 20 "${login:-0}")
  wait_name EDIT 20 "push button"
  "$hook" profile
  click_name DASHBOARD "page tab"
  dash=$(wait_request "GET /api/store/dashboard cookie" 20 "$profile")
  wait_gone EDIT 20 "push button"
  still
  "$hook" dashboard
  click_name PROFILE "page tab"
  click_name EDIT "push button"
  wait_name "Edit profile" 20 label
  "$hook" edit
  type_into About "A day school with a new science lab."
  click_name Website text
  keys Return
  saved=$(wait_request "PATCH /api/profile cookie" 20 "$dash")
  wait_name "A day school with a new science lab." 20 label
  none_after "$profile" '^GET /api/profile ' "the profile was read again after the save"
  "$hook" saved
}

# standin_sign_in COOKIES: signs curl in to the stand-in as the demo
# institute, with the password its demo list names, keeping the session
# in the cookie file COOKIES (for reading back what the client stored).
standin_sign_in() {
  local cookies=$1 password
  password=$(curl -sf "http://127.0.0.1:${E2E_PORT}/api/auth/demo-accounts" \
    | sed -n 's/.*"password":"\([^"]*\)".*/\1/p') || true
  [ -n "$password" ] || die "the stand-in's demo list names no password"
  curl -sf -c "$cookies" -H 'Content-Type: application/json' \
    -d "{\"identifier\":\"office@oakvantry.example\",\"password\":\"${password}\"}" \
    "http://127.0.0.1:${E2E_PORT}/api/auth/login" > /dev/null || die "cannot sign in to the stand-in"
}

# --- Input as a person gives it (XTEST through ilv_xtool) ---------------------
# Coordinates are window pixels; keys go to the window once activate ran.

# activate: gives the window the keyboard focus; Qt then focuses the window's
# first Tab stop.
activate() { xt focus ilvaran || die "cannot focus the window"; }

# keys KEY...: key presses in turn (Tab, Return, space, ctrl+w, shift+Tab, ...).
keys() { xt key "$@" || die "cannot press $*"; }

# type_text TEXT: printable ASCII typed as key presses.
type_text() { xt type "$1" || die "cannot type \"$1\""; }

# click X Y: a left click inside the window.
click() { xt click "$1" "$2" ilvaran || die "cannot click at $1,$2"; }

# park_pointer [X Y]: moves the pointer off anything that shows hover; by
# default near the bottom-left corner, clear of the rail and of scroll bars.
park_pointer() { xt move "${1:-100}" "${2:-790}" ilvaran || die "cannot move the pointer"; }

# resize W H: resizes the window and waits until it has that size.
resize() { xt resize ilvaran "$1" "$2" || die "cannot resize the window to $1x$2"; }

# wait_match REGEX [SECONDS] [AFTER]: like wait_request, for the first line
# after line AFTER matching the extended regular expression.
wait_match() {
  local re=$1 seconds after=${3:-0} n
  seconds=$(secs "${2:-20}")
  for _ in $(seq $((seconds * 10))); do
    n=$(awk -v r="$re" -v a="$after" 'NR > a && $0 ~ r { print NR; exit }' "$REQUESTS")
    if [ -n "$n" ]; then echo "$n"; return 0; fi
    kill -0 "$APP_PID" 2>/dev/null || die "the client ended while waiting for /$re/: $(cat "$WORK/app.err")"
    sleep 0.1
  done
  die "the client sent nothing matching /$re/ within ${seconds}s; requests: $(tr '\n' ';' < "$REQUESTS")"
}

# none_after AFTER REGEX WHY: fails when a request after line AFTER matches.
none_after() {
  local after=$1 re=$2 why=$3
  if awk -v r="$re" -v a="$after" 'NR > a && $0 ~ r { found = 1 } END { exit !found }' "$REQUESTS"; then
    die "$why; requests: $(tr '\n' ';' < "$REQUESTS")"
  fi
}

# shot_as NAME: a screenshot of the window saved as NAME.png, once nothing
# on it moves.
shot_as() {
  shot_still
  mkdir -p "$(dirname "$SHOTS/$1.png")"
  xt shot "$SHOTS/$1.png" ilvaran || die "no screenshot $1.png"
  note "screenshot $SHOTS/$1.png"
}

# wait_file_match FILE REGEX [SECONDS]: waits until FILE's content matches.
wait_file_match() {
  local file=$1 re=$2 seconds
  seconds=$(secs "${3:-10}")
  for _ in $(seq $((seconds * 10))); do
    [ -f "$file" ] && grep -Eq "$re" "$file" && return 0
    sleep 0.1
  done
  die "$file does not match /$re/ after ${seconds}s: $(cat "$file" 2>/dev/null || echo missing)"
}

# --- Controls by their accessible name (AT-SPI through ilv_xtool) -------------
# NAME is the exact accessible name, or re:REGEX for the whole name; ROLE, when
# given, an AT-SPI role name ("push button", "text", "label", ...).

# names: what the window shows, by name (for a failure's report).
names() { xt names 2>&1 | sed 's/^/  /' || true; }

# click_name NAME [ROLE] [N]: a left click on that control (the Nth of
# several), scrolled into view first.
click_name() {
  xt click-name "$@" 2>&1 || die "cannot click \"$1\"; the window shows:
$(names)"
}

# type_into NAME TEXT [ROLE]: clicks that field, selects what it holds and
# types TEXT over it.
type_into() {
  click_name "$1" "${3:-text}"
  keys ctrl+a
  type_text "$2"
}

# wait_name NAME [SECONDS] [ROLE]: waits until that control is shown.
wait_name() {
  local seconds
  seconds=$(secs "${2:-20}")
  xt wait-name "$1" "$seconds" ${3:+"$3"} > /dev/null 2>&1 \
    || die "no \"$1\" within ${seconds}s; the window shows:
$(names)"
}

# wait_gone NAME [SECONDS] [ROLE]: waits until no such control is shown.
wait_gone() {
  local seconds
  seconds=$(secs "${2:-20}")
  xt wait-gone "$1" "$seconds" ${3:+"$3"} > /dev/null 2>&1 \
    || die "\"$1\" still shown after ${seconds}s"
}

# shows NAME [ROLE]: whether that control is shown now.
shows() { xt wait-name "$1" 0 ${2:+"$2"} > /dev/null 2>&1; }

# shot_still: lets the window come to rest before a screenshot; a screen
# that keeps moving (a busy spinner) is taken as it is after 3 s.
shot_still() { xt still ilvaran 3 2> /dev/null || true; }

# still: waits until the window's picture stays the same (no animation
# running, the last reply painted).
still() { xt still ilvaran "$(secs 15)" || die "the window kept changing"; }

# wait_cookie HOME: waits until the client has stored a session cookie.
wait_cookie() {
  local dir=$1/.local/share/ilvaran/.cookies
  for _ in $(seq $(($(secs 10) * 20))); do
    [ -n "$(find "$dir" -type f -size +0 2>/dev/null | head -1)" ] && return 0
    sleep 0.05
  done
  die "no cookie stored under $dir"
}

# --- Prologues shared by the checks -------------------------------------------

# signed_out_start: the stand-in and the client, on the login screen with its
# demo list shown. Sets `me` and `demo` (request line numbers).
signed_out_start() {
  start_standin
  start_app "$WORK/home"
  me=$(wait_request "GET /api/auth/me")
  demo=$(wait_request "GET /api/auth/demo-accounts") # asked for beside the check
  wait_name "Oakvantry Public School" 20 "push button"
}

# turn_wheel NAME ROLE NOTCHES: turns the wheel NOTCHES times (negative:
# up) over that control, and waits until the window rests.
turn_wheel() {
  xt wheel "$1" "$2" "$3" || die "cannot turn the wheel over \"$1\""
  still
}

# scroll_to_end [NAME] [ROLE]: turns the wheel down over that control (by
# default the window's scroll bar) until its area shows its end.
scroll_to_end() { turn_wheel "${1:-}" "${2:-scroll bar}" 80; }

# --- More by name --------------------------------------------------------------

# show_name NAME [ROLE] [N]: scrolls that control into view with the wheel,
# without clicking it (e.g. before a screenshot of a long page's end).
show_name() {
  xt show-name "$@" 2>&1 || die "cannot show \"$1\"; the window shows:
$(names)"
}

# wait_held_request [SECONDS]: with the stand-in stopped (kill -STOP), waits
# until a request has reached it unread: bytes queued on one of its
# connections (/proc/net/tcp*, port in hex, state 01 established).
wait_held_request() {
  local seconds port
  seconds=$(secs "${1:-20}")
  port=$(printf ':%04X' "$E2E_PORT")
  for _ in $(seq $((seconds * 10))); do
    if awk -v p="$port" 'substr($2, length($2) - 4) == p && $4 == "01" && substr($5, 10) != "00000000" { found = 1 }
                         END { exit !found }' /proc/net/tcp /proc/net/tcp6 2>/dev/null; then
      return 0
    fi
    sleep 0.1
  done
  die "no request reached the held stand-in within ${seconds}s"
}

# --- Keyboard reach (AT-SPI through ilv_xtool) ---------------------------------

# all_named WHAT: fails when the window shows a focusable control without an
# accessible name; WHAT says which screen in the report.
all_named() {
  local out
  out=$(xt unnamed 2>&1) || die "$1: focusable controls without a name (rectangle, role, path):
$(printf '%s\n' "$out" | sed 's/^/  /')
the window shows:
$(names)"
  note "$1: every focusable control has a name"
}

# focused_name: the accessible name of the control holding the keyboard focus.
focused_name() { xt focused 2> /dev/null | cut -f3; }

# expect_focus NAME WHY: fails unless the control named NAME holds the focus.
expect_focus() {
  local now
  now=$(focused_name)
  [ "$now" = "$1" ] || die "$2: the focus is on \"$now\", not on \"$1\""
}

# expect_whole NAME ROLE WHY: fails unless that control shows whole, inside
# every control around it (its scroll area's view included).
expect_whole() {
  local out
  out=$(xt whole "$1" "$2" 2>&1) || die "$3: \"$1\" ($2) does not show whole (rectangle, part shown): $out"
}

# --- Names, roles and states (AT-SPI through ilv_xtool) ------------------------

# expect_states NAME ROLE WORD...: fails unless the first control of that
# name and role (shown or not: a covered page) has each state WORD
# ("expanded", "selected", "checked", "showing", ...); a WORD "-x" is a state
# it must not have.
expect_states() {
  local name=$1 role=$2 out states w
  shift 2
  out=$(xt states "$name" "$role" 2>&1) || die "no \"$name\" as $role; the window shows:
$(names)"
  states=" $(printf '%s' "$out" | cut -f2) "
  for w in "$@"; do
    case $w in
      -*) [[ $states != *" ${w#-} "* ]] || die "\"$name\" ($role) is ${w#-}: $out" ;;
      *) [[ $states == *" $w "* ]] || die "\"$name\" ($role) is not $w: $out" ;;
    esac
  done
}

# expect_description NAME ROLE TEXT: fails unless that control's
# description is TEXT.
expect_description() {
  local out
  out=$(xt states "$1" "$2" 2>&1) || die "no \"$1\" as $2"
  [ "$(printf '%s' "$out" | cut -f3)" = "$3" ] || die "\"$1\" ($2) is described as \"$(printf '%s' "$out" | cut -f3)\", not \"$3\""
}

# --- What a screen reader hears (AT-SPI events through ilv_xtool) ------------
# The check's ilv_xtool receives the client's events as a listening screen
# reader does; they are kept in $WORK/events.log (kind, detail, role, name).

# listen: starts receiving the client's events (the log starts empty).
listen() {
  xt listen || die "cannot listen for the client's accessibility events"
  : > "$WORK/events.log"
}

# events_mark: prints how many events have come so far (for expect_event).
events_mark() {
  xt events >> "$WORK/events.log" || die "cannot read the client's events"
  wc -l < "$WORK/events.log"
}

# expect_event AFTER KIND DETAIL NAME [SECONDS]: waits until an event KIND
# ("object:state-changed:expanded", "focus:") with DETAIL (1 set, 0 cleared)
# about the control named NAME came after event number AFTER.
expect_event() {
  local after=$1 kind=$2 detail=$3 name=$4 seconds
  seconds=$(secs "${5:-10}")
  for _ in $(seq $((seconds * 2))); do
    xt events >> "$WORK/events.log" || die "cannot read the client's events"
    awk -F '\t' -v a="$after" -v k="$kind" -v d="$detail" -v n="$name" \
      'NR > a && $1 == k && $2 == d && $4 == n { found = 1 } END { exit !found }' "$WORK/events.log" && return 0
  done
  die "no $kind $detail about \"$name\" within ${seconds}s; the events since:
$(tail -n +$((after + 1)) "$WORK/events.log" | sed 's/^/  /')"
}

# expect_heard NAME ROLE TEXT [SECONDS]: waits until a reader that read the
# control's description once and then followed the events holds TEXT.
expect_heard() {
  local seconds now
  seconds=$(secs "${4:-10}")
  for _ in $(seq $((seconds * 2))); do
    now=$(xt heard "$1" "$2" 2>&1) || die "no \"$1\" as $2: $now"
    [ "$now" = "$3" ] && return 0
  done
  die "a listening reader holds \"$now\" as the description of \"$1\" ($2), not \"$3\" (read afresh: \"$(xt states "$1" "$2" | cut -f3)\")"
}

# expect_last_focus WHY: the last focus event names the control that holds
# the keyboard focus, and still does a moment later.
expect_last_focus() {
  local last now
  for _ in $(seq 20); do
    last=$(xt last-focus 2> /dev/null)
    now=$(xt focused 2> /dev/null | cut -f2,3)
    if [ -n "$now" ] && [ "$last" = "$now" ]; then
      sleep 0.5
      last=$(xt last-focus 2> /dev/null)
      now=$(xt focused 2> /dev/null | cut -f2,3)
      [ "$last" = "$now" ] && return 0
    fi
  done
  xt events >> "$WORK/events.log" 2> /dev/null || true
  die "$1: the last focus event names \"$(printf '%s' "$last" | tr '\t' ' ')\", the focus is on \"$(printf '%s' "$now" | tr '\t' ' ')\"; the last events:
$(grep -P '^(focus:|object:state-changed:focused)' "$WORK/events.log" | tail -n 12 | sed 's/^/  /')
the last focus event's object and those around it:
$(xt last-focus-path 2>&1 | sed 's/^/  /')"
}
