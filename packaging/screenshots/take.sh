#!/usr/bin/env bash
# Takes the AppStream screenshots from the running program: a copy of the
# build's Lensora showing "Virtual Camera 1" on a private Xvfb whose screen is
# as large as the windows, photographed by GStreamer's ximagesrc. Writes main-window.png and settings.png beside this
# script; run it again when the windows change, and commit the pictures.
# Usage: packaging/screenshots/take.sh [build folder, default build]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
work=$(mktemp -d)
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  stop_x
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# shellcheck source=../../tests/support/private_x.sh
source "$here/../../tests/support/private_x.sh"

cp "$build/Lensora" "$work/Lensora"
echo 'http://127.0.0.1:9/update.php' >"$work/update-endpoint.txt"
export GST_PLUGIN_PATH="$build/testcams"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

camera='1=Virtual Camera 1&2=Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 640X480, 16 bits&11=1'

# shoot <name> <screen> <window rows> [profile text] [xdotool commands run
# on the focused window once it shows]
shoot() {
  local name=$1 screen=$2 rows=$3 profile=${4:-} keys=${5:-}
  rm -f "$work/Lensora.ini" "$work/$name.png"
  [ -z "$profile" ] || printf "$profile" >"$work/Lensora.ini"
  start_x "${screen}x24"
  DISPLAY=":$display_number" "$work/Lensora" "-parameters=$camera&$rows" >"$work/stdout.log" 2>"$work/stderr.log" &
  app_pid=$!
  local window=
  for _ in $(seq 1 100); do
    window=$(DISPLAY=":$display_number" xdotool search --onlyvisible --name '^Lensora' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window for $name: $(cat "$work/stderr.log")"
  # shellcheck disable=SC2086 # the commands are words for xdotool
  [ -z "$keys" ] || DISPLAY=":$display_number" xdotool windowfocus --sync "$window" $keys
  sleep 2   # the live view running, the windows painted
  gst-launch-1.0 -q ximagesrc display-name=":$display_number" use-damage=false show-pointer=false num-buffers=1 ! videoconvert ! \
    pngenc ! filesink location="$work/$name.png" || fail "ximagesrc could not take $name"
  # Nothing of this run is kept but the picture.
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=
  stop_x
  [ -s "$work/$name.png" ] || fail "no $name.png"
  cp "$work/$name.png" "$here/$name.png"
  echo "$here/$name.png"
}

# The picture fitted to the window (scale 0), the window filling the screen,
# the menu open.
shoot main-window 800x600 '3=0&5=0&6=0&7=800&8=600&9=0&10=0' '' 'mousemove 20 8 click 1'
# The settings grid (F3) beside a smaller main window.
shoot settings 1040x480 '3=0&5=0&6=0&7=420&8=330&9=0&10=0' \
  '[TApplication.FormSettings]\r\nFormSettings_Left=420\r\nFormSettings_Top=0\r\nFormSettings_Width=620\r\nFormSettings_Height=480\r\n' \
  'key F3'
