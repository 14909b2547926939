# Sourced by the scripts that run Lensora under an X server of their own
# (tests/e2e/run.sh, scripts/soak.sh, bench/live_view_bench.sh).
#
# start_private_x WIDTHxHEIGHT
#   Makes $work, a temporary folder removed at exit; starts Xvfb with one
#   screen of that size on a free display number and exports DISPLAY for it
#   (Qt then uses X, whatever QT_QPA_PLATFORM said). At exit the X server and
#   the program started as $app_pid, when set, are killed.

start_private_x() {
  work=$(mktemp -d)
  xvfb_pid=
  app_pid=
  trap stop_private_x EXIT
  exec {displayfd}<> <(:)
  Xvfb -displayfd "$displayfd" -screen 0 "${1}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local display_number
  if ! read -r -t 20 -u "$displayfd" display_number; then
    echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.log")" >&2
    exit 1
  fi
  export DISPLAY=":$display_number"
  unset QT_QPA_PLATFORM
}

stop_private_x() {
  if [ -n "${app_pid:-}" ]; then kill "$app_pid" 2>/dev/null || true; fi
  if [ -n "${xvfb_pid:-}" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
