"""A scratch installation shared by the tests of one test class: its folder,
the environment klvadmin and runklv run in, klvadmin's steps and the view
console of one company.

A class mixes Scratch in before unittest.TestCase and calls scratch() first
in setUpClass:

    class Delivery(installation.Scratch, unittest.TestCase):
        @classmethod
        def setUpClass(cls):
            cls.scratch("klv-delivery-test-", KLVADMIN, ADMIN_PASSWORD)
            cls.admin_steps(["init"], ["sample"])

Besides: the company files read and changed with sqlite3 (database, rows,
changed) and what they hold (output_counts, fiscal_period,
year_end_balances); the groups of `klvadmin check` (check_groups); a fresh
copy of a pristine installation for each case (Copies, CopyLines); and a
test file's command line, taken by main():

    if __name__ == "__main__":
        installation.main(globals(), "RUNKLV", "KLVADMIN")
"""
import contextlib
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import unittest

# The tables a generation run writes its output rows into.
OUTPUT_TABLES = ["QXLINE", "QXHEAD", "QXHEAD2", "QXTTLS", "QXHDR1", "QXHDR2", "QXHDR3", "QXHDR4",
                 "QXHDR5", "QXCUBE"]


@contextlib.contextmanager
def database(path):
    """The database file `path` opened for a with block and closed after
    it, each statement kept as it runs (no transaction held open)."""
    c = sqlite3.connect(path, isolation_level=None)
    try:
        yield c
    finally:
        c.close()


def rows(path, sql, *args):
    """The rows the statement `sql` (its parameters `args`) answers in the
    database file `path`; a change it makes is kept."""
    with database(path) as c:
        return c.execute(sql, args).fetchall()


def changed(path, sql, *args):
    """How many rows the statement `sql` (its parameters `args`) changed in
    the database file `path`, the change kept."""
    with database(path) as c:
        return c.execute(sql, args).rowcount


def fiscal_period(data, org, date):
    """The period of the fiscal year named for the calendar year of `date`
    (YYYYMMDD, a number) that holds that day, in company `org`'s calendar
    (CSFSC) in data folder `data`."""
    with database(os.path.join(data, org + ".db")) as c:
        found = c.execute("SELECT * FROM CSFSC WHERE FSCYEAR = ?", (str(date // 10000),))
        year = dict(zip([d[0] for d in found.description], found.fetchone()))
    return next(p for p in range(1, year["PERIODS"] + 1)
                if year["BGNDATE%d" % p] <= date <= year["ENDDATE%d" % p])


def year_end_balances(data, org, columns, where="1", *args):
    """For each fiscal set of 2025 of company `org` in data folder `data`
    (its actual amounts in the functional currency) that meets `where`
    (with its parameters `args`): `columns`, a list of SQL over the set f,
    its account a and the account's group g (NULL where it has none), and
    last the account's balance at the end of period 12 (the opening
    balance and the net changes of periods 1 to 12) in thousandths."""
    balance = "f.OPENBAL + " + " + ".join("f.NETPERD%d" % p for p in range(1, 13))
    return rows(os.path.join(data, org + ".db"),
                "SELECT %s FROM GLAFS f JOIN GLAMF a ON a.ACCTID = f.ACCTID"
                " LEFT JOIN GLACGRP g ON g.ACCTGRPCOD = a.ACCTGRPCOD"
                " WHERE f.FSCSYR = '2025' AND f.FSCSDSG = 'A' AND f.FSCSCURTYP = 'F' AND (%s)"
                % (", ".join(list(columns) + [balance]), where), *args)


def output_counts(data, org="SAMINC"):
    """How many output rows the runs in company `org` of data folder `data`
    hold in each output table that has been made: {table: count}."""
    with database(os.path.join(data, org + ".db")) as c:
        # The output tables are compact: their rows lie in klv_compact_<NAME>.
        return {t: c.execute("SELECT COUNT(*) FROM klv_compact_" + t).fetchone()[0]
                for t in OUTPUT_TABLES if c.execute(
                    "SELECT COUNT(*) FROM sqlite_master WHERE name = ?",
                    ("klv_compact_" + t,)).fetchone()[0]}


def output_rows(data, org="SAMINC"):
    """How many output rows the runs in company `org` of data folder `data`
    hold, over every output table that has been made."""
    return sum(output_counts(data, org).values())


def main(namespace, *names):
    """Runs the cases of the test file whose globals are `namespace`: the
    first arguments of its command line, one for each of `names` (the
    programs and files it is given), are taken off it, made absolute, into
    those globals."""
    count = len(names)
    if len(sys.argv) <= count:
        sys.exit("usage: %s %s" % (os.path.basename(sys.argv[0]), " ".join(names)))
    namespace.update(zip(names, (os.path.abspath(a) for a in sys.argv[1:1 + count])))
    del sys.argv[1:1 + count]
    unittest.main(module="__main__", verbosity=2)


def remove_folder(path):
    shutil.rmtree(path, ignore_errors=True)


def small_file_system(test, path, kib):
    """A tmpfs of `kib` KiB mounted on the empty folder `path` for the
    unittest case `test`, unmounted again after it; the case skips where
    it cannot be mounted (not root). Answers `path`."""
    run = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%dk,mode=0700" % kib,
                          "klv-test", path], capture_output=True, text=True)
    if run.returncode != 0:
        test.skipTest("a tmpfs cannot be mounted here: " + run.stderr.strip())
    test.addCleanup(subprocess.run, ["umount", path], check=True)
    return path


def environment(admin_password, data, **settings):
    """This process's environment for klvadmin and runklv: the
    administrator's password in KLV_ADMIN_PASSWORD (no password file),
    KLV_DATA `data`, no debug output and no trace, and KLV_TEST_INSTALLATION
    1: the installation klvadmin init makes is a scratch one, its password
    hashes at the lowest cost, so that each sign-on costs next to nothing;
    `settings` (name=value) are put over these."""
    env = dict(os.environ)
    env.update({"KLV_ADMIN_PASSWORD": admin_password, "KLV_ADMIN_PASSWORD_FILE": "",
                "KLV_DATA": data, "KLV_DEBUG_OUTPUT": "", "KLV_TRACE": "",
                "KLV_TEST_INSTALLATION": "1"})
    env.update(settings)
    return env


class Scratch:
    @classmethod
    def scratch(cls, prefix, klvadmin, admin_password, data="data", tmp=False,
                remove=remove_folder, **settings):
        """Makes the class's folder cls.dir (named from `prefix`; `remove`
        takes it away with all in it after the class's last test) and sets
        cls.data (the data folder `data` in it, not made yet), cls.env (see
        environment(), with `settings`) and the klvadmin program the
        helpers run. With `tmp`, cls.tmp is made in the folder and is the
        programs' TMPDIR."""
        cls.dir = tempfile.mkdtemp(prefix=prefix)
        cls.addClassCleanup(remove, cls.dir)
        cls.klvadmin_program = klvadmin
        cls.data = os.path.join(cls.dir, data)
        if tmp:
            cls.tmp = os.path.join(cls.dir, "tmp")
            os.makedirs(cls.tmp)
            settings["TMPDIR"] = cls.tmp
        cls.env = environment(admin_password, cls.data, **settings)

    @classmethod
    def admin_steps(cls, *steps):
        """klvadmin --data DATA with each step's arguments in turn, its
        output dropped; the first that fails raises CalledProcessError."""
        for step in steps:
            subprocess.run([cls.klvadmin_program, "--data", cls.data, *step], env=cls.env,
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    @classmethod
    def setup_script(cls, script):
        """The runner's test installation (the shell script `script`) made in
        cls.data; its output dropped, its errors shown."""
        subprocess.run(["sh", script, cls.klvadmin_program, cls.data], env=cls.env, check=True,
                       stdout=subprocess.DEVNULL)

    @classmethod
    def console(cls, view, *ops, org="SAMINC"):
        """The console's operations `ops` on view `view` of company `org`:
        what it printed on stdout. A failing console raises AssertionError
        with all it printed."""
        run = subprocess.run([cls.klvadmin_program, "--data", cls.data, "view", org, view]
                             + list(ops), env=cls.env, capture_output=True, text=True)
        if run.returncode != 0:
            raise AssertionError("klvadmin view %s %s: %s%s" % (view, ops, run.stdout, run.stderr))
        return run.stdout


# The groups `klvadmin check` prints, in its order, and the name under
# which check_groups() files the master records listed after them.
CHECK_STEPS = ["Options", "Company Groups", "Report Groups", "E-mail Messages",
               "E-mail Recipients", "Recipient Groups", "Row Sets", "Column Sets",
               "Data Definitions", "Report Specifications", "Report Lines",
               "Report Group-By Totals", "Report Headers", "Column Header 1", "Column Header 2",
               "Column Header 3", "Column Header 4", "Column Header 5"]
CHECK_MASTERS = "master records"


def check_groups(lines, org="SAMINC"):
    """What each group of `klvadmin check ORG`'s output `lines` holds:
    {group: (its finding lines, the count its summary gives)}, the master
    records listed after the last group under CHECK_MASTERS."""
    groups, group, held = {}, None, []
    for line in lines:
        if line in CHECK_STEPS:
            group, held = line, []
        elif group is not None and line == "%s Error(s) found in %s" % (
                line.split(" ", 1)[0], group):
            groups[group] = (held, int(line.split(" ", 1)[0]))
            group, held = CHECK_MASTERS, []
        elif line.startswith("master records of %s: " % org):
            groups[CHECK_MASTERS] = (held, int(line.split(": ")[1].split(" ")[0]))
        elif group is not None and line.strip():
            held.append(line)
    return groups


class Copies:
    """Cases on fresh copies of a Scratch class's pristine installation.

    The class makes its installation once in setUpClass, sets cls.pristine
    (its data folder), cls.reports (the folder its report sets deliver
    into), cls.runklv_program and cls.admin_password; each case then works
    on a copy of its own, so that no case sees another's changes."""

    @classmethod
    def pristine_with_sets(cls, prefix, klvadmin, runklv, admin_password, sets,
                           orgs=("SAMINC", "SAMLTD"), **settings):
        """Makes the class's pristine installation (Scratch.scratch with
        `prefix` and `settings`, its data folder "pristine"): the sample
        companies, the product activated in each of `orgs`, and for each
        set ID of `sets` a report set of SAMINC that delivers the reports
        it maps to (one ID or a list, in that order) as PDF files into
        cls.reports."""
        cls.scratch(prefix, klvadmin, admin_password, data="pristine", **settings)
        cls.pristine = cls.data
        cls.reports = os.path.join(cls.dir, "reports")
        cls.runklv_program, cls.admin_password = runklv, admin_password
        cls.admin_steps(["init"], ["sample"], *(["activate", org] for org in orgs))
        for set_id, reports in sets.items():
            reports = [reports] if isinstance(reports, str) else reports
            ops = ["init", "put", "GROUPID=" + set_id, "DESC=" + " ".join(reports),
                   "DELMETHOD=3", "FORMAT=0", "SWSINGLE=0", "PRINTDIR=" + cls.reports]
            for report in reports:
                ops += ["detail", "new", "detail", "put", "REPTDEFID=" + report, "detail",
                        "insert"]
            cls.console("QX0020", *ops, "insert")

    @classmethod
    def mail_records(cls):
        """Adds to the pristine installation what SAMINC mails with: the
        recipient CFO, the recipient group BOARD holding CFO, the company
        group NORTHAM (SAMINC, and SAMLTD at rate type SP), and the report
        sets MAIL (ISCYPY to CFO) and BOARDSET (BSCYPY to BOARD), each with
        the message DEFAULT."""
        cls.console("QX0035", "init", "put", "RECPID=CFO", "NAME=Chief Financial Officer",
                    "ADDRESS=cfo@saminc.example", "insert")
        cls.console("QX0040", "init", "put", "GROUPID=BOARD", "DESC=Board", "detail", "new",
                    "detail", "put", "RECPID=CFO", "detail", "insert", "insert")
        cls.console("QX0010", "init", "put", "GROUPID=NORTHAM", "DESC=North American group",
                    "detail", "new", "detail", "put", "ORGID=SAMINC", "detail", "insert",
                    "detail", "new", "detail", "put", "ORGID=SAMLTD", "detail", "put",
                    "RATETYPE=SP", "detail", "insert", "insert")
        for set_id, fields, report in (
                ("MAIL", ["SWETYPE=0", "RECIPIENT=CFO"], "ISCYPY"),
                ("BOARDSET", ["SWETYPE=1", "RECGROUP=BOARD"], "BSCYPY")):
            cls.console("QX0020", "init", "put", "GROUPID=" + set_id, "DESC=" + set_id,
                        "FORMAT=0", "SWSINGLE=0", "DELMETHOD=4", *fields, "EMAILMSGID=DEFAULT",
                        "detail", "new", "detail", "put", "REPTDEFID=" + report, "detail",
                        "insert", "insert")

    @classmethod
    def pristine_with_mail(cls, prefix, klvadmin, runklv, admin_password, sets, smtp=False,
                           **settings):
        """pristine_with_sets() with the records SAMINC mails with
        (mail_records()); with `smtp`, SAMINC's options also send through
        smtp.saminc.example, port 587, from reports@saminc.example (SWEMAIL
        2)."""
        cls.pristine_with_sets(prefix, klvadmin, runklv, admin_password, sets, **settings)
        if smtp:
            cls.console("QX0001", "init", "read", "put", "EMAILHOST=smtp.saminc.example",
                        "EMAILPORT=587", "SWEMAIL=2", "EMAILADDR=reports@saminc.example",
                        "update")
        cls.mail_records()

    def query(self, sql, data=None, db="SAMINC.db"):
        """The rows `sql` answers in `db` of the copy `data`, or of the
        pristine installation."""
        return rows(os.path.join(data or self.pristine, db), sql)

    def tables(self, data, *names):
        """Every row of SAMINC's tables `names` in the copy `data`:
        {table: its rows sorted}."""
        return {t: sorted(self.query("SELECT * FROM " + t, data), key=repr) for t in names}

    def value(self, sql):
        """The one value of the one row `sql` answers in SAMINC.db of the
        pristine installation."""
        answer = self.query(sql)
        self.assertEqual(len(answer), 1, sql)
        return answer[0][0]

    def fresh_copy(self, *sql, db="SAMINC.db"):
        """(data, tmp): a copy of the pristine installation with each
        statement of `sql` run on `db` (each must change exactly one row),
        in a folder of its own removed after the test, with a TMPDIR of its
        own; the report folder is emptied."""
        case = tempfile.mkdtemp(dir=self.dir)
        self.addCleanup(shutil.rmtree, case, True)
        data = os.path.join(case, "data")
        shutil.copytree(self.pristine, data)
        self.empty_reports()
        tmp = os.path.join(case, "tmp")
        os.makedirs(tmp)
        for statement in sql:
            self.assertEqual(changed(os.path.join(data, db), statement), 1, statement)
        return data, tmp

    def empty_reports(self):
        """The report folder, made anew and empty."""
        shutil.rmtree(self.reports, ignore_errors=True)
        os.makedirs(self.reports)

    def run_set(self, data, tmp, set_id, org="SAMINC", env=None):
        """runklv ADMIN - ORG SET on the copy `data` (TMPDIR `tmp`), the
        password on standard input, in the class's environment or `env`:
        the finished process. The run's private folder must be gone."""
        run = subprocess.run([self.runklv_program, "ADMIN", "-", org, set_id],
                             env=dict(env or self.env, KLV_DATA=data, TMPDIR=tmp),
                             input=self.admin_password + "\n", capture_output=True, text=True,
                             timeout=600)
        self.assertEqual(os.listdir(tmp), [], "a private folder was left")
        return run

    def run_klvadmin(self, data, *args, tmp=None, env=None):
        """klvadmin --data DATA ARGS (with TMPDIR `tmp` when given), in the
        class's environment or `env`: the finished process."""
        env = dict(env or self.env, KLV_DATA=data, **({"TMPDIR": tmp} if tmp else {}))
        return subprocess.run([self.klvadmin_program, "--data", data, *args], env=env,
                              capture_output=True, text=True, timeout=600)


class CopyLines(Copies):
    """Copies whose cases read what runklv and the check say as lines."""

    def copy(self, sql=None, db="SAMINC.db"):
        """A fresh copy of the installation with `sql` run on `db`: its data
        folder, its (empty) report folder and a TMPDIR of its own."""
        data, tmp = self.fresh_copy(*([sql] if sql else []), db=db)
        return data, self.reports, tmp

    def runklv(self, data, tmp, set_id):
        """runklv on set `set_id` of the copy: its exit status and the lines
        of its standard error."""
        run = self.run_set(data, tmp, set_id)
        return run.returncode, run.stderr.splitlines()

    def check(self, data, org="SAMINC"):
        """klvadmin check ORG on the copy: its exit status and the lines of
        its standard output."""
        run = self.run_klvadmin(data, "check", org)
        return run.returncode, run.stdout.splitlines()

    def typed(self, data, view, *ops, org="SAMINC"):
        """The console's operations `ops` on view `view` of ORG in the copy
        `data`: its exit status and its standard error."""
        run = self.run_klvadmin(data, "view", org, view, *ops)
        return run.returncode, run.stderr

    def assert_run_stops(self, data, tmp, set_id, code, stderr, stdout=""):
        """runklv's set `set_id` on the copy stops with `stderr` (exit
        `code`), printing `stdout`: nothing delivered, no output rows left
        in SAMINC or SAMLTD."""
        run = self.run_set(data, tmp, set_id)
        self.assertEqual((run.returncode, run.stderr, run.stdout), (code, stderr, stdout))
        self.assertEqual(os.listdir(self.reports), [], "a set that stops delivers nothing")
        for org in ("SAMINC", "SAMLTD"):
            self.assertEqual(output_rows(data, org), 0, org)

    def assert_named_once(self, data, line, group, org="SAMINC"):
        """klvadmin check ORG on the copy names `line` once, in `group` (one
        of CHECK_STEPS, or CHECK_MASTERS), runs to its end and finds nothing
        else: exit 1, the closing total 1."""
        code, out = self.check(data, org)
        groups = check_groups(out, org)
        self.assertEqual(code, 1, out)
        self.assertEqual([g for g in CHECK_STEPS if g not in groups], [], out)
        self.assertEqual([l for l in out if l == line], [line], out)
        for g, (held, count) in groups.items():
            errors = [l for l in held if l.startswith("Company ") or l.startswith("Error")]
            self.assertEqual((errors, count), ([line], 1) if g == group else ([], 0), (g, out))
        self.assertEqual(out[-1], "Integrity check: 1 Error(s) found", out)
