# From the institute to the trainer against the stand-in: the demo institute
# opens Institute profile, DASHBOARD and PROFILE, and saves a new about text
# from EDIT; it signs out, and the demo trainer signs in: My Space, then
# Institutes, where the current school's sheet copies its page link, then
# Library, then Account, where a new store category is saved. Screenshots
# light and dark, wide and narrow, under profile/ and trainer/.
source "$(dirname "$0")/lib.sh"
mkdir -p "$SHOTS/profile" "$SHOTS/trainer"

sign_in_demo

step() {
  case $1 in
    dashboard) park_pointer 640 810 && shot_as profile/e2e_trainer_institute_dashboard ;;
    saved) park_pointer 640 810 && shot_as profile/e2e_trainer_institute_saved ;;
  esac
}
institute_profile_edit step

# Back to the hub, then ACCOUNT, whose SIGN OUT ends the session.
click_name Back "push button"
click_name ACCOUNT "page tab"
wait_request "GET /api/profile cookie" 20 "$saved" > /dev/null
click_name "SIGN OUT" "push button"
out=$(wait_request "POST /api/auth/logout cookie" 20 "$saved")
demo=$(wait_request "GET /api/auth/demo-accounts" 20 "$out")

# The demo trainer's row.
trainer_row="re:Meera Iyer.*"
click_name "$trainer_row" "push button"
login=$(wait_request "POST /api/auth/login" 20 "$demo")
dash=$(wait_request "GET /api/store/dashboard cookie" 20 "$login")
wait_name INSTITUTES 20 "page tab"
none_after "$login" '^GET /api/auth/demo-accounts' "the trainer's sign-in failed"
park_pointer 640 810
shot_as trainer/e2e_myspace_1280_light

# INSTITUTES; the current school's card opens its sheet, whose COPY PAGE
# LINK closes it with a message.
click_name INSTITUTES "page tab"
institutes=$(wait_request "GET /api/my-institutes cookie" 20 "$dash")
wait_name "re:Oakvantry Public School.*" 20 "list item"
park_pointer 640 810
shot_as trainer/e2e_institutes_1280_light
click_name "re:Oakvantry Public School.*" "list item"
wait_name "COPY PAGE LINK" 20 "push button"
shot_as trainer/e2e_institute_sheet_1280_light
click_name "COPY PAGE LINK" "push button"
wait_gone "COPY PAGE LINK" 20 "push button"
shot_as trainer/e2e_institute_copied_1280_light

# LIBRARY, then ACCOUNT.
click_name LIBRARY "page tab"
wait_match '^GET /api/templates' 20 "$institutes" > /dev/null
still
park_pointer 640 810
shot_as trainer/e2e_library_1280_light
click_name ACCOUNT "page tab"
profile=$(wait_request "GET /api/profile cookie" 20 "$institutes")
settings=$(wait_request "GET /api/store/settings cookie" 20 "$institutes")
wait_name "SAVE SETTINGS" 20 "push button"
park_pointer 640 810
shot_as trainer/e2e_account_1280_light
# A new category: Return in its field adds it; SAVE SETTINGS saves.
type_into "New category" "Crash Course"
keys Return
wait_name "Remove Crash Course" 20 "push button"
click_name "SAVE SETTINGS" "push button"
store=$(wait_request "PATCH /api/store/settings cookie" 20 "$settings")
wait_name Saved. 20 label
none_after "$store" '^PATCH /api/store/settings' "the store settings were saved twice"
park_pointer 640 810
shot_as trainer/e2e_account_saved
# A category removed from the keyboard hands the focus to the chip now
# before it; nothing is sent.
type_into "New category" "Tmp"
keys Return
wait_name "Remove Tmp" 20 "push button"
keys shift+Tab
expect_focus "Remove Tmp" "Shift+Tab from the new category"
keys space
wait_gone "Remove Tmp" 20 "push button"
expect_focus "Remove Crash Course" "after removing Tmp by Space"
none_after "$store" '^PATCH /api/store/settings' "a category removal was sent"
none_after "$login" '^PATCH /api/profile' "the trainer's workspace sent a profile change"
resize 560 820
park_pointer 280 700
shot_as trainer/e2e_account_560_light

# Dark: the setting is read at start; the trainer's session is kept, and the
# saved category is there.
restart_dark "$store" INSTITUTES
park_pointer 640 810
shot_as trainer/e2e_myspace_1280_dark
click_name INSTITUTES "page tab"
wait_request "GET /api/my-institutes cookie" 20 "$me" > /dev/null
wait_name "re:Oakvantry Public School.*" 20 "list item"
park_pointer 640 810
shot_as trainer/e2e_institutes_1280_dark
click_name ACCOUNT "page tab"
wait_request "GET /api/store/settings cookie" 20 "$me" > /dev/null
wait_name "Remove Crash Course" 20 "push button"
park_pointer 640 810
shot_as trainer/e2e_account_1280_dark
click_name "MY SPACE" "page tab"
wait_gone "SAVE SETTINGS" 20 "push button"
resize 560 820
park_pointer 280 700
shot_as trainer/e2e_myspace_560_dark
close_app
note "ok"
