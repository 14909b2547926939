# A private X server for the test and benchmark scripts, sourced by them.
# Needs $work and fail(); sets xvfb_pid, display_number and wm_pid.

# start_x [screen, default 1280x1024x24]: a free display number; no reset
# when the last client leaves (window searches connect and leave all the time).
x_starts=0
xvfb_pid=
start_x() {
  x_starts=$((x_starts + 1))
  exec {displayfd}<> <(:)
  Xvfb -displayfd "$displayfd" -screen 0 "${1:-1280x1024x24}" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  read -r -t 20 -u "$displayfd" display_number || fail "Xvfb did not start"
  exec {displayfd}>&-
}

# openbox as the window manager of $DISPLAY, once it has taken the screen
# (stacking, focus and minimizing need one); the caller stops wm_pid.
wm_pid=
start_openbox() {
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$wm_pid" 2>/dev/null || fail "openbox ended: $(cat "$work/openbox.log")"
    sleep 0.1
  done
  fail "openbox did not start"
}

# Waited for, so the next test's server never starts beside a dying one.
stop_x() {
  [ -n "$xvfb_pid" ] || return 0
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
}

# Under the sanitizer build a program has now and then found no X server at
# the display Xvfb had just announced ("could not connect to display"), the
# cause not found. When the program's stderr.log in $work says so, this
# starts a new server (twice at most) for the caller to run the program
# again; the program ended before doing anything.
new_x_after_lost_display() {
  grep -q 'could not connect to display' "$work/stderr.log" 2>/dev/null && [ "$x_starts" -lt 3 ] || return 1
  # One line each time, so that the restarts can be counted in the logs.
  echo "e2e: X display lost, restarting" >&2
  sed 's/^/  Xvfb: /' "$work/xvfb.log" >&2
  stop_x
  start_x
}
