#!/usr/bin/env bash
# Installs from Debian's packages whatever the build and the tests need.
set -euo pipefail
PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-svg-dev
  qcoro-qt6-dev libboost-json1.81-dev zlib1g-dev libgl-dev libxcb1-dev libxcb-xtest0-dev xvfb xauth dbus-daemon at-spi2-core fonts-dejavu-core
  clang-14 clang-format-14 libclang-rt-14-dev ccache curl)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null
