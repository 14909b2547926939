#!/usr/bin/env bash
# What the Camera Controls window costs the live view: Lensora streams the
# emulated webcam (tests/v4l2emu, MJPEG 1280x720 at 30 fps) under one Xvfb
# with openbox, and its CPU time is read over a fixed stretch with the window
# closed, open, and open while another program moves the brightness 20 times
# a second (the window follows). Cases interleave, the order reversed every
# other round; prints each reading, the medians in ms of CPU per camera frame
# and the ratios to the closed case. Then the slider-to-camera time
# (bench/camera_controls_latency). A benchmark, not a test: the figures
# depend on the machine and its load, and the emulator's poll adds a cost of
# its own to every case (its README says why).
#
#   bash bench/camera_controls_bench.sh [build-dir]      (default: build)
#
# The build dir needs the tests (the emulator) and the benchmarks built.
# Knobs: CONTROLS_BENCH_RUNS (rounds, default 3), CONTROLS_BENCH_SECONDS
# (stretch, default 5).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${1:-$repo/build}")
runs=${CONTROLS_BENCH_RUNS:-3}
stretch_s=${CONTROLS_BENCH_SECONDS:-5}
fps=30

die() { echo "camera_controls_bench: $*" >&2; exit 1; }
emu=$build/tests/v4l2emu/v4l2emu
for file in "$emu" "$build/Lensora" "$build/bench/camera_controls_latency"; do
  [ -x "$file" ] || die "$file is missing: cmake --build $build"
done
for tool in Xvfb xdotool openbox v4l2-ctl; do
  command -v "$tool" >/dev/null || die "$tool is missing: run scripts/install-deps.sh --all"
done
export GST_PLUGIN_PATH=$build/testcams

# shellcheck source=tests/support/private_x.sh
. "$repo/tests/support/private_x.sh"
fail() { die "$@"; }
work=$(mktemp -d)
app_pid=
emu_pid=
mover_pid=
cleanup() {
  local pid
  for pid in "$mover_pid" "$app_pid" "$emu_pid" "${wm_pid:-}"; do
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  done
  stop_x
  rm -rf "$work"
}
trap cleanup EXIT
start_x 1920x1080x24
export DISPLAY=":$display_number"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM
start_openbox

# The emulator serves; Lensora and v4l2-ctl join it as its clients.
"$emu" --wait "$work/testbed" 2>"$work/emu.log" &
emu_pid=$!
for _ in $(seq 1 100); do [ -s "$work/testbed" ] && break; sleep 0.05; done
[ -s "$work/testbed" ] || die "the emulator did not start: $(cat "$work/emu.log")"
# env execs the command: a background client's $! is the command's own pid.
client=(env UMOCKDEV_DIR="$(cat "$work/testbed")"
        LD_PRELOAD="$build/tests/v4l2emu/v4l2emu-dup.so:libumockdev-preload.so.0")

cpu_ns() {   # the run time of every thread of process $1 now alive
  local total=0 file ns _
  for file in /proc/"$1"/task/*/schedstat; do
    if read -r ns _ 2>/dev/null <"$file"; then total=$((total + ns)); fi
  done
  echo "$total"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
window_named() {   # the id of the first visible window whose title starts with $1
  local id=
  for _ in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --name "^$1" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}

cp "$build/Lensora" "$work/Lensora"
printf 'http://127.0.0.1:9/update.php' >"$work/update-endpoint.txt"
"${client[@]}" "$work/Lensora" '-parameters=1=Emulated USB Webcam&2=Major Type: Video - Sub Type: MJPG Format: VideoInfo MJPG 1280X720, 24 bits&11=1' \
  >"$work/lensora.log" 2>&1 &
app_pid=$!
main_window=$(window_named Lensora) || die "no Lensora window: $(tail -n 3 "$work/lensora.log")"
sleep 2   # the stream settles

results=$work/results.txt
measure() {   # measure <case>: the CPU of one stretch in that state
  local case_name=$1 controls before after
  controls=$(xdotool search --onlyvisible --name '^Camera Controls' 2>/dev/null | head -n 1 || true)
  if [ "$case_name" = closed ]; then
    # Esc closes it as a user would (xdotool's windowclose would destroy it behind Qt's back).
    if [ -n "$controls" ]; then
      xdotool windowactivate --sync "$controls" key Escape
      for _ in $(seq 1 100); do
        xdotool search --onlyvisible --name '^Camera Controls' >/dev/null 2>&1 || break
        sleep 0.05
      done
    fi
  elif [ -z "$controls" ]; then
    xdotool windowactivate --sync "$main_window" key F8
    window_named 'Camera Controls' >/dev/null || die "F8 showed no Camera Controls window"
  fi
  if [ "$case_name" = following ]; then
    "${client[@]}" bash -c 'while :; do v4l2-ctl -d /dev/video0 --set-ctrl=brightness=20; sleep 0.05;
                         v4l2-ctl -d /dev/video0 --set-ctrl=brightness=0; sleep 0.05; done' >/dev/null 2>&1 &
    mover_pid=$!
  fi
  sleep 1
  before=$(cpu_ns "$app_pid")
  sleep "$stretch_s"
  after=$(cpu_ns "$app_pid")
  if [ -n "$mover_pid" ]; then kill "$mover_pid" 2>/dev/null || true; wait "$mover_pid" 2>/dev/null || true; mover_pid=; fi
  awk -v c="$case_name" -v ns=$((after - before)) -v s="$stretch_s" -v fps=$fps \
    'BEGIN { printf "%s %.3f\n", c, ns / 1e6 / (s * fps) }' | tee -a "$results"
}

cases=(closed open following)
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
for round in $(seq 1 "$runs"); do
  order=("${cases[@]}")
  [ $((round % 2)) = 0 ] && order=(following open closed)
  for case_name in "${order[@]}"; do measure "$case_name"; done
done
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
closed=$(awk '$1 == "closed" { print $2 }' "$results" | median)
for case_name in "${cases[@]}"; do
  value=$(awk -v c="$case_name" '$1 == c { print $2 }' "$results" | median)
  awk -v c="$case_name" -v v="$value" -v base="$closed" \
    'BEGIN { printf "median %-10s %.3f ms CPU per frame, %.2f x closed\n", c, v, v / base }'
done
# F10: a clean end lets go of the camera at once (a killed client's handle
# is released only when the emulator notices the closed socket).
xdotool windowactivate --sync "$main_window" key F10 2>/dev/null || kill "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=
sleep 0.5

"${client[@]}" "$build/bench/camera_controls_latency"
