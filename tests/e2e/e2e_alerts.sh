# What a screen reader is told of a refusal: a wrong password brings the
# login screen back with the service's message as an alert (the alert role,
# named by the message), and the next attempt takes it away.
source "$(dirname "$0")/lib.sh"

signed_out_start
type_into "Email or username" "nobody@example.in"
type_into "Password" "not-the-password"
click_name "SIGN IN" "push button"
login=$(wait_request "POST /api/auth/login" 20 "$demo")
wait_name "Invalid email/username or password." 20 "alert message"
park_pointer
shot_as e2e_alerts_login_refused
close_app
note "ok"
