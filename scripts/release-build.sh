#!/usr/bin/env bash
# The release program in build/release, as the README's run command builds it: gcc, optimised, no
# sanitizers, each source file compiled alone (no precompiled headers, no unity batches), so a
# file that leans on a neighbour's includes fails here (CI checks the same with
# scripts/standalone-check.sh).
# Usage: scripts/release-build.sh [cmake --build arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/phase.sh
# Paths inside the clone hash alike wherever it lies, so ccache serves another clone of the tree.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
phase release
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_SANITIZE=OFF -DORV_WERROR=OFF \
  -DORV_TESTS=OFF -DORV_BENCH=OFF >/dev/null
cmake --build build/release -j "${ORV_JOBS:-$(nproc)}" --target Orvanet "$@"
