#!/usr/bin/python3
"""The sample report with selection criteria, end to end on a scratch
installation: the sample companies, SAMINC activated, the column set of
criteria_columns.klv and the specification of criteria_report.klv written
through the console as run.sh writes them, the report generated through
QX0900 for the last period of 2026 (the provisional postings' year) and
its account lines listed through QX0400.

Each account line's amounts are compared with sums this test takes from
the fiscal-set table GLAFS of the company file by SQL, never from what the
generator wrote: column A (net change to date, the provisional sets added)
over the actual and provisional sets, column B (criteria FSCSDSG = "A")
over the actual sets alone, column C their difference.

  criteria_test.py KLVADMIN SAMPLES_DIR
"""
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import unittest
from decimal import Decimal

KLVADMIN = SAMPLES = None
YEAR, PERIOD = "2026", 12


class CriteriaSample(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="klv-criteria-test-")
        cls.data = os.path.join(cls.dir, "data")
        cls.env = dict(os.environ)
        cls.env.update({"KLV_ADMIN_PASSWORD": "crit3ria-adm1n", "KLV_ADMIN_PASSWORD_FILE": "",
                        "KLV_SESSION_DATE": "20261231", "KLV_DEBUG_OUTPUT": "", "KLV_TRACE": ""})
        for args in (["init"], ["sample"], ["activate", "SAMINC"]):
            cls.klvadmin(*args)
        cls.klvadmin("view", "SAMINC", "QX0120", "--script",
                     os.path.join(SAMPLES, "criteria_columns.klv"))
        cls.klvadmin("view", "SAMINC", "QX0190", "--script",
                     os.path.join(SAMPLES, "criteria_report.klv"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    @classmethod
    def klvadmin(cls, *args):
        run = subprocess.run([KLVADMIN, "--data", cls.data] + list(args), env=cls.env,
                             capture_output=True, text=True)
        if run.returncode != 0:
            raise AssertionError("klvadmin %s: %s%s" % (" ".join(args), run.stdout, run.stderr))
        return run.stdout

    def sets(self, designators):
        """Net change of periods 1..PERIOD of YEAR per account over the
        company's functional-currency sets of `designators`, in thousandths."""
        nets = " + ".join("NETPERD%d" % i for i in range(1, PERIOD + 1))
        with sqlite3.connect(os.path.join(self.data, "SAMINC.db")) as c:
            home = c.execute("SELECT HOMECUR FROM CSCOM").fetchone()[0].strip()
            marks = ", ".join("?" for _ in designators)
            rows = c.execute(
                "SELECT TRIM(ACCTID), SUM(%s) FROM GLAFS WHERE FSCSYR = ? AND FSCSDSG IN (%s) "
                "AND TRIM(FSCSCURN) = ? AND FSCSCURTYP = 'F' GROUP BY ACCTID" % (nets, marks),
                [YEAR] + list(designators) + [home]).fetchall()
        return {a: int(x) for a, x in rows}

    def test_columns_with_criteria_add_up_the_selected_sets(self):
        out = self.klvadmin("view", "SAMINC", "QX0900", "init", "put", "REPTDEFID=ISPROV",
                            "FISCYR=" + YEAR, "FISCPER=%d" % PERIOD, "PROCESSCMD=0", "process",
                            "get", "SEQNO")
        seqno = re.search(r"SEQNO=(\d+)", out).group(1)
        listed = self.klvadmin("view", "SAMINC", "QX0400", "list",
                               "SEQNO = %s AND RECTYPE = 0" % seqno, "ACCTID", "COLA", "COLB",
                               "COLC").splitlines()
        self.assertEqual(listed[0].split("\t"), ["ACCTID", "COLA", "COLB", "COLC"])
        lines = [l.split("\t") for l in listed[1:]]
        self.assertGreater(len(lines), 10)
        actual = self.sets(["A"])
        with_provisional = self.sets(["A", "P"])
        differs = 0
        for acct, a, b, c in lines:
            acct = acct.strip()
            want_a = with_provisional.get(acct, 0)
            want_b = actual.get(acct, 0)
            got = [int(Decimal(x) * 1000) for x in (a, b, c)]
            self.assertEqual(got, [want_a, want_b, want_a - want_b], acct)
            differs += want_a != want_b
        # The criteria matter: accounts with provisional postings in 2026.
        self.assertGreater(differs, 0)


if __name__ == "__main__":
    KLVADMIN, SAMPLES = sys.argv[1], sys.argv[2]
    del sys.argv[1:3]
    unittest.main(verbosity=2)
