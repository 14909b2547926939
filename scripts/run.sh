#!/usr/bin/env bash
# Builds Lensora and starts it, with the given arguments. Installs only the
# packages that building and running need, and only when one is missing;
# configures the build folder once and then rebuilds only what changed.
# Without a camera on this machine the virtual test cameras are offered.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if [ ! -f build/build.ninja ]; then
  # The tests and benchmarks need packages that only scripts/test.sh
  # installs; a build folder that has them keeps them.
  tests=OFF
  if dpkg-query -W -f='${db:Status-Status}\n' libgtest-dev libgmock-dev libbenchmark-dev 2>/dev/null |
      grep -cx installed | grep -qx 3; then
    tests=ON
  fi
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLENSORA_BUILD_TESTS=$tests -DLENSORA_BUILD_BENCH=$tests
fi
cmake --build build --target Lensora gstlensoratestcams
if ! ls /dev/video* >/dev/null 2>&1; then
  export GST_PLUGIN_PATH="$PWD/build/testcams${GST_PLUGIN_PATH:+:$GST_PLUGIN_PATH}"
fi
exec build/Lensora "$@"
