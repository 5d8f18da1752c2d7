#!/usr/bin/env python3
"""The include walls' own test (ctest include_walls_check): include_cycles.py
--check on small trees made in a scratch folder under $TMPDIR, one clean and
one per fault it must find: a room's private header included from another
room, two rooms reaching each other, a layer header of the template
included from outside it. Exit 0 when every tree gives the expected
answer."""
import os
import shutil
import subprocess
import sys
import tempfile

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "include_cycles.py")

CLEAN = {
    "source/views/qxgen/gen_view.h": "",
    "source/views/qxgen/qxgen.cc": '#include "run/run.h"\n',
    "source/views/qxgen/calc/calc.h": '#include "gen_view.h"\n',
    "source/views/qxgen/calc/lines.h": '#include "calc/calc.h"\n',
    "source/views/qxgen/calc/lines.cc": '#include "calc/lines.h"\n',
    "source/views/qxgen/calc/calc_testing.h": '#include "calc/lines.h"\n',
    "source/views/qxgen/calc/lines_test.cc": '#include "calc/calc_testing.h"\n',
    "source/views/qxgen/run/run.h": '#include "gen_view.h"\n',
    "source/views/qxgen/run/run.cc": '#include "run/run.h"\n#include "calc/calc.h"\n',
    "source/views/qxgen/run/run_test.cc": '#include "calc/calc_testing.h"\n',
    "source/views/qxgen/work/store.h": "",
    "source/views/qxgen/work/store.cc": '#include "work/store.h"\n',
    "source/views/template/detail_layer.h": "",
}

# (name, files added to the clean tree, text the check must print)
FAULTS = [
    ("private header from another room",
     {"source/views/qxgen/run/bad.cc": '#include "calc/lines.h"\n'},
     "source/views/qxgen/run/bad.cc: includes the private header calc/lines.h of another room"),
    ("private header from the top",
     {"source/views/qxgen/top.cc": '#include "calc/lines.h"\n'},
     "source/views/qxgen/top.cc: includes the private header calc/lines.h of another room"),
    ("private header from outside the tree",
     {"tests/x/use.cc": '#include "calc/lines.h"\n'},
     "tests/x/use.cc: includes the private header calc/lines.h of another room"),
    ("rooms reaching each other",
     {"source/views/qxgen/calc/calc.h": '#include "run/run.h"\n'},
     "calc/calc and run/run reach each other"),
    ("a room reaching back into the top",
     {"source/views/qxgen/gen_view.h": '#include "calc/calc.h"\n'},
     "calc/calc and gen_view reach each other"),
    ("template layer header",
     {"source/views/qxgen/run/run.cc": '#include "template/detail_layer.h"\n'},
     "includes the template's layer header detail_layer.h"),
]


def make(root, files):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as fh:
            fh.write(text)


def run(root):
    r = subprocess.run([sys.executable, SCRIPT, "--check", "--root", root],
                       capture_output=True, text=True)
    return r.returncode, r.stdout + r.stderr


def main():
    scratch = tempfile.mkdtemp(prefix="include_walls_check.")
    failed = 0
    try:
        root = os.path.join(scratch, "clean")
        make(root, CLEAN)
        code, out = run(root)
        if code != 0:
            print("clean tree: exit %d, expected 0\n%s" % (code, out))
            failed += 1
        for i, (name, extra, expected) in enumerate(FAULTS):
            root = os.path.join(scratch, "fault%d" % i)
            make(root, dict(CLEAN, **extra))
            code, out = run(root)
            if code != 1 or expected not in out:
                print("%s: exit %d, expected 1 with %r\n%s" % (name, code, expected, out))
                failed += 1
    finally:
        shutil.rmtree(scratch)
    print("include walls check: %d of %d trees wrong" % (failed, len(FAULTS) + 1))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
