#!/usr/bin/env python3
"""The include check: every source file includes only headers of its own
floor and of the floors below it, third-party headers appear only in the
folders that own them (and reach no other floor through a header), and the
diagram of docs/ARCHITECTURE.md lists the floors in their order.

The floors and the third-party owners are read from scripts/layers.txt, the
one list of the layer order (CMakeLists.txt builds the libraries from it).

    python3 scripts/check_layers.py [--root DIR]

Prints one line per fault (file:line: what) and exits 1 when there is any.
"""

import argparse
import os
import re
import sys

# The headers of each third-party library, by the name scripts/layers.txt
# gives it.
THIRD_PARTY = {
    "SDL2": r"SDL[^/]*\.h|SDL2/.*",
    "EPOXY": r"epoxy/.*|GL/.*|GLES\w*/.*|EGL/.*|KHR/.*",
    "FREETYPE": r"ft2build\.h|freetype/.*",
    "SNDFILE": r"sndfile\.hh?",
    "OPENAL": r"AL/.*",
    "STB": r"stb/.*|stb_\w+\.h",
    "BULLET": r"bt[A-Z]\w*\.h|LinearMath/.*|BulletCollision/.*|BulletDynamics/.*|BulletSoftBody/.*",
    "EXPAT": r"expat(_external)?\.h",
    "CAL3D": r"cal3d/.*",
    "LUA": r"lua\.hpp|lua\.h|lauxlib\.h|lualib\.h|luaconf\.h|lua5\.\d/.*",
    "os": r"(unistd|fcntl|dlfcn|pthread|dirent|poll|termios|pwd|grp|libgen|sched|spawn|syslog)\.h"
          r"|sys/.*|linux/.*|arpa/.*|netinet/.*",
}

# Folders above every floor: they may include anything.
ABOVE_ALL = ("tests", "bench", "tools", "fuzz")
SOURCE_SUFFIXES = (".h", ".hpp", ".inl", ".cpp", ".cc", ".c")
SKIPPED_DIRS = (".git", "data", "docs", "scripts")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


class Layers:
    def __init__(self, path):
        self.floors = []  # bottom first
        self.owners = {}  # third-party name -> owning folder
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                words = line.split("#", 1)[0].split()
                if not words:
                    continue
                self.floors.append(words[0])
                for word in words[1:]:
                    name, _, folder = word.partition("@")
                    if name not in THIRD_PARTY or not folder:
                        raise SystemExit(f"{path}:{number}: unknown library entry {word}")
                    self.owners[name] = folder

    def floor_of(self, path):
        """The index of the floor a path belongs to (the longest listed
        folder that contains it), or None."""
        best = None
        for index, folder in enumerate(self.floors):
            if path == folder or path.startswith(folder + "/"):
                if best is None or len(folder) > len(self.floors[best]):
                    best = index
        return best


def under(path, folder):
    return path == folder or path.startswith(folder + "/")


def third_party_of(header):
    for name, pattern in THIRD_PARTY.items():
        if re.fullmatch(pattern, header):
            return name
    return None


def source_files(root):
    for directory, subdirs, files in os.walk(root):
        relative = os.path.relpath(directory, root)
        relative = "" if relative == "." else relative.replace(os.sep, "/")
        if relative == "":
            subdirs[:] = [d for d in subdirs
                          if d not in SKIPPED_DIRS and not d.startswith(("build", "fuzz-build", "."))]
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield f"{relative}/{name}" if relative else name


def read_includes(root, path):
    """(line, kind, target) of each include; a quoted include is resolved
    against the including file's folder first, then the root."""
    result = []
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            kind, target = match.groups()
            if kind == '"':
                beside = os.path.normpath(os.path.join(os.path.dirname(path), target)).replace(os.sep, "/")
                if os.path.isfile(os.path.join(root, beside)):
                    target = beside
            result.append((number, kind, target))
    return result


def check_includes(root, layers):
    faults = []
    files = [p for p in source_files(root) if not any(under(p, top) for top in ABOVE_ALL)]
    includes = {p: read_includes(root, p) for p in files}

    # The third-party libraries each project header brings with it.
    brought = {}

    def libraries_of(path, visiting):
        if path in brought:
            return brought[path]
        if path in visiting or path not in includes:
            return set()
        visiting.add(path)
        found = set()
        for _, kind, target in includes[path]:
            if kind == "<":
                name = third_party_of(target)
                if name:
                    found.add(name)
            else:
                found |= libraries_of(target, visiting)
        visiting.discard(path)
        brought[path] = found
        return found

    for path in files:
        floor = layers.floor_of(path)
        if floor is None:
            faults.append(f"{path}: its folder is on no floor of scripts/layers.txt")
            continue
        for number, kind, target in includes[path]:
            where = f"{path}:{number}"
            if kind == "<":
                name = third_party_of(target)
                if name and (name not in layers.owners or not under(path, layers.owners[name])):
                    owner = layers.owners.get(name, "no folder")
                    faults.append(f"{where}: <{target}> ({name}) belongs to {owner}")
                continue
            target_floor = layers.floor_of(target)
            if target_floor is None:
                continue  # not a project header
            if target_floor > floor:
                faults.append(f'{where}: "{target}" is on floor {layers.floors[target_floor]}, '
                              f"above {layers.floors[floor]}")
                continue
            for name in sorted(libraries_of(target, set())):
                owner_floor = layers.floor_of(layers.owners.get(name, ""))
                if owner_floor is not None and owner_floor != floor and target_floor == owner_floor:
                    faults.append(f'{where}: "{target}" brings {name} headers from floor '
                                  f"{layers.floors[owner_floor]} into {layers.floors[floor]}")
    return faults


def check_diagram(root, layers):
    """docs/ARCHITECTURE.md names the floors, top first, in the code block
    that follows its "floors, top first" marker."""
    path = os.path.join(root, "docs", "ARCHITECTURE.md")
    if not os.path.isfile(path):
        return []
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    marker = next((i for i, line in enumerate(lines) if "floors, top first" in line), None)
    if marker is None:
        return ["docs/ARCHITECTURE.md: no diagram of the floors (a line saying \"floors, top first\")"]
    start = next((i for i in range(marker, len(lines)) if lines[i].startswith("```")), None)
    if start is None:
        return ["docs/ARCHITECTURE.md: the floors diagram has no code block"]
    named = []
    for line in lines[start + 1:]:
        if line.startswith("```"):
            break
        words = line.split()
        if words and re.fullmatch(r"[a-z][a-z/]*", words[0]):
            named.append(words[0])
    expected = list(reversed(layers.floors))
    if named != expected:
        return [f"docs/ARCHITECTURE.md:{start + 1}: the diagram names {' '.join(named)}; "
                f"scripts/layers.txt gives, top first, {' '.join(expected)}"]
    return []


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    args = parser.parse_args()
    layers = Layers(os.path.join(args.root, "scripts", "layers.txt"))
    faults = check_includes(args.root, layers) + check_diagram(args.root, layers)
    for fault in faults:
        print(fault)
    if faults:
        print(f"layer check: {len(faults)} fault(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
