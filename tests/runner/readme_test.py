#!/usr/bin/python3
"""The README's "Common tasks" as a user types them: its own command lines,
taken from README.md, run by bash on a fresh installation with the sample
companies (SAMINC and SAMLTD activated), with `klvadmin` and `runklv` the
programs under test and HOME a scratch folder.

- The consolidation recipe prints one balance sheet over SAMINC and SAMLTD:
  its totals are both companies' fiscal sets, SAMLTD's translated into USD
  at the rate of type SP in effect at the report date (read from the
  system database), not SAMINC's alone.
- The heading example stores `$LONGDATE` itself, for the report to expand.
- `klvadmin print --layout NAME` takes a user layout of DATA/layouts as
  runklv takes RPTFILE, and a user layout that names a paper is refused in
  one line that says where the paper is set.

  readme_test.py RUNKLV KLVADMIN README
"""
import os
import re
import sqlite3
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402
import pdf_files  # noqa: E402

RUNKLV = KLVADMIN = README = None
PASSWORD = "r3adme-pa55"
DATE = "20251231"


def readme_block(marker):
    """The README's indented command block (with its continuation lines)
    that holds `marker`, as its lines without the indent."""
    with open(README) as f:
        lines = f.read().split("\n")
    blocks, current = [], []
    for line in lines + [""]:
        if line.startswith("    "):
            current.append(line[4:])
        elif current:
            blocks.append(current)
            current = []
    found = [b for b in blocks if any(marker in line for line in b)]
    if len(found) != 1:
        raise AssertionError(f"{len(found)} README blocks hold {marker!r}")
    return "\n".join(found[0]) + "\n"


class Readme(installation.Scratch, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch("klv-readme-test-", KLVADMIN, PASSWORD, data="klv-data")
        cls.home = os.path.join(cls.dir, "home")
        tmp = os.path.join(cls.dir, "tmp")
        os.makedirs(cls.home)
        os.makedirs(tmp)
        cls.env.update({"KLV_ADMIN_PASSWORD_FILE": os.path.join(cls.dir, "admin.password"),
                        "HOME": cls.home, "TMPDIR": tmp})
        cls.env.pop("KLV_SESSION_DATE", None)
        with open(cls.env["KLV_ADMIN_PASSWORD_FILE"], "w") as f:
            f.write(PASSWORD + "\n")
        cls.admin_steps(["init"], ["sample"], ["activate", "SAMINC"], ["activate", "SAMLTD"])

    @classmethod
    def bash(cls, script):
        """`script` run by bash as the README's reader runs it: klvadmin and
        runklv the programs under test. Stops at the first failing line."""
        prelude = (f'klvadmin() {{ "{KLVADMIN}" "$@"; }}\n'
                   f'runklv() {{ "{RUNKLV}" "$@"; }}\n'
                   "set -e\n")
        return subprocess.run(["bash", "-c", prelude + script], env=cls.env,
                              capture_output=True, text=True, cwd=cls.dir)

    @classmethod
    def klvadmin(cls, *args):
        return subprocess.run([KLVADMIN, "--data", cls.data, *args], env=cls.env,
                              capture_output=True, text=True)

    def translated(self, org):
        """The balance at the end of 2025 of each account of `org` in USD
        cents, with its type and group category (0 for an account whose
        group has none, which the balance sheet prints among the assets, as
        unclassified): SAMLTD's CAD amounts at
        the SP rate in effect at the report date, each account's amount
        rounded half away from zero to cents."""
        system = sqlite3.connect(os.path.join(self.data, "system.db"))
        try:
            rate = None
            if org != "SAMINC":
                rate = system.execute(
                    "SELECT RATE, RATEOPER FROM CSCRR WHERE HOMECUR = 'USD' AND RATETYPE = 'SP'"
                    " AND SOURCECUR = 'CAD' AND RATEDATE <= ? ORDER BY RATEDATE DESC LIMIT 1",
                    (int(DATE),)).fetchone()
                self.assertIsNotNone(rate)
        finally:
            system.close()
        db = sqlite3.connect(os.path.join(self.data, org + ".db"))
        try:
            rows = db.execute(
                "SELECT ifnull(g.GRPCOD, 0), a.ACCTTYPE, f.OPENBAL + " +
                " + ".join(f"f.NETPERD{p}" for p in range(1, 13)) +
                " FROM GLAFS f JOIN GLAMF a ON a.ACCTID = f.ACCTID"
                " LEFT JOIN GLACGRP g ON g.ACCTGRPCOD = a.ACCTGRPCOD"
                " WHERE f.FSCSYR = '2025' AND f.FSCSDSG = 'A' AND f.FSCSCURTYP = 'F'").fetchall()
        finally:
            db.close()
        out = []
        for cat, kind, thousandths in rows:
            if rate is None:
                num, den = thousandths, 10
            elif rate[1] == 1:
                num, den = thousandths * rate[0], 10000000 * 10
            else:
                num, den = thousandths * 10000000, rate[0] * 10
            cents = (2 * abs(num) + den) // (2 * den)
            out.append((cat, kind, cents if num >= 0 else -cents))
        return out

    def test_the_consolidation_recipe_prints_both_companies(self):
        r = self.bash(readme_block("COYGROUP=NORTHAM"))
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        folder = os.path.join(self.home, "statements")
        [name] = os.listdir(folder)
        lines = pdf_files.printed_lines(os.path.join(folder, name))
        assets = {}
        for org in ("SAMINC", "SAMLTD"):
            assets[org] = sum(c for cat, kind, c in self.translated(org)
                              if kind == "B" and cat <= 70)
            self.assertNotEqual(assets[org], 0, org)
        # Whole dollars as printed; each company's amounts were rounded to
        # cents account by account, so the sum may lie a dollar off.
        expected = (assets["SAMINC"] + assets["SAMLTD"]) / 100
        self.assertLessEqual(abs(lines["Total Assets"] - expected), 1,
                             (lines["Total Assets"], expected))
        self.assertLessEqual(abs(lines["Total Liabilities and Equity"] - expected), 1)
        # Not the session company alone.
        self.assertGreater(abs(lines["Total Assets"] - assets["SAMINC"] / 100), 1)

    def test_the_heading_example_stores_the_variable_itself(self):
        r = self.bash(readme_block("TEXT3="))
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        r = self.klvadmin("view", "SAMINC", "QX0190", "put", "REPTDEFID=BSCYPY", "read",
                          "get", "TEXT3")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout.strip(), "TEXT3=Balance sheet as at $LONGDATE (unaudited)")

    def generate(self):
        """A balance sheet generated through the console, as the README does
        it: its run number."""
        r = self.klvadmin("view", "SAMINC", "QX0900", "init", "put", "REPTDEFID=BSCYPY",
                          "PROCESSCMD=0", "process", "get", "SEQNO")
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        return re.search(r"SEQNO=(\d+)", r.stdout).group(1)

    def test_print_takes_a_user_layout_and_refuses_one_that_names_a_paper(self):
        layouts = os.path.join(self.data, "layouts")
        os.makedirs(layouts, exist_ok=True)
        with open(os.path.join(layouts, "MINE.rpt"), "w") as f:
            f.write("# mine\nfooter.audit = no\nchart.title = Mine\n")
        with open(os.path.join(layouts, "ONA4.rpt"), "w") as f:
            f.write("# mine on A4\npaper = A4\n")
        seqno = self.generate()
        out = os.path.join(self.dir, "printed.pdf")
        r = self.klvadmin("print", "SAMINC", seqno, "--layout", "MINE", "--out", out)
        self.assertEqual((r.returncode, r.stderr), (0, ""), r.stdout)
        self.assertEqual(r.stdout, f"printed run {seqno} of SAMINC through QXLTRP01[MINE.rpt]"
                                   f" into {out}\n")
        self.assertTrue(os.path.getsize(out) > 0)
        os.remove(out)
        r = self.klvadmin("print", "SAMINC", seqno, "--layout", "ONA4", "--out", out)
        self.assertEqual(r.returncode, 1, r.stdout)
        self.assertEqual(r.stderr, 'klvadmin: print: report layout ONA4.rpt line 2: "paper = A4"'
                                   " is refused: the paper is set by PAGESIZE of the report"
                                   " specification (a user layout may give only a paper of its"
                                   " own, WIDTHxHEIGHT, for PAGESIZE 5)\n")
        self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    RUNKLV, KLVADMIN, README = (os.path.abspath(a) for a in sys.argv[1:4])
    del sys.argv[1:4]
    unittest.main(verbosity=2)
