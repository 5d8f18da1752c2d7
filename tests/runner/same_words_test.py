#!/usr/bin/python3
"""A value the system refuses when typed is refused by runklv and named by
`klvadmin check` in the same words, one rule serving all three. Each case is
typed at the console (exit 1 and its one line), and stored with sqlite3 into
a copy of a scratch installation (the sample, SAMINC and SAMLTD activated,
SMTP settings, a recipient, a recipient group, a company group and three
report sets), one kind at a time, with the session date 2025-12-31: runklv
stops in the record's line with nothing delivered, and the check names the
same line once, its total last.

- E-mail settings (a recipient's address, the options' server, port, user
  and sender, a message's subject) are held to the rules runklv mails by.
- Every SMTP port, 1 to 65535, is held: typed and stored it passes the
  check, and runklv mails through a server on a port above 32767.
- A stored value a line echoes shows its control characters as \\xHH: the
  line stays one line, in the run, the check and the console.
- A folder set's blank folder is refused in the words of the set's view,
  whatever they are, with every other fault of the set's record.
- A code the mask of a set's or a recipient group's line refuses is named
  in the check's line.
- A company profile holding a value that does not fit its field is named
  once as a record that cannot be read, not as a missing profile, and no
  record that looks it up is refused for it.

  same_words_test.py RUNKLV KLVADMIN
"""
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402
import smtp_server  # noqa: E402

RUNKLV = KLVADMIN = None
ADMIN_PASSWORD = "adm1n-pa55"

# The check's groups, in order, and the master records after them.
STEPS = installation.CHECK_STEPS
MASTERS = installation.CHECK_MASTERS
GROUP_OF = {"QX0001": "Options", "QX0020": "Report Groups", "QX0021": "Report Groups",
            "QX0030": "E-mail Messages", "QX0035": "E-mail Recipients",
            "QX0041": "Recipient Groups", "QX0111": "Row Sets", "CS0001": MASTERS}

LINE = "Company SAMINC, view %s, record %s: %s %s is refused (%s)"
TYPED = "klvadmin: view %s: %s failed: %s (status %d)\n"
UNFIT = "the value does not fit its field in table %s"
BREAK = "holds a line break"
CHARACTER = "holds a blank, a control or a non-ASCII character"

# The console's operations that read the record a case types into.
OPTIONS = ("QX0001", "init", "read")
CFO = ("QX0035", "put", "RECPID=CFO", "read")
DEFAULT = ("QX0030", "put", "MSGID=DEFAULT", "read")

# E-mail settings stored where their rules refuse them: (what, SQL on
# SAMINC.db, the sets runklv stops, view, key, field, the value as the line
# shows it, the console's operations that read the record, the value typed,
# the view's words).
MAIL_CASES = [
    ("a recipient's address holding a line break",
     "UPDATE QXRECP SET ADDRESS = 'cfo@sam' || char(10) || 'inc.example' WHERE RECPID = 'CFO'",
     ("MAIL", "BOARDSET"), "QX0035", "CFO", "ADDRESS", '"cfo@sam\\x0Ainc.example"', CFO,
     "cfo@sam\ninc.example",
     'Invalid input. E-mail address "cfo@sam\\x0Ainc.example" %s.' % BREAK),
    ("a recipient's second address holding a blank",
     "UPDATE QXRECP SET ADDRESS = 'cfo@saminc.example; ceo at saminc' WHERE RECPID = 'CFO'",
     ("MAIL",), "QX0035", "CFO", "ADDRESS", '"cfo@saminc.example; ceo at saminc"', CFO,
     "cfo@saminc.example; ceo at saminc",
     'Invalid input. E-mail address "ceo at saminc" %s.' % CHARACTER),
    ("the sender address with a character no address holds",
     "UPDATE QXOPT SET EMAILADDR = 'Reports <reports@saminc.example>'", ("MAIL",), "QX0001",
     "QX01", "EMAILADDR", '"Reports <reports@saminc.example>"', OPTIONS,
     "Reports <reports@saminc.example>",
     'Invalid input. E-mail address "Reports <reports@saminc.example>" %s.' % CHARACTER),
    ("an SMTP server holding a path", "UPDATE QXOPT SET EMAILHOST = 'smtp.example/x'",
     ("MAIL",), "QX0001", "QX01", "EMAILHOST", '"smtp.example/x"', OPTIONS, "smtp.example/x",
     'Invalid input. SMTP server "smtp.example/x" is no host name.'),
    ("an SMTP port below 0", "UPDATE QXOPT SET EMAILPORT = -25", ("MAIL",), "QX0001", "QX01",
     "EMAILPORT", "-25", OPTIONS, "-25", "Invalid input. SMTP port -25 is no port (1 to 65535)."),
    ("an SMTP port above 65535", "UPDATE QXOPT SET EMAILPORT = 65536", ("MAIL",), "QX0001",
     "QX01", "EMAILPORT", "65536", OPTIONS, "65536",
     "Invalid input. SMTP port 65536 is no port (1 to 65535)."),
    ("the largest 32-bit number as SMTP port", "UPDATE QXOPT SET EMAILPORT = 2147483647",
     ("MAIL",), "QX0001", "QX01", "EMAILPORT", "2147483647", OPTIONS, "2147483647",
     "Invalid input. SMTP port 2147483647 is no port (1 to 65535)."),
    ("an SMTP user name ending a command",
     "UPDATE QXOPT SET EMAILUSER = 'reports' || char(13) || char(10) || 'QUIT', EMAILSSL = 1",
     ("MAIL",),
     "QX0001", "QX01", "EMAILUSER", '"reports\\x0D\\x0AQUIT"', OPTIONS, "reports\r\nQUIT",
     "Invalid input. The SMTP user name %s." % BREAK),
    ("a subject holding a header of its own",
     "UPDATE QXMSG SET SUBJECT = 'Statements' || char(10) || 'Bcc: x@evil.example'"
     " WHERE MSGID = 'DEFAULT'", ("MAIL", "BOARDSET"), "QX0030", "DEFAULT", "SUBJECT",
     '"Statements\\x0ABcc: x@evil.example"', DEFAULT, "Statements\nBcc: x@evil.example",
     "Invalid input. The e-mail subject %s." % BREAK),
]

# Codes their masks refuse, stored in a set's or a recipient group's line or
# in a set's own field: (what, SQL on SAMINC.db, set, view, key (a query on
# the pristine installation, or the key), field, the value as the line shows
# it, the console's operations that type it, the operation refused, the
# view's words). Those with a control character are shown escaped.
MASK = 'the value of field "%s" does not fit its format.'
MEMBER_SEQ = "SELECT 'BOARD ' || SEQNO FROM QXRECD WHERE GROUPID = 'BOARD'"
LINE_SEQ = "SELECT 'BS ' || SEQNO FROM QXRPGD WHERE GROUPID = 'BS'"
CODE_CASES = [
    ("a recipient group member holding a blank",
     "UPDATE QXRECD SET RECPID = 'R X' WHERE GROUPID = 'BOARD'", "BOARDSET", "QX0041",
     MEMBER_SEQ, "RECPID", '"R X"',
     ("QX0040", "put", "GROUPID=BOARD", "read", "detail", "new", "detail", "put", "RECPID=R X"),
     "detail put RECPID", "E-mail Recipient Group Member: " + MASK % "Recipient ID"),
    ("a report set line holding a blank",
     "UPDATE QXRPGD SET REPTDEFID = 'BS CYPY' WHERE GROUPID = 'BS'", "BS", "QX0021", LINE_SEQ,
     "REPTDEFID", '"BS CYPY"',
     ("QX0020", "put", "GROUPID=BS", "read", "detail", "new", "detail", "put",
      "REPTDEFID=BS CYPY"),
     "detail put REPTDEFID", "Report Group Specification: " + MASK % "Report Specification"),
]
ESCAPED_CASES = [
    ("a report set line holding a line feed",
     "UPDATE QXRPGD SET REPTDEFID = 'BS' || char(10) || 'CYPY' WHERE GROUPID = 'BS'", "BS",
     "QX0021", LINE_SEQ, "REPTDEFID", '"BS\\x0ACYPY"',
     ("QX0020", "put", "GROUPID=BS", "read", "detail", "new", "detail", "put",
      "REPTDEFID=BS\nCYPY"),
     "detail put REPTDEFID", "Report Group Specification: " + MASK % "Report Specification"),
    ("a set's recipient holding a C1 control",
     "UPDATE QXRPGH SET RECIPIENT = 'C' || char(133) || 'FO' WHERE GROUPID = 'MAIL'", "MAIL",
     "QX0020", "MAIL", "RECIPIENT", '"C\\xC2\\x85FO"',
     ("QX0020", "put", "GROUPID=MAIL", "read", "put", "RECIPIENT=C\u0085FO"),
     "put RECIPIENT", "Report Group: " + MASK % "Recipient ID"),
    ("a set's recipient holding a tab",
     "UPDATE QXRPGH SET RECIPIENT = 'C' || char(9) || 'FO' WHERE GROUPID = 'MAIL'", "MAIL",
     "QX0020", "MAIL", "RECIPIENT", '"C\\x09FO"',
     ("QX0020", "put", "GROUPID=MAIL", "read", "put", "RECIPIENT=C\tFO"),
     "put RECIPIENT", "Report Group: " + MASK % "Recipient ID"),
]

# Values of the company profile that do not fit their fields: (what, SET
# clause on CSCOM, field, the value as the line shows it, the value typed,
# the console's words for it).
PROFILE_CASES = [
    ("a number too large", "PERDFSC = 99999999999", "PERDFSC", "99999999999", "99999999999",
     "'99999999999' is too large for field PERDFSC of view CS0001.", 2005),
    ("no number", "MULTICURSW = 'abc'", "MULTICURSW", '"abc"', "abc",
     "'abc' is no valid value for field MULTICURSW of view CS0001.", 2007),
    ("a name too long, with a line feed", "CONAME = 'Sample' || char(10) || hex(zeroblob(40))",
     "CONAME", '"Sample\\x0A%s"' % ("00" * 40), "Sample\n" + "00" * 40,
     "'Sample\\x0A%s...' is too long for field CONAME of view CS0001, which takes at most 60"
     " characters." % ("0" * 33), 2005),
]


class SameWords(installation.Copies, installation.Scratch, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pristine_with_mail("klv-same-words-test-", KLVADMIN, RUNKLV, ADMIN_PASSWORD,
                               {"BS": "BSCYPY"}, smtp=True, KLV_SESSION_DATE="20251231")

    # --- a case's installation and its programs ---------------------------------------

    def copy(self, *sql):
        """A fresh copy of the pristine installation with each statement of
        `sql` run on SAMINC.db (each changes one row): its data folder and
        its TMPDIR; the report folder emptied."""
        return self.fresh_copy(*sql)

    def setup_records(self, data):
        """Every record of the setup tables the cases type into."""
        return self.tables(data, "QXOPT", "QXRECP", "QXMSG", "QXRPGH", "QXRPGD", "QXRECD",
                           "CSCOM")

    def typed(self, data, view, *ops, env=None):
        """The console's `ops` on view `view` of SAMINC: its exit and stderr."""
        run = subprocess.run([KLVADMIN, "--data", data, "view", "SAMINC", view, *ops],
                             env=env or self.env, capture_output=True, text=True, timeout=600)
        return run.returncode, run.stderr

    def runklv(self, data, tmp, set_id, env=None, stdout=""):
        """runklv's set `set_id`: its exit and stderr; `stdout` on stdout,
        nothing delivered and no private folder left."""
        run = self.run_set(data, tmp, set_id, env=env)
        self.assertEqual(run.stdout, stdout)
        self.assertEqual(os.listdir(self.reports), [], "a set that stops delivers nothing")
        self.assertEqual(installation.output_rows(data), 0)
        return run.returncode, run.stderr

    def check(self, data, env=None):
        """klvadmin check SAMINC: its exit, its lines and what each group
        holds (installation.check_groups). Nothing on stderr."""
        run = self.run_klvadmin(data, "check", "SAMINC", env=env)
        self.assertEqual(run.stderr, "")
        out = run.stdout.splitlines()
        return run.returncode, out, installation.check_groups(out)

    def assert_check_names(self, data, line, group, env=None):
        """The check names `line` once, in `group`, runs to its end and
        finds nothing else: exit 1, the total last."""
        code, out, groups = self.check(data, env)
        self.assertEqual(code, 1, out)
        self.assertEqual([g for g in STEPS if g not in groups], [], out)
        self.assertEqual([l for l in out if l == line], [line], out)
        for g, (held, count) in groups.items():
            errors = [l for l in held if l.startswith("Company ")]
            self.assertEqual((errors, count), ([line], 1) if g == group else ([], 0), (g, out))
        self.assertEqual(out[-1], "Integrity check: 1 Error(s) found", out)

    def assert_one_line(self, line):
        """`line` is one line of text: no control character in it."""
        self.assertEqual([c for c in line if ord(c) < 0x20 or 0x7F <= ord(c) <= 0x9F], [], line)

    def assert_same_words(self, sql, sets, view, key, field, shown, words, typed, op, status):
        """Typed, `typed` (the console's operations on `view`) is refused
        in `words` and nothing is written; stored with `sql`, each of `sets`
        stops in the record's line, which the check names."""
        pristine, _ = self.copy()
        before = self.setup_records(pristine)
        self.assertEqual(self.typed(pristine, *typed), (1, TYPED % (typed[0], op, words, status)))
        self.assertEqual(self.setup_records(pristine), before)
        line = LINE % (view, key, field, shown, words)
        self.assert_one_line(line)
        data, tmp = self.copy(sql)
        for set_id in sets:
            self.assertEqual(self.runklv(data, tmp, set_id), (1, "Warning: %s\n" % line), set_id)
        self.assert_check_names(data, line, GROUP_OF[view])

    # --- the cases ----------------------------------------------------------------------

    def test_the_sample_passes_the_check(self):
        data, _ = self.copy()
        code, out, groups = self.check(data)
        self.assertEqual((code, out[-1]), (0, "Integrity check: 0 Error(s) found"), out)
        self.assertEqual(sorted(groups), sorted(STEPS), out)

    def test_mail_settings_are_held_to_the_rules_runklv_mails_by(self):
        for what, sql, sets, view, key, field, shown, reads, value, words in MAIL_CASES:
            with self.subTest(what):
                self.assert_same_words(sql, sets, view, key, field, shown, words,
                                       reads + ("put", field + "=" + value, "update"),
                                       "put " + field, 1140)
        # A recipient's addresses, separated by ';', are taken typed.
        pristine, _ = self.copy()
        self.assertEqual(self.typed(pristine, *CFO, "put",
                                    "ADDRESS=cfo@saminc.example; ceo@saminc.example", "update"),
                         (0, ""))

    def test_every_port_is_held(self):
        for port in (1, 25, 465, 587, 32767, 32768, 40000, 65535):
            with self.subTest(port):
                # Typed, it is stored as typed and read back.
                data, _ = self.copy()
                self.assertEqual(self.typed(data, *OPTIONS, "put", "EMAILPORT=%d" % port,
                                            "update"), (0, ""))
                self.assertEqual(self.options_port(data), port)
                self.assertEqual(self.console_port(data), port)
                self.assert_check_passes(data)
                # Stored behind the view's back, it reads and passes alike.
                data, _ = self.copy("UPDATE QXOPT SET EMAILPORT = %d" % port)
                self.assertEqual(self.console_port(data), port)
                self.assert_check_passes(data)
        # runklv mails the set through a server on a port above 32767.
        cert, key = smtp_server.make_cert(self.dir, "port")
        # Above 32767, which 16 bits would not hold.
        port = smtp_server.free_port_between(32768, 65536)
        controller, port, sink = smtp_server.start("plain", cert, key, port=port)
        self.addCleanup(controller.stop)
        data, tmp = self.copy()
        self.assertEqual(self.typed(data, *OPTIONS, "put", "EMAILHOST=127.0.0.1",
                                    "EMAILPORT=%d" % port, "EMAILSSL=0", "update"), (0, ""))
        run = self.run_set(data, tmp, "MAIL")
        self.assertEqual((run.returncode, run.stderr), (0, ""), run.stdout)
        self.assertEqual([m["rcpt_tos"] for m in sink.messages], [["cfo@saminc.example"]])

    def options_port(self, data):
        return self.query("SELECT EMAILPORT FROM QXOPT", data)[0][0]

    def console_port(self, data):
        run = self.run_klvadmin(data, "view", "SAMINC", *OPTIONS, "get", "EMAILPORT")
        self.assertEqual((run.returncode, run.stderr), (0, ""))
        self.assertTrue(run.stdout.startswith("EMAILPORT="), run.stdout)
        return int(run.stdout.strip().split("=", 1)[1])

    def assert_check_passes(self, data):
        code, out, _ = self.check(data)
        self.assertEqual((code, out[-1]), (0, "Integrity check: 0 Error(s) found"), out)

    def test_codes_their_masks_refuse_are_named_in_the_check_line(self):
        for what, sql, set_id, view, key, field, shown, typed, op, words in CODE_CASES:
            with self.subTest(what):
                if key.startswith("SELECT"):
                    key = self.value(key)
                self.assert_same_words(sql, (set_id,), view, key, field, shown, words, typed, op,
                                       1140)

    def test_a_stored_value_a_line_echoes_shows_its_controls_escaped(self):
        for what, sql, set_id, view, key, field, shown, typed, op, words in ESCAPED_CASES:
            with self.subTest(what):
                if key.startswith("SELECT"):
                    key = self.value(key)
                self.assert_same_words(sql, (set_id,), view, key, field, shown, words, typed, op,
                                       1140)
        # A value that does not fit its field, met by a report: runklv, a
        # generation at the console and the check give one line.
        data, tmp = self.copy("UPDATE QXROWD SET OPTFIELD1 = 'AB' || char(10) || 'CDEFGHIJKLMN'"
                              " WHERE ROWSETID = 'BS' AND SEQNO = 1000")
        line = LINE % ("QX0111", "BS 1000", "OPTFIELD1", '"AB\\x0ACDEFGHIJKLMN"',
                       UNFIT % "QXROWD")
        self.assert_one_line(line)
        month = "SAMINC: fiscal year 2025, period 12, as at 2025-12-31\n"
        self.assertEqual(self.runklv(data, tmp, "BS", stdout=month + "report 1 of 1: BSCYPY ..."
                                                               " failed\n"),
                         (4, "Warning: Report BSCYPY: generation failed: %s\n" % line))
        self.assertEqual(self.typed(data, "QX0900", "init", "put", "TYPE=0", "REPTDEFID=BSCYPY",
                                    "PROCESSCMD=0", "process"),
                         (1, TYPED % ("QX0900", "process", line, 2005)))
        self.assert_check_names(data, line, "Row Sets")

    def test_a_blank_folder_is_refused_in_the_set_views_words(self):
        # (what, SQL, the field named, the view's words)
        blank = "Invalid input. Destination Folder cannot be blank."
        cases = [
            ("the folder alone", ["UPDATE QXRPGH SET PRINTDIR = '' WHERE GROUPID = 'BS'"],
             "PRINTDIR", blank),
            # The set's record is refused whole: both of its faults.
            ("a merged set's blank file name too",
             ["UPDATE QXRPGH SET PRINTDIR = '', FILENAME = '', SWSINGLE = 1"
              " WHERE GROUPID = 'BS'"],
             "FILENAME", "Invalid input. File Name cannot be blank. " + blank),
        ]
        for what, sql, field, words in cases:
            with self.subTest(what):
                pristine, _ = self.copy()
                self.assertEqual(self.typed(pristine, "QX0020", "put", "GROUPID=BS", "read",
                                            "put", "PRINTDIR=", "FILENAME=",
                                            "SWSINGLE=%d" % (field == "FILENAME"), "update"),
                                 (1, TYPED % ("QX0020", "update", words, 1024)))
                line = LINE % ("QX0020", "BS", field, '""', words)
                data, tmp = self.copy(*sql)
                self.assertEqual(self.runklv(data, tmp, "BS"), (1, "Warning: %s\n" % line))
                self.assert_check_names(data, line, "Report Groups")
        # The words are the view's, whatever its texts say: runklv holds no
        # copy of them.
        texts = os.path.join(self.dir, "texts")
        shutil.rmtree(texts, ignore_errors=True)
        shutil.copytree(os.environ["KLV_RESOURCES"], texts)
        qx = os.path.join(texts, "qx.txt")
        with open(qx, encoding="utf-8") as f:
            lines = f.read().splitlines(keepends=True)
        own = "Invalid input. A folder set needs a Destination Folder."
        changed = [l if not l.startswith("1394 =") else "1394 = %s\n" % own for l in lines]
        self.assertNotEqual(changed, lines)
        with open(qx, "w", encoding="utf-8") as f:
            f.writelines(changed)
        env = dict(self.env, KLV_RESOURCES=texts)
        line = LINE % ("QX0020", "BS", "PRINTDIR", '""', own)
        data, tmp = self.copy("UPDATE QXRPGH SET PRINTDIR = '' WHERE GROUPID = 'BS'")
        self.assertEqual(self.runklv(data, tmp, "BS", env), (1, "Warning: %s\n" % line))
        self.assert_check_names(data, line, "Report Groups", env)

    def test_a_profile_value_that_does_not_fit_is_named_once(self):
        for what, change, field, shown, value, typed_words, status in PROFILE_CASES:
            with self.subTest(what):
                pristine, _ = self.copy()
                self.assertEqual(self.typed(pristine, "CS0001", "put", "ORGID=SAMINC", "read",
                                            "put", field + "=" + value, "update"),
                                 (1, TYPED % ("CS0001", "put " + field, typed_words, status)))
                line = LINE % ("CS0001", "SAMINC", field, shown, UNFIT % "CSCOM")
                self.assert_one_line(line)
                data, tmp = self.copy("UPDATE CSCOM SET " + change)
                # runklv names it as it names the other master records it
                # cannot read before the first report.
                self.assertEqual(
                    self.runklv(data, tmp, "BS"),
                    (1, "Warning: Company SAMINC cannot print a statement yet: view CS0001 (the"
                        " company profile), record SAMINC: %s %s is refused (%s) (see \"Your own"
                        " ledger\" in the README)\n" % (field, shown, UNFIT % "CSCOM")))
                self.assert_check_names(data, line, MASTERS)


if __name__ == "__main__":
    installation.main(globals(), "RUNKLV", "KLVADMIN")
