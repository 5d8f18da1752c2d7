#!/usr/bin/python3
"""A ledger of one's own, as the README's "Your own ledger" sets it up: a
fresh installation without the samples, a company made with `company
create`, its host records put through the view console with the scripts
of samples/own_ledger (each named N_VIEWID_what.klv), the product
activated, and its balance sheet and income statement printed by runklv.

Before the records are there, runklv names everything the company lacks
in one line and `activate` warns that the specifications get no currency;
activating again once the records are there fills it in, and the report
set written before stays.
The printed amounts are checked against the fiscal sets read back from
the company file with SQL: each account group's line, the totals and the
net income.

  own_ledger_test.py RUNKLV KLVADMIN SCRIPTS_DIR
"""
import glob
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402
import pdf_files  # noqa: E402

RUNKLV = KLVADMIN = SCRIPTS = None
PASSWORD = "0wn-ledger-pa55"
ORG = "MYCO"


class OwnLedger(installation.Scratch, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch("klv-own-ledger-test-", KLVADMIN, PASSWORD, tmp=True,
                    KLV_SESSION_DATE="20251231")
        cls.out = os.path.join(cls.dir, "out")
        cls.klvadmin("init")
        cls.klvadmin("company", "create", ORG, "--name", "My Company Ltd.", "--currency", "USD")

    @classmethod
    def klvadmin(cls, *args, check=True):
        r = subprocess.run([KLVADMIN, "--data", cls.data, *args], env=cls.env,
                           capture_output=True, text=True)
        if check and r.returncode != 0:
            raise AssertionError(f"klvadmin {' '.join(args)}: {r.returncode}\n{r.stdout}{r.stderr}")
        return r

    @classmethod
    def runklv(cls, report_set):
        return subprocess.run([RUNKLV, "ADMIN", "-", ORG, report_set], env=cls.env,
                              input=PASSWORD + "\n", capture_output=True, text=True)

    def write_month_end_set(self):
        """The report set MONTHEND: the balance sheet and the income
        statement as PDF files into the scratch folder, written once, before
        the company has its records: activating it again keeps the set."""
        self.klvadmin("view", ORG, "QX0020", "init", "put", "GROUPID=MONTHEND", "DESC=Month end",
                      "DELMETHOD=3", "FORMAT=0", "SWSINGLE=0", "PRINTDIR=" + self.out,
                      "detail", "new", "detail", "put", "REPTDEFID=BSCYPY", "detail", "insert",
                      "detail", "new", "detail", "put", "REPTDEFID=ISCYPY", "detail", "insert",
                      "insert")

    def fiscal_balances(self):
        """Each account's balance at the end of period 12 of 2025 (opening
        balance and net changes of periods 1 to 12), by account group, from
        the company file, with the group's category and the account's type."""
        rows = installation.year_end_balances(self.data, ORG,
                                              ["g.ACCTGRPDES", "g.GRPCOD", "a.ACCTTYPE"],
                                              "g.ACCTGRPCOD IS NOT NULL")
        # Packed amounts are stored unscaled with three decimals.
        return [(desc, cat, kind, total / 1000) for desc, cat, kind, total in rows]

    def test_1_a_company_without_its_records_hears_what_it_lacks(self):
        r = self.klvadmin("activate", ORG)
        self.assertIn("has no company profile (view CS0001)", r.stderr)
        self.assertIn(f"put the company's records, then run klvadmin activate {ORG} again", r.stderr)
        self.write_month_end_set()
        r = self.runklv("MONTHEND")
        self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
        self.assertEqual(r.stdout, "")
        lines = r.stderr.splitlines()
        self.assertEqual(len(lines), 1, r.stderr)
        for lacking in ("the company profile (view CS0001)",
                        "a fiscal calendar (view CS0002)",
                        "the sequence record (view CS0020)", "the G/L options (view GL0005)",
                        "an account segment in use (view GL0022)",
                        "account groups (view GL0055)", "accounts (view GL0110)",
                        "fiscal sets (view GL0031)", '"Your own ledger"'):
            self.assertIn(lacking, lines[0])
        self.assertFalse(os.path.exists(self.out))

    def test_2_the_scripts_make_a_ledger_whose_statements_print_its_amounts(self):
        scripts = sorted(glob.glob(os.path.join(SCRIPTS, "*.klv")))
        self.assertGreaterEqual(len(scripts), 9)
        for script in scripts:
            view = os.path.basename(script).split("_")[1]
            self.klvadmin("view", ORG, view, "--script", script)
        # Activated again now that the profile is there, as the warning says:
        # the report set written before stays.
        r = self.klvadmin("activate", ORG)
        self.assertNotIn("warning", r.stderr)
        r = self.runklv("MONTHEND")
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)

        balances = self.fiscal_balances()
        self.assertTrue(balances)
        # The fiscal sets balance, so the statements can.
        self.assertEqual(sum(b for _, _, _, b in balances), 0)
        by_group = {}
        for desc, _, _, b in balances:
            by_group[desc] = by_group.get(desc, 0) + b
        assets = sum(b for _, cat, kind, b in balances if kind == "B" and cat <= 70)
        income = -sum(b for _, _, kind, b in balances if kind == "I")
        self.assertNotEqual(income, 0)

        bs = pdf_files.printed_lines(os.path.join(self.out, f"{ORG}_BSCYPY_2025_12.PDF"))
        for desc, _, kind, _ in balances:
            if kind != "B":
                continue
            # Debit balances print as they are, credit balances turned over.
            expected = by_group[desc] if by_group[desc] >= 0 else -by_group[desc]
            self.assertEqual(bs.get(desc), expected, desc)
        self.assertEqual(bs["Total Assets"], assets)
        self.assertEqual(bs["Total Liabilities and Equity"], assets)
        self.assertEqual(bs["Profit / Loss"], income)

        inc = pdf_files.printed_lines(os.path.join(self.out, f"{ORG}_ISCYPY_2025_12.PDF"))
        for desc, _, kind, _ in balances:
            if kind == "I":
                self.assertEqual(abs(inc.get(desc, 0)), abs(by_group[desc]), desc)
        self.assertIn(income, inc.values())


if __name__ == "__main__":
    installation.main(globals(), "RUNKLV", "KLVADMIN", "SCRIPTS")
