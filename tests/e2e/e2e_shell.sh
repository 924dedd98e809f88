# The institute's workspace: the hub with the rail at 1280 px and with the
# floating bar at 700 px, then the account page, switched from light to dark
# on its appearance card; the choice is kept in settings.json.
source "$(dirname "$0")/lib.sh"

# The stand-in grants the demo institute's session on the first request; the
# second start sends it and opens the workspace.
start_standin --grant-session office@oakvantry.example
start_app "$WORK/home"
first=$(wait_request "GET /api/auth/me")
sleep 1 # the reply's cookie is written to the store
close_app
start_app "$WORK/home"
me=$(wait_request "GET /api/auth/me cookie" 20 "$first")
settle 1.5
none_after "$me" '^GET /api/auth/demo-accounts' "the session was not restored: the login screen is showing"

resize 1280 820
park_pointer
shot_as e2e_hub_1280
resize 700 820
park_pointer 8 100 # the page's margin, above the floating bar
shot_as e2e_hub_700
resize 1280 820
settle 0.5

# ACCOUNT is the rail's third entry.
click 40 180
profile=$(wait_request "GET /api/profile cookie" 20 "$me")
settle 1
# From the clicked rail entry: the page's scroll area, then the theme
# segments System, Light and Dark (the profile's controls come after them).
keys Tab Tab Tab Tab
park_pointer
shot_as e2e_account_light
settings=$WORK/home/.local/share/ilvaran/settings.json
if [ -f "$settings" ] && grep -q '"themeMode":"dark"' "$settings"; then
  die "settings.json says dark before the switch: $(cat "$settings")"
fi
keys Return
wait_file_match "$settings" '"themeMode":"dark"'
settle 0.5
shot_as e2e_account_dark
none_after "$profile" '^(POST|PUT|PATCH|DELETE) ' "the theme switch sent a change to the service"
close_app
note "ok"
