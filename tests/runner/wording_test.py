#!/usr/bin/python3
"""Refusals that say what is wrong where, on copies of one scratch
installation (the sample companies, activated), with the programs run as a
user runs them:

- a report specification whose data definition is gone (DATASETID stored
  behind the view's back) is named as the stored record it is, in the
  words the specification view gives that value when it is typed, by
  runklv (exit 4), the console's request (exit 1) and klvadmin check;
- a formula stored longer than FORMULA1 is named as the value that does
  not fit its field by runklv, the console's generation and klvadmin
  check, and a formula typed longer than its field is refused as too long;
- a filter past the filter engine's limits (65,535 characters, 200
  levels) is refused as too long or too deep, naming the limit; one at
  the limits is taken.

  wording_test.py RUNKLV KLVADMIN
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402

RUNKLV = KLVADMIN = None
ADMIN_PASSWORD = "adm1n-pa55"
# One report per set.
SETS = {"BS": "BSCYPY", "IS": "ISCYPY", "CONS": "ISSSC"}



def formula_sum(token, count):
    """"(TOKEN + TOKEN + ... + TOKEN)" with `count` tokens."""
    return "(" + " + ".join([token] * count) + ")"


class Wording(installation.Copies, installation.Scratch, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pristine_with_sets("klv-wording-test-", KLVADMIN, RUNKLV, ADMIN_PASSWORD, SETS,
                               KLV_SESSION_DATE="20251231")

    def copy(self, sql):
        """A fresh copy of the installation with `sql` run on SAMINC.db
        (one row changed): its data folder and TMPDIR; the report folder
        emptied."""
        data, tmp = self.fresh_copy(*([sql] if sql else []))
        self.addCleanup(lambda: self.assertEqual(os.listdir(tmp), [], "a private folder was left"))
        return data, tmp

    def runklv(self, data, tmp, set_id):
        """runklv on set `set_id`: its exit status and its stderr lines."""
        run = self.run_set(data, tmp, set_id)
        return run.returncode, run.stderr.splitlines()

    def klvadmin(self, data, tmp, *args):
        """klvadmin: its exit status, stdout and stderr lines."""
        run = self.run_klvadmin(data, *args, tmp=tmp)
        return run.returncode, run.stdout.splitlines(), run.stderr.splitlines()

    def delivered(self):
        return os.listdir(self.reports)

    # --- a specification whose data definition is gone ----------------------------------

    def test_a_missing_data_definition_is_named_by_the_specification(self):
        data, tmp = self.copy(
            "UPDATE QXREPT SET DATASETID = 'NOSUCH' WHERE REPTDEFID = 'ISSSC'")
        # The words of the specification view for the value typed.
        code, out, err = self.klvadmin(data, tmp, "view", "SAMINC", "QX0190", "put",
                                       "REPTDEFID=ISSSC", "read", "put", "DATASETID=NOSUCH")
        typed = "Invalid input. Data Set Code NOSUCH does not exist."
        self.assertEqual((code, err), (1, ["klvadmin: view QX0190: put DATASETID failed: %s"
                                           " (status 1140)" % typed]))
        line = ('Company SAMINC, view QX0190, record ISSSC: DATASETID "NOSUCH" is refused (%s)'
                % typed)
        code, err = self.runklv(data, tmp, "CONS")
        self.assertEqual((code, err),
                         (4, ["Warning: Report ISSSC: the generator refuses the report: " + line]))
        self.assertEqual(self.delivered(), [])
        code, out, err = self.klvadmin(data, tmp, "view", "SAMINC", "QX0900", "init", "put",
                                       "TYPE=0", "REPTDEFID=ISSSC")
        self.assertEqual((code, err),
                         (1, ["klvadmin: view QX0900: put REPTDEFID failed: %s (status 1140)"
                              % line]))
        code, out, err = self.klvadmin(data, tmp, "check", "SAMINC")
        self.assertEqual(code, 1, out)
        self.assertEqual([l for l in out if l.startswith("Company SAMINC")], [line])
        self.assertIn("Integrity check: 1 Error(s) found", out)

    # --- a formula longer than its field ---------------------------------------------

    def test_a_formula_stored_longer_than_its_field_is_named_as_not_fitting(self):
        # (what, set, SQL, the record as the line names it, its view and table,
        # the formula, the status of the console's generation)
        row = formula_sum("{ROW110}", 30)
        column = formula_sum("{COLA}", 40)
        self.assertGreater(len(row), 250)
        self.assertGreater(len(column), 250)
        cases = [
            ("row 130 of IS", "IS",
             "UPDATE QXROWD SET CALCTYPE = 2, FORMULA1 = '%s' WHERE ROWSETID = 'IS'"
             " AND ROWID = '130'" % row, "IS %d" % self.row_seq("IS", "130"), "QX0111",
             "QXROWD", row, 2005),
            ("column D of CYPYV", "BS",
             "UPDATE QXCOLD SET CALCTYPE = 4, FORMULA1 = '%s' WHERE COLSETID = 'CYPYV'"
             " AND COLID = 'D'" % column, "CYPYV D", "QX0121", "QXCOLD", column, 1140),
        ]
        for what, set_id, sql, record, view, table, formula, status in cases:
            with self.subTest(what):
                data, tmp = self.copy(sql)
                # The whole formula as stored, not a cut one.
                line = ('Company SAMINC, view %s, record %s: FORMULA1 "%s" is refused (the value'
                        ' does not fit its field in table %s)' % (view, record, formula, table))
                code, err = self.runklv(data, tmp, set_id)
                self.assertEqual((code, err), (4, ["Warning: Report %s: generation failed: %s"
                                                   % (SETS[set_id], line)]))
                self.assertEqual(self.delivered(), [])
                code, out, err = self.klvadmin(data, tmp, "view", "SAMINC", "QX0900", "init",
                                               "put", "TYPE=0", "REPTDEFID=" + SETS[set_id],
                                               "PROCESSCMD=0", "process")
                self.assertEqual((code, err), (1, ["klvadmin: view QX0900: process failed: %s"
                                                   " (status %d)" % (line, status)]))
                code, out, err = self.klvadmin(data, tmp, "check", "SAMINC")
                self.assertEqual(code, 1, out)
                self.assertEqual([l for l in out if l.startswith("Company SAMINC")], [line])
                self.assertIn("Integrity check: 1 Error(s) found", out)

    def row_seq(self, row_set, row_id):
        """The SEQNO of row `row_id` of row set `row_set` (the key that
        names its record)."""
        return installation.rows(os.path.join(self.pristine, "SAMINC.db"),
                                 "SELECT SEQNO FROM QXROWD WHERE ROWSETID = ? AND ROWID = ?",
                                 row_set, row_id)[0][0]

    def test_a_formula_typed_longer_than_its_field_is_refused_as_too_long(self):
        data, tmp = self.copy(None)
        cases = [
            ("QX0111", ["put", "ROWSETID=IS", "SEQNO=4000", "read", "put", "CALCTYPE=2",
                        "FORMULA1=" + formula_sum("{ROW110}", 30)]),
            ("QX0121", ["put", "COLSETID=CYPYV", "COLID=D", "read", "put", "CALCTYPE=4",
                        "FORMULA1=" + formula_sum("{COLA}", 40)]),
        ]
        for view, args in cases:
            with self.subTest(view):
                code, out, err = self.klvadmin(data, tmp, "view", "SAMINC", view, *args)
                self.assertEqual((code, err), (1, [
                    "klvadmin: view %s: put FORMULA1 failed: '%s...' is too long for field"
                    " FORMULA1 of view %s, which takes at most 250 characters. (status 2005)"
                    % (view, args[-1][len("FORMULA1="):][:40], view)]))
        # Nothing was written: the reports still print.
        for set_id in ("IS", "BS"):
            code, err = self.runklv(data, tmp, set_id)
            self.assertEqual((code, err), (0, []))

    # --- filters past the engine's limits ---------------------------------------------

    def test_a_filter_past_the_limits_is_refused_as_too_long_or_too_deep(self):
        data, tmp = self.copy(None)
        condition = 'ACCTID = "1000"'

        def chain(size):
            """ACCTID = "1000" OR ... of exactly `size` characters."""
            text = condition
            while len(text) + 4 + len(condition) <= size:
                text += " OR " + condition
            return text.ljust(size)

        def nested(levels):
            return "(" * levels + condition + ")" * levels

        refused = ("klvadmin: view GL0001: count failed: Filter text cannot be applied: %s in view"
                   " G/L Account (operation 128). (status %d)")
        cases = [
            ("65,535 characters", chain(65535), 0, ["1"], []),
            ("200 levels", nested(200), 0, ["1"], []),
            ("65,536 characters", chain(65536), 1, [],
             [refused % ("Too long (over 65,535 characters)", 156)]),
            ("201 levels", nested(201), 1, [],
             [refused % ("Nested too deep (over 200 levels)", 157)]),
            ("201 NOTs", "NOT " * 201 + condition, 1, [],
             [refused % ("Nested too deep (over 200 levels)", 157)]),
        ]
        for what, text, want_code, want_out, want_err in cases:
            with self.subTest(what):
                code, out, err = self.klvadmin(data, tmp, "view", "SAMINC", "GL0001", "count",
                                               text)
                self.assertEqual((code, out, err), (want_code, want_out, want_err))


if __name__ == "__main__":
    installation.main(globals(), "RUNKLV", "KLVADMIN")
