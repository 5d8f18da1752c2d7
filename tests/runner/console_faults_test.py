#!/usr/bin/python3
"""What the console, runklv and `klvadmin check` say and do where they said
only a status or engine text, or did what nobody asked, run as a user runs
them on copies of one scratch installation (the sample, SAMINC and SAMLTD
activated, a report set BS printing BSCYPY into a folder, a recipient, a
recipient group and a company group), with the session date 2025-12-31:

- The options record deleted through its view is named, with its remedy,
  by the check (which runs to its end) and by runklv (which stops before
  its first report) in one line; `klvadmin activate` puts it back as
  activation writes it, and leaves options that exist as they are.
- A line to update or delete that does not exist, of every detail view
  opened alone or as its header's detail, is refused in the words a header
  uses: "no record has this key".
- A fetch past the last record of a browse is no failure: it says so and
  the run goes on. A fetch that no browse came before is refused, in every
  kind of view, so that a delete after it removes nothing.
- The integrity check's process run at the console prints its report as
  `klvadmin check` does, its findings as errors, never as warnings.
- A user deleted through the user view takes its password and its grants
  with it, in one transaction: added again, by `klvadmin user add` or by
  the view, the user has neither; a user an earlier build deleted so can
  be added again.

  console_faults_test.py RUNKLV KLVADMIN
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402

RUNKLV = KLVADMIN = None
ADMIN_PASSWORD = "adm1n-pa55"
CLERK_OLD, CLERK_NEW = "c1erk-old-pa55", "c1erk-new-pa55"

STEPS = installation.CHECK_STEPS
MISSING_OPTIONS = ("Company SAMINC, view QX0001, record QX01: the record does not exist"
                   " (klvadmin activate SAMINC writes it again)")
# The options fields activation writes, in the table's order; the audit
# stamp before them is the time of the write.
OPTION_FIELDS = "OPTIONID, EMAILHOST, EMAILUSER, EMAILPSWD, EMAILPORT, EMAILSSL, SWEMAIL," \
                " EMAILADDR, USESMTP, UNITS"
NOT_FOUND = "klvadmin: view %s: %s failed: no record has this key (status 119)\n"
NO_BROWSE = "Fetch refused: no browse says which records to fetch; browse first. (status 1000)\n"

# Lines that do not exist, of each detail view: (view, its header, the
# words that read an existing line with the view opened alone, the key
# field and the value that moves the record onto a line that does not
# exist; the header's key).
MISSING_LINES = [
    ("QX0011", "QX0010", ["GROUPID=NORTHAM", "SEQNO=%s"], "SEQNO", "999000", "GROUPID=NORTHAM"),
    ("QX0021", "QX0020", ["GROUPID=BS", "SEQNO=%s"], "SEQNO", "999000", "GROUPID=BS"),
    ("QX0041", "QX0040", ["GROUPID=BOARD", "SEQNO=%s"], "SEQNO", "999000", "GROUPID=BOARD"),
    ("QX0111", "QX0110", ["ROWSETID=BS", "SEQNO=%s"], "SEQNO", "999000", "ROWSETID=BS"),
    ("QX0121", "QX0120", ["COLSETID=CYPYV", "COLID=%s"], "COLID", "CU", "COLSETID=CYPYV"),
]
# The first line of each: (table, key field of the line, header field).
LINE_TABLES = {"QX0011": ("QXCOYD", "SEQNO", "GROUPID"), "QX0021": ("QXRPGD", "SEQNO", "GROUPID"),
               "QX0041": ("QXRECD", "SEQNO", "GROUPID"), "QX0111": ("QXROWD", "SEQNO", "ROWSETID"),
               "QX0121": ("QXCOLD", "COLID", "COLSETID")}

# A fetch no browse came before, then a delete: (what, the view and the
# words before the fetch, "detail " when the fetch is the detail's, the
# database and table whose rows must stay).
UNBROWSED = [
    ("a plain view", ["QX0035"], "", "SAMINC.db", "QXRECP"),
    ("a header", ["QX0020"], "", "SAMINC.db", "QXRPGH"),
    ("a header's detail", ["QX0040", "put", "GROUPID=BOARD", "read"], "detail ", "SAMINC.db",
     "QXRECD"),
    ("a detail opened alone", ["QX0041"], "", "SAMINC.db", "QXRECD"),
    ("the account extension", ["GL0110"], "", "SAMINC.db", "GLAMF"),
    ("a host view of the system", ["CS0003"], "", "system.db", "CSCCD"),
]


class ConsoleFaults(installation.CopyLines, installation.Scratch, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pristine_with_mail("klv-console-faults-test-", KLVADMIN, RUNKLV, ADMIN_PASSWORD,
                               {"BS": "BSCYPY"}, KLV_SESSION_DATE="20251231")

    def view(self, data, *words, env=None):
        """klvadmin view SAMINC WORDS on the copy `data`: (exit, stdout, stderr)."""
        r = self.run_klvadmin(data, "view", "SAMINC", *words, env=env)
        return r.returncode, r.stdout, r.stderr

    # --- the options record ----------------------------------------------------------

    def options(self, data):
        return self.query("SELECT %s FROM QXOPT" % OPTION_FIELDS, data)

    def test_a_deleted_options_record_is_named_and_activation_puts_it_back(self):
        data, reports, tmp = self.copy()
        written = self.options(data)
        self.assertEqual(len(written), 1)
        self.assertEqual(self.view(data, "QX0001", "put", "OPTIONID=QX01", "read", "delete"),
                         (0, "", ""))
        self.assertEqual(self.options(data), [])
        # The check names it once, under the options, and runs to its end.
        code, out = self.check(data)
        groups = installation.check_groups(out)
        self.assertEqual(code, 1, out)
        self.assertEqual(sorted(groups), sorted(STEPS), out)
        for group, (held, count) in groups.items():
            self.assertEqual((held, count), ([MISSING_OPTIONS], 1) if group == "Options"
                             else ([], 0), group)
        self.assertEqual(out[-1], "Integrity check: 1 Error(s) found")
        # runklv stops before its first report in the same line.
        self.assertEqual(self.runklv(data, tmp, "BS"), (1, ["Warning: " + MISSING_OPTIONS]))
        self.assertEqual(os.listdir(reports), [])
        # The remedy the line names: the record as activation writes it.
        r = self.run_klvadmin(data, "activate", "SAMINC")
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        self.assertEqual(self.options(data), written)
        code, out = self.check(data)
        self.assertEqual((code, out[-1]), (0, "Integrity check: 0 Error(s) found"), out)
        code, lines = self.runklv(data, tmp, "BS")
        self.assertEqual((code, lines), (0, []))
        self.assertEqual(os.listdir(reports), ["SAMINC_BSCYPY_2025_12.PDF"])

    def test_activation_keeps_options_that_exist(self):
        data, reports, tmp = self.copy()
        self.assertEqual(self.view(data, "QX0001", "init", "read", "put", "UNITS=2",
                                   "EMAILHOST=smtp.saminc.example", "update"), (0, "", ""))
        before = self.query("SELECT * FROM QXOPT", data)
        self.assertIn("smtp.saminc.example", before[0])
        r = self.run_klvadmin(data, "activate", "SAMINC")
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        self.assertEqual(self.query("SELECT * FROM QXOPT", data), before)

    # --- lines that do not exist ------------------------------------------------------

    def test_a_line_that_does_not_exist_is_no_record_of_this_key(self):
        data, reports, tmp = self.copy()
        for view, header, key, field, absent, head in MISSING_LINES:
            table, line_key, head_field = LINE_TABLES[view]
            first = self.query("SELECT MIN(%s) FROM %s WHERE %s = '%s'" % (
                line_key, table, head_field, head.split("=")[1]), data)[0][0]
            before = self.query("SELECT * FROM %s" % table, data)
            read = ["put"] + [k % first if "%s" in k else k for k in key] + ["read"]
            for op in ("update", "delete"):
                with self.subTest(view=view, op=op, opened="alone"):
                    self.assertEqual(
                        self.view(data, view, *read, "put", "%s=%s" % (field, absent), op),
                        (1, "", NOT_FOUND % (view, op)))
                detail = ["put", head, "read", "detail", "put", "%s=%s" % (field, first),
                          "detail", "read", "detail", "put", "%s=%s" % (field, absent),
                          "detail", op]
                with self.subTest(view=view, op=op, opened="as the detail of " + header):
                    self.assertEqual(self.view(data, header, *detail),
                                     (1, "", NOT_FOUND % (header, "detail " + op)))
            self.assertEqual(self.query("SELECT * FROM %s" % table, data), before, view)

    # --- fetches ------------------------------------------------------------------------

    def test_the_end_of_a_browse_is_no_failure(self):
        data, reports, tmp = self.copy()
        self.assertEqual(self.view(data, "QX0035", "browse", "", "fetch", "fetch", "get",
                                   "RECPID", "echo", "on"),
                         (0, "fetch: no more records\nRECPID=CFO\non\n", ""))
        self.assertEqual(self.view(data, "QX0040", "put", "GROUPID=BOARD", "read", "detail",
                                   "browse", "", "detail", "fetch", "detail", "fetch", "detail",
                                   "get", "RECPID", "echo", "on"),
                         (0, "detail fetch: no more records\nRECPID=CFO\non\n", ""))

    def test_a_fetch_no_browse_came_before_is_refused(self):
        data, reports, tmp = self.copy()
        for what, words, detail, db, table in UNBROWSED:
            with self.subTest(what):
                before = self.query("SELECT * FROM " + table, data, db)
                self.assertTrue(before)
                ops = [detail.strip(), "fetch", detail.strip(), "delete"] if detail else [
                    "fetch", "delete"]
                code, out, err = self.view(data, *words, *ops)
                prefix = "klvadmin: view %s: %sfetch failed: " % (words[0], detail)
                self.assertEqual((code, out), (1, ""), err)
                self.assertTrue(err.startswith(prefix) and err.endswith(NO_BROWSE), err)
                self.assertEqual(err.count("\n"), 1, err)
                self.assertEqual(self.query("SELECT * FROM " + table, data, db), before)

    # --- the integrity check at the console ---------------------------------------------

    def test_the_check_process_prints_its_report(self):
        data, reports, tmp = self.copy()
        code, report = self.check(data)
        self.assertEqual(code, 0, report)
        self.assertEqual(self.view(data, "QX0999", "process"),
                         (0, "\n".join(report) + "\n", ""))
        # Findings (the recipient, and the group member that reads it): the
        # report on stdout, each finding an error on stderr in its place,
        # then the failure in the report's closing words.
        data, reports, tmp = self.copy("UPDATE QXRECP SET SWACTV = 7 WHERE RECPID = 'CFO'")
        code, report = self.check(data)
        findings = [line for line in report if line.startswith("Company SAMINC, ")]
        self.assertEqual((code, len(findings)), (1, 2), report)
        closing = "Integrity check: 2 Error(s) found"
        self.assertEqual(report[-1], closing)
        code, out, err = self.view(data, "QX0999", "process")
        self.assertEqual(code, 1)
        self.assertEqual(out.splitlines(), [line for line in report if line not in findings])
        self.assertEqual(err.splitlines(),
                         ["klvadmin: view QX0999: " + line for line in findings]
                         + ["klvadmin: view QX0999: process failed: %s (status 1140)" % closing])

    # --- a user deleted -------------------------------------------------------------------

    def clerk(self, data):
        """CLERK's password rows and grants in the user store."""
        return (self.query("SELECT COUNT(*) FROM ASAUTH WHERE USERID = 'CLERK'", data,
                           "system.db")[0][0],
                self.query("SELECT ORGID, GROUPID FROM ASSECUSR WHERE USERID = 'CLERK'", data,
                           "system.db"))

    def signs_on(self, data, password):
        """Whether CLERK signs on to SAMINC with `password` and reads the options
        (which a user without a right in the company cannot)."""
        r = self.run_klvadmin(data, "view", "SAMINC", "QX0001", "--user", "CLERK", "init", "read",
                              env=dict(self.env, KLV_PASSWORD=password))
        return r.returncode == 0

    def add_clerk(self, data, password, grant=True):
        r = self.run_klvadmin(data, "user", "add", "CLERK",
                              env=dict(self.env, KLV_PASSWORD=password))
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        if grant:
            r = self.run_klvadmin(data, "user", "grant", "CLERK", "QXCOMMINQ", "--company",
                                  "SAMINC")
            self.assertEqual((r.returncode, r.stderr), (0, ""))

    def users_view(self, data, *words):
        r = self.run_klvadmin(data, "view", "SAMINC", "AS0003", "--system", *words)
        return r.returncode, r.stderr

    def test_a_deleted_user_takes_its_password_and_grants_along(self):
        data, reports, tmp = self.copy()
        self.add_clerk(data, CLERK_OLD)
        self.assertEqual(self.clerk(data), (1, [("SAMINC", "QXCOMMINQ")]))
        self.assertTrue(self.signs_on(data, CLERK_OLD))
        self.assertEqual(self.users_view(data, "put", "USERID=CLERK", "read", "delete"), (0, ""))
        self.assertEqual(self.clerk(data), (0, []))
        # Its record put back through the view: no password, no rights.
        self.assertEqual(self.users_view(data, "init", "put", "USERID=CLERK", "USERNAME=Clerk",
                                         "insert"), (0, ""))
        self.assertEqual(self.clerk(data), (0, []))
        self.assertFalse(self.signs_on(data, CLERK_OLD))
        # Deleted again and added anew: the new password, no old right.
        self.assertEqual(self.users_view(data, "put", "USERID=CLERK", "read", "delete"), (0, ""))
        self.add_clerk(data, CLERK_NEW, grant=False)
        self.assertEqual(self.clerk(data), (1, []))
        self.assertFalse(self.signs_on(data, CLERK_OLD))
        self.assertFalse(self.signs_on(data, CLERK_NEW))
        r = self.run_klvadmin(data, "user", "grant", "CLERK", "QXCOMMINQ", "--company", "SAMINC")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(self.signs_on(data, CLERK_NEW))

    def test_a_delete_that_fails_keeps_the_password_and_grants(self):
        data, reports, tmp = self.copy()
        self.add_clerk(data, CLERK_OLD)
        # The record gone behind the view's back, as an earlier build's
        # delete left it: a delete of the user through the view finds no
        # record, and what it removed before is put back with it.
        self.assertEqual(self.query("SELECT COUNT(*) FROM ASUSERS WHERE USERID = 'CLERK'", data,
                                    "system.db"), [(1,)])
        installation.changed(os.path.join(data, "system.db"),
                             "DELETE FROM ASUSERS WHERE USERID = 'CLERK'")
        self.assertEqual(self.users_view(data, "put", "USERID=CLERK", "delete"),
                         (1, NOT_FOUND % ("AS0003", "delete")))
        self.assertEqual(self.clerk(data), (1, [("SAMINC", "QXCOMMINQ")]))
        # Such a user is added again with the new password alone.
        self.add_clerk(data, CLERK_NEW, grant=False)
        self.assertEqual(self.clerk(data), (1, []))
        self.assertFalse(self.signs_on(data, CLERK_OLD))


if __name__ == "__main__":
    installation.main(globals(), "RUNKLV", "KLVADMIN")
