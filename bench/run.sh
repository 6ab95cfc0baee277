#!/bin/sh
# Builds the benchmarks in an optimised build of their own (Release, no sanitizers, in
# build/bench-release) and runs them away from cores 0 and 1 where the machine has more than two
# (the figures in bench/README.md were taken on cores 2-7).
# The test build compiles the same benchmarks so that they cannot rot, but never times them.
# Options (before anything else):
#   --quick         the headline rows of orv_bench only (under a minute)
#   --no-build      run what is built
#   --program NAME  run only that benchmark program (orv_bench, orv_imagedoc_bench, ...)
# Anything else is passed to each program (for example --benchmark_filter=Jpeg).
# ORV_JOBS sets the build's parallel jobs (default 3).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build/bench-release"
quick='^(JpegDecode|JpegEncode|PsdDecodeRle|PngDecode|Read256FormatIcon|ExtractAniVsIcotool|BM_ModuleToPngsVsWrestool|BM_CompositeOverVsConvert)(/|$)'
programs="orv_bench orv_imagedoc_bench orv_app_bench orv_open_preview_bench orv_search_bench orv_librarian_bench orv_biglist_bench orv_idlefolder_bench"
build=1 headline=0
while [ $# -gt 0 ]; do
    case "$1" in
        --quick) headline=1; shift ;;
        --no-build) build=0; shift ;;
        --program) programs="$2"; shift 2 ;;
        *) break ;;
    esac
done
if [ "$headline" = 1 ]; then
    programs=orv_bench
    set -- "--benchmark_filter=$quick" "$@"
fi

if [ "$build" = 1 ]; then
    cc=gcc cxx=g++
    if command -v clang++ >/dev/null; then cc=clang cxx=clang++; fi
    export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
    # The whole program too: the start-up row runs it, and every target must build in Release.
    CC=$cc CXX=$cxx cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DORV_SANITIZE=OFF -DORV_FUZZERS=OFF -DORV_FAST_BUILD=ON -DORV_WERROR=OFF \
        -DORV_TESTS=OFF -DORV_BENCH=ON >/dev/null
    cmake --build "$out" -j "${ORV_JOBS:-3}" >&2
fi

export QT_QPA_PLATFORM=offscreen
pin=""
cores=$(nproc)
if [ "$cores" -gt 2 ]; then pin="taskset -c 2-$((cores - 1))"; fi
status=0
for program in $programs; do
    echo "== $program"
    $pin "$out/bin/$program" "$@" || status=1
done
exit $status
