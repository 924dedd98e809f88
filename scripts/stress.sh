#!/usr/bin/env bash
# Runs the tests of one kind on a machine made slow on purpose: every test
# program of the label, COPIES copies side by side, with a busy loop on every
# core beside them, in a built tree (build/asan unless ILVARAN_PRESET says
# otherwise). A test that races the wall clock fails here first.
#
#   scripts/stress.sh [label] [copies] [programs at once]   # screen 3 2 by default
#
# Prints each program that failed with the copies' outputs in
# build/<preset>/stress/, and the machine's load as it went; exits 1 when any
# failed. ILV_STRESS_BUSY sets the number of busy loops (one per core by
# default; 0 when something else keeps the cores busy already);
# ILV_STRESS_MATCH, a regular expression, keeps the programs whose names match;
# ILV_STRESS_UNTIL, a time `date -d` reads (e.g. 20:45), ends the run then:
# programs not started by then are listed as "skip", and those still running
# are stopped and listed as "cut". The quickest programs (by the build's own
# CTest timings) go first, so a run cut short has covered the most.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${ILVARAN_PRESET:-asan}
label=${1:-screen}
copies=${2:-3}
atonce=${3:-2}
build=build/$preset
[ -d "$build/bin" ] || { echo "no $build: build it first (scripts/test.sh)" >&2; exit 2; }
out=$build/stress
rm -rf "$out"
mkdir -p "$out"

match=${ILV_STRESS_MATCH:-}
mapfile -t names < <(ctest --test-dir "$build" -N -L "^${label}\$" ${match:+-R "$match"} \
  | sed -n 's/^ *Test *#[0-9]*: \(tst_[a-z0-9_]*\)$/\1/p')
[ ${#names[@]} -gt 0 ] || { echo "no tests labelled $label${match:+ matching $match}" >&2; exit 2; }
costs=$build/Testing/Temporary/CTestCostData.txt
if [ -f "$costs" ]; then
  mapfile -t names < <(printf '%s\n' "${names[@]}" \
    | awk 'NR == FNR { if (NF == 3) t[$1] = $3; next } { print (($1 in t) ? t[$1] : 0), $1 }' "$costs" - \
    | sort -n -s -k1,1 | cut -d' ' -f2)
fi
until=0
if [ -n "${ILV_STRESS_UNTIL:-}" ]; then
  until=$(date -d "$ILV_STRESS_UNTIL" +%s) || exit 2
fi

busy=()
stop_busy() { for p in "${busy[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap stop_busy EXIT
trap 'exit 130' INT TERM
loops=${ILV_STRESS_BUSY:-$(nproc)}
for _ in $(seq "$loops"); do
  (while :; do :; done) &
  busy+=($!)
done

export QT_QPA_PLATFORM=offscreen QT_ASSUME_STDERR_HAS_CONSOLE=1
export FONTCONFIG_FILE=$PWD/$build/fonts/fonts.conf
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# One program, its copies side by side; a line "ok NAME", "FAIL NAME", or
# past the end of the run "skip NAME" or "cut NAME", with its seconds and the
# machine's load.
run_one() {
  local name=$1 i pids=() failed=0 rc limit=900 begun=$SECONDS cut=0
  if [ "$until" -gt 0 ]; then
    limit=$((until - $(date +%s)))
    [ "$limit" -gt 0 ] || { echo "skip $name"; return 0; }
    [ "$limit" -lt 900 ] || limit=900
  fi
  for i in $(seq "$copies"); do
    # Killed 20 s after the end if still there: on TERM the test library
    # dumps every thread through a debugger first, which can take minutes.
    timeout -k 20 "$limit" "$build/bin/$name" > "$out/$name.$i.txt" 2>&1 &
    pids+=($!)
  done
  for i in "${!pids[@]}"; do
    rc=0
    wait "${pids[$i]}" || rc=$?
    [ $rc -eq 0 ] || failed=1
    [ $rc -eq 124 ] && [ "$until" -gt 0 ] && [ "$(date +%s)" -ge "$until" ] && cut=1
  done
  local how=ok
  if [ $cut -eq 1 ]; then
    how=cut
  elif [ $failed -eq 1 ]; then
    how=FAIL
  fi
  echo "$how $name $((SECONDS - begun)) s $(cut -d' ' -f1 /proc/loadavg)"
  [ $how = ok ] && rm -f "$out/$name".*.txt
  return 0
}
export -f run_one
export build out copies until

echo "${#names[@]} programs labelled $label, $copies copies each, $atonce at once, $loops busy loops; load $(cut -d' ' -f1-3 /proc/loadavg)"
start=$SECONDS
printf '%s\n' "${names[@]}" | xargs -P "$atonce" -I{} bash -c 'run_one {}' | tee "$out/summary.txt"
echo "$((SECONDS - start)) s; $(grep -c '^ok' "$out/summary.txt") ok, $(grep -c '^FAIL' "$out/summary.txt") failed," \
  "$(grep -c '^cut\|^skip' "$out/summary.txt") not finished; load $(cut -d' ' -f1-3 /proc/loadavg)"
! grep -q '^FAIL' "$out/summary.txt"
