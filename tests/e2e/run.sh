#!/usr/bin/env bash
# End-to-end cases: the real program under its own Xvfb, driven with real input.
# Usage: run.sh <case> <path to Lensora>
set -euo pipefail

case_name=$1
lensora=$2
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

# A private X server on a free display number.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 20 -u "$displayfd" display_number || fail "Xvfb did not start"
export DISPLAY=":$display_number"
unset QT_QPA_PLATFORM

# The program keeps its profile beside the executable: run a copy in a
# folder of its own.
cp "$lensora" "$work/Lensora"
start_lensora() {
  "$work/Lensora" "$@" >"$work/stdout.log" 2>"$work/stderr.log" &
  app_pid=$!
}

# Prints the id of the first visible window whose title starts with Lensora.
wait_for_window() {
  local id=
  for _ in $(seq 1 200); do
    id=$(xdotool search --onlyvisible --name '^Lensora' 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$app_pid" 2>/dev/null || fail "Lensora ended before showing its window: $(cat "$work/stderr.log")"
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
  window=$(wait_for_window)
  press "$window" F10
  wait_for_exit
  [ "$exit_code" = 0 ] || fail "exit code $exit_code: $(cat "$work/stderr.log")"
  grep -q '^ParameterCount=26' "$work/Lensora.ini" || fail "the profile was not saved on exit"
  ;;
dump_default_language)
  # Ends before any window shows or any profile is read; the dump holds the
  # designed captions.
  start_lensora -PROFILE=none.ini -Dump_Default_Language
  wait_for_exit 100
  [ "$exit_code" = 0 ] || fail "exit code $exit_code: $(cat "$work/stderr.log")"
  dump="$work/CurrentLanguage.lng"
  [ -f "$dump" ] || fail "no CurrentLanguage.lng"
  [ "$(head -c 22 "$dump")" = '\\==================\\' ] || fail "dump does not start with the separator"
  grep -qx $'Lensora\r' "$dump" || fail "the designed title is missing"
  grep -qx $'Check Update\r' "$dump" || fail "the designed caption of Check Update is missing"
  [ ! -e "$work/Lensora.ini" ] || fail "a profile was written"
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
echo "PASS: $case_name"
