#!/usr/bin/python3
"""What the administrator's commands must not lose or pass over, run as a
user runs them on copies of one scratch installation (the sample
companies, SAMINC and SAMLTD activated, a report set BS printing BSCYPY
into a folder):

- A secret read from nowhere: without KLV_SECRET_VALUE and without a
  terminal (a pipe, /dev/null), or typed empty at a terminal, the console's
  putsecret and `klvadmin secret set` are refused in one line naming
  KLV_SECRET_VALUE, and nothing is written; an empty KLV_SECRET_VALUE
  clears the secret.
- The remedy for a company activated before its records: activating it
  again once they are there fills in the specifications' currency and
  rate type from the profile and keeps the report sets made meanwhile.
- A company whose tables an earlier release made: runklv names the
  remedy, and activating it again upgrades them, the records kept.
- `klvadmin deactivate` counts what it would drop that activation did not
  write and refuses in one line naming it, unless given --yes.
- A user layout's own paper (WIDTHxHEIGHT) is refused for a specification
  whose PAGESIZE is not 5, by print and runklv alike.
- runklv says what is wrong with a stored page of PAGESIZE 5 and 0 width,
  and with a blank PRINTDIR, in the words of the views and the check.
- The installation keeps a user who holds the administrator's rights: the
  last one can neither be deleted through the console's user view nor lose
  the rights through `klvadmin user admin --revoke`, each refused in one
  line saying why; an administrator who is not the last may go.

  admin_faults_test.py RUNKLV KLVADMIN OWN_LEDGER_SCRIPTS
"""
import glob
import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import termios
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402

RUNKLV = KLVADMIN = SCRIPTS = None
PASSWORD = "adm1n-fau1ts"
DATE = "20251231"
BASE = None  # the folder of the shared installation (setUpModule)


def setUpModule():
    global BASE
    BASE = tempfile.mkdtemp(prefix="klv-admin-faults-test-")
    env = installation.environment(PASSWORD, os.path.join(BASE, "data"), KLV_SESSION_DATE=DATE)
    env.pop("KLV_SECRET_VALUE", None)
    data = env["KLV_DATA"]
    for step in (["init"], ["sample"], ["activate", "SAMINC"], ["activate", "SAMLTD"],
                 ["view", "SAMINC", "QX0020", "init", "put", "GROUPID=BS", "DESC=Balance sheet",
                  "DELMETHOD=3", "FORMAT=0", "SWSINGLE=0", "PRINTDIR=" + BASE + "/reports",
                  "detail", "new", "detail", "put", "REPTDEFID=BSCYPY", "detail", "insert",
                  "insert"]):
        subprocess.run([KLVADMIN, "--data", data] + step, env=env, check=True,
                       stdout=subprocess.DEVNULL)


def tearDownModule():
    shutil.rmtree(BASE, ignore_errors=True)


def sql(data, query, org="SAMINC", args=()):
    """The rows `query` answers in company `org`'s file (or system.db)."""
    name = org if org.endswith(".db") else org + ".db"
    return installation.rows(os.path.join(data, name), query, *args)


class Copy(unittest.TestCase):
    """Each test works on a fresh copy of the shared installation."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(dir=BASE)
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.data = os.path.join(self.dir, "data")
        shutil.copytree(os.path.join(BASE, "data"), self.data)
        self.reports = os.path.join(self.dir, "reports")
        os.makedirs(self.reports)
        self.tmp = os.path.join(self.dir, "tmp")
        os.makedirs(self.tmp)
        sql(self.data, "UPDATE QXRPGH SET PRINTDIR = ? WHERE GROUPID = 'BS'",
            args=(self.reports,))
        self.env = installation.environment(PASSWORD, self.data, KLV_SESSION_DATE=DATE,
                                            TMPDIR=self.tmp)
        self.env.pop("KLV_SECRET_VALUE", None)

    def klvadmin(self, *args, stdin=subprocess.DEVNULL, env=None):
        return subprocess.run([KLVADMIN, "--data", self.data] + list(args), stdin=stdin,
                              env=env or self.env, capture_output=True, text=True, timeout=600)

    def ok(self, *args, **kw):
        r = self.klvadmin(*args, **kw)
        self.assertEqual(r.returncode, 0, "klvadmin %s: %s%s" % (args, r.stdout, r.stderr))
        return r.stdout

    def runklv(self, set_id, org="SAMINC"):
        r = subprocess.run([RUNKLV, "ADMIN", "-", org, set_id], env=self.env,
                           input=PASSWORD + "\n", capture_output=True, text=True, timeout=600)
        self.assertEqual(os.listdir(self.tmp), [], "a private folder was left")
        return r.returncode, r.stderr.splitlines()


NO_VALUE = ("no value for the secret EMAILPSWD: KLV_SECRET_VALUE is not set and standard input"
            " is no terminal to type the value at; set KLV_SECRET_VALUE to the value (set but"
            " empty, it clears the secret)")
TYPED_EMPTY = ("no value for the secret EMAILPSWD: the value typed is empty; to clear the"
               " secret, set KLV_SECRET_VALUE empty")


class SecretFromNowhere(Copy):
    # The console line that sets the host and the password: a refused
    # password leaves the host unset too (nothing runs).
    PUT = ["view", "SAMINC", "QX0001", "init", "read", "put", "EMAILHOST=changed.example.com",
           "update", "putsecret", "EMAILPSWD", "update"]

    def setUp(self):
        super().setUp()
        self.ok("view", "SAMINC", "QX0001", "init", "read", "putsecret", "EMAILPSWD", "update",
                env=dict(self.env, KLV_SECRET_VALUE="first-s3cret"))
        self.before = self.stored()
        self.assertNotEqual(self.before[1], "")

    def stored(self):
        """EMAILHOST and the sealed EMAILPSWD as the company file holds them."""
        return sql(self.data, "SELECT EMAILHOST, EMAILPSWD FROM QXOPT")[0]

    def shown(self):
        return self.ok("view", "SAMINC", "QX0001", "init", "read", "get", "EMAILPSWD")

    def on_terminal(self, args, typed):
        """klvadmin ARGS with a terminal as standard input: `typed` and a
        line end are typed once the prompt shows. (exit, stdout, stderr)."""
        master, slave = pty.openpty()
        p = subprocess.Popen([KLVADMIN, "--data", self.data] + args, stdin=slave,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.env)
        os.close(slave)
        try:
            prompt = b""
            while not prompt.endswith(b"value: "):
                ready, _, _ = select.select([p.stderr.fileno()], [], [], 60)
                self.assertTrue(ready, "no prompt: %r" % prompt)
                byte = os.read(p.stderr.fileno(), 1)
                self.assertTrue(byte, "no prompt: %r" % prompt)
                prompt += byte
            # The prompt comes before the echo is turned off, which also
            # drops what was typed so far: type once it is off.
            for _ in range(6000):
                if not termios.tcgetattr(master)[3] & termios.ECHO:
                    break
                time.sleep(0.01)
            os.write(master, typed.encode() + b"\n")
            out, err = p.communicate(timeout=60)
        finally:
            os.close(master)
            if p.poll() is None:
                p.kill()
                p.wait()
            p.stdout.close()
            p.stderr.close()
        return p.returncode, out.decode(), (prompt + err).decode()

    def test_no_value_is_refused_and_nothing_written(self):
        line = "klvadmin: view QX0001: putsecret EMAILPSWD failed: %s; nothing was run (status 1000)"
        for what, stdin, text in (("/dev/null", subprocess.DEVNULL, None),
                                  ("an empty line piped", None, "\n"),
                                  ("a value piped", None, "piped-s3cret\n")):
            with self.subTest(what):
                r = subprocess.run([KLVADMIN, "--data", self.data] + self.PUT, env=self.env,
                                   stdin=stdin, input=text, capture_output=True, text=True,
                                   timeout=600)
                self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
                self.assertEqual(r.stdout, "")
                self.assertEqual(r.stderr.splitlines(), [line % NO_VALUE])
                self.assertEqual(self.stored(), self.before)
        self.assertEqual(self.shown(), "EMAILPSWD=(secret)\n")

    def test_an_empty_value_typed_is_refused(self):
        code, out, err = self.on_terminal(self.PUT, "")
        self.assertEqual(code, 1, out + err)
        self.assertEqual(err.splitlines()[-1], "klvadmin: view QX0001: putsecret EMAILPSWD failed:"
                         " %s; nothing was run (status 1000)" % TYPED_EMPTY)
        self.assertEqual(self.stored(), self.before)
        code, out, err = self.on_terminal(self.PUT, "typed-s3cret")
        self.assertEqual(code, 0, out + err)
        host, sealed = self.stored()
        self.assertEqual(host, "changed.example.com")
        self.assertNotIn(sealed, ("", self.before[1]))

    def test_an_empty_setting_clears_the_secret(self):
        self.ok("view", "SAMINC", "QX0001", "init", "read", "putsecret", "EMAILPSWD", "update",
                env=dict(self.env, KLV_SECRET_VALUE=""))
        self.assertEqual(self.shown(), "EMAILPSWD=\n")

    def test_secret_set_takes_the_same_rule(self):
        # Not the user's password either: KLV_PASSWORD is no secret's value.
        env = dict(self.env, KLV_PASSWORD="a-user-pa55")
        r = self.klvadmin("secret", "set", "EMAILPSWD", env=env)
        self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
        self.assertEqual(r.stderr.splitlines(),
                         ["klvadmin: secret: %s; nothing was stored" % NO_VALUE])
        r = self.klvadmin("secret", "check", "EMAILPSWD")
        self.assertEqual((r.returncode, r.stderr),
                         (1, "klvadmin: secret: secret EMAILPSWD does not exist\n"))
        code, out, err = self.on_terminal(["secret", "set", "EMAILPSWD"], "")
        self.assertEqual(code, 1, out + err)
        self.assertEqual(err.splitlines()[-1],
                         "klvadmin: secret: %s; nothing was stored" % TYPED_EMPTY)
        self.ok("secret", "set", "EMAILPSWD", env=dict(self.env, KLV_SECRET_VALUE=""))
        self.ok("secret", "check", "EMAILPSWD")


class ActivationRemedy(Copy):
    ORG = "MYCO"

    def test_activating_again_fills_in_the_currency_and_keeps_what_was_made(self):
        self.ok("company", "create", self.ORG, "--name", "My Company Ltd.", "--currency", "USD")
        r = self.klvadmin("activate", self.ORG)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertEqual(r.stderr.splitlines(), [
            "klvadmin: activate: warning: company MYCO has no company profile (view CS0001), so"
            " its predefined report specifications have no currency or rate type; put the"
            " company's records, then run klvadmin activate MYCO again, which fills them in"
            " (README: \"Your own ledger\")"])
        specs = sql(self.data, "SELECT REPTDEFID FROM QXREPT WHERE CURNCODE = '' AND"
                    " RATETYPE = ''", self.ORG)
        self.assertEqual(len(specs), 15)
        # What the user makes before the records are there.
        self.ok("view", self.ORG, "QX0020", "init", "put", "GROUPID=MONTHEND", "DESC=Month end",
                "DELMETHOD=3", "FORMAT=0", "SWSINGLE=0", "PRINTDIR=" + self.reports, "detail",
                "new", "detail", "put", "REPTDEFID=BSCYPY", "detail", "insert", "insert")
        for script in sorted(glob.glob(os.path.join(SCRIPTS, "[1-9]_*.klv"))):
            self.ok("view", self.ORG, os.path.basename(script).split("_")[1], "--script", script)
        r = self.klvadmin("activate", self.ORG)
        self.assertEqual((r.returncode, r.stderr), (0, ""), r.stdout)
        home, rate = sql(self.data, "SELECT HOMECUR, RATETYPE FROM CSCOM", self.ORG)[0]
        self.assertEqual(sql(self.data, "SELECT DISTINCT CURNCODE, RATETYPE FROM QXREPT",
                             self.ORG), [(home, rate)])
        self.assertEqual(sql(self.data, "SELECT GROUPID FROM QXRPGH", self.ORG), [("MONTHEND",)])
        # Every account's category is its group's, as a company activated
        # after its records has them.
        self.assertEqual(sql(self.data, "SELECT COUNT(*) FROM QXAMF X JOIN GLAMF A ON"
                             " A.ACCTID = X.ACCTID JOIN GLACGRP G ON G.ACCTGRPCOD = A.ACCTGRPCOD"
                             " WHERE X.GRPCAT != G.GRPCOD", self.ORG), [(0,)])
        r = self.klvadmin("check", self.ORG)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        code, lines = self.runklv("MONTHEND", self.ORG)
        self.assertEqual(code, 0, lines)
        self.assertEqual(os.listdir(self.reports), ["MYCO_BSCYPY_2025_12.PDF"])


class EarlierRelease(Copy):
    """SAMINC as the release before 69A level 4 left it: the options' SMTP
    port in 16 bits (a record 2 bytes shorter) and both application
    records at level 3. runklv names the remedy; activating the company
    upgrades it, the port kept, and every port is then held."""

    NARROWER = [
        "UPDATE klv_fields SET offset = offset - 2 WHERE tbl = 'QXOPT' AND offset >"
        " (SELECT offset FROM klv_fields WHERE tbl = 'QXOPT' AND name = 'EMAILPORT')",
        "UPDATE klv_fields SET size = 2, type = 7 WHERE tbl = 'QXOPT' AND name = 'EMAILPORT'",
        "UPDATE klv_tables SET reclen = reclen - 2 WHERE name = 'QXOPT'",
        "UPDATE QXOPT SET EMAILPORT = 587",
    ]

    def layout(self, org):
        return sql(self.data, "SELECT idx, name, offset, size, type FROM klv_fields WHERE"
                   " tbl = 'QXOPT' ORDER BY idx", org)

    def test_activating_again_upgrades_the_options_keeping_the_port(self):
        current = self.layout("SAMLTD")
        for statement in self.NARROWER:
            sql(self.data, statement)
        sql(self.data, "UPDATE APPREC SET LEVEL = 3 WHERE ORGID = 'SAMINC'", "system.db")
        self.assertNotEqual(self.layout("SAMINC"), current)
        code, lines = self.runklv("BS")
        self.assertEqual((code, lines), (1, [
            "Warning: KLV's tables in company SAMINC are of an earlier release: klvadmin"
            " activate SAMINC upgrades them"]))
        self.assertEqual(os.listdir(self.reports), [])
        r = self.klvadmin("activate", "--check", "SAMINC")
        self.assertEqual((r.returncode, r.stdout), (1, "company SAMINC holds version 69A level 3,"
                                                       " not 69A level 4; run klvadmin activate"
                                                       " SAMINC\n"))
        self.assertEqual(self.ok("activate", "SAMINC"),
                         "company SAMINC is activated at version 69A level 4\n")
        self.assertEqual(self.layout("SAMINC"), current)
        self.assertEqual(self.ok("view", "SAMINC", "QX0001", "init", "read", "get", "EMAILPORT"),
                         "EMAILPORT=587\n")
        self.ok("view", "SAMINC", "QX0001", "init", "read", "put", "EMAILPORT=65535", "update")
        self.assertEqual(sql(self.data, "SELECT EMAILPORT FROM QXOPT"), [(65535,)])
        self.assertEqual(self.klvadmin("check", "SAMINC").returncode, 0)
        code, lines = self.runklv("BS")
        self.assertEqual((code, os.listdir(self.reports)), (0, ["SAMINC_BSCYPY_2025_12.PDF"]),
                         lines)


REFUSED = ("klvadmin: deactivate: company SAMLTD holds records its activation did not write,"
           " which deactivation would drop: %s; nothing was dropped (klvadmin deactivate SAMLTD"
           " --yes drops them)")


class Deactivation(Copy):
    # What a user makes in SAMLTD, and how the refusal names it.
    MADE = [
        ("report set", ["QX0020", "init", "put", "GROUPID=MINE", "DESC=Mine", "DELMETHOD=0",
                        "detail", "new", "detail", "put", "REPTDEFID=BSCYPY", "detail", "insert",
                        "insert"]),
        ("report specification", ["QX0190", "put", "REPTDEFID=BSCYPY", "read", "put",
                                  "REPTDEFID=MYBS", "insert"]),
        ("row set", ["QX0110", "put", "ROWSETID=BS", "read", "put", "ROWSETID=MYBS", "insert"]),
        ("column set", ["QX0120", "put", "COLSETID=CYPYV", "read", "put", "COLSETID=MYCOLS",
                        "insert"]),
        ("data definition", ["QX0130", "init", "put", "DATASETID=MYDATA", "DESC=Mine",
                             "insert"]),
        ("company group", ["QX0010", "init", "put", "GROUPID=NORTH", "DESC=North", "detail",
                           "new", "detail", "put", "ORGID=SAMLTD", "detail", "insert", "insert"]),
        ("recipient", ["QX0035", "init", "put", "RECPID=CFO", "NAME=Chief",
                       "ADDRESS=cfo@example.com", "insert"]),
        ("recipient group", ["QX0040", "init", "put", "GROUPID=BOARD", "DESC=Board", "insert"]),
        ("e-mail message", ["QX0030", "put", "MSGID=DEFAULT", "read", "put", "MSGID=MINE",
                            "insert"]),
        ("generated run", ["QX0900", "init", "put", "REPTDEFID=BSCYPY", "PROCESSCMD=0",
                           "process"]),
    ]

    def product_tables(self):
        return sql(self.data, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND"
                   " (name LIKE 'QX%' OR name LIKE 'klv_compact_QX%') AND name != 'QXAMF'",
                   "SAMLTD")[0][0]

    def test_a_company_as_activated_goes_without_a_word(self):
        self.assertGreater(self.product_tables(), 20)
        self.assertEqual(self.ok("deactivate", "SAMLTD"), "company SAMLTD is deactivated\n")
        self.assertEqual(self.product_tables(), 0)

    def test_each_kind_a_user_makes_is_named(self):
        cases = [(what, ["view", "SAMLTD"] + ops) for what, ops in self.MADE]
        cases.append(("the options set in QX0001", ["view", "SAMLTD", "QX0001", "init", "read",
                                                    "put", "EMAILHOST=smtp.example.com",
                                                    "update"]))
        pristine = os.path.join(self.dir, "pristine")
        shutil.copytree(self.data, pristine)
        for what, args in cases:
            with self.subTest(what):
                shutil.rmtree(self.data)
                shutil.copytree(pristine, self.data)
                self.ok(*args)
                tables = self.product_tables()
                r = self.klvadmin("deactivate", "SAMLTD")
                self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
                self.assertEqual(r.stdout, "")
                phrase = what if what.startswith("the ") else "1 " + what
                self.assertEqual(r.stderr.splitlines(), [REFUSED % phrase])
                self.assertEqual(self.product_tables(), tables)

    def test_counts_and_yes(self):
        for ops in (self.MADE[0][1], self.MADE[-1][1], self.MADE[-1][1],
                    ["QX0020", "init", "put", "GROUPID=MORE", "DESC=More", "DELMETHOD=0",
                     "insert"]):
            self.ok("view", "SAMLTD", *ops)
        r = self.klvadmin("deactivate", "SAMLTD")
        self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
        self.assertEqual(r.stderr.splitlines(), [REFUSED % "2 report sets and 2 generated runs"])
        self.assertEqual(sql(self.data, "SELECT COUNT(*) FROM QXRPGH", "SAMLTD"), [(2,)])
        self.assertEqual(self.ok("deactivate", "SAMLTD", "--yes"),
                         "company SAMLTD is deactivated\n")
        self.assertEqual(self.product_tables(), 0)


class PaperKey(Copy):
    LAYOUT = "paper = 16000x20000\n"

    def setUp(self):
        super().setUp()
        os.makedirs(os.path.join(self.data, "layouts"))
        with open(os.path.join(self.data, "layouts", "PAPERBIG.rpt"), "w") as f:
            f.write(self.LAYOUT)
        self.seqno = self.ok("view", "SAMINC", "QX0900", "init", "put", "REPTDEFID=BSCYPY",
                             "PROCESSCMD=0", "process", "get", "SEQNO").split("=")[1].strip()
        self.out = os.path.join(self.dir, "f.pdf")

    def refusal(self, page_size, name):
        return ('report layout PAPERBIG.rpt line 1: "paper = 16000x20000" is refused: the paper'
                " is set by PAGESIZE of the report specification (a user layout may give only a"
                " paper of its own, WIDTHxHEIGHT, for PAGESIZE 5), and the specification has"
                " PAGESIZE %d (%s)" % (page_size, name))

    def test_refused_for_a_paper_of_the_table(self):
        # The paper a new specification takes follows the locale: whichever
        # BSCYPY has, it is named.
        page_size = sql(self.data, "SELECT PAGESIZE FROM QXREPT WHERE REPTDEFID = 'BSCYPY'")[0][0]
        name = {0: "letter", 1: "legal", 2: "A4", 3: "A3"}[page_size]
        r = self.klvadmin("print", "SAMINC", self.seqno, "--layout", "PAPERBIG", "--out", self.out)
        self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
        self.assertEqual(r.stderr.splitlines(),
                         ["klvadmin: print: " + self.refusal(page_size, name)])
        self.assertFalse(os.path.exists(self.out))
        self.ok("view", "SAMINC", "QX0190", "put", "REPTDEFID=BSCYPY", "read", "put",
                "SWRPTFILE=1", "RPTFILE=PAPERBIG", "update")
        code, lines = self.runklv("BS")
        self.assertEqual(code, 4, lines)
        self.assertEqual(lines, ["Warning: Report BSCYPY: " + self.refusal(page_size, name)])
        self.assertEqual(os.listdir(self.reports), [])

    def test_the_paper_of_a_specification_of_its_own_size(self):
        # 16000 x 20000 twips: 11.111 by 13.889 inches, 800 by 1000 points.
        self.ok("view", "SAMINC", "QX0190", "put", "REPTDEFID=BSCYPY", "read", "put",
                "PAGESIZE=5", "RPTFILE=PAPERBIG", "UDHORIZ=11.111", "UDVERT=13.889", "update")
        code, lines = self.runklv("BS")
        self.assertEqual(code, 0, lines)
        printed = os.path.join(self.reports, os.listdir(self.reports)[0])
        info = subprocess.run(["pdfinfo", printed], capture_output=True, text=True, check=True)
        self.assertIn("Page size:       800 x 1000 pts", info.stdout)


class RunnerWordings(Copy):
    def check_lines(self):
        r = self.klvadmin("check", "SAMINC")
        self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
        return [l for l in r.stdout.splitlines() if l.startswith("Company SAMINC, ")]

    def test_a_user_paper_0_wide(self):
        sql(self.data, "UPDATE QXREPT SET PAGESIZE = 5, UDHORIZ = 0, RPTFILE = 'MINE' WHERE"
                       " REPTDEFID = 'BSCYPY'")
        line = ("Company SAMINC, view QX0190, record BSCYPY: the record is refused (Invalid"
                " input. The page is too narrow: the paper (UDHORIZ) is 0 inches wide and the"
                " page prints -1.5 inches between its margins (MGNLEFT, MGNRIGHT), where it"
                " needs at least 1.291 inches (1860 twips).)")
        code, lines = self.runklv("BS")
        self.assertEqual(code, 4, lines)
        self.assertEqual(lines, ["Warning: Report BSCYPY: " + line])
        self.assertEqual(os.listdir(self.reports), [])
        self.assertEqual(self.check_lines(), [line])

    def test_a_blank_printdir(self):
        sql(self.data, "UPDATE QXRPGH SET PRINTDIR = '' WHERE GROUPID = 'BS'")
        code, lines = self.runklv("BS")
        self.assertEqual(code, 1, lines)
        self.assertEqual(lines, ["Warning: Company SAMINC, view QX0020, record BS: PRINTDIR \"\""
                                 " is refused (Invalid input. Destination Folder cannot be"
                                 " blank.)"])
        self.assertEqual(os.listdir(self.reports), [])
        self.assertFalse(os.path.exists(os.path.join(self.data, "USER")))
        # The check names the same record in the same line.
        self.assertEqual(self.check_lines(), [lines[0][len("Warning: "):]])



def last_admin(what, user):
    """The refusal of `what` because `user` is the last administrator."""
    return ("%s: %s is the last user who holds the administrator's rights; give them to another"
            " user first (klvadmin user admin USERID)" % (what, user))


class LastAdministrator(Copy):
    """ADMIN, the administrator init made; BOSS and CLERK, users without
    the administrator's rights, CLERK holding QXCOMMINQ in SAMINC."""

    BOSS = "b0ss-pa55"
    CLERK = "c1erk-pa55"

    def setUp(self):
        super().setUp()
        self.ok("user", "add", "BOSS", env=dict(self.env, KLV_PASSWORD=self.BOSS))
        self.ok("user", "add", "CLERK", env=dict(self.env, KLV_PASSWORD=self.CLERK))
        self.ok("user", "grant", "CLERK", "QXCOMMINQ", "--company", "SAMINC")

    def users(self):
        """{user: its ADMIN flag} of every user record."""
        return dict(sql(self.data, "SELECT u.USERID, a.ADMIN FROM ASUSERS u LEFT JOIN ASAUTH a"
                        " ON a.USERID = u.USERID", "system.db"))

    def signs_on(self, user=None, password=None):
        """Whether `user` (ADMIN when None) signs on to SAMINC and reads the
        options: a user without a right in the company cannot."""
        who = ["--user", user] if user else []
        env = dict(self.env, KLV_PASSWORD=password) if password else None
        r = self.klvadmin("view", "SAMINC", "QX0001", *who, "init", "read", env=env)
        return r.returncode == 0

    def console(self, *ops, user=None, password=None):
        """The user view's operations, signed on as `user` (ADMIN when None)."""
        who = ["--user", user] if user else []
        env = dict(self.env, KLV_PASSWORD=password) if password else None
        return self.klvadmin("view", "SAMINC", "AS0003", "--system", *who, *ops, env=env)

    def refusals(self, user, password=None):
        """(what, the command, its one line) of every way to remove `user`,
        the last administrator, signed on as `user`."""
        who = {"user": None if password is None else user, "password": password}
        delete = last_admin("User %s cannot be deleted" % user, user)
        return [
            ("the console's delete",
             lambda: self.console("put", "USERID=" + user, "read", "delete", **who),
             "klvadmin: view AS0003: delete failed: %s. (status 1000)" % delete),
            ("the console's delete of every user", lambda: self.console("deleteall", **who),
             "klvadmin: view AS0003: deleteall failed: %s. (status 1000)" % delete),
            ("a filter's delete",
             lambda: self.console("filterdelete", 'USERID = "%s"' % user, **who),
             "klvadmin: view AS0003: filterdelete failed: %s. (status 1000)" % delete),
            ("a revoke", lambda: self.klvadmin("user", "admin", user, "--revoke"),
             "klvadmin: user: " + last_admin(
                 "the administrator's rights cannot be taken from " + user, user)),
        ]

    def assert_kept(self, user, password=None):
        before = self.users()
        for what, command, line in self.refusals(user, password):
            with self.subTest(what):
                r = command()
                self.assertEqual((r.returncode, r.stdout, r.stderr), (1, "", line + "\n"))
                self.assertEqual(self.users(), before)
                self.assertTrue(self.signs_on(None if password is None else user, password))

    def test_the_last_administrator_is_kept(self):
        self.assertEqual(self.users(), {"ADMIN": 1, "BOSS": 0, "CLERK": 0})
        self.assert_kept("ADMIN")
        # The way back from a lost password still finds him.
        self.assertEqual(self.ok("user", "password", "ADMIN",
                                 env=dict(self.env, KLV_PASSWORD=PASSWORD)),
                         "user ADMIN has a new password\n")
        self.assertTrue(self.signs_on())

    def test_an_administrator_who_is_not_the_last_may_go(self):
        self.assertFalse(self.signs_on("BOSS", self.BOSS))
        self.assertEqual(self.ok("user", "admin", "BOSS"),
                         "user BOSS holds the administrator's rights\n")
        self.assertTrue(self.signs_on("BOSS", self.BOSS))
        # ADMIN's rights taken away, and given back.
        self.assertEqual(self.ok("user", "admin", "ADMIN", "--revoke"),
                         "user ADMIN does not hold the administrator's rights\n")
        self.assertEqual(self.users(), {"ADMIN": 0, "BOSS": 1, "CLERK": 0})
        self.assertFalse(self.signs_on())
        self.assertEqual(self.ok("user", "admin", "ADMIN"),
                         "user ADMIN holds the administrator's rights\n")
        self.assertTrue(self.signs_on())
        # A user without the rights goes, and so does ADMIN, BOSS staying.
        for user in ("CLERK", "ADMIN"):
            r = self.console("put", "USERID=" + user, "read", "delete", user="BOSS",
                             password=self.BOSS)
            self.assertEqual((r.returncode, r.stderr), (0, ""), user)
        self.assertEqual(self.users(), {"BOSS": 1})
        self.assertFalse(self.signs_on())
        # BOSS is now the last.
        self.assert_kept("BOSS", self.BOSS)

    def test_only_an_administrator_writes_the_user_store(self):
        """CLERK, who may read one company's reports, reads the users and
        the organisations but writes neither: locking ADMIN out, renaming
        or deleting a user or a company's organisation record is refused
        with the rights message, and nothing changes. ADMIN writes them."""
        tables = ("SELECT * FROM ASUSERS ORDER BY USERID", "SELECT * FROM ASORGS ORDER BY ORGID")
        before = [sql(self.data, q, "system.db") for q in tables]
        clerk = {"user": "CLERK", "password": self.CLERK}
        refused = "klvadmin: view %s: %s failed: %s: you are not authorized for this operation" \
                  " (%s). (status 1060)\n"
        cases = [  # (view, operations, the refused operation, its word)
            ("AS0003", ["put", "USERID=ADMIN", "read", "put", "USERSTATUS=0", "update"], "update",
             "Update"),
            ("AS0003", ["put", "USERID=BOSS", "read", "put", "USERNAME=Nobody", "update"],
             "update", "Update"),
            ("AS0003", ["put", "USERID=BOSS", "read", "delete"], "delete", "Delete"),
            ("AS0003", ["init", "put", "USERID=MALLORY", "USERNAME=M", "USERSTATUS=1", "insert"],
             "insert", "Insert"),
            ("AS0003", ["filterdelete", 'USERID = "BOSS"'], "filterdelete",
             "Delete all and filter delete"),
            ("AS0020", ["put", "ORGID=SAMLTD", "read", "delete"], "delete", "Delete"),
            ("AS0020", ["put", "ORGID=SAMINC", "read", "put", "HOMECUR=CAD", "update"],
             "update", "Update"),
        ]
        for view, ops, op, word in cases:
            with self.subTest(view=view, ops=ops):
                r = self.klvadmin("view", "SAMINC", view, "--user", "CLERK", *ops,
                                  env=dict(self.env, KLV_PASSWORD=self.CLERK))
                name = "User" if view == "AS0003" else "Organisation"
                self.assertEqual((r.returncode, r.stdout, r.stderr),
                                 (1, "", refused % (view, op, name, word)))
                self.assertEqual([sql(self.data, q, "system.db") for q in tables], before)
        self.assertTrue(self.signs_on())
        # What a run reads of its own user, and the organisations, it reads.
        r = self.console("put", "USERID=CLERK", "read", "get", "USERNAME", **clerk)
        self.assertEqual((r.returncode, r.stdout), (0, "USERNAME=CLERK\n"))
        r = self.klvadmin("view", "SAMINC", "AS0020", "--user", "CLERK", "count", "",
                          env=dict(self.env, KLV_PASSWORD=self.CLERK))
        self.assertEqual((r.returncode, r.stdout), (0, "%d\n" % len(before[1])))
        # The administrator writes them.
        r = self.console("put", "USERID=BOSS", "read", "put", "USERNAME=Boss", "update")
        self.assertEqual((r.returncode, r.stderr), (0, ""))
        self.assertEqual(sql(self.data, "SELECT trim(USERNAME) FROM ASUSERS WHERE USERID = 'BOSS'",
                             "system.db"), [("Boss",)])


if __name__ == "__main__":
    installation.main(globals(), "RUNKLV", "KLVADMIN", "SCRIPTS")
