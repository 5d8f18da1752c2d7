#!/usr/bin/python3
"""Two users write one report set at once through the view console, on a
scratch installation of their own (the sample, SAMINC activated, one set
per case with the lines 1000 BSCYPY and 2000 ISCYPY, the session date
2025-12-31). A reads the set, or one of its lines, and stands still before
its write; B changes the set in the meantime, through the set's header
(QX0020) or through its lines alone (QX0021); then A goes on.

A write over B's change is refused, whether it is an update or a delete,
of the header or of a line: A exits 1 with the stale-record line, and the
set holds B's version, header and lines, exactly. A write over a B that
only read, or changed another line, goes through.

A stands still on its own output: after its read it echoes a word larger
than a pipe holds, which the test reads only after B is done.

  two_writers_test.py RUNKLV KLVADMIN
"""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402

RUNKLV = KLVADMIN = None
ADMIN_PASSWORD = "tw0-wr1ters"
MARK = "A-HAS-READ"
# More than a pipe holds (64 KiB on Linux, 1 MiB at most by default).
STALL = "x" * (2 << 20)
LINES = {1000: "BSCYPY", 2000: "ISCYPY"}
STALE = ("klvadmin: view QX0020: %s failed: %s: the record was changed by someone else after"
         " you read it. Read it again and repeat your changes. (status 1125)")
HEADER, LINE = "Report Group", "Report Group Specification"
# A's line changes that its refused save leaves unsaved.
DROPPED = ("klvadmin: view QX0020: warning: the run ends with lines of QX0021 that were not saved;"
           " they are dropped (insert or update the header to keep them)")


def set_reads(lines=LINES, desc="Original"):
    """A set's records as the test reads them: its description and its lines
    (SEQNO: REPTDEFID)."""
    return (desc, dict(lines))


# (what, A's operations before its stand, A's after, B's view, B's
# operations, A's exit status, A's lines on stderr, the set after).
B_HEADER = ("QX0020", ["put", "DESC=Theirs", "update"])
B_ADDS_LINE = ("QX0020", ["detail", "init", "detail", "put", "SEQNO=3000", "REPTDEFID=SCF",
                          "detail", "insert", "update"])
B_LINE_1000 = ("QX0021", ["put", "SEQNO=1000", "read", "put", "REPTDEFID=ISP12G", "update",
                          "post"])
B_LINE_2000 = ("QX0021", ["put", "SEQNO=2000", "read", "put", "REPTDEFID=ISP12G", "update",
                          "post"])
B_READS = ("QX0020", ["get", "DESC"])
READ_1000 = ["detail", "put", "SEQNO=1000", "detail", "read"]
CASES = [
    ("header updated over B's header change", ["put", "DESC=Mine"], ["update"], B_HEADER, 1,
     [STALE % ("update", HEADER)], set_reads(desc="Theirs")),
    ("header deleted over B's header change", [], ["delete"], B_HEADER, 1,
     [STALE % ("delete", HEADER)], set_reads(desc="Theirs")),
    ("header deleted over B's line added through the header", [], ["delete"], B_ADDS_LINE, 1,
     [STALE % ("delete", HEADER)], set_reads({**LINES, 3000: "SCF"})),
    ("line updated over B's change of it",
     READ_1000 + ["detail", "put", "REPTDEFID=SCF", "detail", "update"], ["update"],
     B_LINE_1000, 1, [STALE % ("update", LINE), DROPPED], set_reads({**LINES, 1000: "ISP12G"})),
    ("line deleted over B's change of it before the delete", READ_1000,
     ["detail", "delete", "update"], B_LINE_1000, 1, [STALE % ("detail delete", LINE)],
     set_reads({**LINES, 1000: "ISP12G"})),
    ("line deleted over B's change of it before the save", READ_1000 + ["detail", "delete"],
     ["update"], B_LINE_1000, 1, [STALE % ("update", LINE), DROPPED],
     set_reads({**LINES, 1000: "ISP12G"})),
    # B changed nothing A read: A's write goes through.
    ("header deleted while B only read", [], ["delete"], B_READS, 0, [], None),
    ("line deleted while B changed another", READ_1000 + ["detail", "delete"], ["update"],
     B_LINE_2000, 0, [], set_reads({2000: "ISP12G"})),
]


class TwoWriters(installation.Scratch, unittest.TestCase):
    maxDiff = None
    @classmethod
    def setUpClass(cls):
        cls.scratch("klv-two-writers-test-", KLVADMIN, ADMIN_PASSWORD,
                    KLV_SESSION_DATE="20251231")
        cls.admin_steps(["init"], ["sample"], ["activate", "SAMINC"])
        ops = []
        for n in range(len(CASES)):
            ops += ["init", "put", "GROUPID=W%d" % n, "DESC=Original", "DELMETHOD=3", "FORMAT=0",
                    "SWSINGLE=0", "PRINTDIR=" + os.path.join(cls.dir, "out")]
            for line in LINES.values():
                ops += ["detail", "new", "detail", "put", "REPTDEFID=" + line, "detail",
                        "insert"]
            ops.append("insert")
        cls.console("QX0020", *ops)
        cls.script = os.path.join(cls.dir, "a.klv")

    def stored(self, group):
        """The set `group` as the company file holds it (set_reads), or None
        when its header is gone; a set whose lines outlive it fails."""
        with installation.database(os.path.join(self.data, "SAMINC.db")) as c:
            head = c.execute("SELECT DESC FROM QXRPGH WHERE GROUPID = ?", (group,)).fetchall()
            lines = dict(c.execute("SELECT SEQNO, trim(REPTDEFID) FROM QXRPGD WHERE GROUPID = ?",
                                   (group,)))
        if not head:
            self.assertEqual(lines, {}, "lines left without their header")
            return None
        return set_reads(lines, head[0][0].strip())

    def standing(self, group, before, after):
        """A: the console on QX0020 reading set `group` with `before`, then
        standing still on its full output until the test reads it, then
        `after`. Answers the running process once it has read."""
        with open(self.script, "w") as f:
            f.write(" ".join(["put", "GROUPID=" + group, "read"] + before) + "\n")
            f.write("echo %s\necho %s\n" % (MARK, STALL))
            f.write(" ".join(after) + "\n")
        a = subprocess.Popen([KLVADMIN, "--data", self.data, "view", "SAMINC", "QX0020",
                              "--script", self.script], env=self.env, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, bufsize=0)
        seen = b""
        while not seen.endswith(MARK.encode() + b"\n"):
            byte = a.stdout.read(1)
            if not byte:
                out, err = a.communicate()
                self.fail("A ended before its stand: %r %r" % (seen + out, err))
            seen += byte
        self.assertEqual(seen, MARK.encode() + b"\n", "A printed before its stand")
        return a

    def test_a_write_over_the_other_writers_change_is_refused(self):
        for n, (what, before, after, (b_view, b_ops), status, lines, result) in enumerate(CASES):
            with self.subTest(what):
                group = "W%d" % n
                self.assertEqual(self.stored(group), set_reads())
                a = self.standing(group, before, after)
                try:
                    b = subprocess.run(
                        [KLVADMIN, "--data", self.data, "view", "SAMINC", b_view, "put",
                         "GROUPID=" + group] + (["read"] if b_view == "QX0020" else []) + b_ops,
                        env=self.env, capture_output=True, text=True, timeout=120)
                finally:
                    out, err = a.communicate(timeout=120)
                self.assertEqual((b.returncode, b.stderr), (0, ""))
                self.assertEqual(out.decode(), STALL + "\n")
                self.assertEqual((a.returncode, err.decode().splitlines()),
                                 (status, lines))
                self.assertEqual(self.stored(group), result)


if __name__ == "__main__":
    installation.main(globals(), "RUNKLV", "KLVADMIN")
