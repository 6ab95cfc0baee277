#!/usr/bin/env python3
"""The include layering check on small source trees: what passes, what fails and what it names."""

import os
import subprocess
import sys
import tempfile
import unittest

from source_tree import write_tree

CHECKER = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "scripts", "check-layering.py")

TABLE = """\
# a comment line
floor 0: base
floor 1: model view   # siblings
floor 2: shell
floor 3: shell/main
apart: tool
"""

# A clean tree: every room includes only lower floors; shell/main is the program folder inside
# the shell's library folder.
CLEAN = {
    "base/CMakeLists.txt": "orv_add_library(base)\n",
    "base/Base.h": "#pragma once\n",
    "base/Base.cpp": '#include "base/Base.h"\n#include "Base.h"\n#include <vector>\n#include "ui_generated.h"\n',
    "model/CMakeLists.txt": "orv_add_library(model DEPS base)\n",
    "model/Model.h": '#pragma once\n#include "base/Base.h"\n',
    "view/CMakeLists.txt": "orv_add_library(view QT DEPS base)\n",
    "view/View.h": '#pragma once\n#include "base/Base.h"\n',
    "view/detail/Inner.h": '#pragma once\n#include "view/View.h"\n',
    "shell/CMakeLists.txt": "orv_add_library(shell)\nadd_executable(Prog main/main.cpp)\n",
    "shell/Shell.cpp": '#include "model/Model.h"\n#include "view/detail/Inner.h"\n',
    "shell/main/main.cpp": '#include "shell/Shell.h"\n#include "view/View.h"\n',
    "shell/Shell.h": "#pragma once\n",
    "tool/CMakeLists.txt": "add_executable(tool main.cpp)\n",
    "tool/main.cpp": '#include "model/Model.h"\n',
}


def run(tree, table=TABLE):
    with tempfile.TemporaryDirectory() as root:
        src = write_tree(root, tree)
        table_path = os.path.join(root, "layering.txt")
        with open(table_path, "w", encoding="utf-8") as f:
            f.write(table)
        done = subprocess.run([sys.executable, CHECKER, "--src", src,
                               "--table", table_path], capture_output=True, text=True)
        return done.returncode, done.stdout


class LayeringCheck(unittest.TestCase):
    def test_clean_tree_passes(self):
        code, out = run(CLEAN)
        self.assertEqual(code, 0, out)
        self.assertIn("no include circle spans more than one room", out)

    def test_offences_fail_naming_file_line_and_rooms(self):
        cases = [
            # (why, file, text, expected line)
            ("upward", "model/Model.cpp", '#include "model/Model.h"\n#include "shell/Shell.h"\n',
             "src/model/Model.cpp:2: model (floor 1) includes shell (floor 2): shell/Shell.h"),
            ("sibling on one floor", "view/View.cpp", '#include "model/Model.h"\n',
             "src/view/View.cpp:1: view (floor 1) includes model (floor 1): model/Model.h"),
            ("a library into its program folder", "shell/Other.cpp", '#include "shell/main/main.cpp"\n',
             "src/shell/Other.cpp:1: shell (floor 2) includes shell/main (floor 3): shell/main/main.cpp"),
            ("a separate program", "shell/Uses.cpp", '#include "tool/main.cpp"\n',
             "src/shell/Uses.cpp:1: shell (floor 2) includes tool (apart): tool/main.cpp"),
            ("an include beside the file", "base/Up.h", '#include "../model/Model.h"\n',
             "src/base/Up.h:1: base (floor 0) includes model (floor 1): ../model/Model.h"),
        ]
        for why, name, text, expected in cases:
            with self.subTest(why):
                tree = dict(CLEAN)
                tree[name] = text
                code, out = run(tree)
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out.splitlines())

    def test_room_missing_from_table_fails(self):
        tree = dict(CLEAN)
        tree["extra/CMakeLists.txt"] = "orv_add_library(extra DEPS base)\n"
        tree["extra/Extra.h"] = "#pragma once\n"
        tree["shell/UsesExtra.cpp"] = '#include "extra/Extra.h"\n'
        code, out = run(tree)
        self.assertEqual(code, 1, out)
        lines = out.splitlines()
        self.assertIn("src/shell/UsesExtra.cpp:1: shell (floor 2) includes extra (not in the table): extra/Extra.h",
                      lines)
        self.assertTrue(any(line.startswith("src/extra: room extra (not in the table)") for line in lines), out)

    def test_pending_include_passes_and_is_reported(self):
        tree = dict(CLEAN)
        tree["base/Base.cpp"] = '#include "shell/Shell.h"\n'
        table = TABLE + "pending: src/base/Base.cpp -> shell/Shell.h\npending: src/base/Gone.cpp -> x.h\n"
        code, out = run(tree, table)
        self.assertEqual(code, 0, out)
        self.assertIn("pending: src/base/Base.cpp:1: base (floor 0) includes shell (floor 2): shell/Shell.h",
                      out.splitlines())
        self.assertIn("src/base/Gone.cpp -> x.h is gone or allowed now", out)
        # The same include elsewhere is not covered by the entry.
        tree["model/Model.cpp"] = '#include "shell/Shell.h"\n'
        code, out = run(tree, table)
        self.assertEqual(code, 1, out)

    def test_circle_between_rooms_is_reported(self):
        tree = dict(CLEAN)
        tree["base/Base.cpp"] = '#include "model/Model.h"\n'  # model includes base already
        code, out = run(tree)
        self.assertEqual(code, 1, out)
        self.assertIn("include circle between rooms: base, model", out.splitlines())
        code, out = run(tree, TABLE + "pending: src/base/Base.cpp -> model/Model.h\n")
        self.assertEqual(code, 0, out)
        self.assertIn("pending: include circle between rooms: base, model", out.splitlines())


if __name__ == "__main__":
    unittest.main()
