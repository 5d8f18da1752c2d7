#!/usr/bin/python3
"""The rules of a column set's lines (view QX0121), applied the same way
when a value is typed at the console, when runklv meets it stored behind
the view's back (written with sqlite3 into a copy of a scratch
installation) and when `klvadmin check` looks at the stored records:

- a company range (COYREFTYPE 1, COYRANGE 1) may leave either end open:
  typed, it is taken, and a run's column holds exactly the companies of
  the range, its amounts those of their fiscal sets;
- a column of one company names a company of the system, and a range of
  companies or of segment values does not run backwards: each would
  select nothing and print an empty column with exit 0;
- a calculation column's references do not lead back to the column
  itself, directly or through other columns, and name columns the set
  has (the words of the header's calculation order, which names such a
  column alike);
- a column of a company group (COYREFTYPE 2) names a company group of
  QX0010 in GROUPID: one that names none selects no company.

A refused value is refused when typed (console exit 1, one line), stops
the report that uses it in one line naming the company, the view, the
record, the field and the value (runklv exit 4, nothing delivered), and
`klvadmin check` names the record in the same words (exit 1). The
predefined and sample records pass every check.

  column_rules_test.py RUNKLV KLVADMIN
"""
import os
import sys
import unittest
from decimal import Decimal

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402

RUNKLV = KLVADMIN = None
ADMIN_PASSWORD = "adm1n-pa55"
SESSION_DATE = 20251231
COMPANIES = ["SAMEUR", "SAMINC", "SAMLTD"]
GENERATION_FAILED = "Warning: Report %s: generation failed: "

# The balance sheet (column set CYPYV) and the consolidation of SAMINC and
# SAMLTD side by side (SSC), one report set each.
SETS = {"BS": "BSCYPY", "CONS": "ISSSC"}

COLD = "UPDATE QXCOLD SET %s WHERE COLSETID = '%s' AND COLID = '%s'"
CIRCULAR = ("Invalid Input. There are one or more circular references where a calculation"
            " refers to it's own column either directly or indirectly")
SEGMENTS_BACKWARDS = ("Invalid input. Segment 2 range from 999 to 000 (ACCTSEG, ACCTSEGTO)"
                      " selects nothing: its start comes after its end.")
COMPANIES_BACKWARDS = ("Invalid input. Company range from SAMLTD to SAMEUR (ORGID, ORGIDTO)"
                       " selects nothing: its start comes after its end.")
NO_COMPANY = "Invalid input. Company NOSUCH does not exist."
NO_GROUP = "Invalid input. Company Group NOSUCH does not exist."


def missing(column, named):
    """The words for calculation column `column` naming `named`, which the
    set does not have."""
    return ("Invalid Input. Column %s refers to column %s, which is not in the column set."
            % (column, named))


# Typed at the console: (view, operations, the operation refused, status,
# its message).
TYPED = [
    ("QX0120", ["put", "COLSETID=CYPYV", "read", "detail", "put", "COLID=C", "detail", "read",
                "detail", "put", "COL1=C", "detail", "update", "update"],
     "detail put COL1", 1140, CIRCULAR),
    ("QX0120", ["put", "COLSETID=CYPYV", "read", "detail", "put", "COLID=C", "detail", "read",
                "detail", "put", "CALCTYPE=4", "FORMULA={COLC}+1", "detail", "update", "update"],
     "detail put FORMULA", 1140, CIRCULAR),
    # Through D, which is C as a percentage of B, and C = A - B.
    ("QX0121", ["put", "COLSETID=CYPYV", "COLID=A", "read", "put", "FUNCTION=9", "CALCTYPE=4",
                "FORMULA={COLD}*2", "update"],
     "put FORMULA", 1140, CIRCULAR),
    ("QX0121", ["put", "COLSETID=CYPYV", "COLID=A", "read", "put", "ACCTSEGREF=1", "SEGNO=2",
                "SWRANGE=1", "ACCTSEG=999", "ACCTSEGTO=000", "update"],
     "put ACCTSEGTO", 1140, SEGMENTS_BACKWARDS),
    ("QX0121", ["put", "COLSETID=SSC", "COLID=B", "read", "put", "ORGID=NOSUCH", "update"],
     "put ORGID", 1140, NO_COMPANY),
    ("QX0121", ["put", "COLSETID=SSC", "COLID=A", "read", "put", "COYRANGE=1", "ORGID=SAMLTD",
                "ORGIDTO=SAMEUR", "update"],
     "put ORGIDTO", 1140, COMPANIES_BACKWARDS),
    # C = A - B: a column the set does not have, in a sum and in a formula.
    ("QX0121", ["put", "COLSETID=CYPYV", "COLID=C", "read", "put", "COL1=Z", "update"],
     "put COL1", 1140, missing("C", "Z")),
    ("QX0120", ["put", "COLSETID=CYPYV", "read", "detail", "put", "COLID=C", "detail", "read",
                "detail", "put", "CALCTYPE=4", "FORMULA={COLA}-{COLZ}", "detail", "update",
                "update"],
     "detail put FORMULA", 1140, missing("C", "Z")),
    ("QX0121", ["put", "COLSETID=SSC", "COLID=A", "read", "put", "COYREFTYPE=2", "GROUPID=NOSUCH",
                "update"],
     "put GROUPID", 1140, NO_GROUP),
    ("QX0121", ["put", "COLSETID=SSC", "COLID=A", "read", "put", "COYREFTYPE=2", "update"],
     "update", 1024, "Invalid input. Company Group cannot be blank."),
]

# Stored behind the view's back: (set, SQL on SAMINC.db, the records the
# check names, each with what follows "record KEY: "). A run names the
# first; a circle through several columns is named at each of them by the
# check.
STORED = [
    ("BS", COLD % ("COL1 = 'C'", "CYPYV", "C"),
     [("CYPYV C", 'COL1 "C" is refused (%s)' % CIRCULAR)]),
    ("BS", COLD % ("CALCTYPE = 4, FORMULA1 = '{COLC}+1'", "CYPYV", "C"),
     [("CYPYV C", 'FORMULA "{COLC}+1" is refused (%s)' % CIRCULAR)]),
    ("BS", COLD % ("FUNCTION = 9, CALCTYPE = 4, FORMULA1 = '{COLD}*2'", "CYPYV", "A"),
     [("CYPYV A", 'FORMULA "{COLD}*2" is refused (%s)' % CIRCULAR),
      ("CYPYV C", 'COL1 "A" is refused (%s)' % CIRCULAR),
      ("CYPYV D", 'COLPER1 "C" is refused (%s)' % CIRCULAR)]),
    ("BS", COLD % ("ACCTSEGREF = 1, SEGNO = '2', SWRANGE = 1, ACCTSEG = '999', ACCTSEGTO = '000'",
                   "CYPYV", "A"),
     [("CYPYV A", 'ACCTSEGTO "000" is refused (%s)' % SEGMENTS_BACKWARDS)]),
    ("CONS", COLD % ("ORGID = 'NOSUCH'", "SSC", "B"),
     [("SSC B", 'ORGID "NOSUCH" is refused (%s)' % NO_COMPANY)]),
    ("CONS", COLD % ("COYRANGE = 1, ORGID = 'SAMLTD', ORGIDTO = 'SAMEUR'", "SSC", "A"),
     [("SSC A", 'ORGIDTO "SAMEUR" is refused (%s)' % COMPANIES_BACKWARDS)]),
    ("BS", COLD % ("COL1 = 'Z'", "CYPYV", "C"),
     [("CYPYV C", 'COL1 "Z" is refused (%s)' % missing("C", "Z"))]),
    ("BS", COLD % ("CALCTYPE = 4, FORMULA1 = '{COLA}-{COLZ}'", "CYPYV", "C"),
     [("CYPYV C", 'FORMULA "{COLA}-{COLZ}" is refused (%s)' % missing("C", "Z"))]),
    ("CONS", COLD % ("COYREFTYPE = 2, GROUPID = 'NOSUCH'", "SSC", "A"),
     [("SSC A", 'GROUPID "NOSUCH" is refused (%s)' % NO_GROUP)]),
]

# Open ranges stored with sqlite3: (set, SQL on SAMINC.db). Each prints and
# passes the check.
OPEN_RANGES = [
    ("CONS", COLD % ("COYRANGE = 1, ORGID = '', ORGIDTO = 'SAMINC'", "SSC", "A")),
    ("CONS", COLD % ("COYRANGE = 1, ORGID = 'SAMLTD', ORGIDTO = ''", "SSC", "B")),
    ("BS", COLD % ("ACCTSEGREF = 1, SEGNO = '2', SWRANGE = 1, ACCTSEG = '100', ACCTSEGTO = ''",
                   "CYPYV", "A")),
]



class ColumnRules(installation.Copies, installation.Scratch, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pristine_with_sets("klv-column-rules-test-", KLVADMIN, RUNKLV, ADMIN_PASSWORD, SETS,
                               orgs=COMPANIES, KLV_SESSION_DATE=str(SESSION_DATE))

    def copy(self, sql=None):
        """A fresh copy of the installation with `sql` run on SAMINC.db: its
        data folder, its report folder (empty) and its TMPDIR."""
        data, tmp = self.fresh_copy(*([sql] if sql else []))
        return data, self.reports, tmp

    def klvadmin(self, data, tmp, *args):
        return self.run_klvadmin(data, *args, tmp=tmp)

    def runklv(self, data, tmp, set_id):
        run = self.run_set(data, tmp, set_id)
        return run.returncode, run.stderr.splitlines()

    @staticmethod
    def column_lines(data):
        return installation.rows(os.path.join(data, "SAMINC.db"),
                                 "SELECT * FROM QXCOLD ORDER BY COLSETID, COLID")

    def test_predefined_and_sample_records_pass(self):
        data, reports, tmp = self.copy()
        for org in COMPANIES:
            run = self.klvadmin(data, tmp, "check", org)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            self.assertIn("Integrity check: 0 Error(s) found", run.stdout.splitlines())
        for set_id in SETS:
            code, lines = self.runklv(data, tmp, set_id)
            self.assertEqual(code, 0, lines)
        self.assertEqual(len(os.listdir(reports)), len(SETS))

    def test_refused_when_typed(self):
        data, reports, tmp = self.copy()
        before = self.column_lines(data)
        for view, ops, command, status, message in TYPED:
            with self.subTest(ops=ops):
                run = self.klvadmin(data, tmp, "view", "SAMINC", view, *ops)
                self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
                self.assertEqual(run.stderr.splitlines(),
                                 ["klvadmin: view %s: %s failed: %s (status %d)"
                                  % (view, command, message, status)])
        self.assertEqual(self.column_lines(data), before, "a refused value was written")
        self.assertEqual(os.listdir(tmp), [])

    def test_stored_values_stop_the_run_and_are_named_by_the_check(self):
        for set_id, sql, records in STORED:
            with self.subTest(sql=sql):
                data, reports, tmp = self.copy(sql)
                lines = ["Company SAMINC, view QX0121, record %s: %s" % r for r in records]
                code, out = self.runklv(data, tmp, set_id)
                self.assertEqual(code, 4, out)
                failed = [l for l in out if l.startswith(GENERATION_FAILED % SETS[set_id])]
                self.assertEqual(failed, [GENERATION_FAILED % SETS[set_id] + lines[0]], out)
                self.assertEqual(os.listdir(reports), [], "delivered despite the refusal")
                run = self.klvadmin(data, tmp, "check", "SAMINC")
                self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
                out = run.stdout.splitlines()
                self.assertEqual([l for l in out if l.startswith("Company SAMINC, ")], lines, out)
                self.assertIn("Integrity check: %d Error(s) found" % len(lines), out)

    def test_the_calculation_order_names_a_missing_column_alike(self):
        # The column set header's calculation-order command (QX0120
        # PROCESSCMD 4) over the stored set says what the view says.
        for sql, words in [(COLD % ("COL1 = 'Z'", "CYPYV", "C"), missing("C", "Z")),
                           (COLD % ("CALCTYPE = 4, FORMULA1 = '{COLA}-{COLZ}'", "CYPYV", "C"),
                            missing("C", "Z"))]:
            with self.subTest(sql=sql):
                data, reports, tmp = self.copy(sql)
                run = self.klvadmin(data, tmp, "view", "SAMINC", "QX0120", "put", "COLSETID=CYPYV",
                                    "read", "put", "PROCESSCMD=4", "process")
                self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
                self.assertEqual(run.stderr.splitlines(),
                                 ["klvadmin: view QX0120: process failed: %s (status 1)" % words])

    def test_a_column_of_a_company_group_prints_and_passes_the_check(self):
        data, reports, tmp = self.copy()
        for view, ops in [
                ("QX0010", ["init", "put", "GROUPID=NORTHAM", "DESC=North American companies",
                            "detail", "new", "detail", "put", "ORGID=SAMLTD", "RATETYPE=SP",
                            "detail", "insert", "insert"]),
                ("QX0121", ["put", "COLSETID=SSC", "COLID=B", "read", "put", "COYREFTYPE=2",
                            "GROUPID=NORTHAM", "update"])]:
            run = self.klvadmin(data, tmp, "view", "SAMINC", view, *ops)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        code, out = self.runklv(data, tmp, "CONS")
        self.assertEqual(code, 0, out)
        self.assertEqual(len(os.listdir(reports)), 1, out)
        run = self.klvadmin(data, tmp, "check", "SAMINC")
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertIn("Integrity check: 0 Error(s) found", run.stdout.splitlines())

    # --- a company range with an open end ---------------------------------------------------

    def test_open_ranges_stored_print_and_pass_the_check(self):
        for set_id, sql in OPEN_RANGES:
            with self.subTest(sql=sql):
                data, reports, tmp = self.copy(sql)
                code, out = self.runklv(data, tmp, set_id)
                self.assertEqual(code, 0, out)
                self.assertEqual(len(os.listdir(reports)), 1, out)
                run = self.klvadmin(data, tmp, "check", "SAMINC")
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                self.assertIn("Integrity check: 0 Error(s) found", run.stdout.splitlines())

    @staticmethod
    def quantities(data, org):
        """Each account's quantities of 2025 up to the company's period that
        holds the session date (its own calendar: 12 or 13 periods), as
        the fiscal sets of designator Q hold them."""
        period = installation.fiscal_period(data, org, SESSION_DATE)
        rows = installation.rows(
            os.path.join(data, org + ".db"),
            "SELECT ACCTID, " + " + ".join("NETPERD%d" % p for p in range(1, period + 1)) +
            " FROM GLAFS WHERE FSCSYR = '2025' AND FSCSDSG = 'Q' AND FSCSCURTYP = 'F'")
        return {acct.strip(): Decimal(thousandths) / 1000 for acct, thousandths in rows}

    def test_an_open_company_range_holds_exactly_its_companies(self):
        data, reports, tmp = self.copy()
        # The line of the report: a range with no lower end, taken when typed.
        run = self.klvadmin(data, tmp, "view", "SAMINC", "QX0120", "put", "COLSETID=CYPYV",
                            "read", "detail", "put", "COLID=A", "detail", "read", "detail", "put",
                            "COYRANGE=1", "ORGIDTO=SAMLTD", "COYREFTYPE=1", "try", "detail",
                            "update")
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        self.assertNotIn("failed", run.stdout + run.stderr)
        # Set RANGE, copied from SSC, typed: quantities of 2025 to date; A
        # up to SAMINC (SAMEUR, SAMINC), B from SAMINC on (SAMINC, SAMLTD).
        ranges = {"A": ("", "SAMINC"), "B": ("SAMINC", "")}
        ops = ["put", "COLSETID=SSC", "read", "put", "PROCESSCMD=5", "COPYTO=RANGE", "process",
               "put", "COLSETID=RANGE", "read"]
        for col, (low, high) in ranges.items():
            ops += ["detail", "put", "COLID=" + col, "detail", "read", "detail", "put",
                    "DESIGNATOR=Q", "COYREFTYPE=1", "COYRANGE=1", "ORGID=" + low,
                    "ORGIDTO=" + high, "detail", "update"]
        run = self.klvadmin(data, tmp, "view", "SAMINC", "QX0120", *ops, "update")
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        # Each company in a section of its own, in its own currency.
        for view, args in [
                ("QX0130", ["init", "put", "DATASETID=EACH", "DESC=Each company", "SWCONSOL=0",
                            "SORTBY=3", "SWCOYGRP=0", "COYFROM=SAMEUR", "COYTO=SAMLTD",
                            "insert"]),
                ("QX0190", ["put", "REPTDEFID=ISSSC", "read", "put", "REPTDEFID=RANGEIS",
                            "COLSETID=RANGE", "DATASETID=EACH", "insert"])]:
            run = self.klvadmin(data, tmp, "view", "SAMINC", view, *args)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        run = self.klvadmin(data, tmp, "view", "SAMINC", "QX0900", "init", "put",
                            "REPTDEFID=RANGEIS", "PROCESSCMD=0", "process", "get", "SEQNO")
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        seqno = run.stdout.strip().split("=")[1]
        run = self.klvadmin(data, tmp, "view", "SAMINC", "QX0400", "list",
                            "SEQNO = %s AND RECTYPE = 0" % seqno, "ORGID", "ACCTID", "COLA",
                            "COLB")
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        printed = {}
        for line in run.stdout.splitlines()[1:]:
            org, acct, a, b = line.split("\t")
            printed.setdefault(org, {})[acct.strip()] = (Decimal(a), Decimal(b))
        self.assertEqual(sorted(printed), COMPANIES)
        for org in COMPANIES:
            expected = self.quantities(data, org)
            self.assertTrue(any(expected[acct] for acct in printed[org]), org)
            for acct, amounts in printed[org].items():
                with self.subTest(org=org, account=acct):
                    self.assertEqual(amounts, tuple(
                        expected[acct] if (not low or org >= low) and (not high or org <= high)
                        else 0 for low, high in ranges.values()))


if __name__ == "__main__":
    installation.main(globals(), "RUNKLV", "KLVADMIN")
