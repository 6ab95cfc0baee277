#!/usr/bin/env bash
# Builds the fuzz targets with clang (build/fuzz) and runs each for N seconds (default 60) on a
# copy of its seed corpus: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
seconds=${1:-60}
shift || true
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_FUZZ=ON \
  -DORV_WERROR=ON
cmake --build build/fuzz -j "$(nproc)"

targets=("$@")
if ((${#targets[@]} == 0)); then
  for src in fuzz/*.cpp; do [ -e "$src" ] && targets+=("$(basename "$src" .cpp)"); done
fi
for t in "${targets[@]}"; do
  work="build/fuzz/corpus-work/$t"
  mkdir -p "$work"
  if [ -d "fuzz/corpus/$t" ]; then cp -n fuzz/corpus/"$t"/* "$work"/ 2>/dev/null || true; fi
  echo "fuzz: $t for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "build/bin/$t" -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=1048576 \
    -print_final_stats=0 "$work" > "build/fuzz/$t.log" 2>&1 || { tail -60 "build/fuzz/$t.log"; exit 1; }
done
echo "fuzz: all targets ran clean"
