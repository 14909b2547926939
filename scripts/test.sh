#!/usr/bin/env bash
# Installs what is missing, builds Lensora and its tests, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --all
# A build folder that scripts/run.sh made without the tests gets them now.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLENSORA_BUILD_TESTS=ON -DLENSORA_BUILD_BENCH=ON
cmake --build build
ctest --test-dir build --output-on-failure -j2 "$@"
