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
tool="${CLANG_FORMAT:-clang-format}"
command -v "$tool" >/dev/null || { echo "check_format: $tool not found (apt-get install clang-format)" >&2; exit 2; }
if (($# > 0)); then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi
if ((fix)); then
  printf '%s\0' "${files[@]}" | xargs -0 -r "$tool" --style=file -i
  exit 0
fi
bad=0
for f in "${files[@]}"; do
  if ! "$tool" --style=file --dry-run --Werror "$f" >/dev/null 2>&1; then
    echo "$f"
    bad=$((bad + 1))
  fi
done
if ((bad)); then
  echo "check_format: $bad of ${#files[@]} files differ from .clang-format (scripts/check_format.sh --fix rewrites them)" >&2
  exit 1
fi
echo "check_format: ${#files[@]} files follow .clang-format"
