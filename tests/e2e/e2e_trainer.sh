# From the institute to the trainer against the stand-in: the demo institute
# opens Institute profile, DASHBOARD and PROFILE, and saves a new about text
# from EDIT; it signs out, and the demo trainer signs in: My Space, then
# Institutes, where the current school's sheet copies its page link, then
# Library, then Account, where a new store category is saved. Screenshots
# light and dark, wide and narrow, under profile/ and trainer/.
source "$(dirname "$0")/lib.sh"
mkdir -p "$SHOTS/profile" "$SHOTS/trainer"

sign_in_demo

# The hub's Institute profile tile (07), DASHBOARD, back to PROFILE.
click 310 570
profile=$(wait_request "GET /api/profile cookie" 20 "$login")
settle 1
click 820 86
dash=$(wait_request "GET /api/store/dashboard cookie" 20 "$profile")
settle 1
park_pointer 640 810
shot_as profile/e2e_trainer_institute_dashboard
click 460 86
settle 0.6
# EDIT, a new about text; Return on the last field saves.
click 945 609
settle 0.8
click 640 163
keys ctrl+a
type_text "A day school with a new science lab."
click 640 764
keys Return
saved=$(wait_request "PATCH /api/profile cookie" 20 "$dash")
settle 1
park_pointer 640 810
shot_as profile/e2e_trainer_institute_saved

# Back to the hub (the title bar's arrow), then ACCOUNT (the rail's third
# entry): from it, past the page's scroll area, the theme's three segments
# and the grid switch comes SIGN OUT.
click 26 27
settle 0.6
click 40 180
wait_request "GET /api/profile cookie" 20 "$saved" > /dev/null
settle 1
keys Tab Tab Tab Tab Tab Tab Return
out=$(wait_request "POST /api/auth/logout cookie" 20 "$saved")
demo=$(wait_request "GET /api/auth/demo-accounts" 20 "$out")
settle

# The demo trainer, second row from the end.
keys shift+Tab shift+Tab Return
login=$(wait_request "POST /api/auth/login" 20 "$demo")
dash=$(wait_request "GET /api/store/dashboard cookie" 20 "$login")
settle 1.5
none_after "$login" '^GET /api/auth/demo-accounts' "the trainer's sign-in failed"
park_pointer 640 810
shot_as trainer/e2e_myspace_1280_light

# INSTITUTES (the rail's second entry); the current school's card opens its
# sheet, whose COPY PAGE LINK closes it with a message.
click 40 112
institutes=$(wait_request "GET /api/my-institutes cookie" 20 "$dash")
settle 1
park_pointer 640 810
shot_as trainer/e2e_institutes_1280_light
click 640 155
settle 0.8
shot_as trainer/e2e_institute_sheet_1280_light
click 640 779
settle 0.6
shot_as trainer/e2e_institute_copied_1280_light

# LIBRARY, then ACCOUNT.
click 40 180
wait_match '^GET /api/templates' 20 "$institutes" > /dev/null
settle 1
park_pointer 640 810
shot_as trainer/e2e_library_1280_light
click 40 248
profile=$(wait_request "GET /api/profile cookie" 20 "$institutes")
settings=$(wait_request "GET /api/store/settings cookie" 20 "$institutes")
settle 1
park_pointer 640 810
shot_as trainer/e2e_account_1280_light
# From the ACCOUNT entry: the page's scroll area, the ID and STORE chips, the
# store name; Return there moves on to the new category, Return adds it; then
# ADD, the UPI id and SAVE SETTINGS.
keys Tab Tab Tab Tab Return
type_text "Crash Course"
keys Return Tab Tab Tab Return
store=$(wait_request "PATCH /api/store/settings cookie" 20 "$settings")
settle 1
none_after "$store" '^PATCH /api/store/settings' "the store settings were saved twice"
park_pointer 640 810
shot_as trainer/e2e_account_saved
none_after "$login" '^PATCH /api/profile' "the trainer's workspace sent a profile change"
resize 560 820
settle 0.8
park_pointer 280 700
shot_as trainer/e2e_account_560_light

# Dark: the setting is read at start; the trainer's session is kept, and the
# saved category is there.
restart_dark "$store" 0.8
park_pointer 640 810
shot_as trainer/e2e_myspace_1280_dark
click 40 112
wait_request "GET /api/my-institutes cookie" 20 "$me" > /dev/null
settle 1
park_pointer 640 810
shot_as trainer/e2e_institutes_1280_dark
click 40 248
wait_request "GET /api/store/settings cookie" 20 "$me" > /dev/null
settle 1
park_pointer 640 810
shot_as trainer/e2e_account_1280_dark
click 40 44
settle 1
resize 560 820
settle 0.8
park_pointer 280 700
shot_as trainer/e2e_myspace_560_dark
close_app
note "ok"
