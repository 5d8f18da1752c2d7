#!/usr/bin/python3
"""One rule for typing, the run and the check: a value the console refuses
when it is typed is refused by runklv when it is stored behind the view's
back with sqlite3 (exit 4, one line, nothing delivered), and `klvadmin
check` names the record in the same line (exit 1). The cases: what the rows
of a row set name among themselves (a range the wrong way round or from
or to a row that is no fiscal-data or calculation row, which the row set
header's calculation-order command names in the same words; a name or
formula token that closes a cycle, a token naming no row), a user paper
too large to lay out, the options' measuring unit; a report currency that
does not exist is refused for itself alone; and the lists SORTBY and
RPTTYPE read the same in every refusal. The predefined and sample records
pass every check.

  same_rule_test.py RUNKLV KLVADMIN
"""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402

RUNKLV = KLVADMIN = None
ADMIN_PASSWORD = "adm1n-pa55"
FAILED = "Warning: Report %s: generation failed: "
# A page the specification's paper cannot hold is refused before the first
# report, with the set's other checks, so its line has no generation in it.
REFUSED = "Warning: Report %s: "
# A value of the specification or its data definition that the request
# takes over is refused when the request takes the specification.
TAKEN = "Warning: Report %s: the generator refuses the report: "

# One report per set: the income statement (row set IS), the consolidation
# (data definition CSG), the twelve-month graph.
SETS = {"IS": "ISCYPY", "CONS": "ISSSC", "P12": "ISP12G"}

CIRCULAR = ("Invalid Input. There are one or more circular references where a calculation refers"
            " to it's own row either directly or indirectly.")
ROWD = "UPDATE QXROWD SET %s WHERE ROWSETID = 'IS' AND ROWID = '%s'"
HUGE_PAPER = ("Invalid input. The page is too large to lay out: the paper (UDHORIZ) is 2147483.647"
              " inches wide, where it can be at most 1491308.088 inches (2147483647 twips).")
SORTBY = "SORTBY takes 0 Account No., 1 Segment, 2 Account Group, 3 Company."
RPTTYPE = "RPTTYPE takes 0 Actual, 1 Provisional."


def range_end(row, end):
    """The words for range row `row` whose end `end` is no fiscal-data or
    calculation row."""
    return ("Invalid Input. Calculation row %s: row %s of its range must be of type Fiscal Data or"
            " Calculation." % (row, end))



class SameRule(installation.CopyLines, installation.Scratch, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pristine_with_sets("klv-same-rule-test-", KLVADMIN, RUNKLV, ADMIN_PASSWORD, SETS,
                               KLV_SESSION_DATE="20251231")
        with installation.database(os.path.join(cls.pristine, "SAMINC.db")) as c:
            cls.rows = {rowid.strip(): (seq, row1.strip()) for rowid, seq, row1 in c.execute(
                "SELECT ROWID, SEQNO, ROW1 FROM QXROWD WHERE ROWSETID = 'IS'")}
            cls.options_key = c.execute("SELECT OPTIONID FROM QXOPT").fetchone()[0].strip()

    def row_line(self, rowid, what):
        return "Company SAMINC, view QX0111, record IS %d: %s" % (self.rows[rowid][0], what)

    def typed(self, data, tmp, view, ops):
        run = subprocess.run([KLVADMIN, "--data", data, "view", "SAMINC", view] + ops,
                             env=dict(self.env, KLV_DATA=data, TMPDIR=tmp), capture_output=True,
                             text=True, timeout=600)
        return run.returncode, run.stderr.splitlines()

    def stored_cases(self):
        """(set, database file, SQL, the run's line after its prefix, every
        line of the check's findings)."""
        self.assertEqual(self.rows["230"][1], "200", "row 230 adds row 200")
        cycle = [self.row_line("200", 'ROW2 "230" is refused (%s)' % CIRCULAR),
                 self.row_line("230", 'ROW1 "200" is refused (%s)' % CIRCULAR)]
        reversed_range = self.row_line(
            "180", "the record is refused (Invalid Input. Calculation row 180: the From Row 170 of"
            " its range comes after its To Row 130; a range runs from its first row to its last.)")
        self_token = self.row_line("130", 'FORMULA1 "{ROW130}+1" is refused (%s)' % CIRCULAR)
        no_row = self.row_line(
            "130", 'FORMULA1 "{ROWR130}+1" is refused (Invalid Input. Calculation row 130: row R130'
            " of its formula ({ROWR130}) does not exist.)")
        paper = ("Company SAMINC, view QX0190, record ISP12G: the record is refused (%s)"
                 % HUGE_PAPER)
        units = ('Company SAMINC, view QX0001, record %s: UNITS 99 is refused (Options: the value'
                 ' of field "Measuring Unit" is not one of its allowed values; UNITS takes 1'
                 ' Inches, 2 Centimetres.)' % self.options_key)
        self.assertEqual([self.rows[r][0] for r in ("100", "130", "170", "180")],
                         [1000, 4000, 8000, 9000], "180 runs from 130 to 170, base row 100 first")
        return [
            ("IS", ROWD % ("ROWFROM = '170', ROWTO = '130'", "180"), reversed_range,
             [reversed_range]),
            # A range from or to a row that is no fiscal-data or calculation
            # row, the wrong way round or in order: the end is named.
            ("IS", ROWD % ("ROWFROM = '230', ROWTO = '100'", "180"),
             self.row_line("180", 'ROWTO "100" is refused (%s)' % range_end("180", "100")),
             [self.row_line("180", 'ROWTO "100" is refused (%s)' % range_end("180", "100"))]),
            ("IS", ROWD % ("ROWFROM = '100'", "180"),
             self.row_line("180", 'ROWFROM "100" is refused (%s)' % range_end("180", "100")),
             [self.row_line("180", 'ROWFROM "100" is refused (%s)' % range_end("180", "100"))]),
            ("IS", ROWD % ("TYPE = 3", "170"),
             self.row_line("180", 'ROWTO "170" is refused (%s)' % range_end("180", "170")),
             [self.row_line("180", 'ROWTO "170" is refused (%s)' % range_end("180", "170"))]),
            ("IS", ROWD % ("ROW2 = '230'", "200"), cycle[0], cycle),
            ("IS", ROWD % ("CALCTYPE = 2, FORMULA1 = '{ROW130}+1'", "130"), self_token,
             [self_token]),
            ("IS", ROWD % ("CALCTYPE = 2, FORMULA1 = '{ROWR130}+1'", "130"), no_row, [no_row]),
            ("P12", "UPDATE QXREPT SET PAGESIZE = 5, UDHORIZ = 2147483647, UDVERT = 2147483647"
             " WHERE REPTDEFID = 'ISP12G'", paper, [paper]),
            ("IS", "UPDATE QXOPT SET UNITS = 99", units, [units]),
        ]

    def test_stored_values_stop_the_run_in_the_checks_words(self):
        for set_id, sql, line, findings in self.stored_cases():
            with self.subTest(sql=sql):
                data, reports, tmp = self.copy(sql)
                code, lines = self.runklv(data, tmp, set_id)
                self.assertEqual(code, 4, lines)
                prefix = (REFUSED if "QXREPT" in sql else FAILED) % SETS[set_id]
                self.assertEqual([l for l in lines if l.startswith("Warning: ")], [prefix + line])
                self.assertEqual(os.listdir(reports), [], "delivered despite the refusal")
                code, out = self.check(data)
                self.assertEqual(code, 1, out)
                self.assertEqual([l for l in out if l.startswith("Company SAMINC")], findings)
                self.assertIn("Integrity check: %d Error(s) found" % len(findings), out)

    def test_the_calculation_order_command_names_a_range_in_the_same_words(self):
        # Over the stored set, the row set header's calculation-order command
        # (QX0110 PROCESSCMD 1) refuses each range the run and the check
        # refuse, in their words, and so does the row when it is typed
        # again: a range to a title row included. (SQL, the words, the
        # row's operations, the one refused, its status.)
        cases = [
            (ROWD % ("ROWFROM = '170', ROWTO = '130'", "180"),
             "Invalid Input. Calculation row 180: the From Row 170 of its range comes after its To"
             " Row 130; a range runs from its first row to its last.",
             ["put", "ROWFROM=170", "update"], "update", 1024),
            (ROWD % ("ROWFROM = '100'", "180"), range_end("180", "100"),
             ["put", "ROWFROM=100", "update"], "put ROWFROM", 1140),
            (ROWD % ("TYPE = 3", "170"), range_end("180", "170"),
             ["put", "ROWTO=170", "update"], "put ROWTO", 1140),
        ]
        for sql, words, ops, command, status in cases:
            with self.subTest(sql=sql):
                data, reports, tmp = self.copy(sql)
                code, err = self.typed(data, tmp, "QX0110", ["put", "ROWSETID=IS", "read", "put",
                                                             "PROCESSCMD=1", "process"])
                self.assertEqual(code, 1, err)
                self.assertEqual(err, ["klvadmin: view QX0110: process failed: %s (status 1)"
                                       % words])
                code, err = self.typed(data, tmp, "QX0111", ["put", "ROWSETID=IS", "SEQNO=%d"
                                                             % self.rows["180"][0], "read"] + ops)
                self.assertEqual(code, 1, err)
                self.assertEqual(err, ["klvadmin: view QX0111: %s failed: %s (status %d)"
                                       % (command, words, status)])
                code, out = self.check(data)
                self.assertEqual(code, 1, out)
                self.assertEqual(len([l for l in out if l.endswith("(%s)" % words)]), 1, out)

    def test_a_currency_that_does_not_exist_is_named_alone(self):
        data, reports, tmp = self.copy(
            "UPDATE QXREPT SET CURNCODE = 'ZZZ' WHERE REPTDEFID = 'ISCYPY'")
        words = "Invalid input. Currency Code ZZZ does not exist."
        line = 'Company SAMINC, view QX0190, record ISCYPY: CURNCODE "ZZZ" is refused (%s)' % words
        code, lines = self.runklv(data, tmp, "IS")
        self.assertEqual(code, 4, lines)
        self.assertEqual([l for l in lines if l.startswith("Warning: ")],
                         [TAKEN % "ISCYPY" + line])
        self.assertEqual(os.listdir(reports), [])
        code, out = self.check(data)
        self.assertEqual(code, 1, out)
        self.assertEqual([l for l in out if l.startswith("Company SAMINC")], [line])

    def test_values_typed_are_refused_in_the_same_words(self):
        data, reports, tmp = self.copy()

        def row(rowid):
            return ["put", "ROWSETID=IS", "SEQNO=%d" % self.rows[rowid][0], "read"]

        # (view, operations, the operation refused, its status, its words).
        cases = [
            ("QX0111", row("200") + ["put", "ROW2=230"], "put ROW2", 1140, CIRCULAR),
            ("QX0111", row("130") + ["put", "CALCTYPE=2", "FORMULA1={ROW130}+1"], "put FORMULA1",
             1140, CIRCULAR),
            ("QX0111", row("130") + ["put", "CALCTYPE=2", "FORMULA1={ROWR130}+1"], "put FORMULA1",
             1140, "Invalid Input. Calculation row 130: row R130 of its formula ({ROWR130}) does"
             " not exist."),
            ("QX0111", row("180") + ["put", "ROWFROM=170", "ROWTO=130", "update"], "update", 1024,
             "Invalid Input. Calculation row 180: the From Row 170 of its range comes after its To"
             " Row 130; a range runs from its first row to its last."),
            ("QX0111", row("180") + ["put", "ROWFROM=230", "ROWTO=100", "update"], "put ROWTO",
             1140, range_end("180", "100")),
            ("QX0111", row("180") + ["put", "ROWFROM=100", "update"], "put ROWFROM", 1140,
             range_end("180", "100")),
            ("QX0190", ["put", "REPTDEFID=ISP12G", "read", "put", "PAGESIZE=5",
                        "UDHORIZ=2147483.647", "UDVERT=2147483.647", "update"], "update", 1024,
             HUGE_PAPER),
        ]
        for view, ops, command, status, words in cases:
            with self.subTest(ops=ops):
                code, err = self.typed(data, tmp, view, ops)
                self.assertEqual(code, 1, err)
                self.assertEqual(err, ["klvadmin: view %s: %s failed: %s (status %d)"
                                       % (view, command, words, status)])
        self.assertEqual(os.listdir(tmp), [])
        # Nothing was written: the records pass the check and print.
        code, out = self.check(data)
        self.assertEqual(code, 0, out)
        for set_id in ("IS", "P12"):
            code, lines = self.runklv(data, tmp, set_id)
            self.assertEqual(code, 0, lines)

    def test_a_list_reads_the_same_in_every_refusal(self):
        # (stored in, SQL, the set it stops, the list; typed: view and
        # operations whose last put is refused, the request's over a
        # specification the stored value is not in).
        cases = [
            ("UPDATE QXDATA SET SORTBY = 9 WHERE DATASETID = 'CSG'", "CONS", SORTBY,
             [("QX0130", ["put", "DATASETID=CSG", "read", "put", "SORTBY=9"]),
              ("QX0900", ["init", "put", "REPTDEFID=BSCYPY", "SORTBY=9"])]),
            ("UPDATE QXREPT SET RPTTYPE = 9 WHERE REPTDEFID = 'ISCYPY'", "IS", RPTTYPE,
             [("QX0190", ["put", "REPTDEFID=ISCYPY", "read", "put", "RPTTYPE=9"]),
              ("QX0900", ["init", "put", "REPTDEFID=BSCYPY", "RPTTYPE=9"])]),
        ]
        for sql, set_id, listed, typed in cases:
            with self.subTest(sql=sql):
                data, reports, tmp = self.copy(sql)
                code, lines = self.runklv(data, tmp, set_id)
                self.assertEqual(code, 4, lines)
                self.assertEqual(os.listdir(reports), [])
                code, out = self.check(data)
                self.assertEqual(code, 1, out)
                named = [l for l in out if l.startswith("Company SAMINC")]
                self.assertEqual(len(named), 1, out)
                self.assertTrue(named[0].endswith(listed + ")"), named)
                # The run names the record in the check's line.
                self.assertEqual([l for l in lines if l.startswith("Warning: ")],
                                 [TAKEN % SETS[set_id] + named[0]])
                for view, ops in typed:
                    code, err = self.typed(data, tmp, view, ops)
                    self.assertEqual(code, 1, err)
                    self.assertEqual(len(err), 1, err)
                    self.assertTrue(err[0].endswith(listed + " (status 1140)"), err)

    def test_predefined_and_sample_records_pass(self):
        for org in ("SAMINC", "SAMLTD"):
            code, out = self.check(self.pristine, org)
            self.assertEqual(code, 0, out)
            self.assertIn("Integrity check: 0 Error(s) found", out)
        for set_id, report in SETS.items():
            data, reports, tmp = self.copy()
            code, lines = self.runklv(data, tmp, set_id)
            self.assertEqual(code, 0, lines)
            self.assertEqual(len(os.listdir(reports)), 1, (set_id, lines))


if __name__ == "__main__":
    installation.main(globals(), "RUNKLV", "KLVADMIN")
