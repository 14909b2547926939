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

# The full stack of each allocation: the fast unwinder stops at g_malloc, and
# the suppressions of leaks inside system libraries (sanitizers/lsan.supp)
# never match what it gives.
export ASAN_OPTIONS="fast_unwind_on_malloc=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/sanitizers/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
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
       >"$build/$harness.log" 2>&1; then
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
