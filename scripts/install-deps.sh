#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Lensora need.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
  build-essential cmake ninja-build pkg-config \
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev \
  libgtest-dev libgmock-dev googletest libbenchmark-dev \
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev \
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-tools \
  gstreamer1.0-plugins-ugly gstreamer1.0-libav \
  gstreamer1.0-plugins-base-apps gstreamer1.0-x \
  libcurl4-openssl-dev libjpeg62-turbo-dev libturbojpeg0-dev libpng-dev zlib1g-dev libyuv-dev \
  xvfb xauth xdotool x11-utils x11-xkb-utils openbox fonts-dejavu-core \
  clang libclang-rt-14-dev dpkg-dev fakeroot file desktop-file-utils man-db gdb \
  pipewire wireplumber gstreamer1.0-pipewire dbus-daemon \
  weston xwayland qt6-wayland
