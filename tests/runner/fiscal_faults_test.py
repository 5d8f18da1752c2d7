#!/usr/bin/python3
"""Fiscal records stored behind their views' backs, with sqlite3 in a copy
of a scratch installation (init, the sample, SAMINC activated, a set BS of
the balance sheet BSCYPY printed into a folder), with the session date
2025-12-31: the report period is period 12 of 2025, whose prior-year
columns read 2024.

  fiscal_faults_test.py RUNKLV KLVADMIN

A year of SAMINC's calendar that a column reads and that is no fiscal
year stops the console's generation (exit 1) and runklv's set (exit 4) in
the one line that names the company, the year and the period; nothing is
delivered. A fiscal-set value that does not fit its field is named with
its record's key, the field and the value: by runklv's ledger check when
it is the company's first set, by the generation when a column reads it.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402

RUNKLV = KLVADMIN = None
ADMIN_PASSWORD = "adm1n-pa55"
GENERATION_FAILED = "Warning: Report BSCYPY: generation failed: "
LEDGER = "Warning: Company SAMINC cannot print a statement yet: "
OUR_LEDGER = " (see \"Your own ledger\" in the README)"
SET_KEY = ["ACCTID", "FSCSYR", "FSCSDSG", "FSCSCURN", "FSCSCURTYP"]

# Year 2024 of SAMINC's calendar stored broken: (what, SET clause, the
# fault after "Incorrect procedure. Company SAMINC: ").
BROKEN_2024 = [
    ("out of order",
     "BGNDATE1 = 20241201, ENDDATE1 = 20241231, BGNDATE12 = 20240101, ENDDATE12 = 20240131",
     "fiscal year 2024, period 2 begins on 2024-02-01, before period 1 (2024-12-01 to"
     " 2024-12-31): the periods are out of order."),
    ("overlap", "ENDDATE3 = 20240405",
     "fiscal year 2024, period 4 begins on 2024-04-01, before period 3 ends on 2024-04-05: the"
     " periods overlap."),
    ("gap", "ENDDATE6 = 20240628",
     "fiscal year 2024, period 7 begins on 2024-07-01, but period 6 ends on 2024-06-28: the days"
     " between belong to no period."),
    ("begins after it ends", "BGNDATE5 = 20240531, ENDDATE5 = 20240501",
     "fiscal year 2024, period 5 begins on 2024-05-31, after its last day 2024-05-01."),
    ("fourteen periods", "PERIODS = 14", "fiscal year 2024 has 14 periods; a fiscal year has 12 or 13."),
    ("no periods", "PERIODS = 0", "fiscal year 2024 has 0 periods; a fiscal year has 12 or 13."),
]


class FiscalFaults(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="klv-fiscal-faults-test-")
        cls.base = os.path.join(cls.dir, "base")
        cls.data = os.path.join(cls.dir, "data")
        cls.out = os.path.join(cls.dir, "out")
        cls.env = dict(os.environ)
        cls.env.update({"KLV_ADMIN_PASSWORD": ADMIN_PASSWORD, "KLV_ADMIN_PASSWORD_FILE": "",
                        "KLV_SESSION_DATE": "20251231", "KLV_DATA": cls.data,
                        "KLV_DEBUG_OUTPUT": "", "KLV_TRACE": ""})
        for args in (["init"], ["sample"], ["activate", "SAMINC"]):
            subprocess.run([KLVADMIN, "--data", cls.data] + args, env=cls.env, check=True,
                           stdout=subprocess.DEVNULL)
        cls.console("QX0020", "init", "put", "GROUPID=BS", "DESC=Balance sheet", "DELMETHOD=3",
                    "FORMAT=0", "SWSINGLE=0", "PRINTDIR=" + cls.out, "detail", "new", "detail",
                    "put", "REPTDEFID=BSCYPY", "detail", "insert", "insert")
        os.rename(cls.data, cls.base)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    @classmethod
    def console(cls, view, *ops, check=True):
        run = subprocess.run([KLVADMIN, "--data", cls.data, "view", "SAMINC", view] + list(ops),
                             env=cls.env, capture_output=True, text=True, timeout=600)
        if check and run.returncode != 0:
            raise AssertionError("klvadmin view %s %s: %s%s" % (view, ops, run.stdout, run.stderr))
        return run

    def fresh_copy(self, *sql):
        """The data folder anew from the base installation, each statement
        of `sql` run on SAMINC's database and changing one row."""
        shutil.rmtree(self.data, ignore_errors=True)
        shutil.copytree(self.base, self.data)
        for statement in sql:
            self.assertEqual(installation.changed(os.path.join(self.data, "SAMINC.db"),
                                                  statement), 1, statement)
        shutil.rmtree(self.out, ignore_errors=True)
        os.makedirs(self.out)
        with open(os.path.join(self.out, "kept.txt"), "w") as f:
            f.write("not touched")

    def query(self, sql, *args):
        return installation.rows(os.path.join(self.base, "SAMINC.db"), sql, *args)

    def output_rows(self):
        return installation.output_rows(self.data)

    def generate(self):
        return self.console("QX0900", "init", "put", "TYPE=0", "REPTDEFID=BSCYPY", "PROCESSCMD=0",
                            "process", check=False)

    def runklv(self):
        tmp = os.path.join(self.dir, "tmp")
        shutil.rmtree(tmp, ignore_errors=True)
        os.makedirs(tmp)
        run = subprocess.run([RUNKLV, "ADMIN", "-", "SAMINC", "BS"], input=ADMIN_PASSWORD + "\n",
                             env=dict(self.env, TMPDIR=tmp), capture_output=True, text=True,
                             timeout=600)
        self.assertEqual(os.listdir(tmp), [], "a private folder was left")
        return run

    def assert_stops(self, line):
        """The console's generation of BSCYPY and runklv's set BS each stop
        in the one line `line`: nothing written, nothing delivered."""
        gen = self.generate()
        self.assertEqual(gen.returncode, 1, gen.stderr)
        self.assertEqual(gen.stdout, "")
        self.assertRegex(gen.stderr, r"^klvadmin: view QX0900: process failed: (.*) \(status \d+\)\n$")
        self.assertEqual(gen.stderr[len("klvadmin: view QX0900: process failed: "):
                                    gen.stderr.rindex(" (status ")], line)
        self.assertEqual(self.output_rows(), 0)
        run = self.runklv()
        self.assertEqual((run.returncode, run.stderr), (4, GENERATION_FAILED + line + "\n"),
                         run.stdout)
        self.assertEqual(sorted(os.listdir(self.out)), ["kept.txt"])

    def assert_runs(self):
        run = self.runklv()
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(sorted(os.listdir(self.out)), ["SAMINC_BSCYPY_2025_12.PDF", "kept.txt"])

    # --- the calendar ---------------------------------------------------------------------

    def test_a_broken_year_a_column_reads_stops_the_run(self):
        for what, change, fault in BROKEN_2024:
            with self.subTest(what):
                self.fresh_copy("UPDATE CSFSC SET %s WHERE FSCYEAR = '2024'" % change)
                self.assert_stops("Incorrect procedure. Company SAMINC: " + fault)

    def test_years_no_column_reads_are_left_alone(self):
        # The balance sheet reads 2025 and 2024; a broken 2026 is no year
        # of it, nor is a 2024 the calendar does not have.
        for sql in ("UPDATE CSFSC SET PERIODS = 14 WHERE FSCYEAR = '2026'",
                    "DELETE FROM CSFSC WHERE FSCYEAR = '2024'"):
            with self.subTest(sql):
                self.fresh_copy(sql)
                self.assert_runs()

    # --- fiscal-set values ----------------------------------------------------------------

    def set_key(self, where):
        rows = self.query("SELECT %s FROM GLAFS WHERE %s ORDER BY 1, 2, 3, 4, 5" % (
            ", ".join(SET_KEY), where))
        return rows

    def set_change(self, key, assignment):
        return "UPDATE GLAFS SET %s WHERE (%s) = (%s)" % (
            assignment, ", ".join(SET_KEY), ", ".join("'%s'" % k for k in key))

    def test_a_set_value_that_does_not_fit_is_named_with_its_record(self):
        # (SET clause, field, the value as shown)
        values = [("OPENBAL = 'abc'", "OPENBAL", '"abc"'),
                  ("NETPERD3 = 1.5", "NETPERD3", "1.5"),
                  ("NETPERD12 = 1e30", "NETPERD12", "1e+30"),
                  ("OPENBAL = X'0A1B'", "OPENBAL", "0x0A1B")]
        # The company's first set is what the ledger check reads; the last
        # 2025 actuals set is one the balance sheet's current column reads.
        first = self.set_key("1")[0]
        last = self.set_key("FSCSYR = '2025' AND FSCSDSG = 'A'")[-1]
        self.assertNotEqual(first, last)
        for assignment, field, shown in values:
            with self.subTest(assignment, record="first"):
                self.fresh_copy(self.set_change(first, assignment))
                run = self.runklv()
                self.assertEqual((run.returncode, run.stderr), (1, "%sview GL0031 (fiscal sets),"
                                 " record %s: %s %s is refused (the value does not fit its field in"
                                 " table GLAFS)%s\n" % (LEDGER, " ".join(first), field, shown,
                                                         OUR_LEDGER)), run.stdout)
                self.assertEqual(sorted(os.listdir(self.out)), ["kept.txt"])
            with self.subTest(assignment, record="read by a column"):
                self.fresh_copy(self.set_change(last, assignment))
                self.assert_stops("Company SAMINC, view GL0031, record %s: %s %s is refused (the"
                                  " value does not fit its field in table GLAFS)" % (
                                      " ".join(last), field, shown))


if __name__ == "__main__":
    installation.main(globals(), "RUNKLV", "KLVADMIN")
