#!/usr/bin/env bash
# Sets up, builds the client against the local stand-in service, starts the
# stand-in in the background and the client in front; stops the stand-in when
# the client ends.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
port=${ILVARAN_STANDIN_PORT:-8765}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DILVARAN_BUILD_TESTS=OFF \
  "-DILVARAN_API_BASE=http://127.0.0.1:${port}/api" "${launcher[@]}" >/dev/null
cmake --build build/run -j "$(nproc)"
build/run/bin/ilvaran_standin --port "$port" &
standin=$!
trap 'kill "$standin" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  (echo > "/dev/tcp/127.0.0.1/${port}") 2>/dev/null && break
  sleep 0.1
done
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec_cmd=(xvfb-run -a build/run/bin/ilvaran_app)
else
  exec_cmd=(build/run/bin/ilvaran_app)
fi
"${exec_cmd[@]}"
