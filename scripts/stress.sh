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
# default; 0 when something else keeps the cores busy already).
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

mapfile -t names < <(ctest --test-dir "$build" -N -L "^${label}\$" | sed -n 's/^ *Test *#[0-9]*: \(tst_[a-z0-9_]*\)$/\1/p')
[ ${#names[@]} -gt 0 ] || { echo "no tests labelled $label" >&2; exit 2; }

busy=()
stop_busy() { for p in "${busy[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap stop_busy EXIT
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

# One program, its copies side by side; a line "ok NAME" or "FAIL NAME".
run_one() {
  local name=$1 i pids=() failed=0
  for i in $(seq "$copies"); do
    timeout 900 "$build/bin/$name" > "$out/$name.$i.txt" 2>&1 &
    pids+=($!)
  done
  for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || failed=1
  done
  if [ $failed -eq 0 ]; then
    echo "ok $name $(cut -d' ' -f1 /proc/loadavg)"
    rm -f "$out/$name".*.txt
  else
    echo "FAIL $name $(cut -d' ' -f1 /proc/loadavg)"
  fi
}
export -f run_one
export build out copies

echo "${#names[@]} programs labelled $label, $copies copies each, $atonce at once, $loops busy loops; load $(cut -d' ' -f1-3 /proc/loadavg)"
start=$SECONDS
printf '%s\n' "${names[@]}" | xargs -P "$atonce" -I{} bash -c 'run_one {}' | tee "$out/summary.txt"
echo "$((SECONDS - start)) s; load $(cut -d' ' -f1-3 /proc/loadavg)"
! grep -q '^FAIL' "$out/summary.txt"
