# Shared by the benchmark scripts (sourced, not run): the Release build with
# the frame counters, one Xvfb with openbox for every run, and the readings.
# The sourcing script defines die() and sets repo first.

# bench_build <build dir>: configures (once) and builds Lensora and the
# virtual cameras in Release with the frame counters, and the bare pipeline
# runner; sets bare and GST_PLUGIN_PATH.
bench_build() {
  build=$1
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DLENSORA_BUILD_TESTS=OFF -DLENSORA_BUILD_BENCH=OFF \
      -DLENSORA_BENCH_FRAME_COUNTER=ON >/dev/null
  fi
  local build_log
  if ! build_log=$(cmake --build "$build" --target Lensora gstlensoratestcams 2>&1); then
    printf '%s\n' "$build_log" | grep -E -A3 'error|FAILED' | head -n 20 >&2
    die "the build in $build failed"
  fi
  grep -q 'lensora-bench: frame' "$build/Lensora" ||
    die "$build/Lensora has no frame counter: configure it with -DCMAKE_BUILD_TYPE=Release -DLENSORA_BENCH_FRAME_COUNTER=ON"
  grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt" ||
    echo "warning: $build is not a Release build" >&2
  bare="$build/live_view_bare"
  if [ ! -x "$bare" ] || [ "$repo/bench/live_view_bare.c" -nt "$bare" ]; then
    # shellcheck disable=SC2046
    cc -O2 -Wall -Wextra "$repo/bench/live_view_bare.c" -o "$bare" \
      $(pkg-config --cflags --libs gstreamer-1.0) || die "live_view_bare did not build"
  fi
  export GST_PLUGIN_PATH="$build/testcams"
}

# shellcheck source=tests/support/private_x.sh
. "$repo/tests/support/private_x.sh"
fail() { die "$@"; }

# bench_start_display: a work folder, one Xvfb with openbox (minimizing needs
# a window manager), and a copy of Lensora there whose update check fails at
# once; everything goes at exit. Sets work, xvfb_pid, wm_pid, DISPLAY.
bench_start_display() {
  work=$(mktemp -d)
  app_pid=
  trap bench_cleanup EXIT
  start_x 2560x1440x24   # room for a 1920x1080 picture with its window
  export DISPLAY=":$display_number"
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
  start_openbox
  # The program keeps its profile beside the executable.
  cp "$build/Lensora" "$work/Lensora"
  printf 'http://127.0.0.1:9/update.php' >"$work/update-endpoint.txt"
}

bench_cleanup() {
  local pid
  for pid in "$app_pid" "$wm_pid"; do
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  done
  stop_x
  rm -rf "$work"
}

# wait_for_first_frame <log>: until app_pid's log has its first frame line.
# Fails (status 1) when the process ends first, saying how it ended.
wait_for_first_frame() {
  for _ in $(seq 1 400); do
    grep -q ' frame 1 ' "$1" 2>/dev/null && return 0
    alive "$1" "before its first frame" || return 1
    sleep 0.05
  done
  die "no frame within 20 s: $(tail -n 5 "$1")"
}

alive() {   # alive <log> <when>
  kill -0 "$app_pid" 2>/dev/null && return 0
  local status=0
  wait "$app_pid" || status=$?
  app_pid=
  echo "  the run ended $2 with status $status$([ "$status" -gt 128 ] && echo " (signal $((status - 128)))"): $(tail -n 2 "$1" | tr '\n' ' ')" >&2
  return 1
}

# CPU time of a process in ns: the run time of its threads now alive. Steady
# streaming starts and ends no threads, so two readings give the stretch's CPU.
cpu_ns() {
  local total=0 file ns _
  for file in /proc/"$1"/task/*/schedstat; do
    if read -r ns _ 2>/dev/null <"$file"; then total=$((total + ns)); fi
  done
  echo "$total"
}

# stop_run <how: f10|term>: ends app_pid (F10 to Lensora's window completes a
# recording first), killing it after 5 s.
stop_run() {
  if [ "$1" = f10 ]; then
    local window
    # Not anchored: a recording puts its dot and time before the title.
    window=$(xdotool search --onlyvisible --name 'Lensora' 2>/dev/null | head -n 1 || true)
    if [ -n "$window" ]; then
      xdotool windowfocus --sync "$window" key F10 2>/dev/null || true
    fi
  else
    kill -TERM "$app_pid" 2>/dev/null || true
  fi
  for _ in $(seq 1 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -KILL "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=
}

# bench_rounds <rounds> <run command> <case>...: every round runs each case
# once, in reverse order every other round, between two load readings.
bench_rounds() {
  local rounds=$1 run=$2 round i case_name started=$SECONDS
  shift 2
  local cases=("$@") order
  echo "load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
  for round in $(seq 1 "$rounds"); do
    echo "round $round"
    order=("${cases[@]}")
    if [ $((round % 2)) = 0 ]; then
      order=()
      for ((i = ${#cases[@]} - 1; i >= 0; i--)); do order+=("${cases[i]}"); done
    fi
    for case_name in "${order[@]}"; do "$run" "$case_name"; done
  done
  echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg); measuring took $((SECONDS - started)) s"
}

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
