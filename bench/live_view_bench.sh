#!/usr/bin/env bash
# Live-view benchmark: CPU time per camera frame of Lensora showing "Virtual
# Camera 1" at YUY2 1280x720 (10 fps) and MJPEG 1920x1080 (30 fps), at several
# scales and minimized, against two references with the same source: the bare
# pipeline with decoder and conversion ending in ximagesink (the full size),
# and the source alone into fakesink (nothing decoded: the floor no viewer can
# go below). All under one Xvfb with openbox (minimizing needs a window
# manager). A benchmark, not a test: the figures depend on the machine and its
# load.
#
#   bash bench/live_view_bench.sh [build-dir]        (default: build-bench)
#
# The build dir is configured in Release with the painted-frame counter of
# video/VideoWindow.cpp compiled in, and Lensora and the virtual cameras are
# built there. Each run streams, waits for its first frame plus a warm-up, then
# reads the process's CPU time (the sum of its threads' run time) and the X
# server's at two moments a fixed stretch apart, and counts the camera frames
# in between from the per-frame lines every side prints (Lensora's benchmark
# build prints each frame it receives and each it paints). All cases are
# interleaved, the order reversed every other round; the script prints each
# round's figures, the medians and the ratios to both references.
#
# The minimized cases and the source alone cost a tenth of a millisecond per
# frame, where one hiccup of the machine weighs a lot: they are measured three
# times as long.
#
# Knobs: LIVE_VIEW_RUNS (rounds, default 3), LIVE_VIEW_SECONDS (measured
# stretch, default 5), LIVE_VIEW_WARMUP (seconds after the first frame,
# default 1), LIVE_VIEW_CASES (which cases, default all: YUY2-100 YUY2-min
# YUY2-bare YUY2-source MJPEG-100 MJPEG-50 MJPEG-25 MJPEG-min MJPEG-bare
# MJPEG-source).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${1:-$repo/build-bench}")
runs=${LIVE_VIEW_RUNS:-3}
stretch_s=${LIVE_VIEW_SECONDS:-5}
floor_stretch_s=$((3 * stretch_s))   # the minimized cases and the source alone
warmup_s=${LIVE_VIEW_WARMUP:-1}
read -r -a cases <<<"${LIVE_VIEW_CASES:-YUY2-100 YUY2-min YUY2-bare YUY2-source MJPEG-100 MJPEG-50 MJPEG-25 MJPEG-min MJPEG-bare MJPEG-source}"

die() { echo "live_view_bench: $*" >&2; exit 1; }
for tool in cmake ninja cc pkg-config Xvfb xdotool openbox awk; do
  command -v "$tool" >/dev/null || die "$tool is missing: run scripts/install-deps.sh --all"
done

# shellcheck source=bench/bench_support.sh
. "$repo/bench/bench_support.sh"
bench_build "$build"
bench_start_display

# --- measuring ---------------------------------------------------------------------
results="$work/results.txt"   # case side frames seconds cpu_s xvfb_s

# Minimizes Lensora's window and waits until the window manager has.
minimize() {
  local window=
  for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --name '^Lensora' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.05
  done
  [ -n "$window" ] || die "no Lensora window to minimize"
  xdotool windowminimize --sync "$window"
}

# measure <case> <side> <log> <stop> [minimize]: the stretch of the running app_pid.
measure() {
  local case_name=$1 side=$2 log=$3 how=$4 ta tb c1 x1 c2 x2
  wait_for_first_frame "$log" || return 1
  if [ "${5:-}" = minimize ]; then minimize; fi
  sleep "$warmup_s"
  ta=$EPOCHREALTIME; c1=$(cpu_ns "$app_pid"); x1=$(cpu_ns "$xvfb_pid"); tb=$EPOCHREALTIME
  local t1="$ta $tb"
  case "$case_name" in *-min|*-source) sleep "$floor_stretch_s" ;; *) sleep "$stretch_s" ;; esac
  ta=$EPOCHREALTIME; c2=$(cpu_ns "$app_pid"); x2=$(cpu_ns "$xvfb_pid"); tb=$EPOCHREALTIME
  alive "$log" "during the measured stretch" || return 1
  stop_run "$how"
  awk -v t1="$t1" -v t2="$ta $tb" -v c="$((c2 - c1))" -v x="$((x2 - x1))" \
      -v case_name="$case_name" -v side="$side" '
    BEGIN { split(t1, a, " "); split(t2, b, " "); from = (a[1] + a[2]) / 2; to = (b[1] + b[2]) / 2 }
    / frame [0-9]+ (received|shown) at / { if ($NF > from && $NF <= to) frames++ }
    / frame [0-9]+ painted at / { if ($NF > from && $NF <= to) painted++ }
    END { printf "%s %s %d %.3f %.4f %.4f %d\n", case_name, side, frames, to - from, c / 1e9, x / 1e9, painted }
  ' "$log" | tee -a "$results" | awk '{
    printf "  %-13s %4d frames in %.2f s (%5.1f fps, %4d painted)  %.3f ms CPU/frame, %.3f ms with Xvfb\n",
      $1, $3, $4, $3 / $4, $7, $3 ? 1000 * $5 / $3 : 0, $3 ? 1000 * ($5 + $6) / $3 : 0 }'
}

run_lensora() {   # run_lensora <case> <format text> <width> <height> <scale> [minimize]
  local log="$work/lensora.log" w h scale=$5 how=f10
  w=$(( $3 * scale / 100 + 2 )); h=$(( $4 * scale / 100 + 40 ))   # picture at 1,1 under the menu bar
  rm -f "$work/Lensora.ini" "$log"
  "$work/Lensora" "-parameters=1=Virtual Camera 1&2=$2&3=$scale&7=$w&8=$h&9=0&10=0&11=1&12=0" \
    >/dev/null 2>"$log" &
  app_pid=$!
  [ "${6:-}" = minimize ] && how=term   # a minimized window takes no key
  measure "$1" lensora "$log" "$how" "${6:-}"
}

run_pipeline() {   # run_pipeline <case> <side> <source caps> <rest of the pipeline>
  local log="$work/bare.log"
  rm -f "$log"
  "$bare" "lensoratestcamsrc device=0 ! capsfilter caps=\"$3\" ! $4" >/dev/null 2>"$log" &
  app_pid=$!
  measure "$1" "$2" "$log" term
}

yuy2_text="Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 1280X720, 16 bits"
yuy2_caps="video/x-raw,format=YUY2,width=1280,height=720,framerate=10/1"
mjpeg_text="Major Type: Video - Sub Type: MJPG Format: VideoInfo MJPG 1920X1080, 24 bits"
mjpeg_caps="image/jpeg,width=1920,height=1080,framerate=30/1"
to_window="videoconvert ! video/x-raw,format=BGRx ! ximagesink name=sink sync=false"

run_case() {   # run_case <case>
  case "$1" in
    YUY2-100)     run_lensora "$1" "$yuy2_text" 1280 720 100 ;;
    YUY2-min)     run_lensora "$1" "$yuy2_text" 1280 720 100 minimize ;;
    YUY2-bare)    run_pipeline "$1" bare "$yuy2_caps" "$to_window" ;;
    YUY2-source)  run_pipeline "$1" source "$yuy2_caps" "fakesink name=sink sync=false" ;;
    MJPEG-100)    run_lensora "$1" "$mjpeg_text" 1920 1080 100 ;;
    MJPEG-50)     run_lensora "$1" "$mjpeg_text" 1920 1080 50 ;;
    MJPEG-25)     run_lensora "$1" "$mjpeg_text" 1920 1080 25 ;;
    MJPEG-min)    run_lensora "$1" "$mjpeg_text" 1920 1080 100 minimize ;;
    MJPEG-bare)   run_pipeline "$1" bare "$mjpeg_caps" "jpegdec ! $to_window" ;;
    MJPEG-source) run_pipeline "$1" source "$mjpeg_caps" "fakesink name=sink sync=false" ;;
    *) die "unknown case $1" ;;
  esac
}

echo "Live view against the bare pipeline and the source alone: $runs rounds, ${stretch_s} s measured (${floor_stretch_s} s minimized and for the source alone) after ${warmup_s} s of streaming"
echo "YUY2 = YUY2 1280x720 at 10 fps; MJPEG = MJPEG 1920x1080 at 30 fps; -N = Lensora at scale N%, -min = minimized,"
echo "-bare = the pipeline decoding and converting into ximagesink at full size, -source = the source into fakesink"
# A run that ends by itself is reported and tried once more.
run_case_again_once() { run_case "$1" || run_case "$1" || die "$1 ended early twice"; }
bench_rounds "$runs" run_case_again_once "${cases[@]}"

# --- medians -----------------------------------------------------------------------
per_frame() {   # per_frame <case> <with Xvfb: 0|1>: median ms per camera frame
  awk -v c="$1" -v x="$2" '$1 == c && $3 > 0 { print 1000 * ($5 + x * $6) / $3 }' "$results" | median
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || b == "" || b == 0) print "-"; else printf "%.2fx", a / b }'; }
echo
printf '%-13s %12s %12s   %-9s %-9s   %s\n' "" "ms/frame" "+Xvfb" "/bare" "/source" "target"
for case_name in "${cases[@]}"; do
  format=${case_name%%-*}
  own=$(per_frame "$case_name" 0); with_x=$(per_frame "$case_name" 1)
  bare_x=$(per_frame "$format-bare" 1); source_x=$(per_frame "$format-source" 1)
  case "$case_name" in
    MJPEG-100) target="at most 0.8x bare" ;;
    MJPEG-50)  target="at most 0.5x bare" ;;
    MJPEG-25)  target="at most 0.35x bare" ;;
    *-min)     target="at most 1.15x source" ;;
    YUY2-100)  target="at most 1.0x bare" ;;
    *)         target="" ;;
  esac
  printf '%-13s %12.3f %12.3f   %-9s %-9s   %s\n' "$case_name" "${own:-0}" "${with_x:-0}" \
    "$(ratio "$with_x" "$bare_x")" "$(ratio "$with_x" "$source_x")" "$target"
done
echo "(medians of $runs runs: CPU ms per camera frame of the process alone, and with the X server's CPU added;"
echo " the ratios use the figures with the X server)"
