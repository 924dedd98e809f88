# The library against the stand-in: the demo institute selects LIBRARY, the
# first page of the marketplace shows; a search sends one request once the
# typing stops, LOAD MORE appends the next page, an exam chip filters;
# screenshots light and dark, wide and narrow, under library/.
source "$(dirname "$0")/lib.sh"
mkdir -p "$SHOTS/library"

open_stored_session

open_library() { click_name LIBRARY "page tab"; }

open_library
filters=$(wait_request "GET /api/templates/filters cookie" 20 "$me")
list=$(wait_request "GET /api/templates cookie" 20 "$me")
wait_name "300 question banks · browse and preview." 20 label
park_pointer 640 810
shot_as library/e2e_library_1280_light

# A search: one request after the last key.
type_into "Search question banks" "physics"
searched=$(wait_request "GET /api/templates cookie" 20 "$list")
wait_gone "300 question banks · browse and preview." 20 label
still
none_after "$searched" '^GET /api/templates ' "the search sent more than one request"
park_pointer 640 810
shot_as library/e2e_library_search

# An exam chip: a new listing from page 1, the search kept.
click_name NEET "radio button"
chip=$(wait_request "GET /api/templates cookie" 20 "$searched")
still
park_pointer 640 810
shot_as library/e2e_library_chip

# LOAD MORE at the end of the roll.
click_name "re:LOAD MORE · [0-9]+ LEFT" "push button"
more=$(wait_request "GET /api/templates cookie" 20 "$chip")
wait_gone "LOADING…" 20 "push button"
still
park_pointer 640 810
shot_as library/e2e_library_more
resize 420 820
park_pointer 10 400
shot_as library/e2e_library_420_light
resize 1280 820

# Dark: the setting is read at start; the session is kept.
restart_dark "$more"
open_library
wait_request "GET /api/templates cookie" 20 "$me" > /dev/null
wait_name "300 question banks · browse and preview." 20 label
park_pointer 640 810
shot_as library/e2e_library_1280_dark
resize 420 820
park_pointer 10 400
shot_as library/e2e_library_420_dark
close_app
note "ok"
