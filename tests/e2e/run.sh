#!/usr/bin/env bash
# End-to-end cases: the real program under its own Xvfb, driven with real input.
# Usage: run.sh <case> <path to Lensora>
set -euo pipefail

case_name=$1
lensora=$2
work=$(mktemp -d)
app_pid=
# shellcheck source=../support/private_x.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/private_x.sh"
# shellcheck source=../support/private_weston.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/private_weston.sh"
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  if [ -n "$wm_pid" ]; then
    kill "$wm_pid" 2>/dev/null || true
    wait "$wm_pid" 2>/dev/null || true
  fi
  stop_x
  stop_wayland_helpers
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }   # CTest's SKIP_RETURN_CODE

# The Wayland cases start their own compositor.
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
if [[ "$case_name" != wayland_* ]]; then
  start_x
  export DISPLAY=":$display_number"
fi
test_portal=${3:-}

# The program keeps its profile beside the executable: run a copy in a
# folder of its own.
cp "$lensora" "$work/Lensora"
# The update check at start-up must not wait for the network.
echo 'http://127.0.0.1:9/update.php' > "$work/update-endpoint.txt"
camera='1=Virtual Camera 1&2=Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 640X480, 16 bits'
profile_value() {   # profile_value <key>: its value in the saved profile
  grep -a "^$1=" "$work/Lensora.ini" | head -n 1 | cut -d= -f2- | tr -d '\r'
}
run_as=()   # a command that runs the program as another user
start_lensora() {
  lensora_args=("$@")
  "${run_as[@]}" "$work/Lensora" "$@" >"$work/stdout.log" 2>"$work/stderr.log" &
  app_pid=$!
}
# A start that found no display runs again on a new X server.
restarted_after_lost_display() {
  new_x_after_lost_display || return 1
  export DISPLAY=":$display_number"
  start_lensora "${lensora_args[@]}"
}

# Sets window to the id of the first visible window whose title starts with
# Lensora (not in a subshell: a restart must reach this shell).
wait_for_window() {
  window=
  for _ in $(seq 1 200); do
    window=$(xdotool search --onlyvisible --name '^Lensora' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && return 0
    kill -0 "$app_pid" 2>/dev/null || restarted_after_lost_display ||
      fail "Lensora ended before showing its window: $(cat "$work/stderr.log")"
    sleep 0.1
  done
  fail "no Lensora window appeared"
}

# Waits for the program to end and sets exit_code (not in a subshell: only
# this shell can wait for its child).
wait_for_exit() {
  for _ in $(seq 1 "${1:-100}"); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
      exit_code=0
      wait "$app_pid" || exit_code=$?
      app_pid=
      [ "$exit_code" != 0 ] && restarted_after_lost_display && continue
      return 0
    fi
    sleep 0.1
  done
  fail "Lensora did not end"
}

# A timed run ends by itself within its delay and this bound (a camera that
# starts, a profile saved, a sanitizer build), in tenths of a second.
timed_run_ticks() {   # timed_run_ticks <delay ms>
  echo $(( $1 / 100 + 150 ))
}

# Starts a timed run with the given delay and arguments and waits for it to
# end by itself, not before its delay is over whatever failed; sets
# started_at (seconds since the epoch) and exit_code.
run_timed() {   # run_timed <delay ms> <argument>...
  local delay_ms=$1 lasted
  shift
  started_at=$(date +%s.%N)
  start_lensora "$@" "-screenshot=$delay_ms"
  wait_for_exit "$(timed_run_ticks "$delay_ms")"
  lasted=$(awk -v start="$started_at" -v now="$(date +%s.%N)" 'BEGIN { print now - start }')
  awk -v lasted="$lasted" -v delay="$delay_ms" 'BEGIN { exit !(lasted * 1000 >= delay) }' ||
    fail "ended after $lasted s, before its delay of $delay_ms ms: $(cat "$work/stderr.log")"
}

expect_exit() {   # expect_exit <code>
  [ "$exit_code" = "$1" ] || fail "exit code $exit_code, not $1: $(cat "$work/stderr.log")"
}
expect_error() {   # expect_error <fixed text>: reported on stderr
  grep -qF "Lensora: $1" "$work/stderr.log" || fail "no error \"$1\" on stderr: $(cat "$work/stderr.log")"
}
expect_shots() {   # expect_shots <count>: BMP shots named shot_* in the work folder
  local found
  found=$(find "$work" -maxdepth 1 -name 'shot_*.bmp' | wc -l)
  [ "$found" = "$1" ] || fail "expected $1 shot(s), found $found: $(ls "$work")"
}

# Root reads every file: to meet an unreadable one, the program then runs as
# nobody, its copy and work folder handed over to that user (so its profile
# stays beside it). Any other user cannot read a file of mode 000 anyway.
as_user_without_read_access() {
  [ "$(id -u)" = 0 ] || return 0
  local as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  "${as_nobody[@]}" true 2>/dev/null || skip "run as root, and setpriv cannot switch to the user nobody"
  # Its home and runtime folder are in the work folder too: the build's ones
  # are root's.
  mkdir "$work/home"
  mkdir -m 0700 "$work/runtime"
  chown -R nobody:nogroup "$work"
  run_as=("${as_nobody[@]}" env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME -u XDG_DATA_HOME
    "XDG_RUNTIME_DIR=$work/runtime" "HOME=$work/home")
}
make_unreadable() {   # make_unreadable <file>: for the user the program runs as
  [ "$(id -u)" = 0 ] && chown root:root "$1"
  chmod 000 "$1"
  if "${run_as[@]}" cat "$1" >/dev/null 2>&1; then skip "$1 stays readable for the program's user"; fi
}
settings_profile='[TApplication.FormSettings]\r\nParameterCount=26\r\n'

# Waits for the program's windows other than its main window (a popup menu)
# to be shown or gone: wait_for_other_window <shown|gone>.
wait_for_other_window() {
  local others
  for _ in $(seq 1 100); do
    others=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | grep -vx "$window" || true)
    case "$1" in
    shown) [ -n "$others" ] && return 0 ;;
    gone) [ -z "$others" ] && return 0 ;;
    esac
    sleep 0.05
  done
  fail "no other window of Lensora is $1"
}

# Seconds since the epoch, and whether that moment lies more than <ms> ago.
now() { date +%s.%N; }
over_since() {   # over_since <seconds since the epoch> <ms>
  awk -v since="$1" -v ms="$2" -v now="$(now)" 'BEGIN { exit !((now - since) * 1000 > ms) }'
}

press() {   # press <window id> <key>
  xdotool windowfocus --sync "$1"
  xdotool key "$2"
}

case "$case_name" in
exit_with_f10)
  start_lensora
  wait_for_window
  press "$window" F10
  wait_for_exit
  [ "$exit_code" = 0 ] || fail "exit code $exit_code: $(cat "$work/stderr.log")"
  grep -q '^ParameterCount=26' "$work/Lensora.ini" || fail "the profile was not saved on exit"
  ;;
dump_default_language)
  # Ends before any window shows or any profile is read; the dump is the
  # English language text, a file the program loads back.
  start_lensora -PROFILE=none.ini -Dump_Default_Language
  wait_for_exit 100
  [ "$exit_code" = 0 ] || fail "exit code $exit_code: $(cat "$work/stderr.log")"
  dump="$work/CurrentLanguage.lng"
  [ -f "$dump" ] || fail "no CurrentLanguage.lng"
  [ "$(head -c 22 "$dump")" = '\\==================\\' ] || fail "dump does not start with the separator"
  [ "$(wc -l < "$dump")" = 147 ] || fail "the dump has $(wc -l < "$dump") lines, not 147"
  grep -qx $'Lensora by www.brightmoor.example\r' "$dump" || fail "the English title is missing"
  grep -qx $'Check for Update\r' "$dump" || fail "the English caption of Check for Update is missing"
  [ ! -e "$work/Lensora.ini" ] || fail "a profile was written"
  ;;
screenshot_and_quit)
  # One shot of the camera frame 1.5 s after the window shows, then the end.
  start_lensora "-parameters=$camera&11=1&15=0&19=$work/shot_*" -screenshot=1500
  wait_for_window
  wait_for_exit "$(timed_run_ticks 1500)"
  [ "$exit_code" = 0 ] || fail "exit code $exit_code: $(cat "$work/stderr.log")"
  shots=("$work"/shot_*.bmp)
  [ ${#shots[@]} = 1 ] && [ -f "${shots[0]}" ] || fail "expected one shot, found: $(ls "$work")"
  file "${shots[0]}" | grep -q '640 x 480 x 24' || fail "not a 640x480 BMP: $(file "${shots[0]}")"
  [ "$(profile_value ParameterItem12)" = 1 ] || fail "the overrides were not saved"
  ;;
timer_while_stopped)
  # The timer fires while the view is stopped: nothing is taken, the program
  # stays, and the title does not announce a shot (it does only when one is
  # taken). The camera is chosen, so only the stopped view keeps the shot away.
  # The firing itself shows nothing: the case watches for any sign of a wrong
  # one (a shot, a changed title, the program ending) from the window's
  # showing until 1.3 s after, well past the timer's 300 ms.
  start_lensora -screenshot=300 "-parameters=$camera&15=0&19=$work/shot_*"
  wait_for_window
  shown_at=$(now)
  shown_title=$(xdotool getwindowname "$window")
  case "$shown_title" in "Make Screenshot and quit"*) fail "the title announces a shot at once" ;; esac
  until over_since "$shown_at" 1300; do
    kill -0 "$app_pid" 2>/dev/null || fail "Lensora ended"
    expect_shots 0
    title=$(xdotool getwindowname "$window")
    [ "$title" = "$shown_title" ] || fail "the title changed to \"$title\""
    sleep 0.05
  done
  press "$window" F10
  wait_for_exit
  [ "$exit_code" = 0 ] || fail "exit code $exit_code"
  ;;
profile_roundtrip)
  # A profile choosing the camera; overrides for this run; bounds saved on exit.
  printf '[TApplication.FormSettings]\r\nParameterCount=26\r\nParameterItem2=Virtual Camera 1\r\nUnknown=kept\r\n' > "$work/Lensora.ini"
  # The profile is applied, and the view started, before the window shows.
  start_lensora '-parameters=3=50&11=1'
  wait_for_window
  press "$window" F10
  wait_for_exit
  [ "$exit_code" = 0 ] || fail "exit code $exit_code: $(cat "$work/stderr.log")"
  [ "$(profile_value ParameterItem4)" = 50 ] || fail "row 3 is not 50"
  [ "$(profile_value ParameterItem12)" = 1 ] || fail "row 11 is not 1"
  [ "$(profile_value ParameterItem2)" = 'Virtual Camera 1' ] || fail "the camera was lost"
  [ "$(profile_value Unknown)" = kept ] || fail "an unknown key was lost"
  [ "$(profile_value fMain_Width)" = "$(profile_value ParameterItem8)" ] || fail "bounds and row 7 differ"
  [ "$(profile_value SE)" = 1 ] || fail "SE is not 1"
  grep -q 'Lensora: ' "$work/stderr.log" && fail "errors: $(cat "$work/stderr.log")"
  ;;
popup_shortcuts)
  # Popup menu only: item and action shortcuts still work, before and after
  # the popup took the commands.
  start_lensora '-parameters=17=2'
  wait_for_window
  press "$window" ctrl+6        # scale +10, an item's own shortcut
  xdotool mousemove --window "$window" 40 40 click 3   # the popup takes the commands
  wait_for_other_window shown
  xdotool key Escape
  wait_for_other_window gone
  press "$window" ctrl+6
  press "$window" ctrl+Right    # an action's shortcut: step right
  press "$window" F10
  wait_for_exit
  [ "$exit_code" = 0 ] || fail "exit code $exit_code: $(cat "$work/stderr.log")"
  [ "$(profile_value ParameterItem4)" = 120 ] || fail "row 3 is $(profile_value ParameterItem4), not 120"
  [ "$(profile_value ParameterItem6)" = 21 ] || fail "row 5 is $(profile_value ParameterItem6), not 21"
  ;;
hanging_camera_answers)
  # A camera that takes 8 s to (fail to) open, started with the window: the
  # window shows at once and takes keys while the camera opens (a scale
  # step), F2 stops the start, F10 quits. Keys held back until the start's
  # 5-s bound would leave its message waiting.
  export LENSORA_TESTCAMS=hanging
  launched_at=$(now)
  start_lensora '-parameters=1=Hanging Camera&3=100&11=1'
  wait_for_window
  over_since "$launched_at" 4000 && fail "the window waited for the camera"
  pressed_at=$(now)
  press "$window" ctrl+6
  press "$window" F2
  press "$window" F10
  wait_for_exit 40
  over_since "$pressed_at" 3500 && fail "the keys waited for the start"
  expect_exit 0
  [ "$(profile_value ParameterItem4)" = 110 ] || fail "row 3 is $(profile_value ParameterItem4), not 110"
  grep -q 'Lensora: ' "$work/stderr.log" && fail "errors: $(cat "$work/stderr.log")"
  ;;
timed_broken_camera)
  # The camera fails in the auto-start: no box waits, the timer still fires,
  # and the run ends as failed.
  export LENSORA_TESTCAMS=broken
  run_timed 1500 "-parameters=1=Broken Camera&11=1&15=0&19=$work/shot_*"
  expect_exit 1
  expect_error 'The video device "Broken Camera" could not be opened'
  expect_error 'No snapshot was taken: the live view is not running.'
  expect_shots 0
  ;;
timed_missing_camera)
  # A named camera that is not listed is never replaced by another (letter
  # case counts): nothing streams, and the run fails once its delay is over.
  for name in 'USB Microscope' 'virtual camera 2'; do
    run_timed 1500 "-parameters=1=$name&11=1&15=0&19=$work/shot_*"
    expect_exit 1
    expect_error "The camera \"$name\" is not connected."
    expect_shots 0
  done
  ;;
timed_camera_comes_back)
  # The camera goes away before the shot and comes back: the run waits for
  # it and takes its shot at the set time, with no error.
  export LENSORA_TESTCAMS_FILE="$work/testcams"
  : > "$LENSORA_TESTCAMS_FILE"
  ( sleep 1; echo '-camera-1' > "$LENSORA_TESTCAMS_FILE.new" && mv "$LENSORA_TESTCAMS_FILE.new" "$LENSORA_TESTCAMS_FILE"
    sleep 1.5; : > "$LENSORA_TESTCAMS_FILE.new" && mv "$LENSORA_TESTCAMS_FILE.new" "$LENSORA_TESTCAMS_FILE" ) &
  toggler=$!
  run_timed 5000 "-parameters=$camera&11=1&15=0&19=$work/shot_*"
  wait "$toggler"
  expect_exit 0
  # For the record, in the words of whichever noticed first: the source or the list.
  grep -qE '^Lensora: The (video stream of|camera) "Virtual Camera 1" (failed: The camera )?was disconnected\.' \
    "$work/stderr.log" || fail "the camera's going is not on stderr: $(cat "$work/stderr.log")"
  expect_shots 1
  ;;
timed_missing_folder)
  run_timed 1500 "-parameters=$camera&11=1&15=0&19=$work/missing/shot_*"
  expect_exit 1
  expect_error "Cannot write \"$work/missing/shot_"
  [ ! -e "$work/missing" ] || fail "the folder was made"
  ;;
timed_unreadable_profile)
  # The profile's error does not make the timer fire early: the shot comes
  # the whole delay after the start.
  as_user_without_read_access
  printf "$settings_profile" > "$work/locked.ini"
  make_unreadable "$work/locked.ini"
  run_timed 3000 -profile=locked.ini "-parameters=$camera&11=1&15=0&19=$work/shot_*"
  expect_exit 1
  expect_error "Cannot read \"$work/locked.ini\""
  expect_shots 1
  shot_at=$(stat -c %.3Y "$work"/shot_*.bmp)
  awk -v shot="$shot_at" -v start="$started_at" 'BEGIN { exit !(shot - start >= 3.0) }' ||
    fail "the shot came $(awk -v shot="$shot_at" -v start="$started_at" 'BEGIN { print shot - start }') s after the start"
  ;;
timed_unreadable_default_profile)
  # The windows' restore at start-up reports it like every other step; the
  # profile counts as missing and the run goes on.
  as_user_without_read_access
  printf "$settings_profile" > "$work/Lensora.ini"
  make_unreadable "$work/Lensora.ini"
  run_timed 1500 "-parameters=$camera&11=1&15=0&19=$work/shot_*"
  grep -q 'terminate called' "$work/stderr.log" && fail "crashed: $(cat "$work/stderr.log")"
  expect_exit 1
  expect_error "Cannot read \"$work/Lensora.ini\""
  expect_shots 1
  ;;
headless_snapshot)
  unset DISPLAY WAYLAND_DISPLAY
  run_timed 500 "-parameters=$camera&11=1&15=0&19=$work/shot_*"
  expect_exit 0
  expect_shots 1
  file "$work"/shot_*.bmp | grep -q '640 x 480 x 24' || fail "not a 640x480 BMP: $(file "$work"/shot_*.bmp)"
  ;;
headless_full_screen)
  unset DISPLAY WAYLAND_DISPLAY
  run_timed 500 "-parameters=$camera&11=1&15=2&19=$work/shot_*"
  expect_exit 1
  expect_error 'The screen cannot be read: the program runs without a display.'
  expect_shots 0
  ;;
headless_plain_start)
  unset DISPLAY WAYLAND_DISPLAY
  start_lensora "-parameters=$camera&11=1"
  wait_for_exit 100
  expect_exit 2
  [ "$(wc -l < "$work/stderr.log")" = 1 ] || fail "not one line: $(cat "$work/stderr.log")"
  grep -q '^Lensora: no display' "$work/stderr.log" || fail "unclear: $(cat "$work/stderr.log")"
  [ ! -e "$work/Lensora.ini" ] || fail "a profile was written"
  ;;
list_devices)
  # Without a display too; the texts are the values rows 1 and 2 take.
  unset DISPLAY WAYLAND_DISPLAY
  start_lensora -List_Devices
  wait_for_exit 100
  expect_exit 0
  expected=$(printf '%s\n' 'Virtual Camera 1' \
    $'\tMajor Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 640X480, 16 bits' \
    $'\tMajor Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 1280X720, 16 bits' \
    $'\tMajor Type: Video - Sub Type: YUY2 Format: VideoInfo2 YUY2 720X576, 16 bits' \
    $'\tMajor Type: Video - Sub Type: MJPG Format: VideoInfo MJPG 1920X1080, 24 bits' \
    $'\tMajor Type: Video - Sub Type: I420 Format: VideoInfo I420 320X240, 12 bits' \
    'Virtual Camera 2' \
    $'\tMajor Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 320X240, 16 bits' \
    $'\tMajor Type: Video - Sub Type: NV12 Format: VideoInfo NV12 1280X720, 12 bits')
  [[ "$(cat "$work/stdout.log")" == *"$expected"* ]] || fail "the list is: $(cat "$work/stdout.log")"
  [ ! -e "$work/Lensora.ini" ] || fail "a profile was written"
  # Twins: each in the form of row 1 that picks it, and that form picks it.
  LENSORA_TESTCAMS=twins start_lensora -list_devices
  wait_for_exit 100
  expect_exit 0
  names=$(grep -v $'^\t' "$work/stdout.log" | grep -v '^QStandardPaths' || true)
  [ "$names" = $'Virtual Camera 1 @ testcam:0\nVirtual Camera 2\nVirtual Camera 1 @ testcam:2' ] ||
    fail "the twins are listed as: $names"
  LENSORA_TESTCAMS=twins run_timed 1500 "-parameters=1=Virtual Camera 1 @ testcam:0&11=1&15=0&19=$work/shot_*"
  expect_exit 0
  expect_shots 1
  ;;
qt_options_before_screenshot)
  # Options that Qt would take for its own ("-style" would eat the next
  # argument) are the program's: the timed run still happens.
  start_lensora "-parameters=$camera&11=1&15=0&19=$work/shot_*" -reverse -style -screenshot=1500
  wait_for_window
  wait_for_exit "$(timed_run_ticks 1500)"
  expect_exit 0
  expect_shots 1
  ;;
record_and_quit)
  # Two seconds of the camera into one complete file, then the end.
  start_lensora "-parameters=$camera&11=1&19=$work/rec_*" -record=2
  wait_for_exit "$(timed_run_ticks 2000)"
  expect_exit 0
  recordings=("$work"/rec_*.mkv)
  [ ${#recordings[@]} = 1 ] && [ -f "${recordings[0]}" ] || fail "expected one recording, found: $(ls "$work")"
  about=$(gst-discoverer-1.0 "${recordings[0]}") || fail "not readable: $about"
  echo "$about" | grep -q 'H.264' || fail "not H.264: $about"
  duration=$(echo "$about" | sed -n 's/^ *Duration: \([0-9:.]*\).*/\1/p' | awk -F: '{ print $1 * 3600 + $2 * 60 + $3 }')
  awk -v d="$duration" 'BEGIN { exit !(d >= 1.7 && d <= 2.3) }' || fail "lasts $duration s, not 2: $about"
  grep -q 'Lensora: ' "$work/stderr.log" && fail "errors: $(cat "$work/stderr.log")"
  [ "$(cat "$work/stdout.log")" = "${recordings[0]}" ] || fail "stdout is not the recording's path: $(cat "$work/stdout.log")"
  ;;
record_without_view)
  # Nothing to record: the run ends at once as failed, never waiting.
  start_lensora "-parameters=$camera&11=0&19=$work/rec_*" -record=30
  wait_for_exit 100
  expect_exit 1
  expect_error 'No recording was made: the live view is not running.'
  [ -z "$(find "$work" -name 'rec_*')" ] || fail "a file was written: $(ls "$work")"
  ;;
always_on_top)
  # The window manager is told: after Ctrl+T, and again after a restart from
  # the saved profile.
  start_openbox
  # A changed window flag may give the program a new native window.
  above() {
    window=$(xdotool search --onlyvisible --name '^Lensora' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && xprop -id "$window" _NET_WM_STATE 2>/dev/null | grep -q '_NET_WM_STATE_ABOVE'
  }
  wait_above() {   # wait_above yes|no
    for _ in $(seq 1 50); do
      if above; then [ "$1" = yes ] && return 0; else [ "$1" = no ] && [ -n "$window" ] && return 0; fi
      sleep 0.1
    done
    fail "_NET_WM_STATE is $(xprop -id "$window" _NET_WM_STATE), expected ABOVE: $1"
  }
  start_lensora
  wait_for_window
  wait_above no
  press "$window" ctrl+t
  wait_above yes
  press "$window" F10
  wait_for_exit
  expect_exit 0
  [ "$(profile_value fMain_AlwaysOnTop)" = 1 ] || fail "not in the profile: $(cat "$work/Lensora.ini")"
  start_lensora
  wait_for_window
  wait_above yes
  press "$window" ctrl+t
  wait_above no
  press "$window" F10
  wait_for_exit
  expect_exit 0
  [ "$(profile_value fMain_AlwaysOnTop)" = 0 ] || fail "not 0 in the profile"
  ;;
wayland_xwayland_placement)
  # With XWayland the program runs on X11 and places its window itself. The
  # compositor puts its own decorations around it (their size is its theme's),
  # so the check is that the rows move the window by exactly what they say,
  # and that they keep their values from start to exit.
  start_weston lensora-e2e --xwayland
  wait_for_x_display
  positions=()
  for at in 200,150 300,250; do
    rm -f "$work/Lensora.ini"
    # A headless compositor has no seat, so no key reaches the window: a
    # timed run ends it.
    start_lensora "-parameters=$camera&11=1&15=0&9=${at%,*}&10=${at#*,}&19=$work/shot_*" -screenshot=1500
    wait_for_window
    # Where the window is at the end of the run: it may first show where the
    # compositor puts new windows and be moved to its place after.
    position=
    for _ in $(seq 1 100); do
      now=$( (xwininfo -id "$window" 2>/dev/null || true) |
        sed -n 's/^ *Absolute upper-left [XY]: *\([0-9-]*\).*/\1/p' | paste -sd, -)
      [ -n "$now" ] || break   # the window is gone
      position=$now
      sleep 0.1
    done
    wait_for_exit "$(timed_run_ticks 1500)"
    expect_exit 0
    [ -n "$position" ] || fail "rows at $at: the window's position could not be read"
    positions+=("$position")
    [ "$(profile_value ParameterItem10),$(profile_value ParameterItem11)" = "$at" ] ||
      fail "started at $at, rows 9/10 are $(profile_value ParameterItem10),$(profile_value ParameterItem11)"
  done
  echo "window at ${positions[0]} for rows 200,150 and at ${positions[1]} for rows 300,250" >&2
  moved=$(awk -v a="${positions[0]}" -v b="${positions[1]}" \
    'BEGIN { split(a, p, ","); split(b, q, ","); print q[1] - p[1] "," q[2] - p[2] }')
  [ "$moved" = 100,100 ] || fail "rows 100,100 apart moved the window by $moved"
  ;;
wayland_native_position_kept)
  # Natively (no X display, or one that fails: native Wayland is the
  # fallback) the compositor places the window and rows 9/10 keep their values.
  start_weston lensora-e2e
  for display in '' ':99'; do
    if [ -n "$display" ]; then export DISPLAY=$display; else unset DISPLAY; fi
    rm -f "$work/Lensora.ini" "$work"/shot_*
    run_timed 500 "-parameters=$camera&11=1&15=0&9=200&10=150&19=$work/shot_*"
    expect_exit 0
    expect_shots 1
    [ "$(profile_value ParameterItem10),$(profile_value ParameterItem11)" = 200,150 ] ||
      fail "DISPLAY=$display: rows 9/10 are $(profile_value ParameterItem10),$(profile_value ParameterItem11)"
  done
  ;;
wayland_portal_full_screen)
  # The whole screen comes from the desktop portal; its temporary file goes.
  start_weston lensora-e2e
  start_session_bus
  mkdir "$work/portal"
  start_test_portal "$test_portal" "$work/portal"
  run_timed 500 "-parameters=$camera&11=1&15=2&19=$work/shot_*"
  expect_exit 0
  expect_shots 1
  file "$work"/shot_*.bmp | grep -q '160 x 120 x 24' || fail "not the portal's picture: $(file "$work"/shot_*.bmp)"
  [ -z "$(ls "$work/portal")" ] || fail "the portal's file was left: $(ls "$work/portal")"
  ;;
wayland_no_portal)
  # Without a portal the shot fails clearly, natively and through XWayland,
  # and nothing is written (never an all-black picture).
  start_weston lensora-e2e --xwayland
  wait_for_x_display
  start_session_bus
  xwayland_display=$DISPLAY
  for display in '' "$xwayland_display"; do
    if [ -n "$display" ]; then export DISPLAY=$display; else unset DISPLAY; fi
    run_timed 500 "-parameters=$camera&11=1&15=2&19=$work/shot_*"
    expect_exit 1
    expect_error 'The screen could not be read through the desktop portal: the service org.freedesktop.portal.Desktop (package xdg-desktop-portal) is not available.'
    expect_shots 0
  done
  ;;
help_and_version_without_display)
  # Usage and version on standard output, exit 0, nothing else: no display
  # needed, no window, no profile.
  unset DISPLAY WAYLAND_DISPLAY
  for option in --help -h; do
    start_lensora "$option"
    wait_for_exit 50
    expect_exit 0
    grep -q '^Usage: Lensora' "$work/stdout.log" || fail "$option: no usage: $(cat "$work/stdout.log")"
    grep -q -- '--interval=SECONDS' "$work/stdout.log" || fail "$option: --interval= is not in the usage"
    grep -qF "Default profile: $work/Lensora.ini" "$work/stdout.log" || fail "$option: no profile path"
    [ ! -s "$work/stderr.log" ] || fail "$option: stderr: $(cat "$work/stderr.log")"
  done
  start_lensora --version
  wait_for_exit 50
  expect_exit 0
  grep -qx 'Lensora [0-9][0-9.]*' "$work/stdout.log" || fail "version: $(cat "$work/stdout.log")"
  [ ! -e "$work/Lensora.ini" ] || fail "a profile was written"
  ;;
burst_of_fifty)
  # Fifty shots without a wait, named by a relative mask: fifty files of their
  # own, each listed on standard output by its absolute path, and standard
  # error clean (none of Qt's lines).
  mkdir "$work/out"
  cd "$work"
  run_timed 1000 '-parameters=1=Virtual Camera 2&2=Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 320X240, 16 bits&11=1&14=0&15=0&19=out/b_*&20=50&21=0'
  expect_exit 0
  [ ! -s "$work/stderr.log" ] || fail "stderr: $(cat "$work/stderr.log")"
  found=$(find "$work/out" -name 'b_*.bmp' | sort)
  [ "$(echo "$found" | wc -l)" = 50 ] || fail "expected 50 shots, found $(echo "$found" | wc -l)"
  [ "$(sort "$work/stdout.log")" = "$found" ] || fail "stdout does not list the shots: $(cat "$work/stdout.log")"
  ;;
stalled_camera_burst)
  # A camera that stops sending pictures: the burst saves its last picture
  # once, the other shots have none, and the run ends as failed.
  export LENSORA_TESTCAMS=stalling
  run_timed 2600 "-parameters=1=Stalling Camera&11=1&15=0&19=$work/shot_*&20=3&21=0"
  expect_exit 1
  expect_error 'No picture for 2 of 3 shots'
  grep -qF 'the camera has sent no new picture.' "$work/stderr.log" || fail "no reason: $(cat "$work/stderr.log")"
  expect_shots 1
  [ "$(wc -l < "$work/stdout.log")" = 1 ] || fail "stdout: $(cat "$work/stdout.log")"
  ;;
timelapse_killed)
  # Interval shooting without a display and without a count runs until it is
  # ended; killed without warning, its time-lapse file keeps the frames
  # written so far and plays.
  unset DISPLAY WAYLAND_DISPLAY
  start_lensora "-parameters=$camera&11=1&15=0&19=$work/lapse_*" --interval=0.2 --timelapse=10
  for _ in $(seq 1 100); do
    [ "$(find "$work" -maxdepth 1 -name 'lapse_*.bmp' | wc -l)" -ge 6 ] && break
    kill -0 "$app_pid" 2>/dev/null || fail "Lensora ended: $(cat "$work/stderr.log")"
    sleep 0.1
  done
  kill -9 "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=
  lapse=$(grep '\.mkv$' "$work/stdout.log" || true)
  [ -n "$lapse" ] && [ -f "$lapse" ] || fail "no time-lapse file listed: $(cat "$work/stdout.log")"
  about=$(gst-discoverer-1.0 "$lapse") || fail "not readable: $about"
  echo "$about" | grep -qi 'jpeg' || fail "not JPEG frames: $about"
  mkdir "$work/frames"
  gst-launch-1.0 -q filesrc location="$lapse" ! matroskademux ! multifilesink location="$work/frames/%03d.jpg" ||
    fail "does not play to its end"
  frames=$(find "$work/frames" -name '*.jpg' | wc -l)
  shots=$(find "$work" -maxdepth 1 -name 'lapse_*.bmp' | wc -l)
  echo "$frames frames kept of $shots shots" >&2
  [ "$frames" -ge 5 ] || fail "only $frames frames kept of $shots shots"
  file "$work/frames/000.jpg" | grep -q 'JPEG image data' || fail "not a JPEG frame: $(file "$work/frames/000.jpg")"
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
echo "PASS: $case_name"
