# The screens of the users without an institute, from the demo rows of the
# login screen: the student's not-available screen and the trainer's screen,
# light and then dark (switched on the trainer's appearance card), each left
# through its SIGN OUT from the keyboard.
source "$(dirname "$0")/lib.sh"
# Qt's input-method connection over D-Bus keeps a one-time buffer until exit.
printf 'leak:libdbus-1.so\n' > "$WORK/lsan.supp"
export LSAN_OPTIONS="suppressions=$WORK/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

start_standin
start_app "$WORK/home"
me=$(wait_request "GET /api/auth/me")
demo=$(wait_request "GET /api/auth/demo-accounts") # asked for beside the check
settle
activate

# sign_in_row N: the N-th demo row from the end (1 Student, 2 Trainer), from
# the login screen's first field; prints the login's line.
sign_in_row() {
  local n=$1 after=$2 k=()
  for _ in $(seq "$n"); do k+=(shift+Tab); done
  keys "${k[@]}" Return
  wait_request "POST /api/auth/login" 20 "$after"
}

# sign_out AFTER: the focused SIGN OUT; waits for the login screen's demo list.
sign_out() {
  local out
  out=$(wait_request "POST /api/auth/logout cookie" 20 "$1")
  wait_request "GET /api/auth/demo-accounts" 20 "$out"
}

# The student: the not-available screen takes the focus on its SIGN OUT.
login=$(sign_in_row 1 "$demo")
settle 1.5
none_after "$login" '^GET /api/auth/demo-accounts' "the student's sign-in failed"
park_pointer
shot not_available_light
keys Return
demo=$(sign_out "$login")
settle

# The trainer: the workspace opens on My Space; ACCOUNT is the rail's fourth
# entry. Back from it past the other three entries, Tab wraps round to the
# page's last controls: SIGN OUT, the grid switch, then Dark.
login=$(sign_in_row 2 "$demo")
settle 1.5
none_after "$login" '^GET /api/auth/demo-accounts' "the trainer's sign-in failed"
park_pointer
shot trainer_light
click 40 248
wait_request "GET /api/store/settings cookie" 20 "$login" > /dev/null
settle 1
keys shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab Return
wait_file_match "$WORK/home/.local/share/ilvaran/settings.json" '"themeMode":"dark"'
settle 0.8
shot trainer_dark
# After Dark: the grid switch, then SIGN OUT.
keys Tab Tab Return
demo=$(sign_out "$login")
settle

login=$(sign_in_row 1 "$demo")
settle 1.5
park_pointer
shot not_available_dark
keys Return
sign_out "$login" > /dev/null
none_after "$login" '^(PUT|PATCH|DELETE) ' "a screen sent a change to the service"
close_app
note "ok"
