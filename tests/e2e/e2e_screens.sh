# The screens of the users without an institute, from the demo rows of the
# login screen: the student's not-available screen and the trainer's screen,
# light and then dark (switched on the trainer's appearance card), each left
# through its SIGN OUT.
source "$(dirname "$0")/lib.sh"

signed_out_start
student_row="re:Arjun Nair.*"
trainer_row="re:Meera Iyer.*"

# sign_in_row ROW AFTER: that demo row; prints the login's line.
sign_in_row() {
  click_name "$1" "push button"
  wait_request "POST /api/auth/login" 20 "$2"
}

# sign_out AFTER: SIGN OUT; waits for the login screen's demo list.
sign_out() {
  local out
  click_name "SIGN OUT" "push button"
  out=$(wait_request "POST /api/auth/logout cookie" 20 "$1")
  wait_request "GET /api/auth/demo-accounts" 20 "$out"
  wait_name "$student_row" 20 "push button"
}

# The student: the not-available screen.
login=$(sign_in_row "$student_row" "$demo")
wait_name "SIGN OUT" 20 "push button"
none_after "$login" '^GET /api/auth/demo-accounts' "the student's sign-in failed"
park_pointer
shot not_available_light
demo=$(sign_out "$login")

# The trainer: the workspace opens on My Space; its ACCOUNT has the
# appearance card and SIGN OUT.
login=$(sign_in_row "$trainer_row" "$demo")
wait_name INSTITUTES 20 "page tab"
none_after "$login" '^GET /api/auth/demo-accounts' "the trainer's sign-in failed"
park_pointer
shot trainer_light
click_name ACCOUNT "page tab"
wait_request "GET /api/store/settings cookie" 20 "$login" > /dev/null
click_name DARK "radio button"
wait_file_match "$WORK/home/.local/share/ilvaran/settings.json" '"themeMode":"dark"'
park_pointer
shot trainer_dark
demo=$(sign_out "$login")

login=$(sign_in_row "$student_row" "$demo")
wait_name "SIGN OUT" 20 "push button"
park_pointer
shot not_available_dark
sign_out "$login" > /dev/null
none_after "$login" '^(PUT|PATCH|DELETE) ' "a screen sent a change to the service"
close_app
note "ok"
