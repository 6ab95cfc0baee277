#!/usr/bin/env bash
# Installs what is missing, builds Orvanet (Release, in build/release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_SANITIZE=OFF -DORV_WERROR=OFF \
  -DORV_TESTS=OFF -DORV_BENCH=OFF
cmake --build build/release --target Orvanet
exec build/release/bin/Orvanet "$@"
