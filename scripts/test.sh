#!/usr/bin/env bash
# Installs what is needed, builds in build-tests/ with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test with ctest. The programs'
# own build (scripts/run.sh) is build/: neither rebuilds the other's.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-tests -G Ninja -DSANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
cmake --build build-tests -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
cd build-tests
ctest --output-on-failure -j"$(nproc)"
