#!/usr/bin/python3
"""The master records a run reads (company profiles, fiscal calendars,
account segments, accounts, account groups, fiscal sets, currencies and
rates) held to one rule per field: a value the console refuses when typed
stops runklv's run in one line (exit 4, nothing delivered, no output rows
left), and `klvadmin check` names it in the same words (exit 1). Stored
cases change one kind of record with sqlite3 in a copy of a scratch
installation (the sample, SAMINC and SAMLTD activated, a set per report),
with the session date 2025-12-31.

  master_faults_test.py RUNKLV KLVADMIN
"""
import os
import re
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402

RUNKLV = KLVADMIN = None
ADMIN_PASSWORD = "adm1n-pa55"
SESSION_DATE = 20251231
GENERATION_FAILED = "Warning: Report %s: generation failed: "

# One report per set: the income statement by segment 2 (its columns
# select accounts by their value of segment 2), the balance sheet (the
# years 2025 and 2024) and the consolidation of SAMINC (USD) and SAMLTD
# (CAD), SAMLTD's amounts translated at rate type SP.
SETS = {"S2": "ISSSS2", "BS": "BSCYPY", "CONS": "ISSSC"}

# The rate that brings SAMLTD's amounts into USD at the period end.
PAIR = "HOMECUR = 'USD' AND RATETYPE = 'SP' AND SOURCECUR = 'CAD'"
SET_KEY = "ACCTID, FSCSYR, FSCSDSG, FSCSCURN, FSCSCURTYP"
NO_FIT = (" holds a RATE, RATEOPER or SPREAD that does not fit its field (too large, or no"
          " number)")

# Years of a calendar stored broken: (what, SET clause on year 2024, the
# fault after "Company SAMINC: ").
BROKEN_YEARS = [
    ("no periods", "PERIODS = 0", "fiscal year 2024 has 0 periods; a fiscal year has 12 or 13."),
    ("minus one", "PERIODS = -1",
     "fiscal year 2024 has -1 periods; a fiscal year has 12 or 13."),
    ("fourteen", "PERIODS = 14", "fiscal year 2024 has 14 periods; a fiscal year has 12 or 13."),
    ("ninety-nine", "PERIODS = 99",
     "fiscal year 2024 has 99 periods; a fiscal year has 12 or 13."),
    ("a zeroed first day", "BGNDATE5 = 0", "fiscal year 2024, period 5 has no first day."),
    ("a zeroed last day", "ENDDATE5 = 0", "fiscal year 2024, period 5 has no last day."),
    ("out of order",
     "BGNDATE1 = 20241201, ENDDATE1 = 20241231, BGNDATE12 = 20240101, ENDDATE12 = 20240131",
     "fiscal year 2024, period 2 begins on 2024-02-01, before period 1 (2024-12-01 to"
     " 2024-12-31): the periods are out of order."),
    ("period 13 without dates", "PERIODS = 13", "fiscal year 2024, period 13 has no first day."),
]


def shown(yyyymmdd):
    return "%04d-%02d-%02d" % (yyyymmdd // 10000, yyyymmdd // 100 % 100, yyyymmdd % 100)


def findings(lines):
    """The lines of klvadmin check that name a record: a company's, a
    currency's or a rate's."""
    return [l for l in lines if re.match(r"Company \w+[,:] |Table \w+, |The exchange rate ", l)]


class MasterFaults(installation.Scratch, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch("klv-master-faults-test-", KLVADMIN, ADMIN_PASSWORD,
                    KLV_SESSION_DATE=str(SESSION_DATE))
        cls.base = os.path.join(cls.dir, "base")
        cls.out = os.path.join(cls.dir, "out")
        cls.tmp = os.path.join(cls.dir, "tmp")
        cls.admin_steps(["init"], ["sample"], ["activate", "SAMINC"], ["activate", "SAMLTD"])
        for set_id, report in SETS.items():
            cls.console("QX0020", "init", "put", "GROUPID=" + set_id, "DESC=" + report,
                        "DELMETHOD=3", "FORMAT=0", "SWSINGLE=%d" % (set_id == "CONS"),
                        "PRINTDIR=" + cls.out, "detail", "new", "detail", "put",
                        "REPTDEFID=" + report, "detail", "insert", "insert")
        os.rename(cls.data, cls.base)

    def query(self, db, sql, *args):
        return installation.rows(os.path.join(self.base, db), sql, *args)

    def fresh_copy(self, db=None, sql=None):
        """The data folder anew from the base installation, `sql` run on
        `db` (changing at least one row); the delivery folder holding one
        file of its own."""
        shutil.rmtree(self.data, ignore_errors=True)
        shutil.copytree(self.base, self.data)
        if sql:
            self.assertGreater(installation.changed(os.path.join(self.data, db), sql), 0, sql)
        shutil.rmtree(self.out, ignore_errors=True)
        os.makedirs(self.out)
        with open(os.path.join(self.out, "kept.txt"), "w") as f:
            f.write("not touched")

    def runklv(self, set_id):
        shutil.rmtree(self.tmp, ignore_errors=True)
        os.makedirs(self.tmp)
        run = subprocess.run([RUNKLV, "ADMIN", "-", "SAMINC", set_id], input=ADMIN_PASSWORD + "\n",
                             env=dict(self.env, TMPDIR=self.tmp), capture_output=True, text=True,
                             timeout=600)
        self.assertEqual(os.listdir(self.tmp), [], "a private folder was left")
        return run

    def check(self, org):
        run = subprocess.run([KLVADMIN, "--data", self.data, "check", org], env=self.env,
                             capture_output=True, text=True, timeout=600)
        return run.returncode, run.stdout.splitlines()

    def typed(self, view, *ops, org="SAMINC"):
        return subprocess.run([KLVADMIN, "--data", self.data, "view", org, view] + list(ops),
                              env=self.env, capture_output=True, text=True, timeout=600)

    def assert_run_stops(self, set_id, line):
        """runklv's set `set_id` stops in the one line `line`: exit 4,
        nothing delivered, no output rows left."""
        run = self.runklv(set_id)
        self.assertEqual((run.returncode, run.stderr),
                         (4, GENERATION_FAILED % SETS[set_id] + line + "\n"), run.stdout)
        self.assertEqual(sorted(os.listdir(self.out)), ["kept.txt"])
        for org in ("SAMINC", "SAMLTD"):
            self.assertEqual(installation.output_rows(self.data, org), 0)

    def assert_check_names(self, org, named):
        """klvadmin check of `org` finds the records `named` (the lines, in
        order) and nothing else: exit 1."""
        code, out = self.check(org)
        self.assertEqual((code, findings(out)), (1, named), "\n".join(out))

    # --- values stored behind the views' backs -------------------------------------------

    def segment_value_lines(self, n):
        """With "00" * 40 appended to every account's ACSEGVALnn and the
        value kept to the field's 15 characters: the line of each account in
        key order, its value against its segment's SEGLENGTH."""
        segment = "%06d" % n
        length = self.query("SAMINC.db", "SELECT SEGLENGTH FROM GLSEG WHERE IDSEG = ?",
                            segment)[0][0]
        field = "ACSEGVAL%02d" % n
        lines = []
        for acct, value in sorted(self.query("SAMINC.db", "SELECT ACCTID, %s FROM GLAMF" % field)):
            held = (value + "00" * 40)[:15]
            lines.append('Company SAMINC, view GL0110, record %s: %s "%s" is refused (Invalid'
                         ' Input. %s is "%s"; a value of segment %s takes at most %d characters.)'
                         % (acct, field, held, field, held, segment, length))
        return lines

    def currency_lines(self, sets, currency_of):
        """With the fiscal sets `sets` (their keys) stored in the currency
        `currency_of` gives for their year, none a currency: the line of the
        first set in key order of each currency, in key order."""
        first = {}
        for acct, year, dsg, _, curtype in sorted(sets):
            first.setdefault(currency_of(year), (acct, year, dsg, currency_of(year), curtype))
        return ['Company SAMINC, view GL0031, record %s: FSCSCURN "%s" is refused (Invalid Input.'
                ' FSCSCURN is "%s"; the currency %s does not exist (table CSCCD).)'
                % (" ".join(key), key[3], key[3], key[3]) for key in sorted(first.values())]

    def test_stored_master_values_stop_the_run_and_the_check_names_them(self):
        sets = self.query("SAMINC.db", "SELECT %s FROM GLAFS" % SET_KEY)
        self.assertTrue(sets)
        cad = self.query("SAMLTD.db", "SELECT HOMECUR FROM CSCOM")[0][0]
        seg2 = self.query("SAMINC.db", "SELECT SEGLENGTH FROM GLSEG WHERE IDSEG = '000002'")
        self.assertEqual(len(seg2), 1)
        # (what, database, SQL, set, company checked, the lines the check
        # names; the run stops at the first)
        cases = [
            # Values that fill the field, longer than their segment (a value
            # longer than the field does not fit it: text_fit_test.py).
            ("segment 1 values too long", "SAMINC.db",
             "UPDATE GLAMF SET ACSEGVAL01 = substr(ACSEGVAL01 || hex(zeroblob(40)), 1, 15)", "S2",
             "SAMINC", self.segment_value_lines(1)),
            ("segment 2 values too long", "SAMINC.db",
             "UPDATE GLAMF SET ACSEGVAL02 = substr(ACSEGVAL02 || hex(zeroblob(40)), 1, 15)", "S2",
             "SAMINC", self.segment_value_lines(2)),
            ("every set in a currency that does not exist", "SAMINC.db",
             "UPDATE GLAFS SET FSCSCURN = 'ZZZ'", "BS", "SAMINC",
             self.currency_lines(sets, lambda year: "ZZZ")),
            # Each currency is named once, at its first set.
            ("sets in two such currencies", "SAMINC.db",
             "UPDATE GLAFS SET FSCSCURN = CASE FSCSYR WHEN '2024' THEN 'YYY' ELSE 'ZZZ' END",
             "BS", "SAMINC",
             self.currency_lines(sets, lambda year: "YYY" if year == "2024" else "ZZZ")),
            # The segment is named, not every value held to its length.
            ("segment length 0", "SAMINC.db",
             "UPDATE GLSEG SET SEGLENGTH = 0 WHERE IDSEG = '000002'", "S2", "SAMINC",
             ["Company SAMINC, view GL0022, record 000002: SEGLENGTH 0 is refused (Invalid Input."
              " SEGLENGTH is 0; a segment takes 1 to 15 characters.)"]),
            ("segment length -1", "SAMINC.db",
             "UPDATE GLSEG SET SEGLENGTH = -1 WHERE IDSEG = '000002'", "S2", "SAMINC",
             ["Company SAMINC, view GL0022, record 000002: SEGLENGTH -1 is refused (Invalid"
              " Input. SEGLENGTH is -1; a segment takes 1 to 15 characters.)"]),
            # The member's currency, not only the report's (USD).
            ("a member currency's decimals", "system.db",
             "UPDATE CSCCD SET DECIMALS = 4 WHERE CURID = '%s'" % cad, "CONS", "SAMINC",
             ["Table CSCCD, record %s: DECIMALS is 4; a currency has 0 to 3 decimals" % cad]),
            # The profile is named, not every column's period number.
            ("no fiscal periods", "SAMINC.db", "UPDATE CSCOM SET PERDFSC = 0", "S2", "SAMINC",
             ["Company SAMINC, view CS0001, record SAMINC: PERDFSC 0 is refused (Invalid Input."
              " PERDFSC is 0; a company has 12 or 13 fiscal periods a year.)"]),
        ]
        for what, db, sql, set_id, org, named in cases:
            with self.subTest(what):
                self.fresh_copy(db, sql)
                self.assert_run_stops(set_id, named[0])
                self.assert_check_names(org, named)

    def test_the_check_names_what_the_run_refuses_in_its_words(self):
        """Calendars and rates: the run's line is the check's with the
        run's opening; a rate belongs to no company."""
        rate_date = self.query("system.db", "SELECT MAX(RATEDATE) FROM CSCRR WHERE " + PAIR +
                               " AND RATEDATE <= ?", SESSION_DATE)[0][0]
        rate = " WHERE %s AND RATEDATE = %d" % (PAIR, rate_date)
        key = "exchange rate CAD to USD, rate type SP, "
        # (what, database, SQL, set, company checked, the check's line, the
        # run's line)
        cases = [("2024 " + what, "SAMINC.db",
                  "UPDATE CSFSC SET %s WHERE FSCYEAR = '2024'" % change, "BS", "SAMINC",
                  "Company SAMINC: " + fault, "Incorrect procedure. Company SAMINC: " + fault)
                 for what, change, fault in BROKEN_YEARS]
        fault = "fiscal year 2025 has 14 periods; a fiscal year has 12 or 13."
        cases.append(("SAMLTD's 2025", "SAMLTD.db",
                      "UPDATE CSFSC SET PERIODS = 14 WHERE FSCYEAR = '2025'", "CONS", "SAMLTD",
                      "Company SAMLTD: " + fault, "Incorrect procedure. Company SAMLTD: " + fault))
        for change in ("RATE = 9223372036854775807", "RATE = 'abc'", "RATE = 1.5e300",
                       "SPREAD = 9223372036854775807"):
            cases.append((change, "system.db", "UPDATE CSCRR SET " + change + rate, "CONS",
                          "SAMINC", "The %sdated %s (table CSCRR)%s" % (key, shown(rate_date),
                                                                       NO_FIT),
                          "Incorrect Procedure. Company SAMLTD: the %sin effect on %s (table"
                          " CSCRR)%s." % (key, shown(SESSION_DATE), NO_FIT)))
        broken = "dated %s (table CSCRR) has RATEOPER 3; the rate operator must be 1 (multiply)" \
                 " or 2 (divide)" % shown(rate_date)
        cases.append(("RATEOPER = 3", "system.db", "UPDATE CSCRR SET RATEOPER = 3" + rate,
                      "CONS", "SAMINC", "The " + key + broken,
                      "Incorrect Procedure. Company SAMLTD: the " + key + broken + "."))
        for what, db, sql, set_id, org, line, run_line in cases:
            with self.subTest(what):
                self.fresh_copy(db, sql)
                self.assert_run_stops(set_id, run_line)
                self.assert_check_names(org, [line])

    def test_a_group_code_that_does_not_fit_its_field_is_named(self):
        """runklv's generation, a generation at the console and the check
        name the record in the same line."""
        group = sorted(self.query("SAMINC.db", "SELECT ACCTGRPCOD FROM GLACGRP"))[-1][0]
        self.fresh_copy("SAMINC.db", "UPDATE GLACGRP SET GRPCOD = 2147483648 WHERE ACCTGRPCOD ="
                                     " '%s'" % group)
        line = ("Company SAMINC, view GL0055, record %s: GRPCOD 2147483648 is refused (the value"
                " does not fit its field in table GLACGRP)" % group)
        run = self.runklv("BS")
        self.assertEqual((run.returncode, run.stderr),
                         (4, "Warning: Report BSCYPY: generation failed: %s\n" % line), run.stdout)
        gen = self.typed("QX0900", "init", "put", "TYPE=0", "REPTDEFID=BSCYPY", "PROCESSCMD=0",
                         "process")
        self.assertEqual((gen.returncode, gen.stderr),
                         (1, "klvadmin: view QX0900: process failed: %s (status 2005)\n" % line))
        self.assert_check_names("SAMINC", [line])

    def test_the_sample_passes_every_check_and_prints(self):
        self.fresh_copy()
        for org in ("SAMINC", "SAMLTD"):
            code, out = self.check(org)
            self.assertEqual((code, findings(out)), (0, []), "\n".join(out))
        for set_id in SETS:
            run = self.runklv(set_id)
            self.assertEqual((run.returncode, run.stderr), (0, ""), run.stdout)
        self.assertEqual(len(os.listdir(self.out)), 1 + len(SETS))

    # --- the same values typed -----------------------------------------------------------

    def test_the_console_refuses_them_when_typed(self):
        self.fresh_copy()
        segment_account = self.query("SAMINC.db", "SELECT MIN(ACCTID) FROM GLAMF WHERE"
                                                  " ACSEGVAL02 <> ''")[0][0]
        cad = self.query("SAMLTD.db", "SELECT HOMECUR FROM CSCOM")[0][0]
        # (view, its table and database, the operations, the one refused,
        # its status, the message)
        cases = [
            ("GL0110", "GLAMF", "SAMINC.db",
             ["put", "ACCTID=1000", "read", "put", "ACSEGVAL01=12345", "update"],
             "put ACSEGVAL01", 1140,
             'Invalid Input. ACSEGVAL01 is "12345"; a value of segment 000001 takes at most 4'
             ' characters.'),
            ("GL0110", "GLAMF", "SAMINC.db",
             ["put", "ACCTID=" + segment_account, "read", "put", "ACSEGVAL02=1000", "update"],
             "put ACSEGVAL02", 1140,
             'Invalid Input. ACSEGVAL02 is "1000"; a value of segment 000002 takes at most %d'
             ' characters.' % self.query("SAMINC.db", "SELECT SEGLENGTH FROM GLSEG WHERE IDSEG ="
                                                      " '000002'")[0][0]),
            ("GL0031", "GLAFS", "SAMINC.db",
             ["init", "put", "ACCTID=1000", "FSCSYR=2026", "FSCSDSG=A", "FSCSCURN=ZZZ",
              "FSCSCURTYP=F", "insert"], "put FSCSCURN", 1140,
             'Invalid Input. FSCSCURN is "ZZZ"; the currency ZZZ does not exist (table CSCCD).'),
            ("GL0022", "GLSEG", "SAMINC.db",
             ["put", "IDSEG=000002", "read", "put", "SEGLENGTH=0", "update"], "put SEGLENGTH",
             1140, "Invalid Input. SEGLENGTH is 0; a segment takes 1 to 15 characters."),
            ("GL0022", "GLSEG", "SAMINC.db",
             ["put", "IDSEG=000002", "read", "put", "SEGLENGTH=-1", "update"], "put SEGLENGTH",
             1140, "Invalid Input. SEGLENGTH is -1; a segment takes 1 to 15 characters."),
            ("CS0001", "CSCOM", "SAMINC.db",
             ["put", "ORGID=SAMINC", "read", "put", "PERDFSC=0", "update"], "put PERDFSC", 1140,
             "Invalid Input. PERDFSC is 0; a company has 12 or 13 fiscal periods a year."),
            ("CS0002", "CSFSC", "SAMINC.db",
             ["put", "FSCYEAR=2025", "read", "put", "PERIODS=0", "update"], "update", 1024,
             "Invalid Input. Fiscal year 2025 has 0 periods; a fiscal year has 12 or 13."),
            ("CS0003", "CSCCD", "system.db",
             ["put", "CURID=" + cad, "read", "put", "DECIMALS=4", "update"], "put DECIMALS",
             1140, "Invalid Input. DECIMALS is 4; a currency has 0 to 3 decimals."),
        ]
        for view, table, db, ops, refused, status, message in cases:
            with self.subTest(view=view, ops=ops):
                before = self.table(db, table)
                run = self.typed(view, *ops)
                self.assertEqual((run.returncode, run.stderr),
                                 (1, "klvadmin: view %s: %s failed: %s (status %d)\n"
                                     % (view, refused, message, status)))
                self.assertEqual(self.table(db, table), before)
        # A set in a currency that exists is taken.
        run = self.typed("GL0031", "init", "put", "ACCTID=1000", "FSCSYR=2026", "FSCSDSG=A",
                         "FSCSCURN=" + cad, "FSCSCURTYP=F", "insert")
        self.assertEqual((run.returncode, run.stderr), (0, ""))

    def table(self, db, table):
        return sorted(installation.rows(os.path.join(self.data, db), "SELECT * FROM " + table),
                      key=repr)

    def test_a_broken_session_year_is_named_not_called_blank(self):
        self.fresh_copy("SAMINC.db", "UPDATE CSFSC SET PERIODS = 0 WHERE FSCYEAR = '2025'")
        gen = self.typed("QX0900", "init", "put", "TYPE=0", "REPTDEFID=BSCYPY", "PROCESSCMD=0",
                         "process")
        self.assertEqual((gen.returncode, gen.stderr),
                         (1, "klvadmin: view QX0900: process failed: Invalid input. No fiscal"
                             " year of company SAMINC holds the session date 2025-12-31: fiscal"
                             " year 2025 has 0 periods; a fiscal year has 12 or 13. (status"
                             " 1024)\n"))


if __name__ == "__main__":
    installation.main(globals(), "RUNKLV", "KLVADMIN")
