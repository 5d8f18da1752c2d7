#!/usr/bin/env python3
"""Counts the pairs of modules of a source folder that reach each other
through their includes in both directions: directly (each includes the
other's header) and through other modules of the folder.

A module is foo.cc with foo.h (test files and *_testing.h left out). Module
A uses module B when foo.cc or foo.h of A includes B's header by its bare
name. Prints "direct D, through others T": D pairs use each other directly, T
pairs reach each other through uses (D included); -v lists both sets.

Usage: scripts/include_cycles.py [folder] [-v]   (default source/views/template)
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


def main():
    args = [a for a in sys.argv[1:] if a != "-v"]
    folder = args[0] if args else "source/views/template"
    edges = uses(modules(folder))
    closure = reach(edges)
    direct = sorted((a, b) for a in edges for b in edges[a] if a < b and a in edges[b])
    pairs = sorted((a, b) for a in closure for b in closure[a] if a < b and a in closure[b])
    if "-v" in sys.argv:
        print("direct:", " ".join(a + "/" + b for a, b in direct))
        print("through others:", " ".join(a + "/" + b for a, b in pairs))
    print("direct %d, through others %d" % (len(direct), len(pairs)))


if __name__ == "__main__":
    main()
