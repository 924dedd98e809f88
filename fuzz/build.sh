#!/usr/bin/env bash
# Builds the reply fuzzer with clang and libFuzzer into <build-dir>
# (default: build/fuzz) and prints the fuzzer's path.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
out="${1:-$here/../build/fuzz}"
cxx="${ILV_FUZZ_CXX:-$(command -v clang++-14 || command -v clang++)}"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$here" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" "${launcher[@]}" >"$out.configure.log" 2>&1 \
  || { cat "$out.configure.log" >&2; exit 1; }
cmake --build "$out" -j "${ILV_FUZZ_JOBS:-4}" >&2
echo "$out/fuzz_replies"
