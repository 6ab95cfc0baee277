#!/usr/bin/env bash
# Installs what is missing, builds Orvanet (Release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_SANITIZE=OFF -DORV_TESTS=OFF -DORV_BENCH=OFF
cmake --build build --target Orvanet
exec build/bin/Orvanet "$@"
