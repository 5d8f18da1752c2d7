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

--check is the test's mode (ctest include_walls): every folder given, or
by default every folder under source/ and host/ (recursively) holding .cc
or .h files, must have no pair of modules reaching each other; and no
file outside source/views/template may include one of the template's
layer headers (LAYER_HEADERS: a view reaches a layer through its
descriptor, and takes what it declares from the public headers, see
source/views/template/CMakeLists.txt). Each fault is printed with its
folder and pair, or file and header; the exit status is 1 when there is
any, else 0.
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
LAYER_HEADERS = ("header_layer", "detail_layer", "extension_layer", "extension_browse", "extension_own",
                 "process_layer", "two_table")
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
    print("include walls: %d folders, %d faults" % (len(folders), faults))
    return 1 if faults else 0


def main():
    if "--check" in sys.argv:
        sys.exit(check([a for a in sys.argv[1:] if a != "--check"]))
    args = [a for a in sys.argv[1:] if a != "-v"]
    folder = args[0] if args else "source/views/template"
    direct, pairs = cycle_pairs(folder)
    if "-v" in sys.argv:
        print("direct:", " ".join(a + "/" + b for a, b in direct))
        print("through others:", " ".join(a + "/" + b for a, b in pairs))
    print("direct %d, through others %d" % (len(direct), len(pairs)))


if __name__ == "__main__":
    main()
