#!/usr/bin/env bash
# Builds the program and every test with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ and runs the tests there. Any
# report fails the run: UBSan stops at its first finding, ASan always does, and
# LeakSanitizer fails the process at exit (system-library leaks that are not
# ours to fix are listed in sanitizers/lsan.supp). Extra arguments go to ctest.
#   SKIP_DEPS=1   do not run scripts/install-deps.sh first
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-asan

[ "${SKIP_DEPS:-0}" = 1 ] || bash scripts/install-deps.sh --all

sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLENSORA_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS="$sanitize" \
  -DCMAKE_CXX_FLAGS="$sanitize" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$build"

# Qt's libraries have no frame pointers: only the slow unwinder records whole
# allocation stacks, which the suppressions and readable reports need.
# A picture too large to allocate is a failure the program reports (a shot at
# a huge scale): the allocator answers such a request with null, as the C
# library's does, instead of ending the process.
export ASAN_OPTIONS="detect_leaks=1:strict_init_order=1:detect_stack_use_after_return=1:fast_unwind_on_malloc=0:allocator_may_return_null=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$root/sanitizers/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

# The virtual-camera plugin is instrumented: gst-plugin-scanner, which is not,
# can load it only with the sanitizer runtime preloaded. The scanner is a
# system tool, so its leaks are not looked for. It writes a registry of this
# build's own, apart from the normal build's.
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
runtime=$("$compiler" -print-file-name=libasan.so)
scanner=$(pkg-config --variable=pluginscannerdir gstreamer-1.0)/gst-plugin-scanner
printf '#!/bin/sh\nLD_PRELOAD="%s" ASAN_OPTIONS=detect_leaks=0 exec "%s" "$@"\n' "$runtime" "$scanner" \
  >"$build/gst-plugin-scanner"
chmod +x "$build/gst-plugin-scanner"
export GST_PLUGIN_SCANNER="$build/gst-plugin-scanner"
export GST_REGISTRY="$build/gst-registry.bin"
# The registry is brought up to date once, here, and no test process scans
# plugins again: a scan spawns the instrumented scanner in the middle of a
# test, and tests whose environments differ would each rewrite it. (Asking for
# the plugin reads the registry only; an element would load the instrumented
# plugin into this uninstrumented tool.)
GST_PLUGIN_PATH="$build/testcams" gst-inspect-1.0 lensoratestcams >/dev/null
export GST_REGISTRY_UPDATE=no

ctest --test-dir "$build" --output-on-failure -j2 "$@"
