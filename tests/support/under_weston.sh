#!/usr/bin/env bash
# Runs a command as a native Wayland client of a private headless weston.
# Usage: under_weston.sh <command> [<argument>...]; exit code 77 where
# weston cannot start.
set -euo pipefail
work=$(mktemp -d)
fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }
# shellcheck source=private_weston.sh
source "$(dirname "${BASH_SOURCE[0]}")/private_weston.sh"
cleanup() {
  stop_wayland_helpers
  rm -rf "$work"
}
trap cleanup EXIT
start_weston lensora-test
QT_QPA_PLATFORM=wayland "$@"
