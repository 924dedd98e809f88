# The institute profile against the stand-in: the demo institute opens
# Institute profile from the hub, switches to DASHBOARD and back to PROFILE,
# opens EDIT and saves a new about text; the view shows it without reading
# the profile again. Screenshots light and dark, wide and narrow, under
# profile/.
source "$(dirname "$0")/lib.sh"
mkdir -p "$SHOTS/profile"

sign_in_demo

step() {
  park_pointer 640 810
  case $1 in
    profile) shot_as profile/e2e_profile_1280_light ;;
    dashboard) shot_as profile/e2e_dashboard_1280_light ;;
    edit) shot_as profile/e2e_edit_1280_light ;;
    saved) shot_as profile/e2e_profile_saved ;;
  esac
}
institute_profile_edit step
resize 560 820
park_pointer 280 810
shot_as profile/e2e_profile_560_light

# Dark: the setting is read at start; the session is kept.
restart_dark "$saved"
click_name "Institute profile" "push button"
wait_request "GET /api/profile cookie" 20 "$me" > /dev/null
wait_name EDIT 20 "push button"
park_pointer 640 810
shot_as profile/e2e_profile_1280_dark
click_name DASHBOARD "page tab"
wait_request "GET /api/store/dashboard cookie" 20 "$me" > /dev/null
wait_gone EDIT 20 "push button"
park_pointer 640 810
shot_as profile/e2e_dashboard_1280_dark
resize 560 820
park_pointer 280 810
shot_as profile/e2e_dashboard_560_dark
close_app
note "ok"
