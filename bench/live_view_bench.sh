#!/usr/bin/env bash
# Live-view benchmark: CPU time per displayed frame of Lensora showing "Virtual
# Camera 1", against the bare pipeline with the same source, decoder and
# conversion ending in ximagesink, at YUY2 1280x720 (10 fps) and MJPEG
# 1920x1080 (30 fps), all under one Xvfb. A benchmark, not a test: the figures
# depend on the machine and its load.
#
#   bash bench/live_view_bench.sh [build-dir]        (default: build-bench)
#
# The build dir is configured in Release with the painted-frame counter of
# video/VideoWindow.cpp compiled in, and Lensora and the virtual cameras are
# built there. Each run streams, waits for its first frame plus a warm-up, then
# reads the process's CPU time (the sum of its threads' run time) and the X
# server's at two moments a fixed stretch apart, and counts the frames shown
# in between from the per-frame lines both sides print. The two sides and both
# formats are interleaved, the order alternating by round; the script prints
# medians and the ratio Lensora / bare.
#
# Knobs: LIVE_VIEW_RUNS (rounds, default 5), LIVE_VIEW_SECONDS (measured
# stretch, default 5), LIVE_VIEW_WARMUP (seconds after the first frame,
# default 1), LIVE_VIEW_SCALE (Lensora's scale percent, default 100: the
# picture at its own size, as ximagesink shows it).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${1:-$repo/build-bench}")
runs=${LIVE_VIEW_RUNS:-5}
stretch_s=${LIVE_VIEW_SECONDS:-5}
warmup_s=${LIVE_VIEW_WARMUP:-1}
scale=${LIVE_VIEW_SCALE:-100}

die() { echo "live_view_bench: $*" >&2; exit 1; }
for tool in cmake ninja cc pkg-config Xvfb xdotool awk; do
  command -v "$tool" >/dev/null || die "$tool is missing: run scripts/install-deps.sh"
done

# --- build -------------------------------------------------------------------
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DLENSORA_BUILD_TESTS=OFF -DLENSORA_BUILD_BENCH=OFF \
    -DLENSORA_BENCH_FRAME_COUNTER=ON >/dev/null
fi
if ! build_log=$(cmake --build "$build" --target Lensora gstlensoratestcams 2>&1); then
  printf '%s\n' "$build_log" | grep -E -A3 'error|FAILED' | head -n 20 >&2
  die "the build in $build failed"
fi
grep -q 'lensora-bench: frame' "$build/Lensora" ||
  die "$build/Lensora has no frame counter: configure it with -DCMAKE_BUILD_TYPE=Release -DLENSORA_BENCH_FRAME_COUNTER=ON"
grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt" ||
  echo "live_view_bench: warning: $build is not a Release build" >&2
bare="$build/live_view_bare"
if [ ! -x "$bare" ] || [ "$repo/bench/live_view_bare.c" -nt "$bare" ]; then
  # shellcheck disable=SC2046
  cc -O2 -Wall -Wextra "$repo/bench/live_view_bare.c" -o "$bare" \
    $(pkg-config --cflags --libs gstreamer-1.0) || die "live_view_bare did not build"
fi
export GST_PLUGIN_PATH="$build/testcams"

# --- one X server for every run --------------------------------------------------
work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 2560x1440x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 20 -u "$displayfd" display_number || die "Xvfb did not start"
export DISPLAY=":$display_number"
unset QT_QPA_PLATFORM

# The program keeps its profile beside the executable, and the update check
# at start-up must fail at once instead of waiting for the network.
cp "$build/Lensora" "$work/Lensora"
printf 'http://127.0.0.1:9/update.php' >"$work/update-endpoint.txt"

# --- measuring ---------------------------------------------------------------------
# CPU time of a process in ns: the run time of its threads now alive. Steady
# streaming starts and ends no threads, so two readings give the stretch's CPU.
cpu_ns() {
  local total=0 file ns _
  for file in /proc/"$1"/task/*/schedstat; do
    if read -r ns _ 2>/dev/null <"$file"; then total=$((total + ns)); fi
  done
  echo "$total"
}

# Fails (status 1) when the process ends early, saying how it ended.
wait_for_first_frame() {
  for _ in $(seq 1 400); do
    grep -q ' frame 1 ' "$1" 2>/dev/null && return 0
    alive "$1" "before its first frame" || return 1
    sleep 0.05
  done
  die "no frame within 20 s: $(tail -n 5 "$1")"
}

alive() {   # alive <log> <when>
  kill -0 "$app_pid" 2>/dev/null && return 0
  local status=0
  wait "$app_pid" || status=$?
  app_pid=
  echo "  the run ended $2 with status $status$([ "$status" -gt 128 ] && echo " (signal $((status - 128)))"): $(tail -n 2 "$1" | tr '\n' ' ')" >&2
  return 1
}

stop_run() {   # stop_run <how: f10|term>
  if [ "$1" = f10 ]; then
    local window
    window=$(xdotool search --onlyvisible --name '^Lensora' 2>/dev/null | head -n 1 || true)
    if [ -n "$window" ]; then
      xdotool windowfocus --sync "$window" key F10 2>/dev/null || true
    fi
  else
    kill -TERM "$app_pid" 2>/dev/null || true
  fi
  for _ in $(seq 1 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -KILL "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=
}

results="$work/results.txt"   # case side frames seconds cpu_s xvfb_s

# measure <case> <side> <log> <stop>: the stretch of the running app_pid.
measure() {
  local case_name=$1 side=$2 log=$3 how=$4 ta tb c1 x1 c2 x2
  wait_for_first_frame "$log" || return 1
  sleep "$warmup_s"
  ta=$EPOCHREALTIME; c1=$(cpu_ns "$app_pid"); x1=$(cpu_ns "$xvfb_pid"); tb=$EPOCHREALTIME
  local t1="$ta $tb"
  sleep "$stretch_s"
  ta=$EPOCHREALTIME; c2=$(cpu_ns "$app_pid"); x2=$(cpu_ns "$xvfb_pid"); tb=$EPOCHREALTIME
  alive "$log" "during the measured stretch" || return 1
  stop_run "$how"
  awk -v t1="$t1" -v t2="$ta $tb" -v c="$((c2 - c1))" -v x="$((x2 - x1))" \
      -v case_name="$case_name" -v side="$side" '
    BEGIN { split(t1, a, " "); split(t2, b, " "); from = (a[1] + a[2]) / 2; to = (b[1] + b[2]) / 2 }
    / frame [0-9]+ (painted|shown) at / { if ($NF > from && $NF <= to) frames++ }
    END { printf "%s %s %d %.3f %.4f %.4f\n", case_name, side, frames, to - from, c / 1e9, x / 1e9 }
  ' "$log" | tee -a "$results" | awk '{
    printf "  %-6s %-8s %4d frames in %.2f s (%5.1f fps)  %.2f ms CPU/frame, %.2f ms with Xvfb\n",
      $1, $2, $3, $4, $3 / $4, $3 ? 1000 * $5 / $3 : 0, $3 ? 1000 * ($5 + $6) / $3 : 0 }'
}

run_lensora() {   # run_lensora <case> <format text> <width> <height>
  local log="$work/lensora.log" w h
  w=$(( $3 * scale / 100 + 2 )); h=$(( $4 * scale / 100 + 40 ))   # picture at 1,1 under the menu bar
  rm -f "$work/Lensora.ini" "$log"
  "$work/Lensora" "-parameters=1=Virtual Camera 1&2=$2&3=$scale&7=$w&8=$h&9=0&10=0&11=1&12=0" \
    >/dev/null 2>"$log" &
  app_pid=$!
  measure "$1" lensora "$log" f10
}

run_bare() {   # run_bare <case> <caps> <decoder element or empty>
  local log="$work/bare.log" decoder=${3:+$3 ! }
  rm -f "$log"
  "$bare" "lensoratestcamsrc device=0 ! capsfilter caps=\"$2\" ! ${decoder}videoconvert ! video/x-raw,format=BGRx ! ximagesink name=sink sync=false" \
    >/dev/null 2>"$log" &
  app_pid=$!
  measure "$1" bare "$log" term
}

run_case() {   # run_case <case> <lensora first: 1|0>
  local order=(lensora bare)
  [ "$2" = 1 ] || order=(bare lensora)
  for side in "${order[@]}"; do
    # A run that ends by itself is reported and tried once more.
    run_side "$1" "$side" || run_side "$1" "$side" || die "$1 $side ended early twice"
  done
}

run_side() {   # run_side <case> <side>
  case "$1.$2" in
    YUY2.lensora)  run_lensora YUY2 "Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 1280X720, 16 bits" 1280 720 ;;
    YUY2.bare)     run_bare YUY2 "video/x-raw,format=YUY2,width=1280,height=720,framerate=10/1" "" ;;
    MJPEG.lensora) run_lensora MJPEG "Major Type: Video - Sub Type: MJPG Format: VideoInfo MJPG 1920X1080, 24 bits" 1920 1080 ;;
    MJPEG.bare)    run_bare MJPEG "image/jpeg,width=1920,height=1080,framerate=30/1" jpegdec ;;
  esac
}

echo "Live view against the bare pipeline: $runs rounds, ${stretch_s} s measured after ${warmup_s} s of streaming, Lensora at scale ${scale}%"
echo "YUY2 = YUY2 1280x720 at 10 fps; MJPEG = MJPEG 1920x1080 at 30 fps (jpegdec); both end in BGRx"
echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
started=$SECONDS
for round in $(seq 1 "$runs"); do
  echo "round $round"
  run_case YUY2 $((round % 2))
  run_case MJPEG $(((round + 1) % 2))
done
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg); measuring took $((SECONDS - started)) s"

# --- medians -----------------------------------------------------------------------
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
per_frame() {   # per_frame <case> <side> <with Xvfb: 0|1>: median ms per frame
  awk -v c="$1" -v s="$2" -v x="$3" '$1 == c && $2 == s && $3 > 0 { print 1000 * ($5 + x * $6) / $3 }' "$results" | median
}
echo
printf '%-6s  %-28s  %-28s  %s\n' "" "CPU ms/frame: Lensora" "bare (ximagesink)" "ratio"
for case_name in YUY2 MJPEG; do
  for with_x in 0 1; do
    lensora=$(per_frame "$case_name" lensora "$with_x")
    bare_ms=$(per_frame "$case_name" bare "$with_x")
    label=$([ "$with_x" = 1 ] && echo "+Xvfb" || echo "")
    awk -v c="$case_name$label" -v l="$lensora" -v b="$bare_ms" \
      'BEGIN { printf "%-11s %-23.3f  %-28.3f  %.2fx\n", c, l, b, l / b }'
  done
done
echo "(medians of $runs runs; the process's own CPU, and with the X server's CPU added; target: Lensora at most 1.0x)"
