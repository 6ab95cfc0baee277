# Sourced by the build scripts: phase NAME marks the start of a phase in $ORV_PHASE_LOG (when set),
# so scripts/ci-time.sh can tell how long setup, configure, build, tests and fuzzing took.
phase() {
  if [ -n "${ORV_PHASE_LOG:-}" ]; then echo "$1 $(date +%s.%N)" >> "$ORV_PHASE_LOG"; fi
}
