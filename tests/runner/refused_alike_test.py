#!/usr/bin/python3
"""What runklv refuses, the console refuses when typed and `klvadmin check`
names, all three in the same words from one rule. Each case is typed at the
console (exit 1, its one line, nothing written), and stored with sqlite3
into a copy of a scratch installation (the sample, SAMINC and SAMLTD
activated, SMTP settings, a recipient, a recipient group, a company group,
a report set per statement and a mailed one), one kind at a time, with the
session date 2025-12-31: runklv stops in the record's line before the first
report or at the report that reads it, nothing delivered, and the check
names the same line once, its total last.

- A row's or a column's formula that does not compile.
- A folder that is not absolute and a file name pattern holding a path.
- A user-defined paper (PAGESIZE 5) without its layout file.
- An SMTP user name without TLS.
- A layout whose side margins leave a report without margins of its own
  less room than its columns are laid out for (before the first report,
  saying what to change).
- A fiscal year of 13 periods in a company of 12.

  refused_alike_test.py RUNKLV KLVADMIN
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402

RUNKLV = KLVADMIN = None
ADMIN_PASSWORD = "adm1n-pa55"

LINE = "Company SAMINC, view %s, record %s: %s %s is refused (%s)"
TYPED = "klvadmin: view %s: %s failed: %s (status %d)\n"
MONTH = "SAMINC: fiscal year 2025, period 12, as at 2025-12-31\n"
GENERATION_FAILED = "Warning: Report %s: generation failed: %s\n"
SETS = {"BS": "BSCYPY", "IS": "ISCYPY", "ALL3": ["BSCYPY", "ISCYPY", "SCF"]}

# Formulas that do not compile: (what, view of the lines, the header's key
# field and ID, the line's key field, the row or column query, the line's
# kind field and value, the formula, the set stopped, its report, the
# check's group, the words after "Invalid Input. The formula of ").
ROW_130 = "SELECT SEQNO FROM QXROWD WHERE ROWSETID = 'IS' AND ROWID = '130'"
FORMULA_CASES = [
    ("a row's", "QX0110", "QX0111", "ROWSETID", "IS", "SEQNO", ROW_130, "QXROWD",
     "CALCTYPE=2", "{ROW110} +* {ROW120}", "IS", "Row Sets", "calculation row 130"),
    ("a column's", "QX0120", "QX0121", "COLSETID", "CYPYV", "COLID", "C", "QXCOLD",
     "CALCTYPE=4", "{COLA} +* {COLB}", "BS", "Column Sets", "column C of column set CYPYV"),
]
NOT_EVALUATED = ("Invalid Input. The formula of %s cannot be evaluated (ERR007 - Invalid token"
                 " sequence: '+' and '*'): %s")

# Folders and file name patterns: (what, view, record, field, value, the
# console's operations that read the record, other fields put with it, the
# SQL, the exit of runklv and the opening of its line, the check's group,
# the words).
NOT_ABSOLUTE = ("Invalid input. Destination folder \"%s\" is not absolute (it must start with"
                " '/').")
PATH = "Invalid input. File name \"%s\" is no plain file name: it holds a path separator."
SET_BS = ("put", "GROUPID=BS", "read")
SPEC_BS = ("put", "REPTDEFID=BSCYPY", "read")
FILE_CASES = [
    ("a folder without its root", "QX0020", "BS", "PRINTDIR", "statements", SET_BS, (),
     "UPDATE QXRPGH SET PRINTDIR = 'statements' WHERE GROUPID = 'BS'", 1, "", "Report Groups",
     NOT_ABSOLUTE % "statements"),
    ("a folder in the home folder", "QX0020", "BS", "PRINTDIR", "~/statements", SET_BS, (),
     "UPDATE QXRPGH SET PRINTDIR = '~/statements' WHERE GROUPID = 'BS'", 1, "",
     "Report Groups", NOT_ABSOLUTE % "~/statements"),
    ("a folder of a shell variable", "QX0020", "BS", "PRINTDIR", "$HOME/statements", SET_BS, (),
     "UPDATE QXRPGH SET PRINTDIR = '$HOME/statements' WHERE GROUPID = 'BS'", 1, "",
     "Report Groups", NOT_ABSOLUTE % "$HOME/statements"),
    ("a merged set's file name climbing out", "QX0020", "BS", "FILENAME", "$ORGID/../../x",
     SET_BS, ("SWSINGLE=1",),
     "UPDATE QXRPGH SET SWSINGLE = 1, FILENAME = '$ORGID/../../x' WHERE GROUPID = 'BS'", 1, "",
     "Report Groups", PATH % "$ORGID/../../x"),
    ("a specification's file name climbing out", "QX0190", "BSCYPY", "FILENAME", "../x",
     SPEC_BS, (), "UPDATE QXREPT SET FILENAME = '../x' WHERE REPTDEFID = 'BSCYPY'", 4,
     "Report BSCYPY: ", "Report Specifications", PATH % "../x"),
]

USER_PAPER = ("Invalid Input. Report File Name cannot be blank: a specification on a user-defined"
              " paper (PAGESIZE 5) prints with the layout file it names.")
NO_TLS = ("Invalid input. The SMTP user name \"reports\" needs TLS (EMAILSSL 1): a user name and"
          " password are sent only over TLS.")


class RefusedAlike(installation.CopyLines, installation.Scratch, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pristine_with_mail("klv-refused-alike-test-", KLVADMIN, RUNKLV, ADMIN_PASSWORD, SETS,
                               smtp=True, KLV_SESSION_DATE="20251231")

    def assert_typed_refused(self, view, ops, words, status, op, tables):
        """Typed into a fresh copy, `ops` on `view` are refused in `words`
        (exit 1, one line) and the tables `tables` keep every row."""
        data, _, _ = self.copy()
        before = self.tables(data, *tables)
        self.assertEqual(self.typed(data, view, *ops), (1, TYPED % (view, op, words, status)))
        self.assertEqual(self.tables(data, *tables), before)

    # --- the cases ----------------------------------------------------------------------

    def test_a_formula_that_does_not_compile(self):
        for (what, header, view, hkey, hid, lkey, line_id, table, kind, formula, set_id, group,
             whose) in FORMULA_CASES:
            with self.subTest(what):
                if line_id.startswith("SELECT"):
                    line_id = str(self.query(line_id)[0][0])
                words = NOT_EVALUATED % (whose, formula)
                # Typed into a piece and saved, or put whole.
                reads = (hkey + "=" + hid, "read", "detail", "put", lkey + "=" + line_id, "detail",
                         "read", "detail", "put", kind)
                self.assert_typed_refused(
                    header, ("put",) + reads + ("FORMULA1=" + formula, "detail", "update",
                                                "update"), words, 1024, "detail update",
                    [table])
                self.assert_typed_refused(header, ("put",) + reads + ("FORMULA=" + formula,),
                                          words, 1140, "detail put FORMULA", [table])
                data, _, tmp = self.copy(
                    "UPDATE %s SET CALCTYPE = %s, FORMULA1 = '%s' WHERE %s = '%s' AND %s = '%s'"
                    % (table, kind.split("=")[1], formula, hkey, hid, lkey, line_id))
                line = LINE % (view, hid + " " + line_id, "FORMULA", '"%s"' % formula, words)
                report = SETS[set_id]
                self.assert_run_stops(data, tmp, set_id, 4, GENERATION_FAILED % (report, line),
                                      MONTH + "report 1 of 1: %s ... failed\n" % report)
                self.assert_named_once(data, line, group)

    def test_folders_and_file_names_are_held_to_the_run_rules(self):
        for (what, view, record, field, value, reads, others, sql, code, opening, group,
             words) in FILE_CASES:
            with self.subTest(what):
                self.assert_typed_refused(view, reads + ("put",) + others +
                                          (field + "=" + value, "update"), words, 1140,
                                          "put " + field, ["QXRPGH", "QXREPT"])
                data, _, tmp = self.copy(sql)
                line = LINE % (view, record, field, '"%s"' % value, words)
                self.assert_run_stops(data, tmp, "BS", code, "Warning: %s%s\n" % (opening, line))
                self.assert_named_once(data, line, group)

    def test_a_user_defined_paper_needs_its_layout_file(self):
        # With the switch the paper sets, and with it put back to 0.
        for switch in ((), ("SWRPTFILE=0",)):
            with self.subTest(switch=switch):
                self.assert_typed_refused("QX0190", SPEC_BS + ("put", "PAGESIZE=5", "UDHORIZ=8.5",
                                                               "UDVERT=11") + switch +
                                          ("update",), USER_PAPER, 1024, "update", ["QXREPT"])
        data, _, tmp = self.copy("UPDATE QXREPT SET PAGESIZE = 5, SWRPTFILE = 0, RPTFILE = ''"
                                 " WHERE REPTDEFID = 'BSCYPY'")
        line = LINE % ("QX0190", "BSCYPY", "RPTFILE", '""', USER_PAPER)
        self.assert_run_stops(data, tmp, "BS", 4, "Warning: Report BSCYPY: %s\n" % line)
        self.assert_named_once(data, line, "Report Specifications")

    def test_a_user_name_needs_tls(self):
        self.assert_typed_refused("QX0001", ("init", "read", "put", "EMAILUSER=reports",
                                             "EMAILSSL=0", "update"), NO_TLS, 1024, "update",
                                  ["QXOPT"])
        # Put in either order, the two are taken together.
        data, _, _ = self.copy()
        self.assertEqual(self.typed(data, "QX0001", "init", "read", "put", "EMAILUSER=reports",
                                    "EMAILSSL=1", "update"), (0, ""))
        data, _, tmp = self.copy("UPDATE QXOPT SET EMAILUSER = 'reports', EMAILSSL = 0")
        line = LINE % ("QX0001", "QX01", "EMAILSSL", "0", NO_TLS)
        # Named before the first report, not after every report was made.
        self.assert_run_stops(data, tmp, "MAIL", 1, "Warning: %s\n" % line)
        self.assert_named_once(data, line, "Options")

    def test_a_layout_whose_margins_leave_the_columns_no_room(self):
        # (what, margin.left, margin.right, ISCYPY's own margins, exit)
        cases = [("too wide", 1440, 1440, False, 4), ("at the standard", 1000, 1160, False, 0),
                 ("too wide, own margins", 1440, 1440, True, 0)]
        for what, left, right, own, code in cases:
            with self.subTest(what):
                data, _, tmp = self.copy()
                os.makedirs(os.path.join(data, "layouts"))
                with open(os.path.join(data, "layouts", "WIDE.rpt"), "w") as f:
                    f.write("margin.left = %d\nmargin.right = %d\n" % (left, right))
                self.assertEqual(self.typed(data, "QX0190", "put", "REPTDEFID=ISCYPY", "read",
                                            "put", "SWRPTFILE=1", "RPTFILE=WIDE",
                                            "SWMARGINS=%d" % own, "update"), (0, ""))
                run = self.run_set(data, tmp, "ALL3")
                if code == 0:
                    self.assertEqual((run.returncode, run.stderr), (0, ""), run.stdout)
                    self.assertEqual(sorted(os.listdir(self.reports)),
                                     ["SAMINC_%s_2025_12.PDF" % r for r in SETS["ALL3"]])
                    continue
                # Before the first report, saying what to change.
                fault = ("layout QXLTRP01[WIDE.rpt] sets side margins of %d and %d twips"
                         " (margin.left, margin.right; %d together), but the specification has no"
                         " margins of its own (SWMARGINS 0), so its columns are laid out for the"
                         " standard 2160 twips of side margins and would not fit the page: give"
                         " the layout's margin.left and margin.right at most 2160 twips together,"
                         " or give the specification margins of its own (SWMARGINS 1, MGNLEFT and"
                         " MGNRIGHT)" % (left, right, left + right))
                self.assertEqual((run.returncode, run.stdout, run.stderr),
                                 (4, "", "Warning: Report ISCYPY: %s\n" % fault))
                self.assertEqual(os.listdir(self.reports), [])

    def test_a_year_of_another_number_of_periods_than_the_company(self):
        periods = self.query("SELECT PERDFSC FROM CSCOM")[0][0]
        self.assertEqual(periods, 12)
        fault = ("fiscal year 2025 has 13 periods, but the company profile gives a year %d"
                 " (PERDFSC)." % periods)
        self.assert_typed_refused(
            "CS0002", ("put", "FSCYEAR=2025", "read", "put", "PERIODS=13", "ENDDATE12=20251215",
                       "BGNDATE13=20251216", "ENDDATE13=20251231", "update"),
            "Invalid Input. F" + fault[1:], 1024, "update", ["CSFSC"])
        data, _, tmp = self.copy("UPDATE CSFSC SET PERIODS = 13, ENDDATE12 = 20251215, BGNDATE13 ="
                                 " 20251216, ENDDATE13 = 20251231 WHERE FSCYEAR = '2025'")
        self.assert_run_stops(data, tmp, "BS", 1, "Warning: no fiscal year of company SAMINC holds"
                              " the session date 2025-12-31 (KLV_SESSION_DATE): " + fault + "\n")
        self.assert_named_once(data, "Company SAMINC: " + fault, installation.CHECK_MASTERS)


if __name__ == "__main__":
    installation.main(globals(), "RUNKLV", "KLVADMIN")
