#!/usr/bin/env python3
"""A call that drops the answer of one of the file layer's fallible functions does not compile with
the flags our code is built with: those of the test build, and the same without -Werror (the
release build's). The same calls that use the answer, or cast it away on purpose, compile.

Usage: dropped_results_test.py <compiler> <source folder> -- <compile options...>"""
import subprocess
import sys
import tempfile
from pathlib import Path

DROPS = {
    "MoveFileNoReplace": 'MoveFileNoReplace("a", "b")',
    "DeleteFolderContents": 'DeleteFolderContents("a")',
    "WriteFileAtomically": "orv::WriteFileAtomically(\"a\", std::span<const uint8_t>())",
    "AtomicSaveFile::Write": 'save.Write("x", 1)',
    "AtomicSaveFile::Commit": "save.Commit()",
}

HEAD = """#include <cstdint>
#include <span>
#include "platform/core/AtomicSave.h"
#include "util/FileUtils.h"
bool Use([[maybe_unused]] orv::AtomicSaveFile& save) {
"""


def compile_text(compiler, flags, source_folder, text, work):
    path = Path(work) / "snippet.cpp"
    path.write_text(text)
    run = subprocess.run([compiler, "-std=c++20", "-fsyntax-only", *flags, "-I", source_folder, str(path)],
                         capture_output=True, text=True)
    return run.returncode, run.stdout + run.stderr


def main():
    compiler, source_folder = sys.argv[1], sys.argv[2]
    flags = [f for f in sys.argv[sys.argv.index("--") + 1:] if f]
    flag_sets = {"test build": flags, "without -Werror": [f for f in flags if f != "-Werror"]}
    used = HEAD + "    return " + " && ".join(DROPS.values()) + ";\n}\n"
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for label, options in flag_sets.items():
            status, output = compile_text(compiler, options, source_folder, used, work)
            if status != 0:
                failures.append(f"{label}: the calls that use their answers do not compile:\n{output}")
                continue
            for name, call in DROPS.items():
                status, output = compile_text(compiler, options, source_folder,
                                              HEAD + f"    {call};\n    return true;\n}}\n", work)
                if status == 0 or "nodiscard" not in output:
                    failures.append(f"{label}: a dropped {name} compiles (status {status}):\n{output}")
                status, output = compile_text(compiler, options, source_folder,
                                              HEAD + f"    (void){call};  // on purpose\n    return true;\n}}\n", work)
                if status != 0:
                    failures.append(f"{label}: {name} cast away on purpose does not compile:\n{output}")
    for failure in failures:
        print(failure, file=sys.stderr)
    print(f"{len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
