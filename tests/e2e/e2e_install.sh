# The installed tree: the build installed into a fresh prefix holds the
# launcher, App, the desktop entry and its icon; the entry's Exec names the
# installed launcher, which, started as a menu would start it, opens the
# window with the login screen against the stand-in and ends with it.
source "$(dirname "$0")/lib.sh"

prefix=$WORK/prefix
cmake --install "$BIN/.." --prefix "$prefix" > "$WORK/install.out" 2>&1 \
  || die "cmake --install failed: $(cat "$WORK/install.out")"
entry=$prefix/share/applications/ilvaran.desktop
for f in bin/ilvaran_app lib/ilvaran/libApp.so share/applications/ilvaran.desktop \
  share/icons/hicolor/scalable/apps/ilvaran.svg; do
  [ -f "$prefix/$f" ] || die "the installed tree has no $f: $(find "$prefix" -type f | sed "s|$prefix/||" | tr '\n' ' ')"
done
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$entry" || die "the desktop entry does not validate"
fi

# A key of the entry's main group.
key() { sed -n '/^\[Desktop Entry\]/,/^\[/{s/^'"$1"'=//p}' "$entry" | head -1; }
[ "$(key Type)" = Application ] || die "the entry's Type is \"$(key Type)\""
[ "$(key Icon)" = ilvaran ] || die "the entry's Icon is \"$(key Icon)\", not the installed icon's name"
# Exec: the program, quoted or not, then any field codes (%u and the like).
exec_line=$(key Exec)
program=$(printf '%s' "$exec_line" | sed -E 's/^"([^"]*)".*$/\1/; t; s/^([^ ]*).*$/\1/')
[ "$program" = "$prefix/bin/ilvaran_app" ] || die "the entry's Exec ($exec_line) is not the installed launcher"
[ "$(key TryExec)" = "$prefix/bin/ilvaran_app" ] || die "the entry's TryExec is \"$(key TryExec)\""
[ -x "$program" ] || die "$program is not executable"

start_standin
start_app "$WORK/home" "$program"
wait_request "GET /api/auth/demo-accounts" > /dev/null
wait_name "Oakvantry Public School" 30 "push button"
close_app
note "ok"
