# The library against the stand-in: the demo institute selects LIBRARY, the
# first page of the marketplace shows; a search sends one request once the
# typing stops, LOAD MORE appends the next page, an exam chip filters;
# screenshots light and dark, wide and narrow, under library/.
source "$(dirname "$0")/lib.sh"
mkdir -p "$SHOTS/library"

open_stored_session

# Positions are window pixels at 1280 x 820: the rail, then the library's
# column, 760 wide, centred in the rest.
open_library() { click 40 100; }

open_library
filters=$(wait_request "GET /api/templates/filters cookie" 20 "$me")
list=$(wait_request "GET /api/templates cookie" 20 "$me")
settle 1
park_pointer 640 810
shot_as library/e2e_library_1280_light

# A search: one request after the last key.
click 600 145
type_text "physics"
searched=$(wait_request "GET /api/templates cookie" 20 "$list")
settle 1.2
none_after "$searched" '^GET /api/templates ' "the search sent more than one request"
park_pointer 640 810
shot_as library/e2e_library_search

# An exam chip: a new listing from page 1, the search kept.
click 700 198
chip=$(wait_request "GET /api/templates cookie" 20 "$searched")
settle 1
park_pointer 640 810
shot_as library/e2e_library_chip

# LOAD MORE: the end of the roll, then Enter on its last row.
click 600 330
keys End Return
more=$(wait_request "GET /api/templates cookie" 20 "$chip")
settle 1
park_pointer 640 810
shot_as library/e2e_library_more
resize 420 820
settle 0.8
park_pointer 10 400
shot_as library/e2e_library_420_light
resize 1280 820
settle 0.5

# Dark: the setting is read at start; the session is kept.
restart_dark "$more"
open_library
wait_request "GET /api/templates cookie" 20 "$me" > /dev/null
settle 1
park_pointer 640 810
shot_as library/e2e_library_1280_dark
resize 420 820
settle 0.8
park_pointer 10 400
shot_as library/e2e_library_420_dark
close_app
note "ok"
