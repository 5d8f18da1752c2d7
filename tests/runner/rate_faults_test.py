#!/usr/bin/python3
"""Exchange rates that break their rules, typed into CS0006 or stored
behind its back, on a scratch installation (setup.sh; SAMLTD activated
too; a set CONSOL of the consolidation ISSSC of SAMINC (USD) and SAMLTD
(CAD), printed into a folder), with the session date 2025-12-31.

  rate_faults_test.py RUNKLV KLVADMIN SETUP_SH

A stored case changes, with sqlite3 in a copy of the installation, the
rate that brings SAMLTD's amounts into SAMINC's currency (CAD to USD, rate
type SP, the rate in effect at the period end), then generates ISSSC
through the console and runs the set with runklv: both stop in the one
line that names what is wrong; runklv exits 4, delivers nothing and leaves
no run behind. A typed case inserts a rate through CS0006, which refuses
it in one line naming the field and stores nothing.
"""
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402

RUNKLV = KLVADMIN = SETUP = None
ADMIN_PASSWORD = "adm1n-pa55"
SESSION_DATE = 20251231
# SAMLTD's amounts are translated at its rate type from the consolidation's
# company group, CAD into SAMINC's USD.
PAIR = "HOMECUR = 'USD' AND RATETYPE = 'SP' AND SOURCECUR = 'CAD'"


def shown(yyyymmdd):
    return "%04d-%02d-%02d" % (yyyymmdd // 10000, yyyymmdd // 100 % 100, yyyymmdd % 100)


class RateFaults(installation.Scratch, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch("klv-rate-faults-test-", KLVADMIN, ADMIN_PASSWORD,
                    KLV_SESSION_DATE=str(SESSION_DATE), KLV_SECRET_VALUE="smtp-Pa55-w0rd",
                    KLV_PASSWORD="inq-pa55")
        cls.base = os.path.join(cls.dir, "base")
        cls.out = os.path.join(cls.dir, "out")
        cls.env["LSAN_OPTIONS"] = ":".join(
            o for o in [cls.env.get("LSAN_OPTIONS", ""), "print_suppressions=0"] if o)
        cls.setup_script(SETUP)
        cls.admin_steps(["activate", "SAMLTD"])
        cls.console("QX0020", "init", "put", "GROUPID=CONSOL", "DESC=Consolidated", "DELMETHOD=3",
                    "FORMAT=0", "SWSINGLE=1", "put", "PRINTDIR=" + cls.out, "detail", "new",
                    "detail", "put", "REPTDEFID=ISSSC", "detail", "insert", "insert")
        os.rename(cls.data, cls.base)
        # The rate in effect at the period end, the one every case changes.
        system = os.path.join(cls.base, "system.db")
        (cls.rate_date,), = installation.rows(system, "SELECT MAX(RATEDATE) FROM CSCRR WHERE "
                                              + PAIR + " AND RATEDATE <= ?", SESSION_DATE)
        (cls.first_later,), = installation.rows(system, "SELECT MIN(RATEDATE) FROM CSCRR WHERE "
                                                + PAIR + " AND RATEDATE > ?", SESSION_DATE)

    @classmethod
    def console(cls, view, *ops, check=True):
        run = subprocess.run([KLVADMIN, "--data", cls.data, "view", "SAMINC", view] + list(ops),
                             env=cls.env, capture_output=True, text=True, timeout=600)
        if check and run.returncode != 0:
            raise AssertionError("klvadmin view %s %s: %s%s" % (view, ops, run.stdout, run.stderr))
        return run

    def fresh_copy(self, sql=None):
        """The data folder anew from the base installation, `sql` run on its
        system database."""
        shutil.rmtree(self.data, ignore_errors=True)
        shutil.copytree(self.base, self.data)
        if sql:
            installation.changed(os.path.join(self.data, "system.db"), sql)

    def output_rows(self):
        return installation.output_rows(self.data)

    def rates(self):
        return installation.rows(os.path.join(self.data, "system.db"),
                                 "SELECT * FROM CSCRR ORDER BY 1, 2, 3, 4")

    def runklv(self):
        tmp = os.path.join(self.dir, "tmp")
        shutil.rmtree(tmp, ignore_errors=True)
        os.makedirs(tmp)
        e = dict(self.env)
        e["TMPDIR"] = tmp
        run = subprocess.run([RUNKLV, "ADMIN", "-", "SAMINC", "CONSOL"], input=ADMIN_PASSWORD + "\n",
                             env=e, capture_output=True, text=True, timeout=600)
        self.assertEqual(os.listdir(tmp), [], "a private folder was left")
        return run

    # --- stored rates --------------------------------------------------------------------

    def test_a_stored_rate_that_breaks_a_rule_stops_the_run_naming_it(self):
        key = "the exchange rate CAD to USD, rate type SP, dated %s (table CSCRR)" % shown(
            self.rate_date)
        in_effect = "the exchange rate CAD to USD, rate type SP, in effect on %s (table CSCRR)" % (
            shown(SESSION_DATE))
        no_fit = " holds a RATE, RATEOPER or SPREAD that does not fit its field (too large, or no number)"
        operator = "; the rate operator must be 1 (multiply) or 2 (divide)"
        where = " WHERE %s AND RATEDATE = %d" % (PAIR, self.rate_date)
        # (what is stored, the message after "Company SAMLTD: ")
        cases = [
            ("RATE = 0, RATEOPER = 2", key + " has RATE 0.0000000; an exchange rate must be above 0"),
            ("RATE = 0, RATEOPER = 1", key + " has RATE 0.0000000; an exchange rate must be above 0"),
            ("RATE = -RATE", None),  # the stored rate negated: named with its value below
            ("RATEOPER = 0", key + " has RATEOPER 0" + operator),
            ("RATEOPER = 3", key + " has RATEOPER 3" + operator),
            ("RATEOPER = -1", key + " has RATEOPER -1" + operator),
            ("SPREAD = -1", key + " has SPREAD -0.0000001; a spread must be 0 or more"),
            ("RATE = 'abc'", in_effect + no_fit),
            ("RATE = 90000000000000000", in_effect + no_fit),
        ]
        (stored,), = installation.rows(os.path.join(self.base, "system.db"),
                                       "SELECT RATE FROM CSCRR" + where)
        for change, fault in cases:
            if fault is None:
                fault = key + " has RATE -%d.%07d; an exchange rate must be above 0" % (
                    stored // 10000000, stored % 10000000)
            with self.subTest(change):
                self.assert_stops("UPDATE CSCRR SET %s%s" % (change, where),
                                  "Incorrect Procedure. Company SAMLTD: %s." % fault)

    def test_rates_dated_only_after_the_period_end_are_named(self):
        self.assertIsNotNone(self.first_later)
        self.assert_stops(
            "DELETE FROM CSCRR WHERE %s AND RATEDATE <= %d" % (PAIR, SESSION_DATE),
            "Incorrect Procedure. Company SAMLTD: no exchange rate CAD to USD of rate type SP is "
            "in effect on %s (table CSCRR): the earliest is dated %s." % (
                shown(SESSION_DATE), shown(self.first_later)))
        # Without any rate of the pair the message stays the one of no rate.
        self.assert_stops("DELETE FROM CSCRR WHERE " + PAIR,
                          "Incorrect Procedure. No exchange rate found for Rate Type SP and "
                          "Source Currency CAD.")

    def assert_stops(self, sql, message):
        """With `sql` run on a fresh copy, the console's generation of ISSSC
        and runklv's set CONSOL each stop in one line holding `message`:
        runklv with exit 4, nothing delivered, no run left."""
        self.fresh_copy(sql)
        gen = self.console("QX0900", "init", "put", "TYPE=0", "REPTDEFID=ISSSC", "PROCESSCMD=0",
                           "process", check=False)
        self.assertEqual((gen.returncode, gen.stdout, gen.stderr),
                         (1, "", "klvadmin: view QX0900: process failed: %s (status 100)\n" %
                          message))
        self.assertEqual(self.output_rows(), 0)
        shutil.rmtree(self.out, ignore_errors=True)
        os.makedirs(self.out)
        with open(os.path.join(self.out, "kept.txt"), "w") as f:
            f.write("not touched")
        run = self.runklv()
        self.assertEqual((run.returncode, run.stderr),
                         (4, "Warning: Report ISSSC: generation failed: %s\n" % message), run.stdout)
        self.assertEqual(sorted(os.listdir(self.out)), ["kept.txt"])
        self.assertEqual(self.output_rows(), 0)

    def test_the_sample_rates_still_consolidate(self):
        """The unchanged copy prints the set: the checks refuse no sample rate."""
        self.fresh_copy()
        shutil.rmtree(self.out, ignore_errors=True)
        os.makedirs(self.out)
        run = self.runklv()
        self.assertEqual((run.returncode, run.stderr), (0, ""), run.stdout)
        self.assertEqual(len(os.listdir(self.out)), 1)

    def test_a_report_currency_whose_stored_rate_breaks_a_rule_is_refused(self):
        """The request's rate of the report currency (USD to CAD at the
        period end) is looked up too: a broken one is refused when the
        currency is put, naming it, and never taken as the request's rate."""
        pair = "HOMECUR = 'CAD' AND RATETYPE = 'SP' AND SOURCECUR = 'USD'"
        (date,), = installation.rows(os.path.join(self.base, "system.db"),
                                     "SELECT MAX(RATEDATE) FROM CSCRR WHERE " + pair +
                                     " AND RATEDATE <= ?", SESSION_DATE)
        self.fresh_copy("UPDATE CSCRR SET RATEOPER = 5 WHERE %s AND RATEDATE = %d" % (pair, date))
        run = self.console("QX0900", "init", "put", "CURNCODE=CAD", "get", "RATEOP", check=False)
        self.assertEqual(
            (run.returncode, run.stdout, run.stderr),
            (1, "", "klvadmin: view QX0900: put CURNCODE failed: Invalid Input. Company SAMINC: "
                    "the exchange rate USD to CAD, rate type SP, dated %s (table CSCRR) has "
                    "RATEOPER 5; the rate operator must be 1 (multiply) or 2 (divide). "
                    "(status 1140)\n" % shown(date)))

    # --- typed rates ---------------------------------------------------------------------

    def test_cs0006_refuses_a_typed_rate_that_breaks_a_rule(self):
        operator = "; the rate operator must be 1 (multiply) or 2 (divide)."
        # (RATE, RATEOPER, SPREAD, the messages of the refusal)
        cases = [
            ("0", "1", "0", "RATE is 0.0000000; an exchange rate must be above 0."),
            ("-1.25", "2", "0", "RATE is -1.2500000; an exchange rate must be above 0."),
            ("1.25", "0", "0", "RATEOPER is 0" + operator),
            ("1.25", "3", "0", "RATEOPER is 3" + operator),
            ("1.25", "-1", "0", "RATEOPER is -1" + operator),
            ("1.25", "1", "-0.01", "SPREAD is -0.0100000; a spread must be 0 or more."),
            ("0", "9", "-1", "RATE is 0.0000000; an exchange rate must be above 0. Invalid Input. "
             "RATEOPER is 9" + operator + " Invalid Input. SPREAD is -1.0000000; a spread must "
             "be 0 or more."),
        ]
        self.fresh_copy()
        before = self.rates()
        key = ["HOMECUR=USD", "RATETYPE=SP", "SOURCECUR=CAD", "RATEDATE=20260115"]
        for rate, oper, spread, refusal in cases:
            with self.subTest(rate=rate, oper=oper, spread=spread):
                run = self.console("CS0006", "init", "put", *key, "RATE=" + rate,
                                   "RATEOPER=" + oper, "SPREAD=" + spread, "insert", check=False)
                self.assertEqual((run.returncode, run.stderr),
                                 (1, "klvadmin: view CS0006: insert failed: Invalid Input. %s "
                                     "(status 1024)\n" % refusal))
                self.assertEqual(self.rates(), before)
        # An update is held to the same rules; a rate that keeps them is stored.
        stored = ["HOMECUR=USD", "RATETYPE=SP", "SOURCECUR=CAD", "RATEDATE=%d" % self.rate_date]
        run = self.console("CS0006", "put", *stored, "read", "put", "RATE=0", "update", check=False)
        self.assertEqual((run.returncode, run.stderr),
                         (1, "klvadmin: view CS0006: update failed: Invalid Input. RATE is "
                             "0.0000000; an exchange rate must be above 0. (status 1024)\n"))
        self.assertEqual(self.rates(), before)
        self.console("CS0006", "init", "put", *key, "RATE=1.25", "RATEOPER=2", "SPREAD=0",
                     "insert")
        self.assertEqual(len(self.rates()), len(before) + 1)


if __name__ == "__main__":
    installation.main(globals(), "RUNKLV", "KLVADMIN", "SETUP")
