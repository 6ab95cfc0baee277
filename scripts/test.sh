#!/usr/bin/env bash
# Installs what is missing, builds everything in build/ (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer; ORV_SANITIZE=0 builds without them) and runs every test in parallel.
# The tests that took longest are listed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/phase.sh
scripts/setup.sh
scripts/test-build.sh
phase tests
cd build
status=0
ctest --output-on-failure -j "${ORV_JOBS:-$(nproc)}" --timeout 300 | tee ctest-output.log || status=$?

echo "tests over 10 s:"
sed -nE 's/^.*Test +#[0-9]+: ([^ ]+) [ .*]*(Passed|\*\*\*[A-Za-z]+|Failed)? +([0-9.]+) sec$/\3 \1/p' \
  ctest-output.log | awk '$1 >= 10' | sort -rn | sed 's/^/  /'
passed=$(grep -cE 'Test +#[0-9]+: .* Passed +[0-9.]+ sec$' ctest-output.log || true)
# Disabled tests are the bodies that child processes of other tests run: counted as skipped.
skipped=$(grep -cE 'Test +#[0-9]+: .*(\*\*\*Skipped|Not Run \(Disabled\))' ctest-output.log || true)
failed=$(grep -E 'Test +#[0-9]+: ' ctest-output.log | grep -vE 'Passed +[0-9.]+ sec$|\*\*\*Skipped|Not Run \(Disabled\)' | grep -c . || true)
# What each failed test printed, again here: the parallel log buries it far above the summary.
awk '/Test +#[0-9]+: / { keep = ($0 !~ /Passed +[0-9.]+ sec$|\*\*\*Skipped|Not Run \(Disabled\)/) }
     /^ *Start +[0-9]+: /||/^[0-9]+% tests passed/ { keep = 0 }
     keep' ctest-output.log | tail -n 200
echo "tests: $passed passed, $failed failed, $skipped skipped"
exit $status
