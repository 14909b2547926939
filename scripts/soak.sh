#!/usr/bin/env bash
# A soak of the real program: live view of "Virtual Camera 1" at YUY2 1280x720
# under a private Xvfb, with a buffered burst of 5 JPEG shots (F6, as a user
# presses it) every 10 seconds. Samples the resident memory every 10 seconds,
# then checks every shot file. Passes when the memory grows by less than
# 2 MiB after the first minute and every shot asked for is a complete file.
# The growth compares the highest sample of the last minute with the highest
# of the second: freed pictures come and go in the heap between samples, so a
# single sample may sit one picture lower than the level.
# Then a fault phase: the camera is chosen again and again (a profile naming
# the other camera loaded with F4, as a user does) and the view restarted
# (F2 F2) in between, sampling the open descriptors and the resident memory
# after each round. Passes when neither grows: at most 4 descriptors more at
# the end than after the first round, and at most 4 MiB more memory (highest
# of the last third against the highest of the first); the slopes of both
# (least squares over the phase) are printed.
#   scripts/soak.sh [seconds] [fault-seconds]   (default 600 and 180; a build in build/ is used)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-600}
fault_seconds=${2:-180}
interval=10
shots_per_burst=5

cmake --build build >/dev/null
work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1920x1080x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 20 -u "$displayfd" display_number || fail "Xvfb did not start"
export DISPLAY=":$display_number"
unset QT_QPA_PLATFORM
export GST_PLUGIN_PATH=$root/build/testcams

# A copy of its own, so that its profile stays in the work folder.
cp build/Lensora "$work/Lensora"
echo 'http://127.0.0.1:9/update.php' >"$work/update-endpoint.txt"
mkdir "$work/shots"
format='Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 1280X720, 16 bits'
# Auto start, camera frames (mode 0) as JPEG at quality 100 (a few ms each, so
# the millisecond stamps of a burst's writes differ), 5 shots 20 ms apart,
# buffered.
params="1=Virtual Camera 1&2=$format&11=1&13=100&14=1&15=0&18=HHNNSSZZZ&19=$work/shots/soak_*"
params+="&20=$shots_per_burst&21=20&22=1"
"$work/Lensora" "-parameters=$params" >"$work/stdout.log" 2>"$work/stderr.log" &
app_pid=$!

window=
for _ in $(seq 1 200); do
  window=$(xdotool search --onlyvisible --name '^Lensora' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  kill -0 "$app_pid" 2>/dev/null || fail "Lensora ended: $(cat "$work/stderr.log")"
  sleep 0.1
done
[ -n "$window" ] || fail "no Lensora window appeared"

rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status"; }

echo "Soak: $seconds s, a burst of $shots_per_burst every $interval s, Lensora pid $app_pid"
echo "time_s,rss_kib,files"
bursts=0
second_minute_max=0
last_minute_max=0
rss_min=
rss_max=0
start=$SECONDS
while [ $((SECONDS - start)) -lt "$seconds" ]; do
  kill -0 "$app_pid" 2>/dev/null || fail "Lensora ended during the soak: $(cat "$work/stderr.log")"
  xdotool windowfocus --sync "$window"
  xdotool key F6
  bursts=$((bursts + 1))
  sleep "$interval"
  elapsed=$((SECONDS - start))
  rss=$(rss_kib)
  files=$(find "$work/shots" -name 'soak_*.jpg' | wc -l)
  echo "$elapsed,$rss,$files"
  if [ "$elapsed" -ge 60 ] && [ "$elapsed" -lt 120 ] && [ "$rss" -gt "$second_minute_max" ]; then
    second_minute_max=$rss
  fi
  if [ "$elapsed" -ge $((seconds - 60)) ] && [ "$rss" -gt "$last_minute_max" ]; then last_minute_max=$rss; fi
  if [ "$elapsed" -ge 60 ]; then
    [ -z "$rss_min" ] || [ "$rss" -lt "$rss_min" ] && rss_min=$rss
    [ "$rss" -gt "$rss_max" ] && rss_max=$rss
  fi
done

# --- the fault phase --------------------------------------------------------------
# Two profiles, each naming one camera and starting it.
profile_settings='[TApplication.FormSettings]'
printf '%s\r\nParameterCount=26\r\nParameterItem2=Virtual Camera 1\r\nParameterItem3=%s\r\nParameterItem12=1\r\n' \
  "$profile_settings" "$format" >"$work/camera1.ini"
printf '%s\r\nParameterCount=26\r\nParameterItem2=Virtual Camera 2\r\nParameterItem3=%s\r\nParameterItem12=1\r\n' \
  "$profile_settings" 'Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 320X240, 16 bits' >"$work/camera2.ini"
fd_count() { find "/proc/$app_pid/fd" -mindepth 1 -maxdepth 1 | wc -l; }
# Loads `profile` through F4's file dialog.
load_profile() {
  local dialog= _
  xdotool windowfocus --sync "$window"
  xdotool key F4
  for _ in $(seq 1 100); do
    dialog=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | grep -vx "$window" | tail -n 1 || true)
    [ -n "$dialog" ] && break
    sleep 0.1
  done
  [ -n "$dialog" ] || fail "F4 showed no file dialog"
  xdotool windowfocus --sync "$dialog"
  xdotool type --delay 1 "$1"
  xdotool key Return
  for _ in $(seq 1 100); do
    xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | grep -qx "$dialog" || return 0
    sleep 0.1
  done
  fail "the file dialog did not close"
}
echo
echo "Fault phase: $fault_seconds s of camera choices (F4, a profile) and restarts (F2 F2)"
echo "time_s,fds,rss_kib"
samples="$work/faults.csv"
: >"$samples"
rounds=0
fault_start=$SECONDS
while [ $((SECONDS - fault_start)) -lt "$fault_seconds" ]; do
  kill -0 "$app_pid" 2>/dev/null || fail "Lensora ended during the fault phase: $(tail -n 5 "$work/stderr.log")"
  load_profile "$work/camera$((rounds % 2 + 1)).ini"
  sleep 1
  xdotool windowfocus --sync "$window"
  xdotool key F2
  sleep 0.3
  xdotool key F2
  sleep 1
  rounds=$((rounds + 1))
  echo "$((SECONDS - fault_start)),$(fd_count),$(rss_kib)" | tee -a "$samples"
done
read -r fd_slope rss_slope fd_first fd_last rss_first_third rss_last_third < <(awk -F, '
  { t[NR] = $1; f[NR] = $2; r[NR] = $3 }
  END {
    for (i = 1; i <= NR; i++) { st += t[i]; sf += f[i]; sr += r[i]; stt += t[i] * t[i]; stf += t[i] * f[i]; str += t[i] * r[i] }
    d = NR * stt - st * st
    third = int(NR / 3); if (third < 1) third = 1
    for (i = 1; i <= third; i++) if (r[i] > early) early = r[i]
    for (i = NR - third + 1; i <= NR; i++) if (r[i] > late) late = r[i]
    printf "%.3f %.1f %d %d %d %d\n", d ? 60 * (NR * stf - st * sf) / d : 0, d ? 60 * (NR * str - st * sr) / d : 0, f[1], f[NR], early, late
  }' "$samples")

xdotool windowfocus --sync "$window"
xdotool key F10
for _ in $(seq 1 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "Lensora did not end after F10"
app_pid=

# Every shot is a whole JPEG: it starts with FF D8 and ends with FF D9.
expected=$((bursts * shots_per_burst))
complete=0
for f in "$work"/shots/soak_*.jpg; do
  [ -e "$f" ] || continue
  [ "$(head -c 2 "$f" | od -An -tx1 | tr -d ' ')" = ffd8 ] &&
    [ "$(tail -c 2 "$f" | od -An -tx1 | tr -d ' ')" = ffd9 ] && complete=$((complete + 1))
done
leftovers=$(find "$work/shots" -type f ! -name 'soak_*.jpg' | wc -l)
errors=$(grep -c '^Lensora:' "$work/stderr.log" || true)

growth=$((last_minute_max - second_minute_max))
echo
echo "bursts: $bursts, shots asked: $expected, complete files: $complete, other files: $leftovers, errors: $errors"
echo "resident memory after the first minute: $rss_min to $rss_max KiB; highest in the second minute" \
  "$second_minute_max KiB, in the last $last_minute_max KiB: growth $growth KiB (limit 2048)"
ok=1
[ "$complete" -eq "$expected" ] || { echo "files lost: $((expected - complete))"; ok=0; }
[ "$leftovers" -eq 0 ] || { echo "temporary or stray files left: $leftovers"; ok=0; }
[ "$errors" -eq 0 ] || { echo "errors reported:"; grep '^Lensora:' "$work/stderr.log"; ok=0; }
if [ "$seconds" -ge 180 ] && [ "$growth" -ge 2048 ]; then echo "memory grew by 2 MiB or more"; ok=0; fi
echo "fault phase: $rounds rounds; descriptors $fd_first after the first, $fd_last after the last" \
  "(slope $fd_slope a minute); resident memory highest $rss_first_third KiB in the first third," \
  "$rss_last_third KiB in the last (slope $rss_slope KiB a minute)"
[ "$rounds" -ge 3 ] || { echo "the fault phase ran fewer than 3 rounds"; ok=0; }
[ "$fd_last" -le $((fd_first + 4)) ] || { echo "descriptors grew by $((fd_last - fd_first))"; ok=0; }
[ "$rss_last_third" -le $((rss_first_third + 4096)) ] || { echo "memory grew by 4 MiB or more in the fault phase"; ok=0; }
[ "$ok" = 1 ] && echo "PASS" || { echo "FAIL"; exit 1; }
