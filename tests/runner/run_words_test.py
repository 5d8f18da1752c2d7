#!/usr/bin/python3
"""Lines that point where the fault is, on copies of one scratch
installation (the sample companies, SAMINC and SAMLTD activated, report sets
of SAMINC delivering into a folder, a user INQ with a grant in SAMLTD
alone), with the programs run as a user runs them:

- runklv signs on before it says anything of the company: a wrong password
  is refused in the same words whatever the company; to one who signed on,
  a company that does not exist is named with the companies the user may
  use, or with the one its letter case missed; an empty password is no
  password; a fifth word is refused; a set that does not exist is named
  with the command that lists the sets;
- a file name pattern naming a variable a file name does not take is
  refused when typed, stops runklv when stored and is named by the check,
  in one line;
- a value of a report specification or a data definition that the request
  takes over (SORTBY, RPTTYPE, an account range, the report currency),
  stored behind its view's back, is named with its record by runklv, the
  console's request and the check alike, before a rate is looked up;
- a session date no fiscal year holds is said so, not called a blank field;
- a company profile whose home currency does not exist is named once, by
  its own check and by the check of a company that consolidates it, and
  the run stops in that line;
- a layout's font size outside its range is said to be out of it;
- `klvadmin secret --help` says what NAME is and which secret the system
  reads, and its command sets that secret.

  run_words_test.py RUNKLV KLVADMIN
"""
import os
import re
import shlex
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402

RUNKLV = KLVADMIN = None
ADMIN_PASSWORD = "adm1n-pa55"
INQ_PASSWORD = "inq-pa55"
SESSION_DATE = 20251231
# One report per set: the balance sheet, the income statement, and the
# consolidation over SAMINC and SAMLTD (column set SSC, data definition CSG).
SETS = {"BS": "BSCYPY", "IS": "ISCYPY", "CONS": "ISSSC"}
REFUSED = "Warning: Report %s: the generator refuses the report: "
GENERATION_FAILED = "Warning: Report %s: generation failed: "


def record_line(org, view, key, field, value, words):
    """The one line naming a stored record whose value its view refuses."""
    return "Company %s, view %s, record %s: %s %s is refused (%s)" % (org, view, key, field,
                                                                       value, words)


def findings(lines):
    """The lines of klvadmin check that name a company's record."""
    return [l for l in lines if re.match(r"Company \w+[,:] ", l)]


class RunWords(installation.CopyLines, installation.Scratch, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pristine_with_sets("klv-run-words-test-", KLVADMIN, RUNKLV, ADMIN_PASSWORD, SETS,
                               KLV_SESSION_DATE=str(SESSION_DATE), KLV_PASSWORD=INQ_PASSWORD)
        cls.admin_steps(["user", "add", "INQ"], ["user", "grant", "INQ", "QXCOMMINQ",
                                                 "--company", "SAMLTD"])

    def runklv_words(self, data, tmp, args, stdin, **settings):
        """runklv ARGS on the copy `data`, `stdin` on its standard input:
        (exit status, stdout, stderr lines)."""
        run = subprocess.run([RUNKLV] + args, env=dict(self.env, KLV_DATA=data, TMPDIR=tmp,
                                                       **settings),
                             input=stdin, capture_output=True, text=True, timeout=600)
        self.assertEqual(os.listdir(tmp), [], "a private folder was left")
        return run.returncode, run.stdout, run.stderr.splitlines()

    def klvadmin(self, data, *args, stdin="", **settings):
        """klvadmin ARGS on the copy: (exit status, stdout lines, stderr lines)."""
        run = subprocess.run([KLVADMIN, "--data", data] + list(args),
                             env=dict(self.env, KLV_DATA=data, **settings), input=stdin,
                             capture_output=True, text=True, timeout=600)
        return run.returncode, run.stdout.splitlines(), run.stderr.splitlines()

    def assert_nothing_run(self, data):
        self.assertEqual(os.listdir(self.reports), [], "delivered")
        for org in ("SAMINC", "SAMLTD"):
            self.assertEqual(installation.output_rows(data, org), 0, org)

    # --- runklv's command line and sign-on ---------------------------------------------

    def test_sign_on_comes_first_and_each_refusal_says_what_is_wrong(self):
        data, reports, tmp = self.copy()
        companies = [r[0] for r in self.query("SELECT ORGID FROM ASORGS WHERE ORGTYPE = 1"
                                              " ORDER BY ORGID", db="system.db")]
        self.assertEqual(len(companies), 3, companies)
        every = "%s, %s and %s" % tuple(companies)
        bad = "Warning: Invalid user ID or password."
        # (user, stdin for PASSWORD "-", company, exit, the one line)
        cases = [
            # One who cannot sign on learns nothing of the companies.
            ("ADMIN", "wrong", "NOSUCH", 3, bad),
            ("ADMIN", "wrong", "SAMINC", 3, bad),
            ("NOSUCH", ADMIN_PASSWORD, "saminc", 3, bad),
            # An empty password is none.
            ("ADMIN", "", "SAMINC", 3, "Warning: No password given."),
            ("ADMIN", None, "NOSUCH", 3, "Warning: No password given."),
            # To one who can: the companies, or the one the case missed.
            ("ADMIN", ADMIN_PASSWORD, "saminc", 3,
             "Warning: Company saminc does not exist; company IDs are exact, letter case"
             " included: did you mean SAMINC?"),
            ("ADMIN", ADMIN_PASSWORD, "NOSUCH", 3,
             "Warning: Company NOSUCH does not exist; user ADMIN may sign on to %s." % every),
            # INQ may use SAMLTD alone: no other company is named to it.
            ("INQ", INQ_PASSWORD, "saminc", 3,
             "Warning: Company saminc does not exist; user INQ may sign on to SAMLTD."),
        ]
        for user, password, company, code, line in cases:
            with self.subTest(user=user, company=company, password=password):
                stdin = "" if password is None else password + "\n"
                got = self.runklv_words(data, tmp, [user, "-", company, "BS"], stdin)
                self.assertEqual(got, (code, "", [line]))
        self.assert_nothing_run(data)

    def test_a_fifth_word_is_refused_and_nothing_runs(self):
        data, reports, tmp = self.copy()
        for args, given in ((["ADMIN", "-", "SAMINC", "BS", "IS"], 5),
                            (["ADMIN", "-", "SAMINC", "BS", "2025", "12"], 6)):
            with self.subTest(args=args):
                got = self.runklv_words(data, tmp, args, ADMIN_PASSWORD + "\n")
                self.assertEqual(got, (2, "", [
                    "runklv takes four arguments, USER PASSWORD COMPANY REPORTSET, and was given"
                    " %d: quote a value that holds a blank (runklv --help tells more)" % given]))
        # A password given in the command line is not echoed.
        code, out, err = self.runklv_words(data, tmp, ["ADMIN", ADMIN_PASSWORD, "SAMINC", "BS",
                                                       "x"], "")
        self.assertEqual(code, 2)
        self.assertNotIn(ADMIN_PASSWORD, out + "\n".join(err))
        self.assert_nothing_run(data)

    def test_a_set_that_does_not_exist_is_named_with_the_command_that_lists_the_sets(self):
        data, reports, tmp = self.copy()
        code, out, err = self.runklv_words(data, tmp, ["ADMIN", "-", "SAMINC", "NOSUCH"],
                                           ADMIN_PASSWORD + "\n")
        lead = "Warning: report set NOSUCH does not exist in company SAMINC; "
        self.assertEqual((code, out, len(err)), (1, "", 1), err)
        self.assertTrue(err[0].startswith(lead) and err[0].endswith(" lists its report sets"),
                        err)
        # The command it names lists the company's sets.
        command = shlex.split(err[0][len(lead):-len(" lists its report sets")])
        self.assertEqual(command[:2], ["klvadmin", "view"])
        code, listed, _ = self.klvadmin(data, *command[1:])
        self.assertEqual(code, 0, listed)
        stored = sorted(r[0] for r in self.query("SELECT GROUPID FROM QXRPGH"))
        self.assertEqual(sorted(l.split("\t")[0] for l in listed[1:]), stored)
        self.assertEqual(sorted(SETS), stored)

    def test_klvadmin_signs_on_as_runklv_does(self):
        data, reports, tmp = self.copy()
        cases = [
            (["view", "SAMLTD", "QX0020", "--user", "INQ", "list", "", "GROUPID"], "", "",
             ["klvadmin: view: No password given."]),
            (["view", "NOSUCH", "QX0020", "--user", "INQ", "list", "", "GROUPID"],
             INQ_PASSWORD + "\n", "",
             ["klvadmin: view: Company NOSUCH does not exist; user INQ may sign on to SAMLTD."]),
            (["check", "saminc"], "", ADMIN_PASSWORD,
             ["klvadmin: check: Company saminc does not exist; company IDs are exact, letter"
              " case included: did you mean SAMINC?"]),
        ]
        for args, stdin, admin, err in cases:
            with self.subTest(args=args):
                code, out, got = self.klvadmin(data, *args, stdin=stdin, KLV_PASSWORD="",
                                               KLV_ADMIN_PASSWORD=admin)
                self.assertEqual(got, err)
                self.assertNotEqual(code, 0)

    # --- file name variables -------------------------------------------------------------

    def test_a_file_name_variable_that_is_not_replaced_is_refused(self):
        takes = (", which a file name does not take (it takes $ORGID, $REPORT, $YEAR and"
                 " $PERIOD)")
        words = 'Invalid input. FILENAME "%s" names the variable %s' + takes + "."
        # (what, SQL, set, view, key, pattern, variable): the set BS delivers
        # each report under its own FILENAME, MERGED one merged PDF under the
        # set's.
        cases = [
            ("the set's", "UPDATE QXRPGH SET SWSINGLE = 1, FILENAME = '$ORGID_$MONTH'"
             " WHERE GROUPID = 'BS'", "BS", "QX0020", "BS", "$ORGID_$MONTH", "$MONTH"),
            ("a report's", "UPDATE QXREPT SET FILENAME = '$year-$REPORT' WHERE"
             " REPTDEFID = 'BSCYPY'", "BS", "QX0190", "BSCYPY", "$year-$REPORT", "$year"),
        ]
        for what, sql, set_id, view, key, pattern, variable in cases:
            with self.subTest(what):
                data, reports, tmp = self.copy(sql)
                line = record_line("SAMINC", view, key, "FILENAME", '"%s"' % pattern,
                                   words % (pattern, variable))
                code, out, err = self.runklv_words(data, tmp, ["ADMIN", "-", "SAMINC", set_id],
                                                   ADMIN_PASSWORD + "\n")
                # The set's own record stops the set; a specification's,
                # the report it makes, as its other faults found before
                # the first report do.
                if view == "QX0020":
                    self.assertEqual((code, out, err), (1, "", ["Warning: " + line]))
                else:
                    self.assertEqual((code, out, err),
                                     (4, "", ["Warning: Report %s: %s" % (key, line)]))
                self.assert_nothing_run(data)
                code, out = self.check(data)
                self.assertEqual((code, findings(out)), (1, [line]), out)
                # Typed, the same value is refused in the same words.
                read = (["put", "GROUPID=" + key, "read"] if view == "QX0020" else
                        ["put", "REPTDEFID=" + key, "read"])
                code, out, err = self.klvadmin(data, "view", "SAMINC", view, *read, "put",
                                               "FILENAME=" + pattern)
                self.assertEqual((code, err), (1, [
                    "klvadmin: view %s: put FILENAME failed: %s (status 1140)"
                    % (view, words % (pattern, variable))]))
        # The variables it takes, and a "$" before no name, are taken.
        data, reports, tmp = self.copy()
        code, out, err = self.klvadmin(data, "view", "SAMINC", "QX0020", "put", "GROUPID=BS",
                                       "read", "put", "FILENAME=$ORGID-$REPORT-$YEAR$PERIOD",
                                       "put", "FILENAME=cost$ $(id)", "update")
        self.assertEqual((code, err), (0, []))

    # --- values the request takes over, stored behind their views' backs -----------------

    def test_a_stored_value_the_request_takes_over_is_named_with_its_record(self):
        accounts = sorted(r[0] for r in self.query("SELECT ACCTID FROM GLAMF"))
        first, last = accounts[0].strip(), accounts[-1].strip()
        # (set, SQL, view, record, field, the value as the line shows it; a
        # range the wrong way round is refused at its end, as the request
        # refuses it)
        cases = [
            ("CONS", "UPDATE QXDATA SET SORTBY = 9 WHERE DATASETID = 'CSG'", "QX0130", "CSG",
             "SORTBY", "9"),
            ("IS", "UPDATE QXREPT SET RPTTYPE = 9 WHERE REPTDEFID = 'ISCYPY'", "QX0190",
             "ISCYPY", "RPTTYPE", "9"),
            ("CONS", "UPDATE QXDATA SET ACCTFROM = '%s', ACCTTO = '%s' WHERE DATASETID = 'CSG'"
             % (last, first), "QX0130", "CSG", "ACCTTO", '"%s"' % first),
            ("IS", "UPDATE QXREPT SET CURNCODE = 'ZZZ' WHERE REPTDEFID = 'ISCYPY'", "QX0190",
             "ISCYPY", "CURNCODE", '"ZZZ"'),
        ]
        for set_id, sql, view, key, field, value in cases:
            with self.subTest(sql=sql):
                data, reports, tmp = self.copy(sql)
                # The check names the record: that line is the one of the run
                # and of the console.
                code, out = self.check(data)
                named = findings(out)
                self.assertEqual((code, len(named)), (1, 1), out)
                line = named[0]
                lead = "Company SAMINC, view %s, record %s: %s %s is refused (" % (view, key,
                                                                                 field, value)
                self.assertTrue(line.startswith(lead), line)
                report = SETS[set_id]
                code, out, err = self.runklv_words(data, tmp, ["ADMIN", "-", "SAMINC", set_id],
                                                   ADMIN_PASSWORD + "\n")
                self.assertEqual((code, err), (4, [REFUSED % report + line]), out)
                self.assert_nothing_run(data)
                code, out, err = self.klvadmin(data, "view", "SAMINC", "QX0900", "init", "put",
                                               "TYPE=0", "REPTDEFID=" + report)
                self.assertEqual((code, out, err), (1, [], [
                    "klvadmin: view QX0900: put REPTDEFID failed: %s (status 1140)" % line]))

    # --- the session date -----------------------------------------------------------------

    def test_a_session_date_no_fiscal_year_holds_blames_no_field(self):
        last = max(int(r[0]) for r in self.query("SELECT FSCYEAR FROM CSFSC"))
        date = (last + 5) * 10000 + 115
        shown = "%04d-%02d-%02d" % (date // 10000, date // 100 % 100, date % 100)
        data, reports, tmp = self.copy()
        code, out, err = self.klvadmin(data, "view", "SAMINC", "QX0900", "init", "put", "TYPE=0",
                                       "REPTDEFID=BSCYPY", "PROCESSCMD=0", "process",
                                       KLV_SESSION_DATE=str(date))
        self.assertEqual((code, err), (1, [
            "klvadmin: view QX0900: process failed: Invalid input. No fiscal year of company"
            " SAMINC holds the session date %s. (status 1024)" % shown]))
        code, out, err = self.runklv_words(data, tmp, ["ADMIN", "-", "SAMINC", "BS"],
                                           ADMIN_PASSWORD + "\n", KLV_SESSION_DATE=str(date))
        self.assertEqual((code, out, err), (1, "", [
            "Warning: no fiscal year of company SAMINC holds the session date %s"
            " (KLV_SESSION_DATE)" % shown]))

    # --- a consolidated company's home currency -------------------------------------------

    def test_a_home_currency_that_does_not_exist_is_named_once_where_it_is(self):
        currencies = {r[0].strip() for r in self.query("SELECT CURID FROM CSCCD", db="system.db")}
        self.assertNotIn("ZZZ", currencies)
        data, reports, tmp = self.copy("UPDATE CSCOM SET HOMECUR = 'ZZZ'", db="SAMLTD.db")
        line = record_line("SAMLTD", "CS0001", "SAMLTD", "HOMECUR", '"ZZZ"',
                           'Invalid Input. HOMECUR is "ZZZ"; the currency ZZZ does not exist'
                           " (table CSCCD).")
        # Its own check names it alone: no record that names a rate type is
        # refused for it.
        code, out = self.check(data, "SAMLTD")
        self.assertEqual((code, findings(out)), (1, [line]), out)
        self.assertIn("Integrity check: 1 Error(s) found", out)
        # SAMINC consolidates SAMLTD (column set SSC, data definition CSG):
        # its check names it too, and the consolidation stops there.
        code, out = self.check(data, "SAMINC")
        self.assertEqual((code, findings(out)), (1, [line]), out)
        self.assertIn("Integrity check: 1 Error(s) found", out)
        code, out, err = self.runklv_words(data, tmp, ["ADMIN", "-", "SAMINC", "CONS"],
                                           ADMIN_PASSWORD + "\n")
        self.assertEqual((code, err), (4, [GENERATION_FAILED % "ISSSC" + line]), out)
        self.assert_nothing_run(data)
        # The sets that read SAMINC alone still print.
        for set_id in ("BS", "IS"):
            code, out, err = self.runklv_words(data, tmp, ["ADMIN", "-", "SAMINC", set_id],
                                               ADMIN_PASSWORD + "\n")
            self.assertEqual((code, err), (0, []), out)

    def test_the_predefined_and_sample_records_pass_and_print(self):
        data, reports, tmp = self.copy()
        for org in ("SAMINC", "SAMLTD"):
            code, out = self.check(data, org)
            self.assertEqual((code, findings(out)), (0, []), out)
        for set_id, report in SETS.items():
            self.empty_reports()
            code, out, err = self.runklv_words(data, tmp, ["ADMIN", "-", "SAMINC", set_id],
                                               ADMIN_PASSWORD + "\n")
            self.assertEqual((code, err), (0, []), out)
            self.assertEqual(len(os.listdir(self.reports)), 1, report)

    # --- a layout's font size ------------------------------------------------------------

    def test_a_font_size_out_of_its_range_is_said_to_be(self):
        data, reports, tmp = self.copy()
        os.makedirs(os.path.join(data, "layouts"))
        code, out, err = self.klvadmin(data, "view", "SAMINC", "QX0190", "put",
                                       "REPTDEFID=BSCYPY", "read", "put", "SWRPTFILE=1",
                                       "RPTFILE=big", "update")
        self.assertEqual((code, err), (0, []))
        # (the line, what runklv and klvadmin print say after the line)
        cases = [
            ("font.size = 0", "is refused: font.size 0 is out of its range, 4 to 72 points"),
            ("font.size = 73", "is refused: font.size 73 is out of its range, 4 to 72 points"),
            ("font.size = big", "is refused: font.size takes a whole number of points from 4"
             " to 72"),
            ("font.colour = red", "is not a setting a user layout may hold"),
        ]
        for text, says in cases:
            with self.subTest(text):
                with open(os.path.join(data, "layouts", "big.rpt"), "w") as f:
                    f.write("# larger print\n%s\n" % text)
                line = 'report layout big.rpt line 2: "%s" %s' % (text, says)
                code, out, err = self.runklv_words(data, tmp, ["ADMIN", "-", "SAMINC", "BS"],
                                                   ADMIN_PASSWORD + "\n")
                self.assertEqual((code, out, err), (4, "", ["Warning: Report BSCYPY: " + line]))
                self.assert_nothing_run(data)
        # A size in its range prints.
        with open(os.path.join(data, "layouts", "big.rpt"), "w") as f:
            f.write("font.size = 12\n")
        code, out, err = self.runklv_words(data, tmp, ["ADMIN", "-", "SAMINC", "BS"],
                                           ADMIN_PASSWORD + "\n")
        self.assertEqual((code, err), (0, []), out)

    # --- klvadmin secret ---------------------------------------------------------------

    def test_the_secret_help_says_what_name_is_and_which_secret_is_read(self):
        data, reports, tmp = self.copy()
        code, out, err = self.klvadmin(data, "secret", "--help")
        text = " ".join(" ".join(out).split())
        self.assertEqual((code, err), (0, []))
        for words in ("NAME is a name of your choosing, 1 to 16 of A-Z, 0-9 and _",
                      "KLV itself reads no secret of this store",
                      "the field EMAILPSWD"):
            self.assertIn(words, text)
        # The command it gives for the secret KLV reads stores it sealed in
        # the options of the company named.
        command = re.search(r"\(view ORGID (QX0001 [^)]*)\)", text).group(1).split()
        code, out, err = self.klvadmin(data, "view", "SAMINC", *command,
                                       KLV_SECRET_VALUE="smtp-s3cret")
        self.assertEqual((code, err), (0, []))
        sealed = self.query("SELECT EMAILPSWD FROM QXOPT", data)[0][0]
        self.assertTrue(sealed.strip())
        self.assertNotIn("smtp-s3cret", sealed)
        # A secret of one's own proves the key.
        code, out, err = self.klvadmin(data, "secret", "set", "KEYPROOF",
                                       KLV_SECRET_VALUE="anything")
        self.assertEqual((code, err), (0, []))
        code, out, err = self.klvadmin(data, "secret", "check", "KEYPROOF")
        self.assertEqual((code, out), (0, ["secret KEYPROOF opens with this installation's key"]))
        code, out, err = self.klvadmin(data, "secret", "check", "KEYPROOF",
                                       KLV_SECRET_KEY="00" * 32)
        self.assertEqual(code, 1, out)


if __name__ == "__main__":
    installation.main(globals(), "RUNKLV", "KLVADMIN")
