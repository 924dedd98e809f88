#!/usr/bin/env bash
# Runs the reply fuzzer for a while (default 10 minutes; give seconds, or 0
# for no limit). New inputs are kept in fuzz/corpus/found, beside the seeds;
# a crash, hang or sanitizer report leaves its input in fuzz/crashes/.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
seconds="${1:-600}"
shift || true
fuzzer="$("$here/build.sh")"
# Memory stays flat only with these sanitizer settings. Each input runs
# every decoder on the reply and on each value one level inside it, and the
# lenient text rule writes a nested value out whole, so an input allocates
# and frees many large texts: ASan's default quarantine (256 MB of freed
# blocks, more with their chunks and shadow) fills and stays full. And ASan
# keeps every distinct allocation stack for good; the recursive decoders give
# new ones for as long as coverage grows. So: a 64 MB quarantine (still the
# frees of thousands of inputs) and one-frame allocation stacks. A report
# still shows the faulting stack in full; for the allocation and free stacks,
# run the saved input again with ASAN_OPTIONS= (fuzz_replies <file>).
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=64:malloc_context_size=1:detect_leaks=1}"
mkdir -p "$here/corpus/found" "$here/crashes"
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=256 -max_len=16384 \
  -dict="$here/replies.dict" -artifact_prefix="$here/crashes/" -print_final_stats=1 "$@" \
  "$here/corpus/found" "$here/corpus/seed"
