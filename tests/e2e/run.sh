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
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  stop_x
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

start_x
export DISPLAY=":$display_number"
unset QT_QPA_PLATFORM

# The program keeps its profile beside the executable: run a copy in a
# folder of its own.
cp "$lensora" "$work/Lensora"
# The update check at start-up must not wait for the network.
echo 'http://127.0.0.1:9/update.php' > "$work/update-endpoint.txt"
camera='1=Virtual Camera 1&2=Major Type: Video - Sub Type: YUY2 Format: VideoInfo YUY2 640X480, 16 bits'
profile_value() {   # profile_value <key>: its value in the saved profile
  grep -a "^$1=" "$work/Lensora.ini" | head -n 1 | cut -d= -f2- | tr -d '\r'
}
start_lensora() {
  lensora_args=("$@")
  "$work/Lensora" "$@" >"$work/stdout.log" 2>"$work/stderr.log" &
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
  wait_for_exit 300
  [ "$exit_code" = 0 ] || fail "exit code $exit_code: $(cat "$work/stderr.log")"
  shots=("$work"/shot_*.bmp)
  [ ${#shots[@]} = 1 ] && [ -f "${shots[0]}" ] || fail "expected one shot, found: $(ls "$work")"
  file "${shots[0]}" | grep -q '640 x 480 x 24' || fail "not a 640x480 BMP: $(file "${shots[0]}")"
  [ "$(profile_value ParameterItem12)" = 1 ] || fail "the overrides were not saved"
  ;;
timer_while_stopped)
  # The timer fires while the view is stopped: nothing is taken, the program stays.
  start_lensora -screenshot=300
  wait_for_window
  sleep 1.5
  kill -0 "$app_pid" 2>/dev/null || fail "Lensora ended"
  press "$window" F10
  wait_for_exit
  [ "$exit_code" = 0 ] || fail "exit code $exit_code"
  ;;
profile_roundtrip)
  # A profile choosing the camera; overrides for this run; bounds saved on exit.
  printf '[TApplication.FormSettings]\r\nParameterCount=26\r\nParameterItem2=Virtual Camera 1\r\nUnknown=kept\r\n' > "$work/Lensora.ini"
  start_lensora '-parameters=3=50&11=1'
  wait_for_window
  sleep 1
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
  sleep 0.5
  xdotool key Escape
  press "$window" ctrl+6
  press "$window" ctrl+Right    # an action's shortcut: step right
  press "$window" F10
  wait_for_exit
  [ "$exit_code" = 0 ] || fail "exit code $exit_code: $(cat "$work/stderr.log")"
  [ "$(profile_value ParameterItem4)" = 120 ] || fail "row 3 is $(profile_value ParameterItem4), not 120"
  [ "$(profile_value ParameterItem6)" = 21 ] || fail "row 5 is $(profile_value ParameterItem6), not 21"
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
echo "PASS: $case_name"
