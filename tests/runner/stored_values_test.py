#!/usr/bin/python3
"""Stored values outside their fields' rules, written behind the views'
backs with sqlite3 into a copy of a scratch installation: runklv stops the
report that uses such a record in one line naming the company, the view,
the record, the field and the value (exit 4, nothing delivered), and
`klvadmin check` names the record in the same words. A run checks only
the records it uses. The master records a run reads (account groups,
segment values, company profiles, currencies) are held to their host
views' rules the same way. The predefined and sample records pass the
checks.

  stored_values_test.py RUNKLV KLVADMIN
"""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402

RUNKLV = KLVADMIN = None
ADMIN_PASSWORD = "adm1n-pa55"
GENERATION_FAILED = "Warning: Report %s: generation failed: "

# One report per set: the balance sheet (row set BS, column set CYPYV),
# the income statement (IS, CYTDPYV) and the consolidation of SAMINC and
# SAMLTD (IS, SSC).
SETS = {"BS": "BSCYPY", "IS": "ISCYPY", "CONS": "ISSSC"}

COLD = "UPDATE QXCOLD SET %s WHERE COLSETID = '%s' AND COLID = '%s'"
ROWD = "UPDATE QXROWD SET %s WHERE ROWSETID = '%s' AND SEQNO = %d"

# The end of the column measures' rule.
MEASURE_BOUND = ("; a column's width, extra space and position lie between 0 and 5000 (in the"
                 " options' measuring unit, inches or centimetres).")

# (set, SQL on SAMINC.db, the line after "Company SAMINC, view V, record K: ").
CASES = [
    ("BS", COLD % ("FUNCTION = 99", "CYPYV", "A"), "QX0121", "CYPYV A",
     "FUNCTION 99 is refused (Invalid input. Function 99 is not one of 0 to 9.)"),
    ("BS", COLD % ("FIELDNAME = 9999", "CYPYV", "A"), "QX0121", "CYPYV A",
     "FIELDNAME 9999 is refused (Invalid input. Period Code 9999 is not a period code from 1 to 60.)"),
    ("BS", COLD % ("DESIGNATOR = 'Z'", "CYPYV", "B"), "QX0121", "CYPYV B",
     'DESIGNATOR "Z" is refused (Invalid input. Designator "Z" is not one of 0, A, P, Q, U, O, 1, 2, 3, 4 or 5.)'),
    ("BS", COLD % ("CURTYPE = 'Q'", "CYPYV", "A"), "QX0121", "CYPYV A",
     'CURTYPE "Q" is refused (Invalid input. Currency Type "Q" is not one of F, 0, S or R.)'),
    ("BS", COLD % ("CURID = 'ZZZ'", "CYPYV", "A"), "QX0121", "CYPYV A",
     'CURID "ZZZ" is refused (Invalid input. Currency ZZZ does not exist.)'),
    ("BS", COLD % ("CALCTYPE = 99", "CYPYV", "C"), "QX0121", "CYPYV C",
     'CALCTYPE 99 is refused (Column Detail: the value of field "Calculation Type" is not one of'
     ' its allowed values; CALCTYPE takes 0 Sum of Columns, 1 Range of Columns, 2 Percentage of'
     ' Two Columns, 3 Percentage of Column, 4 Formula.)'),
    ("BS", COLD % ("CALCTYPE = 1, COLFROM = 'B', COLTO = 'A'", "CYPYV", "C"), "QX0121", "CYPYV C",
     'COLTO "A" is refused (Invalid input. The column range runs backwards: From Column B comes'
     ' after To Column A.)'),
    ("CONS", COLD % ("ORGID = ''", "SSC", "A"), "QX0121", "SSC A",
     'ORGID "" is refused (Invalid input. Company cannot be blank in a column of one company'
     ' (Company Reference Type 1).)'),
    ("CONS", COLD % ("COYREFTYPE = 99", "SSC", "C"), "QX0121", "SSC C",
     "COYREFTYPE 99 is refused (Invalid input. Company Reference Type 99 is not one of 0 to 2.)"),
    # Column measures (COLWIDTH, COLEXTSPAC, COLXPOS: 3 decimals, stored as
    # thousandths) that no paper holds: named with the set and column.
    ("BS", COLD % ("COLWIDTH = 99999999000", "CYPYV", "A"), "QX0121", "CYPYV A",
     "COLWIDTH 99999999.000 is refused (Invalid input. Column A of column set CYPYV: COLWIDTH is"
     " 99999999.000" + MEASURE_BOUND + ")"),
    ("BS", COLD % ("COLEXTSPAC = -500", "CYPYV", "B"), "QX0121", "CYPYV B",
     "COLEXTSPAC -0.500 is refused (Invalid input. Column B of column set CYPYV: COLEXTSPAC is"
     " -0.500" + MEASURE_BOUND + ")"),
    ("IS", COLD % ("SWXPOS = 1, COLXPOS = 9000000000000000", "CYTDPYV", "A"), "QX0121",
     "CYTDPYV A",
     "COLXPOS 9000000000000.000 is refused (Invalid input. Column A of column set CYTDPYV: COLXPOS"
     " is 9000000000000.000" + MEASURE_BOUND + ")"),
    ("BS", "UPDATE QXCOLH SET COLWIDTH = 99999999000 WHERE COLSETID = 'CYPYV'", "QX0120", "CYPYV",
     "COLWIDTH 99999999.000 is refused (Invalid input. The description column of column set"
     " CYPYV: COLWIDTH is 99999999.000" + MEASURE_BOUND + ")"),
    ("BS", ROWD % ("TYPE = 99", "BS", 1000), "QX0111", "BS 1000",
     'TYPE 99 is refused (Row Set Detail: the value of field "Row Type" is not one of its allowed'
     ' values; TYPE takes 0 Fiscal Data, 1 Calculation, 2 Description, 3 Title Left, 4 Title'
     ' Centre, 5 Title Right, 6 Percentage Base, 7 None, 8 Change Column Set, 9 Restore Column'
     ' Set.)'),
    ("BS", ROWD % ("CALCTYPE = 99", "BS", 4000), "QX0111", "BS 4000",
     'CALCTYPE 99 is refused (Row Set Detail: the value of field "Calculation Type" is not one of'
     ' its allowed values; CALCTYPE takes 0 Add Rows, 1 Row Range, 2 Formula.)'),
    ("BS", "UPDATE QXROWD SET CALCTYPE = 4 WHERE ROWSETID = 'BS' AND ROWID = '130'", "QX0111",
     "BS 4000",
     'CALCTYPE 4 is refused (Row Set Detail: the value of field "Calculation Type" is not one of'
     ' its allowed values; CALCTYPE takes 0 Add Rows, 1 Row Range, 2 Formula.)'),
    ("BS", ROWD % ("SELECTBY1 = 99", "BS", 3000), "QX0111", "BS 3000", "SELECTBY1 99 is refused ("),
    ("BS", ROWD % ("SELTYPE1 = 99", "BS", 3000), "QX0111", "BS 3000", "SELTYPE1 99 is refused ("),
    ("BS", ROWD % ("GRPCATFR1 = 40, GRPCATTO1 = 10", "BS", 3000), "QX0111", "BS 3000",
     "the record is refused (Invalid Input. The entry in the From box cannot be greater than the"
     " entry in the To box.)"),
    ("IS", ROWD % ("TYPE = 99", "IS", 1000), "QX0111", "IS 1000", "TYPE 99 is refused ("),
    # What a row names among the rows of its set, and its account criteria.
    ("BS", ROWD % ("ROW1 = '999'", "BS", 4000), "QX0111", "BS 4000",
     'ROW1 "999" is refused (Invalid input. Calculation Row 999 does not exist.)'),
    ("BS", ROWD % ("ROW2 = '130'", "BS", 4000), "QX0111", "BS 4000",
     'ROW2 "130" is refused (Invalid Input. Calculation Row can not be the current row.)'),
    ("BS", ROWD % ("BASEROW = '999'", "BS", 2000), "QX0111", "BS 2000",
     'BASEROW "999" is refused (Invalid Input. Base Row 999 does not exist.)'),
    ("BS", ROWD % ("BASEROW = '100'", "BS", 2000), "QX0111", "BS 2000",
     'BASEROW "100" is refused (Invalid Input. Base Row must be of type Fiscal Data or'
     ' Calculation.)'),
    ("BS", ROWD % ("SELCRIT1 = 'NOSUCH = 3'", "BS", 12000), "QX0111", "BS 12000",
     'SELCRIT "NOSUCH = 3" is refused (Invalid Input. Selection criteria field not found.)'),
]

# Master records: (set, database file, SQL, the company klvadmin check
# looks at, the whole line). A member company's profile is read when the
# consolidation reaches it; a currency's decimals when it is a company's
# functional currency or an amount is shown in it (a currency belongs to
# the system: its line names no company).
MASTER_CASES = [
    ("BS", "SAMINC.db", "UPDATE GLACGRP SET GRPCOD = -1 WHERE ACCTGRPCOD = 'AP'", "SAMINC",
     "Company SAMINC, view GL0055, record AP: GRPCOD -1 is refused (Invalid Input. GRPCOD is -1;"
     " an account group's category must be one of 10, 20 ... 210.)"),
    ("BS", "SAMINC.db", "UPDATE GLASV SET SEGVAL = '0299' WHERE IDSEG = '000003' AND SEGVAL = '02'",
     "SAMINC",
     'Company SAMINC, view GL0021, record 000003 0299: SEGVAL "0299" is refused (Invalid Input.'
     ' SEGVAL is "0299"; a value of segment 000003 takes at most 2 characters.)'),
    ("CONS", "SAMLTD.db", "UPDATE CSCOM SET HOMECUR = 'ZZZ'", "SAMLTD",
     'Company SAMLTD, view CS0001, record SAMLTD: HOMECUR "ZZZ" is refused (Invalid Input.'
     ' HOMECUR is "ZZZ"; the currency ZZZ does not exist (table CSCCD).)'),
    ("BS", "system.db", "UPDATE CSCCD SET DECIMALS = 99 WHERE CURID = 'USD'", "SAMINC",
     "Table CSCCD, record USD: DECIMALS is 99; a currency has 0 to 3 decimals"),
    ("IS", "system.db", "UPDATE CSCCD SET DECIMALS = -1 WHERE CURID = 'USD'", "SAMINC",
     "Table CSCCD, record USD: DECIMALS is -1; a currency has 0 to 3 decimals"),
]



class StoredValues(installation.CopyLines, installation.Scratch, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pristine_with_sets("klv-stored-values-test-", KLVADMIN, RUNKLV, ADMIN_PASSWORD, SETS,
                               KLV_SESSION_DATE="20251231")

    def test_predefined_and_sample_records_pass(self):
        for org in ("SAMINC", "SAMLTD"):
            run = subprocess.run([KLVADMIN, "--data", self.pristine, "check", org], env=self.env,
                                 capture_output=True, text=True, timeout=600)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            self.assertIn("Integrity check: 0 Error(s) found", run.stdout.splitlines())
        for set_id, report in SETS.items():
            data, reports, tmp = self.copy(None)
            code, lines = self.runklv(data, tmp, set_id)
            self.assertEqual(code, 0, lines)
            self.assertEqual(len(os.listdir(reports)), 1, (set_id, lines))

    def test_refused_stored_values(self):
        for set_id, sql, view, key, what in CASES:
            with self.subTest(sql=sql):
                data, reports, tmp = self.copy(sql)
                line = "Company SAMINC, view %s, record %s: %s" % (view, key, what)
                code, lines = self.runklv(data, tmp, set_id)
                self.assertEqual(code, 4, lines)
                failed = [l for l in lines if l.startswith(GENERATION_FAILED % SETS[set_id])]
                self.assertEqual(len(failed), 1, lines)
                self.assertTrue(failed[0].startswith(GENERATION_FAILED % SETS[set_id] + line),
                                (line, failed))
                self.assertEqual(os.listdir(reports), [], "delivered despite the refusal")
                code, out = self.check(data)
                self.assertEqual(code, 1, out)
                named = [l for l in out if l.startswith("Company SAMINC, ")]
                self.assertEqual(len(named), 1, out)
                self.assertEqual(named[0], failed[0][len(GENERATION_FAILED % SETS[set_id]):])
                self.assertIn("Integrity check: 1 Error(s) found", out)

    def test_refused_master_records(self):
        for set_id, db, sql, org, line in MASTER_CASES:
            with self.subTest(sql=sql):
                data, reports, tmp = self.copy(sql, db)
                code, lines = self.runklv(data, tmp, set_id)
                self.assertEqual(code, 4, lines)
                failed = [l for l in lines if l.startswith(GENERATION_FAILED % SETS[set_id])]
                self.assertEqual(failed, [GENERATION_FAILED % SETS[set_id] + line], lines)
                self.assertEqual(os.listdir(reports), [], "delivered despite the refusal")
                code, out = self.check(data, org)
                self.assertEqual(code, 1, out)
                self.assertIn(line, out)

    def test_check_names_a_broken_exchange_rate(self):
        data, reports, tmp = self.copy(None)
        system = os.path.join(data, "system.db")
        key, = installation.rows(system, "SELECT HOMECUR, RATETYPE, SOURCECUR, RATEDATE FROM"
                                         " CSCRR ORDER BY 1, 2, 3, 4 LIMIT 1")
        self.assertEqual(installation.changed(
            system, "UPDATE CSCRR SET RATEOPER = 3 WHERE HOMECUR = ? AND RATETYPE = ? AND "
                    "SOURCECUR = ? AND RATEDATE = ?", *key), 1)
        home, rtype, source, date = key
        date = str(date)
        # A rate belongs to the system, not to the company checked.
        line = ("The exchange rate %s to %s, rate type %s, dated %s-%s-%s (table"
                " CSCRR) has RATEOPER 3; the rate operator must be 1 (multiply) or 2 (divide)"
                % (source.strip(), home.strip(), rtype.strip(), date[:4], date[4:6], date[6:]))
        code, out = self.check(data)
        self.assertEqual(code, 1, out)
        self.assertEqual([l for l in out if "CSCRR" in l], [line], out)
        self.assertIn("master records of SAMINC: 1 error(s) found", out)

    def test_ledger_check_says_what_is_wrong_where(self):
        # A record holding a value out of range is no missing record.
        prefix = "Warning: Company SAMINC cannot print a statement yet: "
        data, reports, tmp = self.copy(None)
        with installation.database(os.path.join(data, "SAMINC.db")) as c:
            c.execute("UPDATE GLSEG SET STATUSACTV = 0")
            c.execute("UPDATE GLSEG SET STATUSACTV = 7 WHERE IDSEG = '000001'")
        code, lines = self.runklv(data, tmp, "BS")
        self.assertEqual(code, 1, lines)
        self.assertIn(prefix + "the segment 000001 (view GL0022) has STATUSACTV 7, which is"
                      " neither 1 (in use) nor 0 (see \"Your own ledger\" in the README)", lines)
        self.assertEqual(os.listdir(reports), [])

        data, reports, tmp = self.copy(
            "UPDATE GLAFS SET OPENBAL = 'abc' WHERE (ACCTID, FSCSYR, FSCSDSG, FSCSCURN, FSCSCURTYP)"
            " = (SELECT ACCTID, FSCSYR, FSCSDSG, FSCSCURN, FSCSCURTYP FROM GLAFS ORDER BY 1, 2, 3,"
            " 4, 5 LIMIT 1)")
        key = " ".join(self.query("SELECT ACCTID, FSCSYR, FSCSDSG, FSCSCURN, FSCSCURTYP FROM"
                                  " GLAFS WHERE OPENBAL = 'abc'", data)[0])
        code, lines = self.runklv(data, tmp, "BS")
        self.assertEqual(code, 1, lines)
        named = [l for l in lines if l.startswith(prefix)]
        self.assertEqual(named, [
            prefix + "view GL0031 (fiscal sets), record " + key + ': OPENBAL "abc" is refused (the'
            " value does not fit its field in table GLAFS) (see \"Your own ledger\" in the"
            " README)"], lines)
        self.assertEqual(os.listdir(reports), [])

    def test_measures_and_request_ranges_typed_at_the_console(self):
        # The same rules refuse the values when typed: a column measure at
        # QX0121, the request's own ranges at QX0900 (exit 1, the one line).
        data, reports, tmp = self.copy(None)
        # (view, commands, the command refused, its status, the line's message).
        cases = [
            ("QX0121", ["put", "COLSETID=CYPYV", "COLID=A", "read", "put", "COLWIDTH=99999999",
                        "update"], "put COLWIDTH", 1140,
             "Invalid input. Column A of column set CYPYV: COLWIDTH is 99999999.000"
             + MEASURE_BOUND),
            ("QX0121", ["put", "COLSETID=CYPYV", "COLID=B", "read", "put", "COLXPOS=-1"],
             "put COLXPOS", 1140,
             "Invalid input. Column B of column set CYPYV: COLXPOS is -1.000" + MEASURE_BOUND),
            ("QX0900", ["init", "put", "REPTDEFID=BSCYPY", "ACCTFROM=5000", "ACCTTO=1000"],
             "put ACCTTO", 1140,
             "Invalid input. Account range from 5000 to 1000 (ACCTFROM, ACCTTO) selects nothing:"
             " its start comes after its end."),
            ("QX0900", ["init", "put", "REPTDEFID=BSCYPY", "SEG3TO=10", "SEG3FROM=20",
                        "PROCESSCMD=0", "process"], "process", 1024,
             "Invalid input. Segment 3 range from 20 to 10 (SEG3FROM, SEG3TO) selects nothing:"
             " its start comes after its end."),
            ("QX0900", ["init", "put", "SEG3FROM=100"], "put SEG3FROM", 1140,
             'Invalid input. SEG3FROM is "100"; a value of segment 000003 takes at most 2'
             " characters."),
        ]
        for view, args, command, status, message in cases:
            with self.subTest(args=args):
                run = subprocess.run([KLVADMIN, "--data", data, "view", "SAMINC", view] + args,
                                     env=dict(self.env, KLV_DATA=data, TMPDIR=tmp),
                                     capture_output=True, text=True, timeout=600)
                self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
                self.assertEqual(run.stderr.splitlines(),
                                 ["klvadmin: view %s: %s failed: %s (status %d)"
                                  % (view, command, message, status)])
        self.assertEqual(os.listdir(tmp), [])
        # Nothing was written: the lines still print.
        code, lines = self.runklv(data, tmp, "BS")
        self.assertEqual(code, 0, lines)

    def test_a_run_checks_only_the_records_it_uses(self):
        # A bad line of the income statement's row set leaves the balance
        # sheet alone.
        data, reports, tmp = self.copy(ROWD % ("TYPE = 99", "IS", 1000))
        code, lines = self.runklv(data, tmp, "BS")
        self.assertEqual(code, 0, lines)
        self.assertEqual(os.listdir(reports), ["SAMINC_BSCYPY_2025_12.PDF"])


if __name__ == "__main__":
    installation.main(globals(), "RUNKLV", "KLVADMIN")
