#!/usr/bin/python3
"""What `klvadmin check` used to pass over in silence or stop at, stored with
sqlite3 into a copy of a scratch installation (the sample, SAMINC and SAMLTD
activated, SMTP settings, a recipient, a report set per statement, a mailed
one and a consolidation), one kind at a time, with the session date
2025-12-31: the check names each in the line runklv stops with (exit 1, the
total last), and runklv stops in it, nothing delivered.

- A calendar whose years leave days between them: a year deleted, a year
  that ends a day early (the session date then lies in no year).
- A company name holding a line break, which an e-mail's subject takes.
- A text its field's characters cannot hold (a euro sign and an emoji, a
  row description in Hebrew, a NUL), which printed as "?" or was cut.
- A column formula thousands of characters long: one line that names the
  record and says what is wrong (the check stopped with exit 2).
- Amounts too large for 19 digits (a fiscal set's periods added up, a
  rate that divides by 0.0000001): runklv names the company, the account
  and the column, where it said "status 2005".

  check_names_test.py RUNKLV KLVADMIN
"""
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402

RUNKLV = KLVADMIN = None
ADMIN_PASSWORD = "adm1n-pa55"

MASTERS = installation.CHECK_MASTERS
MONTH = "SAMINC: fiscal year 2025, period 12, as at 2025-12-31\n"
GENERATION_FAILED = "Warning: Report %s: generation failed: %s\n"
NO_YEAR = ("Warning: no fiscal year of company SAMINC holds the session date 2025-12-31"
           " (KLV_SESSION_DATE): %s\n")
SETS = {"BS": "BSCYPY", "IS": "ISCYPY", "CONS": "ISSSC"}
UNFIT = 'Company SAMINC, view %s, record %s: %s %s is refused (the value does not fit its field' \
        ' in table %s)'
# An amount holds 19 digits, 3 of them decimals: stored unscaled below 10**19.
AMOUNT_LIMIT = 10 ** 19


def shown(yyyymmdd):
    return "%04d-%02d-%02d" % (yyyymmdd // 10000, yyyymmdd // 100 % 100, yyyymmdd % 100)


class CheckNames(installation.CopyLines, installation.Scratch, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pristine_with_mail("klv-check-names-test-", KLVADMIN, RUNKLV, ADMIN_PASSWORD, SETS,
                               smtp=True, KLV_SESSION_DATE="20251231")

    def failed(self, set_id):
        """What runklv prints on stdout for a one-report set whose report failed."""
        return MONTH + "report 1 of 1: %s ... failed\n" % SETS[set_id]

    # --- the calendar ---------------------------------------------------------------------

    def test_days_between_two_years_are_named(self):
        years = {y: (b, e) for y, b, e in self.query(
            "SELECT FSCYEAR, BGNDATE1, ENDDATE12 FROM CSFSC WHERE PERIODS = 12")}
        self.assertEqual(sorted(years), ["2023", "2024", "2025", "2026"])
        # (what, SQL, the year before and its last day, the year after)
        cases = [("a year deleted", "DELETE FROM CSFSC WHERE FSCYEAR = '2025'", "2024",
                  years["2024"][1], "2026"),
                 ("a year that ends a day early",
                  "UPDATE CSFSC SET ENDDATE12 = 20251230 WHERE FSCYEAR = '2025'", "2025", 20251230,
                  "2026")]
        for what, sql, before, last, after in cases:
            with self.subTest(what):
                fault = ("fiscal year %s ends on %s, but fiscal year %s begins on %s: the days"
                         " between belong to no fiscal year." % (before, shown(last), after,
                                                                 shown(years[after][0])))
                data, _, tmp = self.copy(sql)
                self.assert_run_stops(data, tmp, "BS", 1, NO_YEAR % fault)
                self.assert_named_once(data, "Company SAMINC: " + fault, MASTERS)
                if what.startswith("a year that ends"):
                    # Typed, the year is refused in the same words.
                    data, _, _ = self.copy()
                    self.assertEqual(
                        self.typed(data, "CS0002", "put", "FSCYEAR=2025", "read", "put",
                                   "ENDDATE12=%d" % last, "update"),
                        (1, "klvadmin: view CS0002: update failed: Invalid Input. F%s (status"
                            " 1024)\n" % fault[1:]))

    # --- the company profile ------------------------------------------------------------

    def test_a_company_name_holding_a_line_break(self):
        words = ('Invalid Input. CONAME "Sample\\x0AInc." holds a line break; each text of the'
                 ' company profile is one line.')
        data, _, _ = self.copy()
        self.assertEqual(self.typed(data, "CS0001", "put", "ORGID=SAMINC", "read", "put",
                                    "CONAME=Sample\nInc."),
                         (1, "klvadmin: view CS0001: put CONAME failed: %s (status 1140)\n"
                             % words))
        # The mailed set's subject takes the company's name: named before the
        # first report in the profile's line.
        self.assertIn("$COMPANY_CONAME", self.query(
            "SELECT SUBJECT FROM QXMSG WHERE MSGID = 'DEFAULT'")[0][0])
        data, _, tmp = self.copy("UPDATE CSCOM SET CONAME = 'Sample' || char(10) || 'Inc.'")
        line = ('Company SAMINC, view CS0001, record SAMINC: CONAME "Sample\\x0AInc." is refused'
                ' (%s)' % words)
        self.assert_run_stops(data, tmp, "MAIL", 1, "Warning: %s\n" % line)
        self.assert_named_once(data, line, MASTERS)

    # --- texts ----------------------------------------------------------------------------

    def test_a_text_its_field_cannot_hold(self):
        row130 = self.query("SELECT SEQNO FROM QXROWD WHERE ROWSETID = 'IS' AND ROWID = '130'")
        record = "IS %d" % row130[0][0]
        # (what, SQL, the set stopped, the view the run names and the
        # check's, the record, the field, the value shown, the table, the
        # check's group)
        cases = [
            ("an account's description with a euro sign and an emoji",
             "UPDATE GLAMF SET ACCTDESC = 'Suspense \u20ac \U0001F600' WHERE ACCTID = '1800'",
             "BS", "GL0001", "GL0110", "1800", "ACCTDESC", '"Suspense \u20ac \U0001F600"', "GLAMF",
             MASTERS),
            ("a row description in Hebrew",
             "UPDATE QXROWD SET DESC = '\u05e9\u05dc\u05d5\u05dd' WHERE ROWSETID = 'IS' AND ROWID ="
             " '130'", "IS", "QX0111", "QX0111", record, "DESC", '"\u05e9\u05dc\u05d5\u05dd"',
             "QXROWD", "Row Sets"),
            ("a row description holding a NUL",
             "UPDATE QXROWD SET DESC = 'Gross' || char(0) || 'Profit' WHERE ROWSETID = 'IS' AND"
             " ROWID = '130'", "IS", "QX0111", "QX0111", record, "DESC", '"Gross\\x00Profit"',
             "QXROWD", "Row Sets"),
        ]
        for what, sql, set_id, run_view, view, key, field, value, table, group in cases:
            with self.subTest(what):
                data, _, tmp = self.copy(sql)
                self.assert_run_stops(data, tmp, set_id, 4, GENERATION_FAILED % (
                    SETS[set_id], UNFIT % (run_view, key, field, value, table)),
                    self.failed(set_id))
                self.assert_named_once(data, UNFIT % (view, key, field, value, table), group)

    def test_a_formula_thousands_of_characters_long(self):
        formula = "(" * 5000 + "{COLA}" + ")" * 5000
        data, _, tmp = self.copy("UPDATE QXCOLD SET CALCTYPE = 4, FORMULA1 = '%s' WHERE COLSETID ="
                                 " 'CYPYV' AND COLID = 'C'" % formula)
        value = '"%s...%s" (10006 characters)' % ("(" * 200, ")" * 100)
        line = UNFIT % ("QX0121", "CYPYV C", "FORMULA1", value, "QXCOLD")
        self.assertLess(len(line), 2047)
        self.assert_run_stops(data, tmp, "BS", 4, GENERATION_FAILED % ("BSCYPY", line),
                              self.failed("BS"))
        self.assert_named_once(data, line, "Column Sets")

    # --- amounts too large ----------------------------------------------------------------

    def test_amounts_too_large_name_company_account_and_column(self):
        # Account 1000's 2025 set, its thirteen periods each 900,000,000,000,000:
        # added up past period 11 they pass 19 digits.
        big = 900000000000000000
        periods = ", ".join("NETPERD%d = %d" % (n, big) for n in range(1, 14))
        data, _, tmp = self.copy("UPDATE GLAFS SET %s WHERE ACCTID = '1000' AND FSCSYR = '2025'"
                                 " AND FSCSDSG = 'A' AND FSCSCURTYP = 'F'" % periods)
        opening, = self.query("SELECT OPENBAL FROM GLAFS WHERE ACCTID = '1000' AND FSCSYR = '2025'"
                              " AND FSCSDSG = 'A' AND FSCSCURTYP = 'F'", data)[0]
        self.assertGreaterEqual(abs(opening + 12 * big), AMOUNT_LIMIT)
        # The balance sheet's first column reads the year's balance.
        first, = self.query("SELECT MIN(COLID) FROM QXCOLD WHERE COLSETID = 'CYPYV' AND FUNCTION"
                            " BETWEEN 1 AND 8 AND RPTYROFF = 0")[0]
        self.assert_run_stops(data, tmp, "BS", 4, GENERATION_FAILED % (
            "BSCYPY", "Incorrect procedure. Company SAMINC, account 1000: the amount of column %s"
            " of column set CYPYV, its fiscal sets added up, does not fit in 19 digits." % first),
            self.failed("BS"))
        # SAMLTD's amounts translated into USD at a rate of 0.0000001 that
        # divides: one income account's periods a million times larger pass
        # 19 digits in the month.
        account, month = self.query(
            "SELECT s.ACCTID, s.NETPERD12 FROM GLAFS s JOIN GLAMF a ON a.ACCTID = s.ACCTID WHERE"
            " a.ACCTTYPE = 'I' AND s.FSCSYR = '2025' AND s.FSCSDSG = 'A' ORDER BY"
            " ABS(s.NETPERD12) DESC LIMIT 1", db="SAMLTD.db")[0]
        self.assertGreaterEqual(abs(month) * 10 ** 6 * 10 ** 7, AMOUNT_LIMIT)
        scaled = ", ".join("NETPERD%d = NETPERD%d * 1000000" % (n, n) for n in range(1, 13))
        data, _, tmp = self.copy()
        for db, sql in (("system.db", "UPDATE CSCRR SET RATE = 1, RATEOPER = 2 WHERE HOMECUR ="
                         " 'USD' AND RATETYPE = 'SP' AND SOURCECUR = 'CAD'"),
                        ("SAMLTD.db", "UPDATE GLAFS SET %s WHERE ACCTID = '%s' AND FSCSYR = '2025'"
                         % (scaled, account))):
            self.assertGreater(installation.changed(os.path.join(data, db), sql), 0, sql)
        run = self.run_set(data, tmp, "CONS")
        self.assertEqual((run.returncode, run.stdout), (4, self.failed("CONS")), run.stderr)
        said = re.fullmatch(
            r"Warning: Report ISSSC: generation failed: Incorrect procedure\. Company SAMLTD, account"
            r" %s: the amount of column (\w+) of column set SSC translated from CAD to USD does not"
            r" fit in 19 digits\.\n" % account, run.stderr)
        self.assertIsNotNone(said, run.stderr)
        # The column named reads SAMLTD's amounts.
        self.assertEqual(self.query("SELECT ORGID, FUNCTION BETWEEN 1 AND 8 FROM QXCOLD WHERE"
                                    " COLSETID = 'SSC' AND COLID = '%s'" % said.group(1)),
                         [("SAMLTD", 1)])
        self.assertEqual(os.listdir(self.reports), [])


if __name__ == "__main__":
    installation.main(globals(), "RUNKLV", "KLVADMIN")
