# A private headless Wayland compositor (weston) and a private session bus for
# the test scripts, sourced by them. Needs $work, fail() and skip().

weston_pid=
bus_pid=
portal_pid=

# start_weston <socket name> [--xwayland]: sets WAYLAND_DISPLAY and
# XDG_RUNTIME_DIR (a folder of its own, mode 0700), and DISPLAY to XWayland's
# display with --xwayland. Skips where weston cannot start.
start_weston() {
  local socket=$1 xwayland=${2:-}
  command -v weston >/dev/null || skip "weston is not installed"
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 0700 -p "$XDG_RUNTIME_DIR"
  weston --backend=headless-backend.so --use-pixman --socket="$socket" $xwayland \
    >"$work/weston.log" 2>&1 &
  weston_pid=$!
  for _ in $(seq 1 100); do
    if [ -S "$XDG_RUNTIME_DIR/$socket" ] &&
       { [ -z "$xwayland" ] || grep -q 'xserver listening on display' "$work/weston.log"; }; then
      export WAYLAND_DISPLAY=$socket
      unset DISPLAY
      if [ -n "$xwayland" ]; then
        DISPLAY=$(grep -o 'xserver listening on display :[0-9]*' "$work/weston.log" | head -n 1 | grep -o ':[0-9]*')
        export DISPLAY
      fi
      # A headless compositor has no seat, and Qt's input-method code
      # crashes without one.
      export QT_IM_MODULE=none
      return 0
    fi
    kill -0 "$weston_pid" 2>/dev/null || skip "weston did not start: $(tail -n 5 "$work/weston.log")"
    sleep 0.1
  done
  skip "weston did not open its socket: $(tail -n 5 "$work/weston.log")"
}

# XWayland starts on the first X client; wait_for_x_display waits until it
# answers.
wait_for_x_display() {
  for _ in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "XWayland did not answer on $DISPLAY: $(tail -n 5 "$work/weston.log")"
}

# A session bus of its own: sets DBUS_SESSION_BUS_ADDRESS.
start_session_bus() {
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
  dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" >"$work/bus.log" 2>&1 &
  bus_pid=$!
  for _ in $(seq 1 100); do
    [ -S "$work/bus" ] && return 0
    kill -0 "$bus_pid" 2>/dev/null || fail "dbus-daemon did not start: $(cat "$work/bus.log")"
    sleep 0.1
  done
  fail "dbus-daemon did not open $work/bus"
}

# start_test_portal <program> <folder for its shots>: on the private bus.
start_test_portal() {
  exec {portalfd}< <("$1" "$2" 2>"$work/portal.log")
  portal_pid=$!
  local ready=
  read -r -t 20 -u "$portalfd" ready || true
  [ "$ready" = ready ] || fail "the test portal did not start: $(cat "$work/portal.log")"
}

stop_wayland_helpers() {
  local pid
  for pid in "$portal_pid" "$bus_pid" "$weston_pid"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  portal_pid= bus_pid= weston_pid=
}
