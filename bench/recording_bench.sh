#!/usr/bin/env bash
# Recording benchmark: CPU time per camera frame of Lensora's live view of
# "Virtual Camera 1" alone and while it records (F7, here through -record=):
#   MJPEG-live  MJPEG 1920x1080 at 30 fps, live view only
#   MJPEG-rec   the same while recording (the JPEG frames stored as they come)
#   YUY2-live   YUY2 1280x720 at 10 fps, live view only
#   YUY2-rec    the same while recording to H.264 (x264)
#   YUY2-bare   a bare pipeline doing the same: the capture shown through
#               ximagesink and, through a tee, encoded with the same x264
#               settings into a Matroska file
# Targets: MJPEG-rec at most 1.1x MJPEG-live; YUY2-rec at most 1.1x YUY2-bare.
# Last, what the live view pays for the tee that its pipeline holds for
# recordings, per buffer (fakesrc into fakesink with and without it): too
# little to show in a per-frame figure of milliseconds.
# All under one Xvfb with openbox, the cases interleaved and their order
# reversed every other round. A benchmark, not a test: the figures depend on
# the machine and its load.
#
#   bash bench/recording_bench.sh [build-dir]        (default: build-release)
#
# The build dir is configured in Release with the painted-frame counter of
# video/VideoWindow.cpp, as bench/live_view_bench.sh does. Knobs:
# RECORDING_BENCH_RUNS (rounds, default 3), RECORDING_BENCH_SECONDS (measured
# stretch, default 5), RECORDING_BENCH_WARMUP (seconds after the first frame,
# default 2), RECORDING_BENCH_CASES (which cases, default all).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath -m "${1:-$repo/build-release}")
runs=${RECORDING_BENCH_RUNS:-3}
stretch_s=${RECORDING_BENCH_SECONDS:-5}
warmup_s=${RECORDING_BENCH_WARMUP:-2}

die() { echo "recording_bench: $*" >&2; exit 1; }
for tool in cmake ninja cc pkg-config Xvfb xdotool openbox awk gst-inspect-1.0; do
  command -v "$tool" >/dev/null || die "$tool is missing: run scripts/install-deps.sh --all"
done
gst-inspect-1.0 x264enc >/dev/null 2>&1 || die "x264enc is missing: run scripts/install-deps.sh --all"

# shellcheck source=bench/bench_support.sh
. "$repo/bench/bench_support.sh"
bench_build "$build"
bench_start_display

# --- measuring ---------------------------------------------------------------------
results="$work/results.txt"   # case frames seconds cpu_s

measure() {   # measure <case> <log> <stop>
  local case_name=$1 log=$2 how=$3 t1 t2 c1 c2
  wait_for_first_frame "$log" || die "$case_name ended before its first frame"
  sleep "$warmup_s"
  t1=$EPOCHREALTIME; c1=$(cpu_ns "$app_pid")
  sleep "$stretch_s"
  t2=$EPOCHREALTIME; c2=$(cpu_ns "$app_pid")
  kill -0 "$app_pid" 2>/dev/null || die "$case_name ended during the measured stretch: $(tail -n 3 "$log")"
  stop_run "$how"
  awk -v from="$t1" -v to="$t2" -v c="$((c2 - c1))" -v case_name="$case_name" '
    / frame [0-9]+ (painted|shown) at / { if ($NF > from && $NF <= to) frames++ }
    END { printf "%s %d %.3f %.4f\n", case_name, frames, to - from, c / 1e9 }
  ' "$log" | tee -a "$results" | awk '{
    printf "  %-11s %4d frames in %.2f s (%5.1f fps)  %.2f ms CPU/frame\n", $1, $2, $3, $2 / $3, $2 ? 1000 * $4 / $2 : 0 }'
}

mjpeg="Major Type: Video - Sub Type: MJPG Format: VideoInfo MJPG 1920X1080, 24 bits"
yuy2="Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 1280X720, 16 bits"
# Lensora's own settings for 1280x720 at 10 fps: about 0.1 bit per pixel and
# frame, a key frame every second.
x264="x264enc speed-preset=veryfast tune=zerolatency bitrate=921 key-int-max=10"

run_lensora() {   # run_lensora <case> <format text> <record: 0|1>
  local log="$work/lensora.log" record=()
  rm -f "$work/Lensora.ini" "$log" "$work"/rec_*
  [ "$3" = 1 ] && record=("-record=$((warmup_s + stretch_s + 30))")
  "$work/Lensora" "-parameters=1=Virtual Camera 1&2=$2&3=50&7=1000&8=600&9=0&10=0&11=1&12=0&19=$work/rec_*" \
    "${record[@]}" >/dev/null 2>"$log" &
  app_pid=$!
  measure "$1" "$log" f10
  if [ "$3" = 1 ]; then
    [ -n "$(find "$work" -maxdepth 1 -name 'rec_*.mkv' -size +1k)" ] || die "$1 wrote no recording"
  fi
}

run_bare() {   # run_bare <case> <pipeline>
  local log="$work/bare.log"
  rm -f "$log" "$work/bare.mkv"
  "$bare" "$2" >/dev/null 2>"$log" &
  app_pid=$!
  measure "$1" "$log" term
}

bare_recording="lensoratestcamsrc device=0 ! capsfilter caps=\"video/x-raw,format=YUY2,width=1280,height=720,framerate=10/1\" ! tee name=t \
t. ! queue max-size-buffers=8 leaky=downstream ! videoconvert ! video/x-raw,format={I420,NV12} ! $x264 ! matroskamux ! filesink location=$work/bare.mkv sync=false \
t. ! videoconvert ! video/x-raw,format=BGRx ! ximagesink name=sink sync=false"

run_case() {
  case "$1" in
    MJPEG-live) run_lensora "$1" "$mjpeg" 0 ;;
    MJPEG-rec) run_lensora "$1" "$mjpeg" 1 ;;
    YUY2-live) run_lensora "$1" "$yuy2" 0 ;;
    YUY2-rec) run_lensora "$1" "$yuy2" 1 ;;
    YUY2-bare) run_bare "$1" "$bare_recording" ;;
  esac
}

read -r -a cases <<<"${RECORDING_BENCH_CASES:-MJPEG-live MJPEG-rec YUY2-live YUY2-rec YUY2-bare}"
echo "Recording: $runs rounds, ${stretch_s} s measured after ${warmup_s} s of streaming; Lensora at scale 50%"
bench_rounds "$runs" run_case "${cases[@]}"

# --- medians -----------------------------------------------------------------------
per_frame() { awk -v c="$1" '$1 == c && $2 > 0 { print 1000 * $4 / $2 }' "$results" | median; }
echo
for case_name in "${cases[@]}"; do printf '%-11s %.3f ms CPU/frame (median)\n' "$case_name" "$(per_frame "$case_name")"; done
echo
ratio() {   # ratio <case> <reference case> <text> <note>: when both were measured
  awk -v a="$(per_frame "$1")" -v b="$(per_frame "$2")" -v text="$3" -v note="$4" \
    'BEGIN { if (a > 0 && b > 0) printf "%-36s %.2fx (%s)\n", text, a / b, note }'
}
ratio MJPEG-rec MJPEG-live "MJPEG recording / live view alone:" "target at most 1.1x"
ratio YUY2-rec YUY2-bare "YUY2 recording / bare pipeline:" "target at most 1.1x"
ratio YUY2-rec YUY2-live "YUY2 recording / live view alone:" "what encoding adds"

# --- the tee's own cost ------------------------------------------------------------
buffers=2000000
tee_us() {   # tee_us <element or empty>: microseconds per buffer
  local from=$EPOCHREALTIME
  gst-launch-1.0 -q fakesrc num-buffers=$buffers ! ${1:+$1 !} fakesink sync=false >/dev/null
  awk -v from="$from" -v to="$EPOCHREALTIME" -v n=$buffers 'BEGIN { print (to - from) * 1e6 / n }'
}
without=(); with=()
for _ in 1 2 3; do without+=("$(tee_us '')"); with+=("$(tee_us tee)"); done
awk -v a="$(printf '%s\n' "${with[@]}" | median)" -v b="$(printf '%s\n' "${without[@]}" | median)" \
  'BEGIN { printf "a tee with one pad costs %.2f us per buffer (%.2f against %.2f, medians of 3)\n", a - b, a, b }'
