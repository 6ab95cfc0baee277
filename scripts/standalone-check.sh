#!/usr/bin/env bash
# Checks that every source file of the program compiles alone, with the run command's compiler and
# without precompiled headers or unity batches: a file that leans on a neighbour's includes fails
# here. Only the front end runs (-fsyntax-only): the test build compiles and links the same code, so
# this check need not optimise or link. No source includes what moc or uic generate (the build
# compiles their output apart), so no generator runs here.
# Usage: scripts/standalone-check.sh   (ORV_JOBS: parallel compilers, default all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/phase.sh
phase standalone
dir=build/standalone
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_SANITIZE=OFF -DORV_WERROR=OFF \
  -DORV_TESTS=OFF -DORV_BENCH=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
python3 - "$dir" "${ORV_JOBS:-$(nproc)}" <<'EOF'
import json, os, shlex, subprocess, sys
from concurrent.futures import ThreadPoolExecutor

build, jobs = os.path.abspath(sys.argv[1]), int(sys.argv[2])
entries = [e for e in json.load(open(os.path.join(build, "compile_commands.json")))
           if not os.path.abspath(e["file"]).startswith(build + os.sep)]  # generated code is not ours

def check(entry):
    args = shlex.split(entry["command"])
    out = args.index("-o")
    del args[out:out + 2]
    args = [a for a in args if a != "-c"]
    args.insert(1, "-fsyntax-only")
    run = subprocess.run(args, cwd=entry["directory"], capture_output=True, text=True)
    return entry["file"], run.returncode, run.stderr

failed = 0
with ThreadPoolExecutor(jobs) as pool:
    for path, status, errors in pool.map(check, entries):
        if status:
            failed += 1
            print(f"{os.path.relpath(path)} does not compile alone:\n{errors}", file=sys.stderr)
print(f"{len(entries) - failed} of {len(entries)} files compile alone")
sys.exit(1 if failed else 0)
EOF
