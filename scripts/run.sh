#!/usr/bin/env bash
# Installs what is missing, builds Orvanet (Release, in build/release) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/release-build.sh
exec build/release/bin/Orvanet "$@"
