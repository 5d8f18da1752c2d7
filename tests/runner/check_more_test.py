#!/usr/bin/python3
"""What `klvadmin check` names and runs past, in the words of the run and of
the console: stored values written with sqlite3 into a copy of a scratch
installation (the sample, SAMINC and SAMLTD activated, a recipient, a
recipient group, a company group and three report sets), one kind at a
time, with the session date 2025-12-31.

- A master record a run reads that cannot be read (a stored value that
  does not fit its field) is named once among the master records, by the
  record, field and value the run stops at, whether or not the check
  verifies it by its rules (an account, any fiscal set, a year of the
  calendar), and the check goes on: the records it verifies are still
  verified.
- A code its view's mask refuses (a recipient group member, a report set
  line, a company group member, a set's recipient) is named in one line in
  the words the console gives the same value typed, and the check runs to
  its end (it used to stop, or to add a line in a looked-up view's words);
  so is a record a changed key left incomplete (it used to stop the check
  with exit 2).
- A record rule about one field (a folder set's blank PRINTDIR) names that
  field, in the line the run stops with.

  check_more_test.py RUNKLV KLVADMIN
"""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402

RUNKLV = KLVADMIN = None
ADMIN_PASSWORD = "adm1n-pa55"

# The check's groups, in order, and the master records after them.
STEPS = installation.CHECK_STEPS
MASTERS = installation.CHECK_MASTERS

UNFIT = "%s %s is refused (the value does not fit its field in table %s)"
SET_KEY = "ACCTID || ' ' || FSCSYR || ' ' || FSCSDSG || ' ' || FSCSCURN || ' ' || FSCSCURTYP"

# Master records a run reads, stored so that they cannot be read (and,
# where the case says, a second fault the check must still find): (what,
# SQL on SAMINC.db, the lines the check names among the master records,
# each "%s" filled in by a query on the pristine installation, and the
# report set whose run stops at the first line's record, or None).
MASTER_CASES = [
    ("a fiscal set past the first of its currency",
     ["UPDATE GLAFS SET OPENBAL = 'abc' WHERE ACCTID = '1000' AND FSCSYR = '2025'"
      " AND FSCSDSG = 'A'"],
     [("Company SAMINC, view GL0031, record 1000 2025 A USD F: " +
       UNFIT % ("OPENBAL", '"abc"', "GLAFS"), None)], "BS"),
    ("an account",
     ["UPDATE GLAMF SET SEGCOUNT = 99999999999 WHERE ACCTID = '1000'"],
     [("Company SAMINC, view GL0110, record 1000: " +
       UNFIT % ("SEGCOUNT", "99999999999", "GLAMF"), None)], "BS"),
    # The company's first set is the first of its currency, which the
    # check verifies; a set in a currency that does not exist after it is
    # still found.
    ("the first fiscal set, and a set of no currency after it",
     ["UPDATE GLAFS SET NETPERD1 = 'abc' WHERE (%s) = (SELECT MIN(%s) FROM GLAFS)" % (
         SET_KEY, SET_KEY),
      "UPDATE GLAFS SET FSCSCURN = 'ZZZ' WHERE ACCTID = '1010' AND FSCSYR = '2025'"
      " AND FSCSDSG = 'A'"],
     [("Company SAMINC, view GL0031, record %s: " + UNFIT % ("NETPERD1", '"abc"', "GLAFS"),
       "SELECT MIN(%s) FROM GLAFS" % SET_KEY),
      ('Company SAMINC, view GL0031, record 1010 2025 A ZZZ F: FSCSCURN "ZZZ" is refused'
       ' (Invalid Input. FSCSCURN is "ZZZ"; the currency ZZZ does not exist (table CSCCD).)',
       None)], "BS"),
    # The company group's members' calendars are read by its lines too:
    # the year counts once, among the master records.
    ("a year of the calendar, and a broken year after it",
     ["UPDATE CSFSC SET BGNDATE1 = 'abc' WHERE FSCYEAR = '2023'",
      "UPDATE CSFSC SET PERIODS = 14 WHERE FSCYEAR = '2024'"],
     [("Company SAMINC, view CS0002, record 2023: " + UNFIT % ("BGNDATE1", '"abc"', "CSFSC"),
       None),
      ("Company SAMINC: fiscal year 2024 has 14 periods; a fiscal year has 12 or 13.", None)],
     "BS"),
]

# Codes stored where their view's mask refuses them: (what, SQL on
# SAMINC.db, view, the record's key (a query on the pristine installation,
# or the key), field, the value as the line shows it, the check's group,
# the console's operations that type the value into the same record). A
# control character shows as \xHH.
MEMBER_SEQ = "SELECT 'BOARD ' || SEQNO FROM QXRECD WHERE GROUPID = 'BOARD'"
LINE_SEQ = "SELECT 'BS ' || SEQNO FROM QXRPGD WHERE GROUPID = 'BS'"
LTD_SEQ = "SELECT 'NORTHAM ' || SEQNO FROM QXCOYD WHERE ORGID = 'SAMLTD'"
CODE_CASES = [
    ("a recipient group member holding a blank",
     "UPDATE QXRECD SET RECPID = 'R X' WHERE GROUPID = 'BOARD'",
     "QX0041", MEMBER_SEQ, "RECPID", '"R X"', "Recipient Groups",
     ("QX0040", "put", "GROUPID=BOARD", "read", "detail", "new", "try", "detail", "put",
      "RECPID=R X")),
    ("a report set line holding a blank",
     "UPDATE QXRPGD SET REPTDEFID = 'BS CYPY' WHERE GROUPID = 'BS'",
     "QX0021", LINE_SEQ, "REPTDEFID", '"BS CYPY"', "Report Groups",
     ("QX0020", "put", "GROUPID=BS", "read", "detail", "new", "try", "detail", "put",
      "REPTDEFID=BS CYPY")),
    ("a report set line holding a control character",
     "UPDATE QXRPGD SET REPTDEFID = 'BS' || char(1) || 'CYPY' WHERE GROUPID = 'BS'",
     "QX0021", LINE_SEQ, "REPTDEFID", '"BS\\x01CYPY"', "Report Groups",
     ("QX0020", "put", "GROUPID=BS", "read", "detail", "new", "try", "detail", "put",
      "REPTDEFID=BS\x01CYPY")),
    ("a company group member holding a control character",
     "UPDATE QXCOYD SET ORGID = 'SA' || char(1) || 'LTD' WHERE ORGID = 'SAMLTD'",
     "QX0011", LTD_SEQ, "ORGID", '"SA\\x01LTD"', "Company Groups",
     ("QX0010", "put", "GROUPID=NORTHAM", "read", "detail", "new", "try", "detail", "put",
      "ORGID=SA\x01LTD")),
    ("a report set's recipient holding a blank",
     "UPDATE QXRPGH SET RECIPIENT = 'C FO' WHERE GROUPID = 'MAIL'",
     "QX0020", "MAIL", "RECIPIENT", '"C FO"', "Report Groups",
     ("QX0020", "put", "GROUPID=MAIL", "read", "try", "put", "RECIPIENT=C FO")),
]

# Keys changed behind their views' backs, so that a report specification is
# no longer whole: (what, SQL on SAMINC.db, the check's group, the line).
# The check named none and stopped (exit 2).
KEY_CASES = [
    # A set's line names it too: the line is left to the specification's
    # own finding.
    ("a report specification whose second part has another key",
     "UPDATE QXREPT2 SET REPTDEFID = 'GONE' WHERE REPTDEFID = 'ISCYPY'", "Report Specifications",
     "Company SAMINC, view QX0190, record ISCYPY: the record is refused (its row in table"
     " QXREPT2 does not exist)"),
    ("a report specification's key in small letters",
     "UPDATE QXREPT SET REPTDEFID = 'isp12' WHERE REPTDEFID = 'ISP12'", "Report Specifications",
     "Company SAMINC, view QX0190, record isp12: the record is refused (its row in table"
     " QXREPT2 does not exist)"),
]

# A set's delivery field left blank where its delivery method needs it:
# (what, SQL on SAMINC.db, the set, field, whether runklv's line for the
# set is the check's, the console's operations that make a new set so).
RULE_CASES = [
    ("a folder set's blank folder", "UPDATE QXRPGH SET PRINTDIR = '' WHERE GROUPID = 'BS'",
     "BS", "PRINTDIR", True,
     ("QX0020", "init", "put", "GROUPID=NEW", "DELMETHOD=3", "FORMAT=0", "SWSINGLE=0", "try",
      "insert")),
    ("an e-mail set's blank message", "UPDATE QXRPGH SET EMAILMSGID = '' WHERE GROUPID = 'MAIL'",
     "MAIL", "EMAILMSGID", True,
     ("QX0020", "init", "put", "GROUPID=NEW", "DELMETHOD=4", "FORMAT=0", "SWSINGLE=0",
      "SWETYPE=0", "RECIPIENT=CFO", "try", "insert")),
]


class CheckMore(installation.Copies, installation.Scratch, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pristine_with_mail("klv-check-more-test-", KLVADMIN, RUNKLV, ADMIN_PASSWORD,
                               {"BS": "BSCYPY"}, KLV_SESSION_DATE="20251231")

    def copy(self, *sql):
        """A fresh copy of the pristine installation with each statement of
        `sql` run on SAMINC.db (each changes one row): its data folder and
        its TMPDIR; the report folder emptied."""
        return self.fresh_copy(*sql)

    def typed(self, data, view, *ops):
        """The words the console refuses the last of `ops` with (a `try`),
        on view `view` of SAMINC in data folder `data`; nothing is written."""
        run = subprocess.run([KLVADMIN, "--data", data, "view", "SAMINC", view, *ops],
                             env=self.env, capture_output=True, text=True, timeout=600)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        words = [l.strip() for l in run.stdout.splitlines() if l.startswith("  ")]
        self.assertTrue(words, run.stdout)
        return " ".join(words)

    def runklv(self, data, tmp, set_id):
        run = self.run_set(data, tmp, set_id)
        self.assertEqual(os.listdir(self.reports), [], "a set that stops delivers nothing")
        return run.returncode, run.stderr.splitlines()

    def check(self, data):
        """klvadmin check SAMINC: its exit, its lines and what each group
        holds (installation.check_groups). Nothing on stderr."""
        run = self.run_klvadmin(data, "check", "SAMINC")
        self.assertEqual(run.stderr, "")
        out = run.stdout.splitlines()
        return run.returncode, out, installation.check_groups(out)

    def assert_named_once(self, lines, group, code, out, groups):
        """The check named each of `lines` once, in `group`, ran to its end
        (every group summed up) and found nothing else: exit 1, the lines
        counted there only, and the closing total last."""
        self.assertEqual(code, 1, out)
        self.assertEqual([g for g in STEPS if g not in groups], [], out)
        for line in lines:
            self.assertEqual([l for l in out if l == line], [line], out)
        for g, (held, count) in groups.items():
            errors = [l for l in held if l.startswith("Company ")]
            self.assertEqual(errors, lines if g == group else [], (g, out))
            self.assertEqual(count, len(lines) if g == group else 0, (g, out))
        self.assertEqual(out[-1], "Integrity check: %d Error(s) found" % len(lines), out)

    def test_predefined_and_sample_records_pass(self):
        data, tmp = self.copy()
        code, out, groups = self.check(data)
        self.assertEqual(code, 0, out)
        self.assertEqual(sorted(groups), sorted(STEPS), out)
        self.assertEqual(out[-1], "Integrity check: 0 Error(s) found")

    def test_master_records_that_cannot_be_read_are_named_once(self):
        for what, sql, expected, set_id in MASTER_CASES:
            with self.subTest(what):
                lines = [line % self.value(key) if key else line for line, key in expected]
                data, tmp = self.copy(*sql)
                code, out, groups = self.check(data)
                self.assert_named_once(lines, MASTERS, code, out, groups)
                # The run stops at the first: a report at the record it
                # reads, in the same line; the ledger's check before any
                # report, naming the record as that line does.
                code, err = self.runklv(data, tmp, set_id)
                self.assertIn(code, (1, 4), err)
                record = lines[0][lines[0].index(", record ") + 2:]
                self.assertEqual([l for l in err if l.startswith("Warning: ")],
                                 ["Warning: Report BSCYPY: generation failed: " + lines[0]]
                                 if code == 4 else [l for l in err if record in l], err)
                self.assertEqual(len([l for l in err if l.startswith("Warning: ")]), 1, err)

    def test_codes_their_masks_refuse_are_named_in_the_typed_words(self):
        for what, sql, view, key, field, shown, group, ops in CODE_CASES:
            with self.subTest(what):
                if key.startswith("SELECT"):
                    key = self.value(key)
                pristine, _ = self.copy()
                words = self.typed(pristine, *ops)
                line = "Company SAMINC, view %s, record %s: %s %s is refused (%s)" % (
                    view, key, field, shown, words)
                data, tmp = self.copy(sql)
                code, out, groups = self.check(data)
                self.assert_named_once([line], group, code, out, groups)

    def test_a_record_no_longer_whole_is_named(self):
        for what, sql, group, line in KEY_CASES:
            with self.subTest(what):
                data, tmp = self.copy(sql)
                code, out, groups = self.check(data)
                self.assert_named_once([line], group, code, out, groups)

    def test_a_record_rule_names_its_field(self):
        for what, sql, set_id, field, same_as_run, ops in RULE_CASES:
            with self.subTest(what):
                pristine, _ = self.copy()
                words = self.typed(pristine, *ops)
                line = 'Company SAMINC, view QX0020, record %s: %s "" is refused (%s)' % (
                    set_id, field, words)
                data, tmp = self.copy(sql)
                code, out, groups = self.check(data)
                self.assert_named_once([line], "Report Groups", code, out, groups)
                if same_as_run:
                    self.assertEqual(self.runklv(data, tmp, set_id), (1, ["Warning: " + line]))


if __name__ == "__main__":
    installation.main(globals(), "RUNKLV", "KLVADMIN")
