#!/usr/bin/env bash
# Runs a test program on a private Xvfb with openbox as its window manager, for
# the cases where stacking, focus or the keyboard layout of a real X server
# matter. The program may change that server's keyboard layout.
# Usage: with_window_manager.sh <program> [arguments...]
set -euo pipefail

work=$(mktemp -d)
# shellcheck source=private_x.sh
source "$(dirname "${BASH_SOURCE[0]}")/private_x.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }
cleanup() {
  if [ -n "$wm_pid" ]; then
    kill "$wm_pid" 2>/dev/null || true
    wait "$wm_pid" 2>/dev/null || true
  fi
  stop_x
  rm -rf "$work"
}
trap cleanup EXIT

start_x
export DISPLAY=":$display_number"
start_openbox

QT_QPA_PLATFORM=xcb LENSORA_TEST_WINDOW_MANAGER=1 "$@"
