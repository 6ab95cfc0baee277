#!/usr/bin/env python3
"""Include layering of src/: each room may include its own headers and those of lower floors only.

A room is the deepest folder of a file that holds a CMakeLists.txt making a library or a program,
or that the table names (a program's folder inside a library's). The table (layering.txt beside
this script) gives each room its floor. Every #include "..." that reaches a room on the same or a
higher floor, or a room the table does not know, is an offence: one line each, and exit status 1.
Includes the table lists as pending are reported and let pass. Circles of includes between rooms
are reported too.

Usage: check-layering.py [--src DIR] [--table FILE]
"""

import argparse
import os
import re
import sys

SOURCE_ENDINGS = (".h", ".cpp", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
TARGET = re.compile(r"^\s*(add_library|add_executable|orv_add_library)\s*\(", re.MULTILINE)
APART = "apart"


class Table:
    def __init__(self):
        self.floor = {}      # room -> floor number, or APART
        self.pending = set()  # (file from the repository root, include as written)


def read_table(path):
    table = Table()
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            key, sep, rest = line.partition(":")
            key = key.strip()
            if not sep:
                sys.exit(f"{path}:{number}: expected 'floor N: rooms', 'apart: rooms' or 'pending: file -> include'")
            if key == "pending":
                file, arrow, included = rest.partition("->")
                if not arrow:
                    sys.exit(f"{path}:{number}: a pending line reads 'pending: file -> include'")
                table.pending.add((file.strip(), included.strip()))
                continue
            if key == APART:
                level = APART
            elif re.fullmatch(r"floor\s+\d+", key):
                level = int(key.split()[1])
            else:
                sys.exit(f"{path}:{number}: unknown line '{key}'")
            for room in rest.split():
                room = room.strip("/")
                if room in table.floor:
                    sys.exit(f"{path}:{number}: room {room} stands twice in the table")
                table.floor[room] = level
    return table


def room_folders(src, table):
    """Folders (relative to src, '/' separated) that make a room."""
    rooms = set(table.floor)
    for folder, _, files in os.walk(src):
        if "CMakeLists.txt" in files:
            with open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8") as f:
                if TARGET.search(f.read()):
                    rel = os.path.relpath(folder, src).replace(os.sep, "/")
                    rooms.add("" if rel == "." else rel)
    return rooms


def room_of(rel_file, rooms):
    parts = rel_file.split("/")[:-1]
    while parts:
        folder = "/".join(parts)
        if folder in rooms:
            return folder
        parts.pop()
    return "" if "" in rooms else None


def source_files(src):
    for folder, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_ENDINGS):
                yield os.path.relpath(os.path.join(folder, name), src).replace(os.sep, "/")


def resolve(src, rel_file, written):
    """The included file relative to src, or None when it is not in src (generated, system)."""
    for base in (os.path.dirname(rel_file), ""):
        candidate = os.path.normpath(os.path.join(base, written)).replace(os.sep, "/")
        if not candidate.startswith("../") and os.path.isfile(os.path.join(src, candidate)):
            return candidate
    return None


def describe(room, table):
    if room is None:
        return "(no room)"
    level = table.floor.get(room)
    shown = room or "."
    if level is None:
        return f"{shown} (not in the table)"
    return f"{shown} ({APART})" if level == APART else f"{shown} (floor {level})"


def allowed(table, room, target):
    if room == target:
        return True
    if room not in table.floor or target not in table.floor:
        return False
    low, high = table.floor[target], table.floor[room]
    if low == APART:
        return False  # nothing includes a separate program
    return high == APART or low < high


def circles(edges):
    """Strongly connected groups of more than one room (Tarjan), each sorted."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []
    nodes = sorted(set(edges) | {t for targets in edges.values() for t in targets})

    def visit(start):
        # Iterative, so that deep trees do not reach the recursion limit.
        work = [(start, iter(sorted(edges.get(start, ()))))]
        index[start] = low[start] = len(index)
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            for child in children:
                if child not in index:
                    index[child] = low[child] = len(index)
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges.get(child, ())))))
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            else:
                work.pop()
                if work:
                    parent = work[-1][0]
                    low[parent] = min(low[parent], low[node])
                if low[node] == index[node]:
                    group = []
                    while True:
                        member = stack.pop()
                        on_stack.discard(member)
                        group.append(member)
                        if member == node:
                            break
                    if len(group) > 1:
                        groups.append(sorted(group))

    for node in nodes:
        if node not in index:
            visit(node)
    return sorted(groups)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--src", default=os.path.join(here, "..", "src"))
    parser.add_argument("--table", default=os.path.join(here, "layering.txt"))
    args = parser.parse_args()
    src = os.path.normpath(args.src)
    shown_src = os.path.basename(src)
    table = read_table(args.table)
    rooms = room_folders(src, table)

    offences, pending, used_pending = [], [], set()
    strict_edges, all_edges = {}, {}
    unknown = {}
    for rel in source_files(src):
        room = room_of(rel, rooms)
        if room not in table.floor:
            unknown.setdefault(room, rel)
        with open(os.path.join(src, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                written = match.group(1)
                target_file = resolve(src, rel, written)
                if target_file is None:
                    continue
                target = room_of(target_file, rooms)
                if target == room:
                    continue
                key = (f"{shown_src}/{rel}", written)
                all_edges.setdefault(room, set()).add(target)
                if key not in table.pending:
                    strict_edges.setdefault(room, set()).add(target)
                if allowed(table, room, target):
                    continue
                text = f"{shown_src}/{rel}:{number}: {describe(room, table)} includes {describe(target, table)}: {written}"
                if key in table.pending:
                    used_pending.add(key)
                    pending.append(text)
                else:
                    offences.append(text)

    for room, first in sorted(unknown.items(), key=lambda item: item[1]):
        where = f"{shown_src}/{room}" if room else shown_src
        offences.append(f"{where}: room {describe(room, table)}, e.g. {shown_src}/{first}")

    def name(room):
        return room if room else "."

    strict_circles = circles(strict_edges)
    for group in strict_circles:
        offences.append("include circle between rooms: " + ", ".join(name(r) for r in group))
    pending_circles = [g for g in circles(all_edges) if g not in strict_circles]

    for line in pending:
        print("pending: " + line)
    for group in pending_circles:
        print("pending: include circle between rooms: " + ", ".join(name(r) for r in group))
    for file, written in sorted(table.pending - used_pending):
        print(f"note: the pending include {file} -> {written} is gone or allowed now; drop it from the table")
    for line in offences:
        print(line)
    if not strict_circles and not pending_circles:
        print("no include circle spans more than one room")
    if offences:
        print(f"{len(offences)} layering offence(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
