#!/usr/bin/env bash
# Runs the reply fuzzer for a while (default 10 minutes; give seconds, or 0
# for no limit). New inputs are kept in fuzz/corpus/found, beside the seeds;
# a crash, hang or sanitizer report leaves its input in fuzz/crashes/.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
seconds="${1:-600}"
shift || true
fuzzer="$("$here/build.sh")"
mkdir -p "$here/corpus/found" "$here/crashes"
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
  -dict="$here/replies.dict" -artifact_prefix="$here/crashes/" -print_final_stats=1 "$@" \
  "$here/corpus/found" "$here/corpus/seed"
