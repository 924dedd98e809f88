#!/usr/bin/env bash
# A bounded run of the reply fuzzer (every record decoder under ASan and
# UBSan): builds it into the build tree and runs it for about a minute.
# Usage: e2e_fuzz.sh <bin-dir> <screenshots-dir>
set -euo pipefail
bin="$(cd "$1" && pwd)"
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$bin/../fuzz"
mkdir -p "$work"
fuzzer="$("$src/fuzz/build.sh" "$work/build")"
rm -rf "$work/corpus" && mkdir -p "$work/corpus" "$work/crashes"
# The fuzzer's own sanitizer settings, not the ones of the surrounding test run.
# The quarantine is bounded so memory stays flat (see fuzz/run.sh).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:quarantine_size_mb=64:malloc_context_size=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$fuzzer" -max_total_time="${ILV_FUZZ_SECONDS:-60}" -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=256 -max_len=16384 \
  -dict="$src/fuzz/replies.dict" -artifact_prefix="$work/crashes/" -print_final_stats=1 "$work/corpus" "$src/fuzz/corpus/seed"
echo "fuzz: no crash, hang or sanitizer report"
