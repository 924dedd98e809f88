# Signing in and up through the screens, driven from the keyboard with the X
# test extension: one tap on the Institute demo row opens the institute's
# workspace; a new individual trainer signed up from the sign-up screen gets
# the trainer's workspace.
source "$(dirname "$0")/lib.sh"

# keys WINDOW STEP...: activates the window by a click at its top-left corner,
# then sends each step: "Tab", "Return", "space", "BackSpace", or "text:..."
# typed character by character.
keys() {
  python3 - "$@" <<'PY'
import ctypes, sys, time
x = ctypes.cdll.LoadLibrary("libX11.so.6")
t = ctypes.cdll.LoadLibrary("libXtst.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XStringToKeysym.restype = ctypes.c_ulong
x.XStringToKeysym.argtypes = [ctypes.c_char_p]
x.XKeysymToKeycode.restype = ctypes.c_ubyte
x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XKeycodeToKeysym.restype = ctypes.c_ulong
x.XKeycodeToKeysym.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                    ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                    ctypes.POINTER(ctypes.c_ulong)]
t.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
t.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
t.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
d = x.XOpenDisplay(None)
if not d:
    sys.exit("no display")
window = int(sys.argv[1], 0)
wx, wy, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
x.XTranslateCoordinates(d, window, x.XDefaultRootWindow(d), 0, 0, ctypes.byref(wx), ctypes.byref(wy), ctypes.byref(child))
t.XTestFakeMotionEvent(d, -1, wx.value + 6, wy.value + 6, 0)
t.XTestFakeButtonEvent(d, 1, 1, 0)
t.XTestFakeButtonEvent(d, 1, 0, 0)
x.XFlush(d)
time.sleep(0.4)
shift = x.XKeysymToKeycode(d, x.XStringToKeysym(b"Shift_L"))
names = {"@": "at", ".": "period", "_": "underscore", "-": "minus", " ": "space", "'": "apostrophe"}
def press(sym):
    ks = x.XStringToKeysym(sym.encode())
    kc = x.XKeysymToKeycode(d, ks)
    if not kc:
        sys.exit("no key for " + sym)
    shifted = x.XKeycodeToKeysym(d, kc, 0) != ks
    if shifted:
        t.XTestFakeKeyEvent(d, shift, 1, 0)
    t.XTestFakeKeyEvent(d, kc, 1, 0)
    t.XTestFakeKeyEvent(d, kc, 0, 0)
    if shifted:
        t.XTestFakeKeyEvent(d, shift, 0, 0)
    x.XFlush(d)
    time.sleep(0.05)
for step in sys.argv[2:]:
    if step.startswith("text:"):
        for ch in step[5:]:
            press(names.get(ch, ch))
    else:
        press(step)
    time.sleep(0.15)
PY
}

WINDOW_ID=
open_login() {
  start_app "$1"
  WINDOW_ID=$("$BIN/ilv_xtool" wait ilvaran 10)
  wait_request "GET /api/auth/demo-accounts" > /dev/null
  sleep 0.8
}

# No new login screen after an attempt: the attempt did not fail.
signed_in_after() {
  local line=$1 demo
  sleep 2
  demo=$(awk -v a="$line" 'NR > a && $0 ~ /^GET \/api\/auth\/demo-accounts/ { print NR; exit }' "$REQUESTS")
  [ -z "$demo" ] || die "the attempt failed: the login screen came back; requests: $(tr '\n' ';' < "$REQUESTS")"
}

# Under Xvfb the first close request after synthetic input is now and then
# left unanswered with the window still mapped; ask once more before
# counting it as a program that keeps running.
finish_app() {
  "$BIN/ilv_xtool" close ilvaran > /dev/null || die "cannot close the window"
  for _ in $(seq 50); do
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$APP_PID" 2>/dev/null; then
    note "the window is still open; asking again"
    close_app
    return
  fi
  local rc=0
  wait "$APP_PID" || rc=$?
  APP_PID=
  [ "$rc" -eq 0 ] || die "the program ended with status $rc: $(cat "$WORK/app.err")"
}

start_standin

# The Institute row: identifier, password, eye, SIGN IN, the sign-up link,
# then the demo rows.
open_login "$WORK/home1"
keys "$WINDOW_ID" Tab Tab Tab Tab Tab space
login=$(wait_request "POST /api/auth/login")
signed_in_after "$login"
shot institute
finish_app

# Sign-up: the link opens the sign-up page, whose first stops are the role
# cards and the type pills.
open_login "$WORK/home2"
keys "$WINDOW_ID" Tab Tab Tab Tab space
sleep 0.5
keys "$WINDOW_ID" Tab Tab space Tab Tab Tab "text:Asha's lessons" Tab "text:Asha Rao" Tab Tab \
  "text:asha.rao@example.in" Tab "text:secret-1" Return
register=$(wait_request "POST /api/auth/register")
signed_in_after "$register"
shot trainer
finish_app
note "ok"
