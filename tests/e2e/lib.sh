# Shared steps of the end-to-end checks; sourced by tests/e2e/e2e_*.sh, run as
#   bash e2e_<name>.sh <bin-dir> <screenshots-dir>
# Each check runs under its own Xvfb (xvfb-run) and starts the stand-in and the
# launcher as separate processes with a private home folder. The client must
# be built against the stand-in on loopback, e.g.
#   -DILVARAN_API_BASE=http://127.0.0.1:18765/api
# (the port is read from the build tree's CMakeCache.txt; 18765 without one).
set -euo pipefail

E2E_PORT=18765
E2E_NAME=$(basename "$0" .sh)

die() { echo "$E2E_NAME: FAIL: $*" >&2; exit 1; }
note() { echo "$E2E_NAME: $*"; }

[ $# -ge 2 ] || die "usage: bash $0 <bin-dir> <screenshots-dir>"
BIN=$(cd "$1" && pwd)
SHOTS=$2
mkdir -p "$SHOTS"

if [ -z "${ILV_E2E_IN_XVFB:-}" ]; then
  command -v xvfb-run >/dev/null || die "xvfb-run is missing (Debian package xvfb)"
  exec xvfb-run -a -s "-screen 0 1440x900x24 -nolisten tcp" env ILV_E2E_IN_XVFB=1 bash "$0" "$@"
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
STANDIN_PID=
APP_PID=
cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
  [ -n "$STANDIN_PID" ] && kill "$STANDIN_PID" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
REQUESTS=$WORK/requests.txt
: > "$REQUESTS"

# start_standin [options...]: the stand-in on a free port, recording
# requests; sets E2E_PORT and points the client started next at it.
start_standin() {
  "$BIN/ilvaran_standin" --port 0 --record "$REQUESTS" "$@" > "$WORK/standin.out" 2> "$WORK/standin.err" &
  STANDIN_PID=$!
  for _ in $(seq 100); do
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

# start_app HOME: the launcher with a private home folder; waits for its window.
start_app() {
  local home=$1
  mkdir -p "$home/.local/share" "$home/.config" "$home/.cache" "$home/run"
  chmod 700 "$home/run"
  HOME=$home XDG_DATA_HOME=$home/.local/share XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache \
    XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=xcb \
    "$BIN/ilvaran_app" > "$WORK/app.out" 2> "$WORK/app.err" &
  APP_PID=$!
  "$BIN/ilv_xtool" wait ilvaran 60 > /dev/null || die "no window appeared: $(cat "$WORK/app.err")"
}

# wait_request LINE [SECONDS] [AFTER]: waits until the stand-in recorded LINE
# (exactly) after line number AFTER; prints its line number.
wait_request() {
  local line=$1 seconds=${2:-20} after=${3:-0} n
  for _ in $(seq $((seconds * 10))); do
    n=$(awk -v l="$line" -v a="$after" 'NR > a && $0 == l { print NR; exit }' "$REQUESTS")
    if [ -n "$n" ]; then echo "$n"; return 0; fi
    kill -0 "$APP_PID" 2>/dev/null || die "the client ended while waiting for \"$line\": $(cat "$WORK/app.err")"
    sleep 0.1
  done
  die "the client did not send \"$line\" within ${seconds}s; requests: $(tr '\n' ';' < "$REQUESTS")"
}

# shot NAME: a screenshot of the window.
shot() {
  sleep 0.7 # let the last reply's screen paint
  "$BIN/ilv_xtool" shot "$SHOTS/${E2E_NAME}_$1.png" ilvaran || die "no screenshot"
  note "screenshot $SHOTS/${E2E_NAME}_$1.png"
}

# close_app: closes the window as a user would; the program must end with 0.
close_app() {
  "$BIN/ilv_xtool" close ilvaran || die "cannot close the window"
  for _ in $(seq 300); do
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$APP_PID" 2>/dev/null; then
    die "the program kept running for 30 s after its window was closed"
  fi
  local rc=0
  wait "$APP_PID" || rc=$?
  APP_PID=
  [ "$rc" -eq 0 ] || die "the program ended with status $rc: $(cat "$WORK/app.err")"
}

# sign_in_demo: starts the stand-in and the client and signs the demo
# institute in from the login screen's demo panel (its last Tab stops end on
# the institute's row); the window is then 1280 x 820. Sets `me` and `demo`
# (the start's check and demo list) and `login` (the sign-in), as request
# line numbers.
sign_in_demo() {
  start_standin
  start_app "$WORK/home"
  me=$(wait_request "GET /api/auth/me")
  demo=$(wait_request "GET /api/auth/demo-accounts") # asked for beside the check
  settle
  activate
  keys shift+Tab shift+Tab shift+Tab Return
  login=$(wait_request "POST /api/auth/login" 20 "$demo")
  settle 1.5
  resize 1280 820
  settle 0.5
}

# open_stored_session: the stand-in grants the demo institute a session on
# the first check; the client keeps its cookie, starts again and opens the
# workspace with it; the window is then 1280 x 820. Sets `first` (the first
# check) and `me` (the check with the cookie).
open_stored_session() {
  start_standin --grant-session office@oakvantry.example
  start_app "$WORK/home"
  first=$(wait_request "GET /api/auth/me")
  sleep 1 # the reply's cookie is written to the store
  close_app
  start_app "$WORK/home"
  me=$(wait_request "GET /api/auth/me cookie" 20 "$first")
  settle 1.5
  resize 1280 820
  settle 0.5
}

# restart_dark AFTER [SETTLE]: closes the client, stores the dark theme in
# its settings (read at start) and starts it again with the kept session;
# waits for the check with the cookie after request line AFTER; the window
# is then 1280 x 820 and has settled SETTLE seconds (0.5). Sets `me` (that
# check's line).
restart_dark() {
  local after=$1
  close_app
  printf '{"themeMode":"dark","showGrid":true}' > "$WORK/home/.local/share/ilvaran/settings.json"
  start_app "$WORK/home"
  me=$(wait_request "GET /api/auth/me cookie" 20 "$after")
  settle 1.5
  resize 1280 820
  settle "${2:-0.5}"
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
activate() { "$BIN/ilv_xtool" focus ilvaran || die "cannot focus the window"; }

# keys KEY...: key presses in turn (Tab, Return, space, ctrl+w, shift+Tab, ...).
keys() { "$BIN/ilv_xtool" key "$@" || die "cannot press $*"; }

# type_text TEXT: printable ASCII typed as key presses.
type_text() { "$BIN/ilv_xtool" type "$1" || die "cannot type \"$1\""; }

# click X Y: a left click inside the window.
click() { "$BIN/ilv_xtool" click "$1" "$2" ilvaran || die "cannot click at $1,$2"; }

# park_pointer [X Y]: moves the pointer off anything that shows hover; by
# default near the bottom-left corner, clear of the rail and of scroll bars.
park_pointer() { "$BIN/ilv_xtool" move "${1:-100}" "${2:-790}" ilvaran || die "cannot move the pointer"; }

# resize W H: resizes the window and waits until it has that size.
resize() { "$BIN/ilv_xtool" resize ilvaran "$1" "$2" || die "cannot resize the window to $1x$2"; }

# wait_match REGEX [SECONDS] [AFTER]: like wait_request, for the first line
# after line AFTER matching the extended regular expression.
wait_match() {
  local re=$1 seconds=${2:-20} after=${3:-0} n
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

# settle [SECONDS]: lets the screen take in a reply (0.8 s by default).
settle() { sleep "${1:-0.8}"; }

# shot_as NAME: a screenshot of the window saved as NAME.png.
shot_as() {
  sleep 0.7 # let the last reply's screen paint
  "$BIN/ilv_xtool" shot "$SHOTS/$1.png" ilvaran || die "no screenshot $1.png"
  note "screenshot $SHOTS/$1.png"
}

# wait_file_match FILE REGEX [SECONDS]: waits until FILE's content matches.
wait_file_match() {
  local file=$1 re=$2 seconds=${3:-10}
  for _ in $(seq $((seconds * 10))); do
    [ -f "$file" ] && grep -Eq "$re" "$file" && return 0
    sleep 0.1
  done
  die "$file does not match /$re/ after ${seconds}s: $(cat "$file" 2>/dev/null || echo missing)"
}
