#!/usr/bin/python3
"""Filters as a user types them at the console and as records hold them,
on copies of one scratch installation (the sample companies, SAMINC and
SAMLTD activated, the balance sheet's set BS, a company group, e-mail
recipients and groups, report sets that mail):

- a filter constant that does not fit its field (a text longer once its
  trailing blanks are dropped, a number outside its field, a date that is
  no day) is refused with "Incorrect constant" naming the constant, the
  field and what the field takes, by count, list, browse and filterdelete
  alike (exit 1, one line, no record changed: a cut constant used to
  delete the record it was cut to); a stored filter holding one (a row's
  selection criteria or selections, a column's segment value) stops
  runklv's report in one line (exit 4, nothing delivered) that klvadmin
  check repeats, and the same value typed is refused;
- count, list, browse and filterdelete select the same records for a
  filter on a field the view looks up from another record (the report
  set's message, recipient and group, a line's report specification, a
  company group member's company, a recipient group member's recipient,
  a data definition's segment), the records whose value the other
  records give, computed here from the tables with sqlite3; a detail
  works on the lines of the header put into it.

  filter_rules_test.py RUNKLV KLVADMIN
"""
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402

RUNKLV = KLVADMIN = None
ADMIN_PASSWORD = "adm1n-pa55"
SETS = {"BS": "BSCYPY"}
GENERATION_FAILED = "Warning: Report BSCYPY: generation failed: "
# A text that is one account ID once cut to ACCTID's 45 characters.
LONG_ACCOUNT = "1000" + " " * 41 + "X"


def shown(constant):
    """A constant as a refusal shows it: its first 40 characters."""
    return constant if len(constant) <= 40 else constant[:40] + "..."


# Item: the field kinds. (view, filter, the constant as shown, its field,
# what the field takes, the table and the key columns of its rows.) Each
# constant cut or read loosely would select a record: the row set
# ABCDEFGHIJKL, the report specification BSCYPY, the account 1000.
UNFIT = [
    ("text", "QX0110", 'ROWSETID = "ABCDEFGHIJKLXYZ"', '"ABCDEFGHIJKLXYZ"', "ROWSETID",
     "at most 12 characters", "QXROWH", "ROWSETID"),
    ("text of a two-table view", "QX0190", 'REPTDEFID = "BSCYPY      X"', '"BSCYPY      X"',
     "REPTDEFID", "at most 12 characters", "QXREPT", "REPTDEFID"),
    ("text of the account extension", "GL0110", 'ACCTID = "%s"' % LONG_ACCOUNT,
     '"%s"' % shown(LONG_ACCOUNT), "ACCTID", "at most 45 characters", "GLAMF", "ACCTID"),
    ("bare word", "QX0110", "ROWSETID >= ABCDEFGHIJKLM", "ABCDEFGHIJKLM", "ROWSETID",
     "at most 12 characters", "QXROWH", "ROWSETID"),
    ("date", "QX0110", "DATELASTMN = 20250230", "20250230", "DATELASTMN",
     "a date as YYYYMMDD (0 for none)", "QXROWH", "ROWSETID"),
    ("date past every day", "QX0110", "DATELASTMN <= 99999999", "99999999", "DATELASTMN",
     "a date as YYYYMMDD (0 for none)", "QXROWH", "ROWSETID"),
    ("whole number", "QX0020", "SWACTV = 70000", "70000", "SWACTV",
     "a whole number from -32768 to 32767", "QXRPGH", "GROUPID"),
    ("decimals", "QX0190", "MGNLEFT = 1.2345", "1.2345", "MGNLEFT",
     "a number of at most 19 digits, 3 of them decimals", "QXREPT", "REPTDEFID"),
]

# The console's operations that take a filter: the words after the view.
OPERATIONS = {
    "count": lambda f: ["count", f],
    "list": lambda f: ["list", f],
    "browse": lambda f: ["browse", f, "fetch"],
    "filterdelete": lambda f: ["filterdelete", f],
}

# The row words for an invalid constant, as check prints them (one line
# each) and runklv joins them.
INVALID_CONSTANT = ["Invalid Input. Selection criteria contains an invalid constant.",
                    "Check that any string constants are correctly enclosed in double quotes."]

# Item: stored filters. (what, SQL on SAMINC.db, the check's group, the
# record's view and key, its field and value as the line shows them, the
# words, the console operations that type the same value on QX0110's or
# QX0120's lines and the operation they fail at.) A row's selections
# cannot hold such a constant: their own edit masks refuse it first.
ROWD = "UPDATE QXROWD SET %s WHERE ROWSETID = 'BS' AND SEQNO = %d"
SEGMENT_VALUE = "1234567890123456"
STORED = [
    ("a row's selection criteria", ROWD % ("SELCRIT1 = '%s'" % ('ACCTID = "%s"' % LONG_ACCOUNT),
                                          12000),
     "Row Sets", "QX0111", "BS 12000", "SELCRIT", '"ACCTID = "%s""' % LONG_ACCOUNT,
     INVALID_CONSTANT + ['The constant "%s" does not fit field ACCTID, which takes at most 45'
                         ' characters.' % shown(LONG_ACCOUNT)],
     ("QX0110", ["put", "ROWSETID=BS", "read", "detail", "put", "SEQNO=12000", "detail", "read",
                 "detail", "put", 'SELCRIT=ACCTID = "%s"' % LONG_ACCOUNT]),
     "put SELCRIT"),
    ("a column's segment value",
     "UPDATE QXCOLD SET ACCTSEGREF = 1, SEGNO = '000002', ACCTSEG = '%s' WHERE COLSETID = 'CYPYV'"
     " AND COLID = 'A'" % SEGMENT_VALUE,
     "Column Sets", "QX0121", "CYPYV A", "ACCTSEG", '"%s"' % SEGMENT_VALUE,
     ['Invalid input. The constant "%s" does not fit field ACSEGVAL02, which takes at most 15'
      ' characters.' % SEGMENT_VALUE],
     ("QX0120", ["put", "COLSETID=CYPYV", "read", "detail", "put", "COLID=A", "detail", "read",
                 "detail", "put", "ACCTSEGREF=1", "SEGNO=000002", "ACCTSEG=" + SEGMENT_VALUE]),
     "put ACCTSEG"),
]


def query(data, sql, db="SAMINC.db", *args):
    """The rows `sql` (its parameters `args`) answers in `db` of the copy
    `data`."""
    return installation.rows(os.path.join(data, db), sql, *args)


def rows(data, table, keys):
    """Every row of `table` of SAMINC in the copy `data`, as a sorted list
    of tuples."""
    return sorted(query(data, "SELECT * FROM %s ORDER BY %s" % (table, keys)))


def text(value):
    return (value or "").rstrip(" ") if isinstance(value, str) or value is None else value


# --- the looked-up fields, computed from the tables ------------------------------------

def report_sets(data):
    """QX0020: {(GROUPID,): {field: value}} for the looked-up fields."""
    out = {}
    for gid, msg, recp, grp in query(
            data, "SELECT GROUPID, EMAILMSGID, RECIPIENT, RECGROUP FROM QXRPGH"):
        one = lambda sql, key: text((query(data, sql, "SAMINC.db", key) or [[""]])[0][0])
        out[(text(gid),)] = {
            "MSGDESC": one("SELECT TEXTDESC FROM QXMSG WHERE MSGID = ?", msg),
            "RECPNAME": one("SELECT NAME FROM QXRECP WHERE RECPID = ?", recp),
            "RECGRPDESC": one("SELECT DESC FROM QXRECH WHERE GROUPID = ?", grp),
        }
    return out


def line_fields(data, sql, *names):
    """{(GROUPID, SEQNO): {name: value}} of the lines `sql` answers, each
    row its GROUPID and SEQNO, then the fields `names` in order."""
    return {(text(gid), seq): dict(zip(names, map(text, values)))
            for gid, seq, *values in query(data, sql)}


def report_lines(data):
    """QX0021: {(GROUPID, SEQNO): ...} from each line's report specification."""
    return line_fields(data, "SELECT D.GROUPID, D.SEQNO, R.DESC, R.SWACTV, R.FILENAME FROM QXRPGD D"
                             " JOIN QXREPT R ON R.REPTDEFID = D.REPTDEFID",
                       "DESC", "SWACTV", "RFILENAME")


def group_members(data):
    """QX0011: {(GROUPID, SEQNO): ...} from each member company's records."""
    out = {}
    for gid, seq, org in query(data, "SELECT GROUPID, SEQNO, ORGID FROM QXCOYD"):
        org = text(org)
        name = query(data, "SELECT ORGDESC FROM ASORGS WHERE ORGID = ?", "system.db", org)
        home, periods, q4 = query(data, "SELECT HOMECUR, PERDFSC, QTR4PERD FROM CSCOM",
                                  org + ".db")[0]
        start = query(data, "SELECT BGNDATE1 FROM CSFSC ORDER BY FSCYEAR DESC LIMIT 1",
                      org + ".db")[0][0]
        out[(text(gid), seq)] = {"DESC": text(name[0][0]), "HOMECUR": text(home),
                                 "PERDFSC": periods, "QTR4PERD": q4, "BGNDATE1": start}
    return out


def recipient_members(data):
    """QX0041: {(GROUPID, SEQNO): ...} from each member's recipient."""
    return line_fields(data, "SELECT D.GROUPID, D.SEQNO, P.NAME, P.ADDRESS, P.SWACTV FROM QXRECD D"
                             " JOIN QXRECP P ON P.RECPID = D.RECPID",
                       "NAME", "ADDRESS", "SWACTV")


def data_definitions(data):
    """QX0130: {(DATASETID,): ...} from the company's account segment 2."""
    desc = text(query(data, "SELECT SEGDESC FROM GLSEG WHERE IDSEG = '000002'")[0][0])
    return {(text(d),): {"SEG2DESC": desc} for (d,) in query(data, "SELECT DATASETID FROM QXDATA")}


# (view, the table of its rows, its key fields, the header field of a
# detail (None for a header or a plain view), the looked-up fields and
# their values per record.)
LOOKED_UP = [
    ("QX0020", "QXRPGH", ["GROUPID"], None, ["MSGDESC", "RECPNAME", "RECGRPDESC"], report_sets),
    ("QX0021", "QXRPGD", ["GROUPID", "SEQNO"], "GROUPID", ["DESC", "SWACTV", "RFILENAME"],
     report_lines),
    ("QX0011", "QXCOYD", ["GROUPID", "SEQNO"], "GROUPID",
     ["DESC", "HOMECUR", "PERDFSC", "QTR4PERD", "BGNDATE1"], group_members),
    ("QX0041", "QXRECD", ["GROUPID", "SEQNO"], "GROUPID", ["NAME", "ADDRESS", "SWACTV"],
     recipient_members),
    ("QX0130", "QXDATA", ["DATASETID"], None, ["SEG2DESC"], data_definitions),
]


def constant(value):
    """A value as a filter constant: a number as it is, a text quoted."""
    if isinstance(value, int):
        return str(value)
    return '"%s"' % value.replace('"', '""')


class FilterRules(installation.Copies, installation.Scratch, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pristine_with_mail("klv-filter-rules-test-", KLVADMIN, RUNKLV, ADMIN_PASSWORD, SETS,
                               KLV_SESSION_DATE="20251231")
        # A second recipient in BOARD, made inactive afterwards; a set of
        # two reports, one of them with a file name of its own and
        # inactive; a second data definition; the row set the cut constant
        # of the text case would name.
        cls.console("QX0035", "init", "put", "RECPID=FORMER", "NAME=Former auditor",
                    "ADDRESS=auditor@saminc.example", "insert")
        cls.console("QX0040", "put", "GROUPID=BOARD", "read", "detail", "new", "detail", "put",
                    "RECPID=FORMER", "detail", "insert", "update")
        cls.console("QX0035", "put", "RECPID=FORMER", "read", "put", "SWACTV=0", "update")
        cls.console("QX0020", "init", "put", "GROUPID=BOTH", "DESC=Two statements",
                    "DELMETHOD=3", "FORMAT=0", "SWSINGLE=1", "PRINTDIR=" + cls.reports,
                    "detail", "new", "detail", "put", "REPTDEFID=BSCYPY", "detail", "insert",
                    "detail", "new", "detail", "put", "REPTDEFID=ISCYPY", "detail", "insert",
                    "insert")
        cls.console("QX0130", "init", "put", "DATASETID=SECOND", "DESC=A second definition",
                    "insert")
        cls.console("QX0190", "put", "REPTDEFID=ISCYPY", "read", "put",
                    "FILENAME=$ORGID_INCOME_$YEAR_$PERIOD", "SWACTV=0", "update")
        cls.console("QX0110", "init", "put", "ROWSETID=ABCDEFGHIJKL", "DESC=Cut to", "insert")

    def copy(self, sql=None):
        data, tmp = self.fresh_copy(*([sql] if sql else []))
        self.addCleanup(lambda: self.assertEqual(os.listdir(tmp), [], "a private folder was left"))
        return data, tmp

    def klvadmin(self, data, tmp, *args):
        run = self.run_klvadmin(data, *args, tmp=tmp)
        return run.returncode, run.stdout.splitlines(), run.stderr.splitlines()

    # --- a constant that does not fit its field -------------------------------------------

    def test_a_constant_that_does_not_fit_its_field_is_refused_by_every_operation(self):
        data, tmp = self.copy()
        for kind, view, filter_text, shown_constant, field, takes, table, keys in UNFIT:
            for op, words in OPERATIONS.items():
                with self.subTest(kind=kind, operation=op):
                    before = rows(data, table, keys)
                    code, out, err = self.klvadmin(data, tmp, "view", "SAMINC", view,
                                                   *words(filter_text))
                    self.assertEqual((code, out), (1, []), err)
                    self.assertEqual(len(err), 1, err)
                    self.assertRegex(err[0], "^klvadmin: view %s: %s failed: Filter text cannot be"
                                     " applied: Incorrect constant in view [^(]+ \\(operation"
                                     " 128\\): " % (view, op) + re.escape(
                                         "the constant %s does not fit field %s, which takes %s."
                                         " (status 150)" % (shown_constant, field, takes)) + "$")
                    self.assertEqual(rows(data, table, keys), before)
        # The records the cut constants named are all there.
        for table, key, value in (("QXROWH", "ROWSETID", "ABCDEFGHIJKL"),
                                  ("QXREPT", "REPTDEFID", "BSCYPY"), ("GLAMF", "ACCTID", "1000")):
            self.assertEqual(query(data, "SELECT COUNT(*) FROM %s WHERE RTRIM(%s) = '%s'"
                                   % (table, key, value)), [(1,)], value)

    def test_a_stored_filter_with_a_constant_that_does_not_fit_is_named_by_run_and_check(self):
        for what, sql, group, view, key, field, value, words, typed, typed_op in STORED:
            with self.subTest(what):
                data, tmp = self.copy(sql)
                head = "Company SAMINC, view %s, record %s: %s %s is refused (" % (
                    view, key, field, value)
                line = head + " ".join(words) + ")"
                run = self.run_set(data, tmp, "BS")
                self.assertEqual((run.returncode, run.stderr.splitlines()),
                                 (4, [GENERATION_FAILED + line]), run.stdout)
                self.assertEqual(os.listdir(self.reports), [])
                check = self.run_klvadmin(data, "check", "SAMINC", tmp=tmp)
                self.assertEqual(check.returncode, 1, check.stdout)
                # The check prints the words' lines as they are.
                found = installation.check_groups(check.stdout.splitlines())
                self.assertEqual(found[group], ((head + "\n".join(words) + ")").split("\n"), 1))
                self.assertIn("Integrity check: 1 Error(s) found", check.stdout.splitlines())
                if typed is None:
                    continue
                # The same value typed is refused in the same words.
                clean, tmp2 = self.copy()
                code, out, err = self.klvadmin(clean, tmp2, "view", "SAMINC", typed[0], *typed[1])
                self.assertEqual((code, err), (1, ["klvadmin: view %s: detail %s failed: %s"
                                                   " (status 1140)" % (typed[0], typed_op,
                                                                       " ".join(words))]))

    # --- looked-up fields: every operation selects the same records -----------------------

    def test_every_operation_selects_the_records_whose_looked_up_value_matches(self):
        pristine, tmp = self.copy()
        subsets = 0
        for view, table, keys, header, fields, values in LOOKED_UP:
            records = values(pristine)
            headers = sorted({k[0] for k in records}) if header else [None]
            for field in fields:
                for head in headers:
                    scope = {k: v for k, v in records.items() if head is None or k[0] == head}
                    if not scope:
                        continue
                    present = sorted({v[field] for v in scope.values()}, key=str)
                    nothing = 19000101 if field == "BGNDATE1" else (
                        99 if isinstance(present[0], int) else "~")
                    for value in present + [nothing]:
                        want = sorted(k for k, v in scope.items() if v[field] == value)
                        subsets += 0 < len(want) < len(scope)
                        self.assert_same_records(pristine, tmp, view, table, keys, header, head,
                                                 "%s = %s" % (field, constant(value)), want)
        # Some filters select part of their records, not all or none.
        self.assertGreater(subsets, 3)

    def assert_same_records(self, pristine, tmp, view, table, keys, header, head, filter_text,
                            want):
        scope = ["put", "%s=%s" % (header, head)] if header else []
        shown_keys = [[str(part) for part in k] for k in want]
        with self.subTest(view=view, header=head, filter=filter_text):
            code, out, err = self.klvadmin(pristine, tmp, "view", "SAMINC", view, *scope,
                                           "count", filter_text)
            self.assertEqual((code, out, err), (0, [str(len(want))], []))
            code, out, err = self.klvadmin(pristine, tmp, "view", "SAMINC", view, *scope,
                                           "list", filter_text, *keys)
            self.assertEqual((code, err), (0, []))
            self.assertEqual(out, ["\t".join(keys)] + ["\t".join(k) for k in shown_keys])
            fetches = ["fetch", "get", *keys] * len(want)
            code, out, err = self.klvadmin(pristine, tmp, "view", "SAMINC", view, *scope,
                                           "browse", filter_text, *fetches, "fetch")
            self.assertEqual((code, err), (0, []))
            self.assertEqual(out, ["%s=%s" % (name, part) for k in shown_keys
                                   for name, part in zip(keys, k)]
                             + ["fetch: no more records"])
            data, tmp2 = self.copy()
            before = rows(data, table, ", ".join(keys))
            code, out, err = self.klvadmin(data, tmp2, "view", "SAMINC", view, *scope,
                                           "filterdelete", filter_text)
            self.assertEqual((code, out, err), (0, [], []))
            gone = [r for r in before if tuple(text(p) for p in r[:len(keys)]) in want]
            self.assertEqual(len(gone), len(want))
            self.assertEqual(rows(data, table, ", ".join(keys)),
                             [r for r in before if r not in gone])


if __name__ == "__main__":
    installation.main(globals(), "RUNKLV", "KLVADMIN")
