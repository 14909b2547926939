#!/usr/bin/env bash
# Installs what is needed, builds Lensora and starts it. Without a camera on
# this machine the virtual test cameras are offered instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target Lensora gstlensoratestcams
if ! ls /dev/video* >/dev/null 2>&1; then
  export GST_PLUGIN_PATH="$PWD/build/testcams${GST_PLUGIN_PATH:+:$GST_PLUGIN_PATH}"
fi
exec build/Lensora "$@"
