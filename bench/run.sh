#!/bin/sh
# Runs the benchmarks on cores 2-7, as the figures in bench/README.md were taken. Options:
#   --quick   the headline rows only (under a minute)
# Anything else is passed to orv_bench (for example --benchmark_filter=Jpeg).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
bench="$root/build/bin/orv_bench"
quick='^(JpegDecode|JpegEncode|PsdDecodeRle|PngDecode|Read256FormatIcon|ExtractAniVsIcotool|BM_ModuleToPngsVsWrestool|BM_CompositeOverVsConvert)(/|$)'
if [ "${1:-}" = "--quick" ]; then
    shift
    set -- "--benchmark_filter=$quick" "$@"
fi
exec taskset -c 2-7 "$bench" "$@"
