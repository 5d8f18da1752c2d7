#!/usr/bin/python3
"""An account's group category as the account view GL0110 writes it: an
account added through GL0110 into a group, or moved to another group
there, carries its group's category at once (stored in QXAMF, read back
through GL0110, selected by a category filter), and the balance sheet
printed right after counts it in the rows of that category. A group's
category changed in GL0055 reaches the statement at the next run.

The expected categories are the groups' GRPCOD in GLACGRP, the expected
amounts the 2025 fiscal sets (opening balance and periods 1 to 12) of the
active accounts in those categories, both read with SQL from the company
file. Each case works on a copy of one scratch installation (the sample,
SAMINC activated, a report set printing the balance sheet into a folder),
with the session date 2025-12-31.

  account_category_test.py RUNKLV KLVADMIN
"""
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402
import pdf_files  # noqa: E402

RUNKLV = KLVADMIN = None
PASSWORD = "c4tegory-pa55"
ORG = "SAMINC"
PDF = "SAMINC_BSCYPY_2025_12.PDF"
# The balance sheet's rows by category (its predefined row set).
CURRENT_ASSETS = (10, 40)
NON_CURRENT_ASSETS = (50, 60)
# The account added: its number, and its fiscal set of 2025 (opening
# balance and period 3), as typed.
NEW = "1001"
OPENING, PERIOD3 = 5000, 250


class AccountCategory(installation.Scratch, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch("klv-account-category-test-", KLVADMIN, PASSWORD, tmp=True,
                    KLV_SESSION_DATE="20251231")
        cls.out = os.path.join(cls.dir, "out")
        cls.admin_steps(["init"], ["sample"], ["activate", ORG])
        cls.console("QX0020", "init", "put", "GROUPID=BS", "DESC=Balance sheet", "DELMETHOD=3",
                    "FORMAT=0", "SWSINGLE=0", "PRINTDIR=" + cls.out, "detail", "new", "detail",
                    "put", "REPTDEFID=BSCYPY", "detail", "insert", "insert")
        cls.base = os.path.join(cls.dir, "base")
        os.rename(cls.data, cls.base)

    def setUp(self):
        shutil.rmtree(self.data, ignore_errors=True)
        shutil.copytree(self.base, self.data)
        shutil.rmtree(self.out, ignore_errors=True)

    def sql(self, statement, *args):
        return installation.rows(os.path.join(self.data, ORG + ".db"), statement, *args)

    def typed(self, view, *ops):
        """The console's operations on `view` as a user types them: its exit
        status and what it printed."""
        run = subprocess.run([KLVADMIN, "--data", self.data, "view", ORG, view] + list(ops),
                             env=self.env, capture_output=True, text=True, timeout=300)
        return run.returncode, run.stdout + run.stderr

    def category_of(self, group):
        return self.sql("SELECT GRPCOD FROM GLACGRP WHERE ACCTGRPCOD = ?", group)[0][0]

    def stored(self, acct):
        return self.sql("SELECT GRPCAT FROM QXAMF WHERE ACCTID = ?", acct)

    def add_account(self, group):
        """Account NEW added through GL0110 into `group`, then its fiscal set
        of 2025 through GL0031."""
        self.assertEqual(self.typed("GL0110", "init", "put", "ACCTID=" + NEW, "ACCTDESC=Petty",
                                    "ACCTTYPE=B", "ACCTBAL=1", "ACCTGRPCOD=" + group,
                                    "ACSEGVAL01=" + NEW, "ACTIVESW=1", "insert"), (0, ""))
        self.assertEqual(self.typed("GL0031", "init", "put", "ACCTID=" + NEW, "FSCSYR=2025",
                                    "FSCSDSG=A", "FSCSCURN=USD", "FSCSCURTYP=F",
                                    "OPENBAL=%d" % OPENING, "NETPERD3=%d" % PERIOD3, "insert"),
                         (0, ""))

    def assert_classified(self, acct, category):
        """`acct` carries `category` in QXAMF, read through GL0110 and among
        the accounts a filter on it selects."""
        self.assertEqual(self.stored(acct), [(category,)])
        self.assertEqual(self.typed("GL0110", "init", "put", "ACCTID=" + acct, "read", "get",
                                    "GRPCAT"), (0, "GRPCAT=%d\n" % category))
        self.assertEqual(self.typed("GL0110", "count", 'GRPCAT = %d AND ACCTID = "%s"'
                                    % (category, acct)), (0, "1\n"))

    def total(self, condition, *args):
        """The 2025 balance at period 12 of the active accounts whose category
        (CAT: their group's GRPCOD, 0 without a group or with one GLACGRP
        does not have) and type (a.ACCTTYPE) meet `condition`, from the
        fiscal sets, rounded to whole units as printed (amounts are stored
        with three decimals)."""
        milli = sum(balance for (balance,) in installation.year_end_balances(
            self.data, ORG, [], "a.ACTIVESW = 1 AND (%s)"
            % condition.replace("CAT", "COALESCE(g.GRPCOD, 0)"), *args))
        units, rest = divmod(abs(milli), 1000)
        units += rest >= 500
        return units if milli >= 0 else -units

    def categories(self, low, high):
        return self.total("CAT BETWEEN ? AND ?", low, high)

    def assets(self):
        """Total Assets: the asset categories and the accounts without a
        category that are not income-statement accounts."""
        return self.total("CAT BETWEEN 10 AND 70 OR (CAT = 0 AND a.ACCTTYPE != 'I')")

    def printed_balance_sheet(self):
        run = subprocess.run([RUNKLV, "ADMIN", "-", ORG, "BS"], input=PASSWORD + "\n",
                             env=self.env, capture_output=True, text=True, timeout=600)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        return pdf_files.printed_lines(os.path.join(self.out, PDF))

    def test_1_an_account_added_through_gl0110_takes_its_groups_category(self):
        cash = self.category_of("CASH")
        self.assertTrue(CURRENT_ASSETS[0] <= cash <= CURRENT_ASSETS[1])
        # No inactive account carries a current-asset category: the rows
        # count the active accounts' sets.
        self.assertEqual(self.sql(
            "SELECT COUNT(*) FROM QXAMF q JOIN GLAMF a ON a.ACCTID = q.ACCTID WHERE "
            "a.ACTIVESW != 1 AND q.GRPCAT BETWEEN ? AND ?", *CURRENT_ASSETS), [(0,)])
        before = self.categories(*CURRENT_ASSETS)

        self.add_account("CASH")
        self.assert_classified(NEW, cash)

        bs = self.printed_balance_sheet()
        self.assertEqual(self.categories(*CURRENT_ASSETS), before + OPENING + PERIOD3)
        self.assertEqual(bs["Total Current Assets"], self.categories(*CURRENT_ASSETS))
        # Counted once, among the current assets, not among the unclassified.
        self.assertEqual(bs["Total Assets"], self.assets())
        self.assertEqual(self.stored(NEW), [(cash,)])

    def test_2_an_account_moved_to_another_group_in_gl0110_moves_at_once(self):
        self.add_account("CASH")
        fixed = self.category_of("FIXED")
        self.assertTrue(NON_CURRENT_ASSETS[0] <= fixed <= NON_CURRENT_ASSETS[1])
        current, non_current = self.categories(*CURRENT_ASSETS), self.categories(*NON_CURRENT_ASSETS)

        self.assertEqual(self.typed("GL0110", "init", "put", "ACCTID=" + NEW, "read", "put",
                                    "ACCTGRPCOD=FIXED", "update"), (0, ""))
        self.assert_classified(NEW, fixed)

        bs = self.printed_balance_sheet()
        moved = OPENING + PERIOD3
        self.assertEqual(bs["Total Current Assets"], current - moved)
        self.assertEqual(bs["Total Non-Current Assets"], non_current + moved)
        self.assertEqual(bs["Total Current Assets"], self.categories(*CURRENT_ASSETS))
        self.assertEqual(bs["Total Non-Current Assets"], self.categories(*NON_CURRENT_ASSETS))

    def test_3_a_groups_category_changed_in_gl0055_reaches_the_next_run(self):
        # Inventories (30, a current asset) become other assets (70).
        inventories = self.sql("SELECT ACCTID FROM GLAMF WHERE ACCTGRPCOD = 'INV' AND "
                               "ACTIVESW = 1")
        self.assertTrue(inventories)
        current = self.categories(*CURRENT_ASSETS)
        self.assertEqual(self.typed("GL0055", "init", "put", "ACCTGRPCOD=INV", "read", "put",
                                    "GRPCOD=70", "update"), (0, ""))
        self.assertLess(self.categories(*CURRENT_ASSETS), current)

        bs = self.printed_balance_sheet()
        self.assertEqual(bs["Total Current Assets"], self.categories(*CURRENT_ASSETS))
        self.assertEqual(bs["Total Other Assets"], self.categories(70, 70))
        for (acct,) in inventories:
            self.assert_classified(acct, 70)


if __name__ == "__main__":
    installation.main(globals(), "RUNKLV", "KLVADMIN")
