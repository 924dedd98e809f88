# The institute profile against the stand-in: the demo institute opens
# Institute profile from the hub, switches to DASHBOARD and back to PROFILE,
# opens EDIT and saves a new about text; the view shows it without reading
# the profile again. Screenshots light and dark, wide and narrow, under
# profile/.
source "$(dirname "$0")/lib.sh"
mkdir -p "$SHOTS/profile"

sign_in_demo

# The hub's Institute profile tile (07).
click 310 570
profile=$(wait_request "GET /api/profile cookie" 20 "$login")
settle 1
park_pointer 640 810
shot_as profile/e2e_profile_1280_light

# DASHBOARD reads the dashboard; PROFILE shows the profile kept.
click 820 86
dash=$(wait_request "GET /api/store/dashboard cookie" 20 "$profile")
settle 1
park_pointer 640 810
shot_as profile/e2e_dashboard_1280_light
click 460 86
settle 0.6

# EDIT, a new about text, and Return on the last field saves.
click 945 609
settle 0.8
shot_as profile/e2e_edit_1280_light
click 640 163
keys ctrl+a
type_text "A day school with a new science lab."
click 640 764
keys Return
saved=$(wait_request "PATCH /api/profile cookie" 20 "$dash")
settle 1
none_after "$profile" '^GET /api/profile ' "the profile was read again after the save"
park_pointer 640 810
shot_as profile/e2e_profile_saved
resize 560 820
settle 0.8
park_pointer 280 810
shot_as profile/e2e_profile_560_light

# Dark: the setting is read at start; the session is kept.
restart_dark "$saved"
click 310 570
wait_request "GET /api/profile cookie" 20 "$me" > /dev/null
settle 1
park_pointer 640 810
shot_as profile/e2e_profile_1280_dark
click 820 86
wait_request "GET /api/store/dashboard cookie" 20 "$me" > /dev/null
settle 1
park_pointer 640 810
shot_as profile/e2e_dashboard_1280_dark
resize 560 820
settle 0.8
park_pointer 280 810
shot_as profile/e2e_dashboard_560_dark
close_app
note "ok"
