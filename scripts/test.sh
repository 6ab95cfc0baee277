#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# (ORV_SANITIZE=0 builds without them) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
sanitize=ON
if [ "${ORV_SANITIZE:-1}" = "0" ]; then sanitize=OFF; fi
jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_SANITIZE=$sanitize -DORV_WERROR=ON \
  -DORV_TESTS=ON -DORV_BENCH=ON
cmake --build build -j "$jobs"
cd build
ctest --output-on-failure -j "$jobs" --timeout 600
