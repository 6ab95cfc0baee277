#!/usr/bin/env bash
# Times CI as a 2-core machine runs it: .ci/run on a fresh clone of this checkout's HEAD, pinned to
# two cores, with two build jobs and no ccache, then the wall time of each phase.
# scripts/ci-time.sh [CORES]   (CORES: the taskset list, default 0,1)
set -euo pipefail
cd "$(dirname "$0")/.."
cores=${1:-0,1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone -q . "$work/repo"
log="$work/phases"
start=$(date +%s.%N)
status=0
(cd "$work/repo" && CI=true ORV_JOBS=2 CCACHE_DISABLE=1 ORV_PHASE_LOG="$log" \
   taskset -c "$cores" bash .ci/run > "$work/ci.log" 2>&1) || status=$?
end=$(date +%s.%N)
tail -5 "$work/ci.log"
echo "end $end" >> "$log"
echo "phases (wall seconds, 2 cores):"
awk '{ if (NR > 1) t[name] += $2 - prev; name = $1; prev = $2 } END {
  n = split("setup standalone configure build tests fuzz", order, " ")
  for (i = 1; i <= n; i++) printf "  %-10s %7.0f\n", order[i], t[order[i]] }' "$log"
awk -v a="$start" -v b="$end" 'BEGIN { printf "  %-10s %7.0f\n", "total", b - a }'
echo "lines of code (src tests fuzz bench): $(cat $(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'fuzz/*.cpp' 'fuzz/*.h' 'bench/*.cpp' 'bench/*.h') | wc -l)"
exit $status
