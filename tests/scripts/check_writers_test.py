#!/usr/bin/env python3
"""The check of writers around the save on small source trees: what passes, what fails and what it names."""

import os
import subprocess
import sys
import tempfile
import unittest

from source_tree import write_tree

CHECKER = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "..", "..", "scripts", "check-writers.py")

# A clean tree: the save itself may do anything; elsewhere only renames that replace nothing,
# modes the umask decides or private ones, and the trash's moves on the allow-list.
CLEAN = {
    "platform/core/AtomicSave.cpp": "void Put() { ::rename(a, b); fchmod(fd, 0644); settings.sync(); } // QSettings\n",
    "librarian/core/Trash.cpp": "void In() { ::rename(item, trashed); }\nvoid Out() { ::rename(trashed, item); }\n",
    "util/Move.cpp": ("bool Move() {\n"
                      "    // a rename (of nothing) in a comment, and one in a string:\n"
                      '    Log("rename(a, b)");\n'
                      "    return ::renameat2(AT_FDCWD, a, AT_FDCWD, b,\n"
                      "                       RENAME_NOREPLACE) == 0 && RenameEntry(a, b);\n"
                      "}\n"),
    "util/Update.cpp": "bool Take() { if (QFileInfo::exists(t)) return false; return QFile::rename(f, t); }\n",
    "util/Private.cpp": ("int Make() {\n"
                         "    const int fd = ::open(p, O_WRONLY | O_CREAT | O_EXCL, 0600);\n"
                         "    fchmod(fd, 0700);\n"
                         "    fchmod(fd, st.st_mode & 07777);\n"
                         "    ::fchmodat(dir, name, S_IRWXU, 0);\n"
                         "    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);\n"
                         "    file.setPermissions(old.permissions());\n"
                         "    return ::open(q, O_RDONLY | O_CLOEXEC) + ::open(r, O_WRONLY | O_CREAT, 0666);\n"
                         "}\n"),
    "ui/Dialog.cpp": "void Done() { m_save.Sync(); }  // no settings here\n",
}


def run(tree):
    with tempfile.TemporaryDirectory() as root:
        src = write_tree(root, tree)
        done = subprocess.run([sys.executable, CHECKER, "--src", src],
                              capture_output=True, text=True)
        return done.returncode, done.stdout


class WritersCheck(unittest.TestCase):
    def test_clean_tree_passes(self):
        code, out = run(CLEAN)
        self.assertEqual(code, 0, out)
        self.assertIn("0 writer(s) around the save, 2 allowed", out)

    def test_each_kind_fails_naming_file_and_line(self):
        cases = [
            # (why, text of src/feature/Writer.cpp, expected line)
            ("rename", "void W() {\n    ::rename(tmp, file);\n}\n",
             "src/feature/Writer.cpp:2: renames over a name"),
            ("std::rename", "void W() { std::rename(tmp, file); }\n",
             "src/feature/Writer.cpp:1: renames over a name"),
            ("std::filesystem::rename", "void W() { std::filesystem::rename(tmp, file, ec); }\n",
             "src/feature/Writer.cpp:1: renames over a name"),
            ("renameat", "void W() { renameat(d, tmp, d, file); }\n",
             "src/feature/Writer.cpp:1: renames over a name"),
            ("renameat2 without RENAME_NOREPLACE", "void W() {\n renameat2(d, tmp,\n  d, file, 0);\n}\n",
             "src/feature/Writer.cpp:2: renames over a name (renameat2 without RENAME_NOREPLACE)"),
            ("Qt's rename after a remove", "void W() {\n    QFile::remove(file);\n    QFile::rename(tmp, file);\n}\n",
             "src/feature/Writer.cpp:3: removes a name and renames onto it"),
            ("QDir's rename after a remove", "void W() {\n    dir.remove(b);\n    dir.rename(a, b);\n}\n",
             "src/feature/Writer.cpp:3: removes a name and renames onto it"),
            ("settings sync", "#include <QSettings>\nvoid W(QSettings& s) {\n    s.sync();\n}\n",
             "src/feature/Writer.cpp:3: writes settings through QSettings' sync()"),
            ("fchmod 0644", "void W() { ::fchmod(fd, 0644); }\n",
             "src/feature/Writer.cpp:1: sets the fixed mode 0644"),
            ("chmod with named bits", "void W() { chmod(p, S_IRWXU | S_IRGRP | S_IXGRP | S_IROTH | S_IXOTH); }\n",
             "src/feature/Writer.cpp:1: sets the fixed mode 0755"),
            ("fchmodat", "void W() { fchmodat(d, name, 0640, 0); }\n",
             "src/feature/Writer.cpp:1: sets the fixed mode 0640"),
            ("setPermissions with flags",
             "void W() {\n  QFile::setPermissions(f,\n    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);\n}\n",
             "src/feature/Writer.cpp:2: sets the fixed mode 0644"),
            ("open 0644", "int W() { return ::open(p, O_WRONLY | O_CREAT | O_TRUNC, 0644); }\n",
             "src/feature/Writer.cpp:1: makes a new file with the fixed mode 0644"),
            ("openat 0755 over lines", "int W() {\n    return ::openat(d, name,\n        O_WRONLY | O_CREAT | O_EXCL,\n        0755);\n}\n",
             "src/feature/Writer.cpp:2: makes a new file with the fixed mode 0755"),
            ("creat", "int W() { return creat(p, 0644); }\n",
             "src/feature/Writer.cpp:1: makes a new file with the fixed mode 0644"),
        ]
        for why, text, expected in cases:
            with self.subTest(why):
                tree = dict(CLEAN)
                tree["feature/Writer.cpp"] = text
                code, out = run(tree)
                self.assertEqual(code, 1, out)
                self.assertIn(expected + "; write it through orv::AtomicSaveFile", out)
                self.assertIn("1 writer(s) around the save", out)

    def test_the_allow_list_names_file_and_kind(self):
        # util/FileOperations.cpp may rename (its moves), not set a fixed mode.
        tree = dict(CLEAN)
        tree["util/FileOperations.cpp"] = "void M() { ::rename(a, b); }\nvoid N() { fchmod(fd, 0644); }\n"
        code, out = run(tree)
        self.assertEqual(code, 1, out)
        self.assertIn("src/util/FileOperations.cpp:2: sets the fixed mode 0644", out)
        self.assertIn("1 writer(s) around the save, 3 allowed", out)


if __name__ == "__main__":
    unittest.main()
