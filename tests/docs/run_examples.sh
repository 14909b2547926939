#!/usr/bin/env bash
# Runs every example command line of the README and of the manual page (the
# lines that start with "$ ") as a user would paste it, without a display,
# with a copy of the program first on PATH. The examples' folder /tmp/cam is
# moved into this test's own folder; nothing else of a line is changed.
# Each line must end with status 0 (a trailing "|| echo ..." taken off), and a
# snapshot or recording line must have written a file.
# Usage: run_examples.sh <path to Lensora> <README.md> <Lensora.1>
set -euo pipefail

lensora=$1
readme=$2
man_page=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/bin" "$work/home" "$work/run"
cp "$lensora" "$work/bin/Lensora"
# The update check must not wait for the network.
echo 'http://127.0.0.1:9/update.php' >"$work/bin/update-endpoint.txt"

# The README's examples are indented code lines; the manual page's are read
# from what man shows, which is what a reader copies.
{
  sed -n 's/^    \$ //p' "$readme"
  MANWIDTH=400 man -l "$man_page" 2>/dev/null | sed -n 's/^ *\$ //p'
} | awk '!seen[$0]++' >"$work/examples"
[ "$(grep -c '^Lensora' "$work/examples")" -ge 4 ] || fail "too few examples found: $(cat "$work/examples")"

files_written() { if [ -d "$work/cam" ]; then find "$work/cam" -type f | wc -l; else echo 0; fi; }

count=0
while IFS= read -r line; do
  command=${line//\/tmp\/cam/$work/cam}
  command=${command% || echo *}
  before=$(files_written)
  status=0
  (cd "$work/run" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" \
      PATH="$work/bin:$PATH" timeout 60 bash -c "$command") >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = 0 ] || fail "exit status $status of: $line
$(cat "$work/err")"
  case $command in
    *-screenshot=* | *-record=*)
      after=$(files_written)
      [ "$after" -gt "$before" ] || fail "no file written by: $line
$(cat "$work/err")" ;;
    *-list_devices*)
      grep -qx 'Virtual Camera 1' "$work/out" || fail "no Virtual Camera 1 listed by: $line" ;;
  esac
  count=$((count + 1))
done <"$work/examples"
echo "PASS: $count example lines"
