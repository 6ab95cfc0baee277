#!/usr/bin/env bash
# The test build in build/: clang with AddressSanitizer and UndefinedBehaviorSanitizer, the tests,
# the benchmarks compiled once and the libFuzzer targets, all from one compilation of the code.
# Precompiled headers and unity batches keep it quick. ORV_SANITIZE=0 builds without sanitizers
# (and so without fuzzers). Usage: scripts/test-build.sh [cmake --build arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/phase.sh

sanitize=ON
if [ "${ORV_SANITIZE:-1}" = "0" ]; then sanitize=OFF; fi
cc=gcc cxx=g++ fuzzers=OFF debug=-g1
if command -v clang++ >/dev/null; then
  cc=clang cxx=clang++ fuzzers=$sanitize debug=-gline-tables-only
fi

# A build folder made by another compiler cannot be switched in place.
if [ -f build/CMakeCache.txt ] && ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*/$cxx\$" build/CMakeCache.txt; then
  rm -rf build/CMakeCache.txt build/CMakeFiles
fi

# ccache keeps its folder under the user's cache; precompiled headers need its sloppiness.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"

# Light debug information: enough for sanitizer stacks, a fraction of the compile and link time.
phase configure
CC=$cc CXX=$cxx cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 $debug -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 $debug -DNDEBUG" \
  -DORV_SANITIZE=$sanitize -DORV_FUZZERS=$fuzzers -DORV_FAST_BUILD=ON -DORV_WERROR=ON \
  -DORV_TESTS=ON -DORV_BENCH=ON >/dev/null
phase build
cmake --build build -j "${ORV_JOBS:-$(nproc)}" "$@"
