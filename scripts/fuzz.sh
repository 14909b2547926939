#!/usr/bin/env bash
# Builds every libFuzzer harness (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, all libraries instrumented) in build-fuzz/ and
# runs each in turn for the given time, starting from its seed corpus in
# fuzz/corpus/<harness>/. New inputs gather in build-fuzz/corpus/<harness>/;
# an input that fails is kept as build-fuzz/artifacts/<harness>-crash-... (or
# -leak-, -timeout-, -oom-) and makes the script fail once all have run.
#   scripts/fuzz.sh [seconds-per-harness] [harness ...]
#   SKIP_DEPS=1   do not run scripts/install-deps.sh first
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-fuzz
seconds=${1:-60}
if [ $# -gt 0 ]; then shift; fi

[ "${SKIP_DEPS:-0}" = 1 ] || bash scripts/install-deps.sh --all

instrument="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DLENSORA_FUZZ=ON -DLENSORA_BUILD_TESTS=OFF -DLENSORA_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS="$instrument" -DCMAKE_CXX_FLAGS="$instrument" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" --target fuzzers

if [ $# -gt 0 ]; then
  harnesses=("$@")
else
  harnesses=()
  for source in fuzz/*_fuzzer.cpp; do harnesses+=("$(basename "$source" .cpp)"); done
fi

export LSAN_OPTIONS="suppressions=$root/sanitizers/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
# A leak report, checked again with the full stack of each allocation. The
# fuzzing runs with the fast unwinder (the full one costs harnesses that
# allocate much, such as the command line's, eight times their speed), whose
# stacks stop at the first system library without frame pointers (g_malloc):
# there the suppressions of sanitizers/lsan.supp cannot match. The input that
# showed the leak (the whole corpus for a leak found at the end) runs again
# with full stacks; when that run is clean, the leak was a suppressed one and
# its input goes.
suppressed_leak() {   # suppressed_leak <harness>
  local harness=$1 inputs
  grep -q 'ERROR: LeakSanitizer' "$build/$harness.log" || return 1
  inputs=("$build/artifacts/$harness-leak-"*)
  [ -e "${inputs[0]}" ] || inputs=(-runs=0 "$build/corpus/$harness" "$root/fuzz/corpus/$harness")
  if ASAN_OPTIONS="fast_unwind_on_malloc=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" "$build/fuzz/$harness" \
       -timeout=10 -rss_limit_mb=2048 "${inputs[@]}" >"$build/$harness.leak-check.log" 2>&1; then
    echo "  a leak that sanitizers/lsan.supp suppresses (seen with full stacks): not a finding"
    rm -f "$build/artifacts/$harness-leak-"*
    return 0
  fi
  tail -n 60 "$build/$harness.leak-check.log"
  return 1
}

mkdir -p "$build/artifacts"
failed=()
for harness in "${harnesses[@]}"; do
  corpus=$build/corpus/$harness
  mkdir -p "$corpus"
  options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$build/artifacts/$harness-")
  # Absolute paths: a harness may change its current folder before they are read.
  [ -f "fuzz/$harness.dict" ] && options+=(-dict="$root/fuzz/$harness.dict")
  echo "== $harness: ${seconds} s"
  if ! "$build/fuzz/$harness" "${options[@]}" "$corpus" "$root/fuzz/corpus/$harness" \
       >"$build/$harness.log" 2>&1 && ! suppressed_leak "$harness"; then
    failed+=("$harness")
    tail -n 60 "$build/$harness.log"
  fi
  grep -E '^stat::number_of_executed_units|^Done [0-9]+ runs' "$build/$harness.log" | tail -n 1 || true
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]} (inputs in $build/artifacts/)" >&2
  exit 1
fi
echo "fuzzing: no findings"
