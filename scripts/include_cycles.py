#!/usr/bin/env python3
"""Counts the pairs of modules of a source folder that reach each other
through their includes in both directions: directly (each includes the
other's header) and through other modules of the folder.

A module is foo.cc with foo.h (test files and *_testing.h left out). Module
A uses module B when foo.cc or foo.h of A includes B's header by its bare
name. Prints "direct D, through others T": D pairs use each other directly, T
pairs reach each other through uses (D included); -v lists both sets.

Usage: scripts/include_cycles.py [folder] [-v]   (default source/views/template)
       scripts/include_cycles.py --check [--root DIR] [folder ...]
       scripts/include_cycles.py --rooms [folder]   (default source/views/qxgen)

--check is the test's mode (ctest include_walls): every folder given, or
by default every folder under source/ and host/ (recursively) holding .cc
or .h files, must have no pair of modules reaching each other; and no
file outside source/views/template may include one of the template's
layer headers (LAYER_HEADERS: a view reaches a layer through its
descriptor, and takes what it declares from the public headers, see
source/views/template/CMakeLists.txt). In a roomed folder (ROOMED:
source/views/qxgen) every subfolder but work/ is a room: its face header
ROOM/ROOM.h is the only one of its headers a file outside the room may
include (its *_testing.h fixtures aside), and no two modules of the whole
roomed tree (files named by their path in it) reach each other through
their includes. Each fault is printed with its folder and pair, or file
and header; the exit status is 1 when there is any, else 0.

--rooms [folder] prints the rooms of a roomed folder by level (level 0:
the folder's own files; a room's level is one above the highest it
includes) and every include that runs from a room to one of its own
level or above.
"""
import os
import re
import sys


def modules(folder):
    mods = {}
    for name in os.listdir(folder):
        base, ext = os.path.splitext(name)
        if ext not in (".cc", ".h") or base.endswith("_test") or base.endswith("_testing"):
            continue
        mods.setdefault(base, []).append(os.path.join(folder, name))
    return mods


def uses(mods):
    inc = re.compile(r'^\s*#\s*include\s+"(?:template/)?([^"/]+)\.h"', re.M)
    edges = {}
    for base, files in mods.items():
        out = set()
        for f in files:
            with open(f, encoding="utf-8") as fh:
                for target in inc.findall(fh.read()):
                    if target in mods and target != base:
                        out.add(target)
        edges[base] = out
    return edges


def reach(edges):
    closure = {}
    for start in edges:
        seen, todo = set(), [start]
        while todo:
            for n in edges[todo.pop()]:
                if n not in seen:
                    seen.add(n)
                    todo.append(n)
        closure[start] = seen
    return closure


# The template's layer headers: private to source/views/template.
LAYER_HEADERS = ("header_layer", "detail_layer", "detail_lines", "extension_layer",
                 "extension_browse", "extension_own", "process_layer", "two_table", "browse_state")
TEMPLATE = os.path.join("source", "views", "template")
# Where code that could include a template header lives.
CODE_ROOTS = ("source", "host", "tests", "bench", "samples")


def cycle_pairs(folder):
    """The direct and the through-others pairs of `folder`, sorted."""
    edges = uses(modules(folder))
    closure = reach(edges)
    direct = sorted((a, b) for a in edges for b in edges[a] if a < b and a in edges[b])
    pairs = sorted((a, b) for a in closure for b in closure[a] if a < b and a in closure[b])
    return direct, pairs


def code_folders(root, tops):
    """Every folder under root/top (for each top) holding a .cc or .h file."""
    out = []
    for top in tops:
        for here, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            if any(f.endswith((".cc", ".h")) for f in files):
                out.append(here)
    return out


def layer_includes(root):
    """(file, header) for each include of a layer header from outside the template."""
    inc = re.compile(r'^\s*#\s*include\s+"template/(%s)\.h"' % "|".join(LAYER_HEADERS), re.M)
    found = []
    template = os.path.join(root, TEMPLATE)
    for folder in code_folders(root, CODE_ROOTS):
        if os.path.commonpath([folder, template]) == template:
            continue
        for name in sorted(os.listdir(folder)):
            if not name.endswith((".cc", ".h")):
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as fh:
                for header in inc.findall(fh.read()):
                    found.append((os.path.relpath(path, root), header + ".h"))
    return found


# Folders whose subfolders are rooms, each behind one face header.
ROOMED = (os.path.join("source", "views", "qxgen"),)
# Subfolders of a roomed folder that are no rooms (libraries of their own).
NOT_ROOMS = ("work",)
QUOTED = re.compile(r'^\s*#\s*include\s+"([^"]+)\.h"', re.M)


def rooms_of(tree):
    """The rooms of roomed folder `tree`: its subfolders but NOT_ROOMS."""
    return sorted(d for d in os.listdir(tree)
                  if os.path.isdir(os.path.join(tree, d)) and d not in NOT_ROOMS)


def private_includes(root):
    """(file, header) for each include of a room's private header from outside the room."""
    found = []
    for rel in ROOMED:
        tree = os.path.join(root, rel)
        if not os.path.isdir(tree):
            continue
        rooms = rooms_of(tree)
        for folder in code_folders(root, CODE_ROOTS):
            for name in sorted(os.listdir(folder)):
                if not name.endswith((".cc", ".h")):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8") as fh:
                    targets = QUOTED.findall(fh.read())
                for target in targets:
                    parts = target.split("/")
                    # "qxgen/calc/lines.h" names the room as "calc/lines.h" does.
                    if len(parts) >= 2 and parts[-2] in rooms:
                        room, header = parts[-2], parts[-1]
                        if len(parts) > 2 and parts[-3] != os.path.basename(tree):
                            continue
                    else:
                        continue
                    inside = os.path.join(tree, room)
                    if os.path.commonpath([os.path.abspath(folder), os.path.abspath(inside)]) == \
                            os.path.abspath(inside):
                        continue
                    if header == room or header.endswith("_testing"):
                        continue
                    found.append((os.path.relpath(path, root), "%s/%s.h" % (room, header)))
    return found


def tree_modules(tree):
    """The modules of roomed folder `tree` and its rooms, named by their path in it."""
    mods = {}
    for here, dirs, files in os.walk(tree):
        dirs[:] = sorted(d for d in dirs if os.path.relpath(os.path.join(here, d), tree).split(os.sep)[0]
                         not in NOT_ROOMS)
        for name in files:
            base, ext = os.path.splitext(name)
            if ext not in (".cc", ".h") or base.endswith("_test") or base.endswith("_testing"):
                continue
            key = os.path.relpath(os.path.join(here, base), tree).replace(os.sep, "/")
            mods.setdefault(key, []).append(os.path.join(here, name))
    return mods


def tree_uses(tree):
    """Module -> the modules of the tree it includes (a bare name: its own folder's, else the top's)."""
    mods = tree_modules(tree)
    edges = {}
    for key, files in mods.items():
        here = key.rsplit("/", 1)[0] if "/" in key else ""
        out = set()
        for f in files:
            with open(f, encoding="utf-8") as fh:
                for target in QUOTED.findall(fh.read()):
                    if "/" in target:
                        cand = [target]
                    else:
                        cand = ([here + "/" + target] if here else []) + [target]
                    for c in cand:
                        if c in mods:
                            if c != key:
                                out.add(c)
                            break
        edges[key] = out
    return edges


def tree_cycles(tree):
    edges = tree_uses(tree)
    closure = reach(edges)
    return sorted((a, b) for a in closure for b in closure[a] if a < b and a in closure[b])


def room_levels(tree):
    """(levels, back): each room's level (the top's own files 0), and the includes
    (from room, to room) that do not run down a level."""
    edges = tree_uses(tree)
    room = lambda m: m.split("/")[0] if "/" in m else "."
    deps = {}
    for a, outs in edges.items():
        deps.setdefault(room(a), set())
        for b in outs:
            if room(b) != room(a):
                deps[room(a)].add(room(b))
    # The top's own files that include a room (the descriptor) sit above
    # every room they include: count the top's bottom apart from them.
    top_users = {a for a, outs in edges.items() if room(a) == "." and any(room(b) != "." for b in outs)}
    deps["."] = set()
    if top_users:
        deps["(top)"] = set()
        for a in top_users:
            deps["(top)"] |= {room(b) for b in edges[a]}
    levels = {}

    def level(r, seen=()):
        if r in levels:
            return levels[r]
        if r in seen:
            return 0
        levels[r] = 0 if not deps.get(r) else 1 + max(level(d, seen + (r,)) for d in deps[r])
        return levels[r]
    for r in deps:
        level(r)
    back = sorted((a, b) for a in deps for b in deps[a] if levels[b] >= levels[a])
    return levels, back


def check(args):
    root = "."
    if "--root" in args:
        i = args.index("--root")
        root = args[i + 1]
        del args[i:i + 2]
    folders = [os.path.join(root, a) for a in args] or code_folders(root, ("source", "host"))
    faults = 0
    for folder in folders:
        direct, pairs = cycle_pairs(folder)
        for a, b in pairs:
            how = "directly" if (a, b) in direct else "through others"
            print("%s: %s and %s reach each other %s" % (os.path.relpath(folder, root), a, b, how))
            faults += 1
    for path, header in layer_includes(root):
        print("%s: includes the template's layer header %s" % (path, header))
        faults += 1
    for path, header in private_includes(root):
        print("%s: includes the private header %s of another room" % (path, header))
        faults += 1
    for rel in ROOMED:
        tree = os.path.join(root, rel)
        if not os.path.isdir(tree):
            continue
        for a, b in tree_cycles(tree):
            print("%s: %s and %s reach each other" % (rel, a, b))
            faults += 1
    print("include walls: %d folders, %d faults" % (len(folders), faults))
    return 1 if faults else 0


def main():
    if "--check" in sys.argv:
        sys.exit(check([a for a in sys.argv[1:] if a != "--check"]))
    if "--rooms" in sys.argv:
        args = [a for a in sys.argv[1:] if a != "--rooms"]
        tree = args[0] if args else ROOMED[0]
        levels, back = room_levels(tree)
        for lv in sorted(set(levels.values())):
            print("level %d: %s" % (lv, " ".join(sorted(r for r in levels if levels[r] == lv))))
        print("rooms %d, levels %d, includes not running down a level %d" %
              (len(rooms_of(tree)), max(levels.values()) + 1, len(back)))
        for a, b in back:
            print("  %s -> %s" % (a, b))
        return
    args = [a for a in sys.argv[1:] if a != "-v"]
    folder = args[0] if args else "source/views/template"
    direct, pairs = cycle_pairs(folder)
    if "-v" in sys.argv:
        print("direct:", " ".join(a + "/" + b for a, b in direct))
        print("through others:", " ".join(a + "/" + b for a, b in pairs))
    print("direct %d, through others %d" % (len(direct), len(pairs)))


if __name__ == "__main__":
    main()
