#!/usr/bin/env python3
"""Writers of src/ that go around the save (platform/core/AtomicSave.cpp, the one writer that may).

A save keeps what the file at its name is (its other names, owner, mode, access list) and gives a
new file the mode the user's umask allows. Three kinds of code go around that, each an offence:
- rename: a rename over a name (rename, renameat, renameat2 without RENAME_NOREPLACE,
  std::filesystem::rename; Qt's rename, which refuses a name that is taken, right after a remove);
- sync: the toolkit's settings write (QSettings' sync(), its own write and rename);
- mode: a fixed mode set on a file (chmod, fchmod, setPermissions) or given to a new one (open,
  openat or creat with O_CREAT) where the umask should decide. Creation modes 0666 and 0777 leave
  it to the umask; 0600 and 0700 give no one else anything, as private files are made.
Hits the list below allows, with its reason, pass. One line each, and exit status 1.

Usage: check-writers.py [--src DIR]
"""

import argparse
import os
import re
import sys

SOURCE_ENDINGS = (".h", ".cpp", ".inc")
THE_SAVE = "platform/core/AtomicSave.cpp"

# (file below src/, kind or "*" for every kind): why it may go around the save.
ALLOWED = {
    ("util/FileOperations.cpp", "rename"): "copy and move put a file over one the user agreed to replace: moves, not saves",
    ("librarian/LibTreeCtrl.cpp", "rename"): "a library moved over one the user agreed to replace: a move, not a save",
    ("librarian/ItemCommandsTrash.cpp", "rename"): "an item's texts go along with their item: a move, not a save",
    ("librarian/core/Trash.cpp", "rename"): "the trash's own moves are moves, not saves",
    ("librarian/core/LibrarianPaths.cpp", "rename"): "a change of letter case: both names are the one file",
    ("browse/ExplorerFileOps.cpp", "rename"): "a change of letter case: both names are the one file",
}

PRIVATE_MODES = {0o600, 0o700}
CREATION_MODES = {0o666, 0o777} | PRIVATE_MODES

PLAIN_RENAME = re.compile(r"(?<![\w.>:])(?:::|std::(?:filesystem::)?|filesystem::|fs::)?rename(?:at)?\s*\(")
RENAMEAT2 = re.compile(r"\brenameat2\s*\(")
QT_RENAME = re.compile(r"(?:QFile::|QDir::|\.|->)rename\s*\(")
REMOVE = re.compile(r"\bremove\s*\(")
SYNC = re.compile(r"(?:\.|->)sync\s*\(\s*\)")
CHMOD = re.compile(r"\bf?chmod(at)?\s*\(")
OPEN = re.compile(r"\b(?:open|openat|creat)\s*\(")
SET_PERMISSIONS = re.compile(r"\bsetPermissions\s*\(")

MODE_BITS = {f"S_I{right}{who}": bit << shift
             for who, shift in (("USR", 6), ("GRP", 3), ("OTH", 0))
             for right, bit in (("R", 4), ("W", 2), ("X", 1))}
MODE_BITS.update({"S_IRWXU": 0o700, "S_IRWXG": 0o070, "S_IRWXO": 0o007})
QT_BITS = {f"{right}{who}": bit << shift
           for who, shift in (("Owner", 6), ("User", 6), ("Group", 3), ("Other", 0))
           for right, bit in (("Read", 4), ("Write", 2), ("Exe", 1))}


def without_comments_and_strings(text):
    """The text with comments, string and character literals blanked, lines kept."""
    def blank(match):
        return re.sub(r"[^\n]", " ", match.group(0))
    return re.sub(r"""//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])'""", blank, text, flags=re.DOTALL)


def call_arguments(text, start):
    """The arguments of the call whose '(' ends the match at `start`, split at top-level commas."""
    depth, args, current = 1, [], ""
    for ch in text[start:]:
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
            if depth == 0:
                args.append(current.strip())
                return args
        if ch == "," and depth == 1:
            args.append(current.strip())
            current = ""
        else:
            current += ch
    return args


def fixed_mode(argument, names):
    """The mode an argument of octal literals and named bits joined by '|' stands for, or None."""
    value = 0
    for part in argument.split("|"):
        part = part.strip().split("::")[-1]
        if re.fullmatch(r"0[0-7]*", part):
            value |= int(part, 8)
        elif part in names:
            value |= names[part]
        else:
            return None
    return value


def hits_in(text):
    """(line number, kind, what) for each offence in one file's text."""
    code = without_comments_and_strings(text)
    line_of = lambda at: code.count("\n", 0, at) + 1
    lines = code.split("\n")
    for m in PLAIN_RENAME.finditer(code):
        yield line_of(m.start()), "rename", "renames over a name"
    for m in RENAMEAT2.finditer(code):
        if "RENAME_NOREPLACE" not in " ".join(call_arguments(code, m.end())):
            yield line_of(m.start()), "rename", "renames over a name (renameat2 without RENAME_NOREPLACE)"
    for m in QT_RENAME.finditer(code):
        number = line_of(m.start())
        if any(REMOVE.search(line) for line in lines[max(0, number - 4):number]):
            yield number, "rename", "removes a name and renames onto it"
    if "QSettings" in code:
        for m in SYNC.finditer(code):
            yield line_of(m.start()), "sync", "writes settings through QSettings' sync()"
    for m in CHMOD.finditer(code):
        args = call_arguments(code, m.end())
        # fchmodat(folder, name, mode, flags): the mode is third.
        mode = fixed_mode(args[2] if m.group(1) and len(args) > 2 else args[-1], MODE_BITS)
        if mode is not None and mode not in PRIVATE_MODES:
            yield line_of(m.start()), "mode", f"sets the fixed mode {mode:04o}"
    for m in SET_PERMISSIONS.finditer(code):
        mode = fixed_mode(call_arguments(code, m.end())[-1], QT_BITS)
        if mode is not None and mode not in PRIVATE_MODES:
            yield line_of(m.start()), "mode", f"sets the fixed mode {mode:04o}"
    for m in OPEN.finditer(code):
        args = call_arguments(code, m.end())
        if not (m.group(0).startswith("creat") or "O_CREAT" in " ".join(args[:-1])):
            continue
        mode = fixed_mode(args[-1], MODE_BITS)
        if mode is not None and mode not in CREATION_MODES:
            yield line_of(m.start()), "mode", f"makes a new file with the fixed mode {mode:04o}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--src", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src"))
    args = parser.parse_args()

    offences = allowed = 0
    for folder, _, files in sorted(os.walk(args.src)):
        for name in sorted(files):
            if not name.endswith(SOURCE_ENDINGS):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, args.src).replace(os.sep, "/")
            if rel == THE_SAVE:
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for number, kind, what in sorted(set(hits_in(text))):
                if (rel, kind) in ALLOWED or (rel, "*") in ALLOWED:
                    allowed += 1
                    continue
                print(f"src/{rel}:{number}: {what}; write it through orv::AtomicSaveFile")
                offences += 1
    print(f"{offences} writer(s) around the save, {allowed} allowed")
    return 1 if offences else 0


if __name__ == "__main__":
    sys.exit(main())
