# The institute's workspace: the hub with the rail at 1280 px and with the
# floating bar at 700 px, then the account page, switched from light to dark
# on its appearance card; the choice is kept in settings.json.
source "$(dirname "$0")/lib.sh"

# The stand-in grants the demo institute's session on the first request; the
# second start sends it and opens the workspace.
open_stored_session
none_after "$me" '^GET /api/auth/demo-accounts' "the session was not restored: the login screen is showing"

park_pointer
shot_as e2e_hub_1280
resize 700 820
park_pointer 8 100 # the page's margin, above the floating bar
shot_as e2e_hub_700
resize 1280 820
wait_name ACCOUNT 20 "page tab"

click_name ACCOUNT "page tab"
profile=$(wait_request "GET /api/profile cookie" 20 "$me")
wait_name DARK 20 "radio button"
park_pointer
shot_as e2e_account_light
settings=$WORK/home/.local/share/ilvaran/settings.json
if [ -f "$settings" ] && grep -q '"themeMode":"dark"' "$settings"; then
  die "settings.json says dark before the switch: $(cat "$settings")"
fi
click_name DARK "radio button"
wait_file_match "$settings" '"themeMode":"dark"'
park_pointer
shot_as e2e_account_dark
none_after "$profile" '^(POST|PUT|PATCH|DELETE) ' "the theme switch sent a change to the service"
close_app
note "ok"
