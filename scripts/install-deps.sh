#!/usr/bin/env bash
# Installs the Debian packages Lensora needs, and only those that are missing:
# when every one is there, it does nothing (no apt-get update, no sudo).
#   install-deps.sh          building and running (scripts/run.sh)
#   install-deps.sh --all    those, and everything the tests, benchmarks,
#                            sanitizer and fuzz builds and the package checks
#                            need (scripts/test.sh, CI)
set -euo pipefail

# Building the program and the virtual cameras, and running both.
run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly
  libcurl4-openssl-dev libjpeg62-turbo-dev libturbojpeg0-dev libpng-dev zlib1g-dev libyuv-dev
  fonts-dejavu-core
)
# The rest: test frameworks, X and Wayland servers for the end-to-end cases,
# the sanitizer and fuzz toolchain, the package and metadata checkers, the
# emulated V4L2 camera (tests/v4l2emu) and a second program on it.
test_packages=(
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  gstreamer1.0-tools gstreamer1.0-libav gstreamer1.0-plugins-base-apps gstreamer1.0-x
  xvfb xauth xdotool x11-utils x11-xkb-utils openbox
  clang libclang-rt-14-dev dpkg-dev fakeroot file desktop-file-utils appstream lintian man-db gdb
  pipewire wireplumber gstreamer1.0-pipewire dbus-daemon
  weston xwayland qt6-wayland
  umockdev libumockdev-dev gir1.2-umockdev-1.0 v4l-utils
)

case "${1:-}" in
  "") wanted=("${run_packages[@]}") ;;
  --all) wanted=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [--all]" >&2; exit 2 ;;
esac

# dpkg-query reads the local package database only. A package it does not
# know at all makes it fail; that package is missing too.
installed=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${wanted[@]}" 2>/dev/null || true)
missing=()
for package in "${wanted[@]}"; do
  grep -qx "$package installed" <<<"$installed" || missing+=("$package")
done
[ "${#missing[@]}" = 0 ] && exit 0

echo "Installing ${#missing[@]} missing package(s): ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
SUDO=()
[ "$(id -u)" -eq 0 ] || SUDO=(sudo)
"${SUDO[@]}" apt-get update
"${SUDO[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
