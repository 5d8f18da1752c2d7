#!/usr/bin/python3
"""Stored values that do not fit their fields (a number wider than its
field, written with sqlite3 into a copy of a scratch installation): the
record cannot be read, and it names itself in one line by company, view,
record, field and value, the way a fiscal set's value does:

  Company SAMINC, view QX0111, record IS 3000: INDENTCHRS 100000 is refused
  (the value does not fit its field in table QXROWD)

runklv stops the report that uses the record in that line (exit 4, nothing
of the set delivered) and leaves a set whose reports do not use it alone;
`klvadmin check` runs to its end past the record, names it once in the same
line under its own view's group (a master record among the master records),
exit 1, and its one closing total, counting every list, is its last line.

  check_walk_test.py RUNKLV KLVADMIN
"""
import os
import socket
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402

RUNKLV = KLVADMIN = None
ADMIN_PASSWORD = "adm1n-pa55"
UNFIT = "%s %s is refused (the value does not fit its field in table %s)"

# The report sets, printed into one folder: the balance sheet (row set BS,
# column set CYPYV), the income statement (row set IS, column set CYTDPYV),
# and both, the balance sheet first.
SETS = {"BS": ["BSCYPY"], "IS": ["ISCYPY"], "BOTH": ["BSCYPY", "ISCYPY"]}
# The delivered file of each report.
FILES = {r: "SAMINC_%s_2025_12.PDF" % r for r in ("BSCYPY", "ISCYPY")}

# The check's groups, in order, and the master records after them.
STEPS = installation.CHECK_STEPS
MASTERS = installation.CHECK_MASTERS

# Where a report stops: its generation, or the request, which takes a
# specification only once its view has verified it (a specification's
# own lookups, its column set header among them, read the record).
FAILED = "generation failed"
TAKEN = "the generator refuses the report"

# One record stored with a value its field cannot hold: (what, SQL on
# SAMINC.db, the view, the record's key (a query on the pristine
# installation, or the key), field, value, table, the set that stops and
# the report whose line it is, where it stops, the set left alone, the
# check's group).
ROW_120 = "SELECT 'IS ' || SEQNO FROM QXROWD WHERE ROWSETID = 'IS' AND ROWID = '120'"
CASES = [
    ("income statement row wider than its field",
     "UPDATE QXROWD SET INDENTCHRS = 100000 WHERE ROWSETID = 'IS' AND ROWID = '120'",
     "QX0111", ROW_120, "INDENTCHRS", "100000", "QXROWD", "BOTH", "ISCYPY", FAILED, "BS",
     "Row Sets"),
    ("column set header wider than its field",
     "UPDATE QXCOLH SET FONTRED1 = 100000 WHERE COLSETID = 'CYTDPYV'",
     "QX0120", "CYTDPYV", "FONTRED1", "100000", "QXCOLH", "BOTH", "ISCYPY", TAKEN, "BS",
     "Column Sets"),
    ("column line wider than its field",
     "UPDATE QXCOLD SET RPTYROFF = 2147483648 WHERE COLSETID = 'CYTDPYV' AND COLID = 'B'",
     "QX0121", "CYTDPYV B", "RPTYROFF", "2147483648", "QXCOLD", "BOTH", "ISCYPY", FAILED, "BS",
     "Column Sets"),
    ("balance sheet column line wider than its field",
     "UPDATE QXCOLD SET RPTYROFF = 2147483648 WHERE COLSETID = 'CYPYV' AND COLID = 'A'",
     "QX0121", "CYPYV A", "RPTYROFF", "2147483648", "QXCOLD", "BS", "BSCYPY", FAILED, "IS",
     "Column Sets"),
]


class CheckWalk(installation.Copies, installation.Scratch, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pristine_with_sets("klv-check-walk-test-", KLVADMIN, RUNKLV, ADMIN_PASSWORD, SETS,
                               KLV_SESSION_DATE="20251231")

    def copy(self, *sql, db="SAMINC.db"):
        """A fresh copy of the pristine installation with each statement of
        `sql` run on `db` (each changes one row): its data folder and its
        TMPDIR; the report folder emptied."""
        return self.fresh_copy(*sql, db=db)

    def runklv(self, data, tmp, set_id):
        self.empty_reports()
        run = self.run_set(data, tmp, set_id)
        return run.returncode, run.stderr.splitlines(), sorted(os.listdir(self.reports))

    def check(self, data):
        """klvadmin check SAMINC: its exit, its lines, what each group
        holds (installation.check_groups) and its stderr."""
        run = self.run_klvadmin(data, "check", "SAMINC")
        out = run.stdout.splitlines()
        return run.returncode, out, installation.check_groups(out), run.stderr

    def assert_named_once(self, line, group, code, out, groups):
        """The check named `line` once, in `group`, and ran to its end:
        exit 1, every group summed up, the one error counted there only,
        and the closing total last."""
        self.assertEqual(code, 1, out)
        self.assertEqual([l for l in out if l == line], [line], out)
        self.assertEqual([g for g in STEPS if g not in groups], [], out)
        for g, (held, count) in groups.items():
            if g == group:
                self.assertIn(line, held, out)
                self.assertEqual(count, 1, (g, out))
            else:
                self.assertNotIn(line, held, (g, out))
                self.assertEqual(count, 0, (g, out))
        self.assertEqual(out[-1], "Integrity check: 1 Error(s) found", out)

    def test_predefined_and_sample_records_pass(self):
        data, tmp = self.copy()
        code, out, groups, err = self.check(data)
        self.assertEqual((code, err), (0, ""), out)
        self.assertEqual(sorted(groups), sorted(STEPS), out)
        self.assertEqual(out[-1], "Integrity check: 0 Error(s) found")
        self.assertEqual(self.runklv(data, tmp, "BOTH"),
                         (0, [], sorted(FILES[r] for r in SETS["BOTH"])))

    def test_a_design_record_that_does_not_fit_stops_only_its_report(self):
        for (what, sql, view, key, field, value, table, stops, report, where, alone,
             group) in CASES:
            with self.subTest(what):
                if key.startswith("SELECT"):
                    key = self.value(key)
                line = "Company SAMINC, view %s, record %s: %s" % (view, key,
                                                                  UNFIT % (field, value, table))
                data, tmp = self.copy(sql)
                # The set whose report uses the record: the one line,
                # nothing delivered.
                self.assertEqual(self.runklv(data, tmp, stops),
                                 (4, ["Warning: Report %s: %s: %s" % (report, where, line)], []))
                # A set that does not use it goes through.
                self.assertEqual(self.runklv(data, tmp, alone),
                                 (0, [], sorted(FILES[r] for r in SETS[alone])))
                code, out, groups, err = self.check(data)
                self.assertEqual(err, "")
                self.assert_named_once(line, group, code, out, groups)

    def test_an_account_segment_that_does_not_fit_is_a_master_record(self):
        # The rows' and data definitions' views read the segments when they
        # open: they are noted as not checked, and the segment counts once,
        # among the master records.
        line = "Company SAMINC, view GL0022, record 000002: " + UNFIT % (
            "SEGLENGTH", "2147483647", "GLSEG")
        data, tmp = self.copy("UPDATE GLSEG SET SEGLENGTH = 2147483647 WHERE IDSEG = '000002'")
        self.assertEqual(self.runklv(data, tmp, "BS"),
                         (1, ["Warning: View QX0900 cannot be opened: " + line], []))
        code, out, groups, err = self.check(data)
        self.assertEqual(err, "")
        self.assert_named_once(line, MASTERS, code, out, groups)
        self.assertIn("View QX0111 is not checked: it does not open: " + line,
                      groups["Row Sets"][0])

    def test_the_closing_total_is_last_and_counts_every_list(self):
        # A row set line, a master record and a run a killed runklv left
        # behind: each list names its own, and the one total after them all
        # counts the three.
        data, tmp = self.copy()
        console = subprocess.run(
            [KLVADMIN, "--data", data, "view", "SAMINC", "QX0900", "init", "put", "TYPE=0",
             "REPTDEFID=BSCYPY", "PROCESSCMD=0", "process"],
            env=dict(self.env, KLV_DATA=data, TMPDIR=tmp), capture_output=True, text=True,
            timeout=600)
        self.assertEqual(console.returncode, 0, console.stderr)
        with installation.database(os.path.join(data, "SAMINC.db")) as c:
            # Made on this machine by a process of a boot gone by.
            self.assertEqual(c.execute(
                "UPDATE RUNREC SET MACHINE = ?, BOOTID = 'a-boot-gone-by', PID = 4242,"
                " PSTART = 1", (socket.gethostname(),)).rowcount, 1)
            for sql in (
                    "UPDATE QXROWD SET INDENTCHRS = 100000 WHERE ROWSETID = 'IS' AND ROWID = '120'",
                    "UPDATE GLACGRP SET GRPCOD = -1 WHERE ACCTGRPCOD = 'AP'"):
                self.assertEqual(c.execute(sql).rowcount, 1, sql)
        code, out, groups, err = self.check(data)
        self.assertEqual((code, err), (1, ""), out)
        self.assertEqual(groups["Row Sets"][1], 1, out)
        self.assertEqual(groups[MASTERS][1], 1, out)
        self.assertEqual([l for l in out if l.startswith("Integrity check: ")],
                         ["Integrity check: 3 Error(s) found"], out)
        self.assertEqual(out[-1], "Integrity check: 3 Error(s) found", out)
        self.assertLess(out.index("Column Header 5"),
                        out.index("left-over runs of SAMINC: 1 error(s) found"))
        self.assertLess(out.index("left-over runs of SAMINC: 1 error(s) found"),
                        out.index("master records of SAMINC: 1 error(s) found"))


if __name__ == "__main__":
    installation.main(globals(), "RUNKLV", "KLVADMIN")
