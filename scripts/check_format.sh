#!/usr/bin/env bash
# Checks that the C++ sources follow .clang-format; lists the files that do
# not and exits non-zero. With --fix, rewrites them in place instead.
# Usage: scripts/check_format.sh [--fix] [file...]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
fix=0
if [[ "${1:-}" == "--fix" ]]; then
  fix=1
  shift
fi
tool="${CLANG_FORMAT:-clang-format-14}"
command -v "$tool" >/dev/null || { echo "check_format: $tool not found (apt-get install clang-format-14)" >&2; exit 2; }
if (($# > 0)); then
  # Only C++ sources: clang-format would rewrite anything else it is given.
  files=()
  for f in "$@"; do
    [[ "$f" == *.cpp || "$f" == *.h ]] && files+=("$f")
  done
elif git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find app bench fuzz launcher macos standin tests -name '*.cpp' -o -name '*.h' 2>/dev/null | sort)
fi
if ((fix)); then
  # Qt Test data functions keep their hand-laid tables.
  printf '%s\0' "${files[@]}" | { grep -z '^tests/.*\.cpp$' || true; } | xargs -0 -r python3 scripts/fence_data_tables.py
  printf '%s\0' "${files[@]}" | xargs -0 -r "$tool" --style=file -i
  exit 0
fi
# The files in parallel, a batch per call; prints those that differ.
mapfile -t differ < <(printf '%s\0' "${files[@]}" | xargs -0 -r -n 16 -P "$(nproc)" sh -c '
  tool=$1; shift
  for f; do "$tool" --style=file --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' _ "$tool" | sort)
bad=${#differ[@]}
((bad)) && printf '%s\n' "${differ[@]}"
if ((bad)); then
  echo "check_format: $bad of ${#files[@]} files differ from .clang-format (scripts/check_format.sh --fix rewrites them)" >&2
  exit 1
fi
echo "check_format: ${#files[@]} files follow .clang-format"
