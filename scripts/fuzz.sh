#!/usr/bin/env bash
# Runs the libFuzzer targets, each for N seconds (default 60) on a copy of its seed corpus, as many
# at once as there are cores: scripts/fuzz.sh [SECONDS] [TARGET...]
# The targets come from the test build (build/), which builds them beside the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/phase.sh
scripts/setup.sh
seconds=${1:-60}
shift || true
scripts/test-build.sh --target orv_fuzzers

targets=("$@")
if ((${#targets[@]} == 0)); then
  for src in fuzz/*.cpp; do [ -e "$src" ] && targets+=("$(basename "$src" .cpp)"); done
fi

run_target() {
  local t=$1 work="build/fuzz/corpus-work/$1"
  mkdir -p "$work"
  if [ -d "fuzz/corpus/$t" ]; then cp -n fuzz/corpus/"$t"/* "$work"/ 2>/dev/null || true; fi
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "build/bin/$t" -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=1048576 \
    -print_final_stats=0 -artifact_prefix="build/fuzz/$t-" "$work" > "build/fuzz/$t.log" 2>&1
}

phase fuzz
mkdir -p build/fuzz
jobs=${ORV_JOBS:-$(nproc)}
declare -A running=()
failed=()
wait_one() {
  local pid st=0 t
  wait -n -p pid || st=$?
  for t in "${!running[@]}"; do
    if [ "${running[$t]}" = "$pid" ]; then
      unset "running[$t]"
      if ((st != 0)); then failed+=("$t"); fi
    fi
  done
}
for t in "${targets[@]}"; do
  while ((${#running[@]} >= jobs)); do wait_one; done
  echo "fuzz: $t for ${seconds}s"
  run_target "$t" &
  running[$t]=$!
done
while ((${#running[@]})); do wait_one; done

if ((${#failed[@]})); then
  for t in "${failed[@]}"; do echo "fuzz: $t found a fault:"; tail -60 "build/fuzz/$t.log"; done
  exit 1
fi
echo "fuzz: all ${#targets[@]} targets ran clean"
