#!/usr/bin/python3
"""Texts stored longer than their fields (written with sqlite3 into a copy
of a scratch installation: the sample, SAMINC activated, a set per report,
session date 2025-12-31) are values that do not fit their fields, named by
record, field and the whole value as stored, never cut to the field:

- a design record (a row's description, a row formula, a column's key)
  stops runklv's reports that use it (exit 4, nothing delivered, no output
  rows left) while a report that does not use it prints, and klvadmin
  check names it once (exit 1);
- a ledger record (every account's segment value, an account's description
  or its key) stops runklv at its ledger check or at the generation; a text
  of two-byte characters that fills its field to the last character fits.

  text_fit_test.py RUNKLV KLVADMIN
"""
import os
import re
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402

RUNKLV = KLVADMIN = None
ADMIN_PASSWORD = "adm1n-pa55"
# One report per set: the income statement (row set IS, column set
# CYTDPYV), the balance sheet (row set BS, column set CYPYV) and the
# income statement by segment 2.
SETS = {"IS": "ISCYPY", "BS": "BSCYPY", "S2": "ISSSS2"}
GENERATION_FAILED = "Warning: Report %s: generation failed: "
LEDGER = "Warning: Company SAMINC cannot print a statement yet: "
OUR_LEDGER = ' (see "Your own ledger" in the README)'
# The account the ledger cases change: one the income statement reads,
# not the company's first (the ledger check reads that one).
ACCOUNT = "400020001"


def unfit(view, record, field, value, table):
    """A view's line for a stored value that does not fit its field: the
    value as stored, trailing blanks dropped, quoted."""
    return ('view %s, record %s: %s "%s" is refused (the value does not fit its field in table'
            ' %s)' % (view, record, field, value.rstrip(" "), table))


def findings(lines):
    """The lines of klvadmin check that name a record of the company."""
    return [l for l in lines if re.match(r"Company SAMINC[,:] ", l)]


class TextFit(installation.Scratch, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch("klv-text-fit-test-", KLVADMIN, ADMIN_PASSWORD, KLV_SESSION_DATE="20251231")
        cls.base = os.path.join(cls.dir, "base")
        cls.out = os.path.join(cls.dir, "out")
        cls.tmp = os.path.join(cls.dir, "tmp")
        cls.admin_steps(["init"], ["sample"], ["activate", "SAMINC"])
        for set_id, report in SETS.items():
            cls.console("QX0020", "init", "put", "GROUPID=" + set_id, "DESC=" + report,
                        "DELMETHOD=3", "FORMAT=0", "SWSINGLE=0", "PRINTDIR=" + cls.out, "detail",
                        "new", "detail", "put", "REPTDEFID=" + report, "detail", "insert",
                        "insert")
        os.rename(cls.data, cls.base)

    def query(self, sql, *args, data=None):
        return installation.rows(os.path.join(data or self.base, "SAMINC.db"), sql, *args)

    def fresh_copy(self, sql):
        """The data folder anew from the base installation with `sql` run on
        SAMINC.db (changing at least one row); the delivery folder empty."""
        shutil.rmtree(self.data, ignore_errors=True)
        shutil.copytree(self.base, self.data)
        self.assertGreater(installation.changed(os.path.join(self.data, "SAMINC.db"), sql), 0,
                           sql)
        shutil.rmtree(self.out, ignore_errors=True)
        os.makedirs(self.out)

    def runklv(self, set_id):
        """runklv on set `set_id`: its exit status and stderr; the files
        delivered."""
        shutil.rmtree(self.tmp, ignore_errors=True)
        os.makedirs(self.tmp)
        run = subprocess.run([RUNKLV, "ADMIN", "-", "SAMINC", set_id], input=ADMIN_PASSWORD + "\n",
                             env=dict(self.env, TMPDIR=self.tmp), capture_output=True, text=True,
                             timeout=600)
        self.assertEqual(os.listdir(self.tmp), [], "a private folder was left")
        return run.returncode, run.stderr, sorted(os.listdir(self.out))

    def check(self):
        run = subprocess.run([KLVADMIN, "--data", self.data, "check", "SAMINC"], env=self.env,
                             capture_output=True, text=True, timeout=600)
        return run.returncode, run.stdout.splitlines()

    def assert_stops(self, set_id, stderr, code=4):
        """runklv's set `set_id` stops with `stderr` (exit `code`): nothing
        delivered, no output rows left."""
        self.assertEqual(self.runklv(set_id), (code, stderr, []))
        self.assertEqual(installation.output_rows(self.data), 0)

    def assert_prints(self, set_id):
        self.assertEqual(self.runklv(set_id), (0, "", ["SAMINC_%s_2025_12.PDF" % SETS[set_id]]))

    # --- design records ------------------------------------------------------------------

    def test_a_design_record_stops_its_reports_and_the_check_names_it(self):
        row130 = self.query("SELECT SEQNO FROM QXROWD WHERE ROWSETID = 'IS' AND ROWID = '130'")
        self.assertEqual(len(row130), 1)
        record = "IS %d" % row130[0][0]
        # Row 130 adds rows 110 and 120: this formula subtracts 1,000,000
        # after them, past FORMULA1's 250 characters. Cut there, it compiled
        # to the rows' sum and printed without the subtraction.
        formula = "{ROW110} + {ROW120}" + " " * 240 + "- 1000000"
        self.assertGreater(len(formula.rstrip()), 250)
        # (what, SQL, the set that uses the record, one that does not, the
        # view, record and field named, SQL reading the value as stored,
        # the table)
        cases = [
            ("a row's description",
             "UPDATE QXROWD SET DESC = DESC || ' ' || printf('%.300c', 'x') WHERE ROWSETID = 'IS'"
             " AND ROWID = '130'", "IS", "BS", "QX0111", record, "DESC",
             "SELECT DESC FROM QXROWD WHERE ROWSETID = 'IS' AND ROWID = '130'", "QXROWD"),
            ("a row formula whose first 250 characters compile",
             "UPDATE QXROWD SET CALCTYPE = 2, FORMULA1 = '%s' WHERE ROWSETID = 'IS' AND ROWID ="
             " '130'" % formula, "IS", "BS", "QX0111", record, "FORMULA1",
             "SELECT FORMULA1 FROM QXROWD WHERE ROWSETID = 'IS' AND ROWID = '130'", "QXROWD"),
            # A key field: the record is named by the key it holds (cut to
            # "DDD", it was refused as no column code).
            ("a column's key",
             "UPDATE QXCOLD SET COLID = 'DDDD' WHERE COLSETID = 'CYPYV' AND COLID = 'D'", "BS",
             "IS", "QX0121", "CYPYV DDDD", "COLID",
             "SELECT COLID FROM QXCOLD WHERE COLSETID = 'CYPYV' AND COLID = 'DDDD'", "QXCOLD"),
        ]
        for what, sql, used, unused, view, record, field, stored, table in cases:
            with self.subTest(what):
                self.fresh_copy(sql)
                value = self.query(stored, data=self.data)[0][0]
                line = "Company SAMINC, " + unfit(view, record, field, value, table)
                self.assert_stops(used, GENERATION_FAILED % SETS[used] + line + "\n")
                self.assert_prints(unused)
                code, out = self.check()
                self.assertEqual((code, findings(out)), (1, [line]), "\n".join(out))
                self.assertIn("Integrity check: 1 Error(s) found", out)

    # --- ledger records ------------------------------------------------------------------

    def test_a_ledger_record_stops_the_run(self):
        accounts = [a for (a,) in self.query("SELECT ACCTID FROM GLAMF ORDER BY ACCTID")]
        self.assertIn(ACCOUNT, accounts[1:])
        # Every account's segment 1 value 80 characters longer than its
        # field of 15 (cut to 15, it was refused as longer than its segment).
        with self.subTest("every account's segment value"):
            self.fresh_copy("UPDATE GLAMF SET ACSEGVAL01 = ACSEGVAL01 || hex(zeroblob(40))")
            values = dict(self.query("SELECT ACCTID, ACSEGVAL01 FROM GLAMF", data=self.data))
            self.assertTrue(all(len(v) > 15 for v in values.values()))
            self.assert_stops("S2", LEDGER + unfit("GL0110 (accounts)", accounts[0], "ACSEGVAL01",
                                                    values[accounts[0]], "GLAMF") + OUR_LEDGER
                              + "\n", code=1)
            code, out = self.check()
            self.assertEqual((code, findings(out)),
                             (1, ["Company SAMINC, " + unfit("GL0110", a, "ACSEGVAL01", values[a],
                                                             "GLAMF") for a in accounts]))
        # One account the income statement reads: its description, its key.
        # (what, SQL, the record named, the field, its length)
        cases = [
            ("its description",
             "UPDATE GLAMF SET ACCTDESC = ACCTDESC || printf('%%.70c', 'y') WHERE ACCTID = '%s'"
             % ACCOUNT, ACCOUNT, "ACCTDESC", 60),
            ("its key",
             "UPDATE GLAMF SET ACCTID = ACCTID || printf('%%.40c', '9') WHERE ACCTID = '%s'"
             % ACCOUNT, ACCOUNT + "9" * 40, "ACCTID", 45),
        ]
        for what, sql, record, field, length in cases:
            with self.subTest(what):
                self.fresh_copy(sql)
                value = self.query("SELECT %s FROM GLAMF WHERE ACCTID = ?" % field, record,
                                   data=self.data)[0][0]
                self.assertGreater(len(value), length)
                self.assert_stops("IS", GENERATION_FAILED % "ISCYPY" + "Company SAMINC, " +
                                  unfit("GL0001", record, field, value, "GLAMF") + "\n")

    def test_two_byte_characters_that_fill_a_field_fit_it(self):
        # 60 characters, 120 bytes as stored: read whole, and the report
        # that reads the account prints.
        self.fresh_copy("UPDATE GLAMF SET ACCTDESC = printf('%%.60c', '\u00e9') WHERE"
                        " ACCTID = '%s'" % ACCOUNT)
        self.assertEqual(self.query("SELECT length(ACCTDESC), length(CAST(ACCTDESC AS BLOB)) FROM"
                                    " GLAMF WHERE ACCTID = ?", ACCOUNT, data=self.data),
                         [(60, 120)])
        run = subprocess.run([KLVADMIN, "--data", self.data, "view", "SAMINC", "GL0001", "put",
                              "ACCTID=" + ACCOUNT, "read", "get", "ACCTDESC"], env=self.env,
                             capture_output=True, text=True, timeout=600)
        self.assertEqual((run.returncode, run.stdout, run.stderr),
                         (0, "ACCTDESC=" + "\u00e9" * 60 + "\n", ""))
        self.assert_prints("IS")


if __name__ == "__main__":
    installation.main(globals(), "RUNKLV", "KLVADMIN")
