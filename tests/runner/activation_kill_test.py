#!/usr/bin/python3
"""A data activation, a deactivation and an upgrade killed at every step,
then what the user runs next, on a scratch installation of their own (the
sample companies, SAMINC activated and holding records a user made: a
report set, a report specification and a row set).

klvadmin runs under strace, which kills it at one write to a file
(pwrite64). The steps are found in a run that is not killed: every write
that makes a transaction of a database land (the header of a commit frame
of its write-ahead log) and the first write of every checkpoint. Each step
is a case: the command is killed there, then

- `activate --check` says what the application record holds, and the
  record holds only what is true: a company it calls activated has all of
  the product's tables, and an upgrade's level is one whose steps have
  all landed; no view is ever left with some of its tables;
- `klvadmin check` runs on an activated company and names a company that
  is not, and runklv names a company whose tables are gone;
- the next command finishes what was started: `activate` makes the
  company whole (as an activation that was never killed makes it, with
  every record a user made that is still there), `deactivate --yes` drops
  everything; then `klvadmin check` agrees.

  activation_kill_test.py RUNKLV KLVADMIN
"""
import concurrent.futures
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402

RUNKLV = KLVADMIN = None
PASSWORD = "k1ll-pa55"
CURRENT = ("69A", 3)
# The views whose stored tables come in pairs.
PAIRS = [("QXREPT", "QXREPT2"), ("QXHEAD", "QXHEAD2")]
# What the user made in SAMINC, by table and key.
USER_MADE = [("QXRPGH", "GROUPID", "MINE"), ("QXREPT", "REPTDEFID", "MYBS"),
             ("QXROWH", "ROWSETID", "MYBS")]
# The older layout an upgrade starts from: what version 67A level 2 lacks
# (table, the fields dropped, the record length without them), and the
# levels the upgrade writes after each of its steps, in order, with the
# fields that must be there once the record holds that level.
OLDER = [("QXROWD", ["SUPRAUDT", "COLSETID"], 3948), ("QXRPGH", ["SWCONTENTS"], 549)]
LEVELS = [(("67A", 2), []), (("67A", 3), ["COLSETID"]), (("67A", 4), ["COLSETID", "SUPRAUDT"])]
LEVELS += [((v, l), ["COLSETID", "SUPRAUDT", "SWCONTENTS"])
           for v, l in [("68A", 0), ("68A", 1), ("68A", 2), ("68A", 3), ("68A", 4), CURRENT]]
NOT_CHECKED = ("klvadmin: check: company %s is not activated: klvadmin activate %s makes the"
               " product's tables; nothing was checked\n")
CHECKED = "Integrity check: 0 Error(s) found"

PWRITE = re.compile(r'^(\d+) +pwrite64\(\d+<([^>]*)>, "([^"]*)"(?:\.\.\.)?, (\d+), \d+\) = ')


def unescape(text):
    """The bytes strace -xx wrote as \\xNN escapes."""
    return bytes(int(h, 16) for h in re.findall(r"\\x([0-9a-f]{2})", text))


def steps_of(trace):
    """The numbers (1 on, counted as strace counts a process's calls) of the
    writes in strace log `trace` that begin a step: the header of each
    commit frame of a write-ahead log (a frame header of 24 bytes whose
    database size is not 0) and the first write of each checkpoint into a
    database file."""
    steps, last, pids = [], None, set()
    with open(trace) as f:
        calls = [m.groups() for m in map(PWRITE.match, f) if m]
    for n, (pid, path, data, size) in enumerate(calls, 1):
        pids.add(pid)
        path = unescape(path).decode()
        head = unescape(data)
        if path.endswith("-wal") and size == "24" and head[4:8] != b"\0\0\0\0":
            steps.append(n)
        elif path.endswith(".db") and not (last or "").endswith(".db"):
            steps.append(n)
        last = path
    assert len(pids) == 1, "writes of several processes: %s" % pids
    return steps


def query(data, db, sql, args=()):
    c = sqlite3.connect(os.path.join(data, db), isolation_level=None)
    try:
        return c.execute(sql, args).fetchall()
    finally:
        c.close()


def record(data, org):
    """The product's application record of `org`: (version, level) or
    None."""
    rows = query(data, "system.db", "SELECT VERSION, LEVEL FROM APPREC WHERE ORGID = ? AND"
                 " APPID = 'QX' AND PRODUCT = 'QX'", (org,))
    return tuple(rows[0]) if rows else None


def product_tables(data, org):
    """The product's tables in the catalogue of `org`'s file (QXAMF, the
    accounts' extension, is the host's)."""
    return {name for (name,) in query(data, org + ".db", "SELECT name FROM klv_tables WHERE"
                                      " name LIKE 'QX%' AND name != 'QXAMF'")}


def fields(data, org, table):
    return {name for (name,) in query(data, org + ".db", "SELECT name FROM klv_fields WHERE"
                                      " tbl = ?", (table,))}


def content(data, org):
    """Every row of the product's tables of `org`, without the stamps of
    when and by whom a row was written: {table: sorted rows}."""
    out = {}
    c = sqlite3.connect(os.path.join(data, org + ".db"), isolation_level=None)
    try:
        names = {n for (n,) in c.execute("SELECT name FROM sqlite_master")}
        for table in sorted(product_tables(data, org)):
            sql_table = table if table in names else "klv_compact_" + table
            columns = ", ".join('"%s"' % r[1] for r in c.execute("PRAGMA table_info(%s)"
                                                                 % sql_table)
                                if not r[1].startswith("AUDT"))
            out[table] = sorted(c.execute("SELECT %s FROM %s" % (columns, sql_table)), key=repr)
    finally:
        c.close()
    return out


def make_older(data):
    """SAMINC's data at version 67A level 2: the fields later levels add
    are taken out of their tables and the catalogue, and the record says
    so."""
    c = sqlite3.connect(os.path.join(data, "SAMINC.db"), isolation_level=None)
    try:
        for table, dropped, length in OLDER:
            for name in dropped:
                c.execute('ALTER TABLE %s DROP COLUMN "%s"' % (table, name))
                c.execute("DELETE FROM klv_fields WHERE tbl = ? AND name = ?", (table, name))
            c.execute("UPDATE klv_tables SET reclen = ? WHERE name = ?", (length, table))
    finally:
        c.close()
    c = sqlite3.connect(os.path.join(data, "system.db"), isolation_level=None)
    try:
        c.execute("UPDATE APPREC SET VERSION = '67A', LEVEL = 2 WHERE ORGID = 'SAMINC' AND"
                  " APPID = 'QX'")
    finally:
        c.close()


class Killed(installation.Scratch, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch("klv-activation-kill-test-", KLVADMIN, PASSWORD, data="pristine",
                    KLV_SESSION_DATE="20251231")
        cls.admin_steps(["init"], ["sample"], ["activate", "SAMINC"])
        cls.console("QX0020", "init", "put", "GROUPID=MINE", "DESC=Mine", "DELMETHOD=3",
                    "FORMAT=0", "SWSINGLE=0", "PRINTDIR=" + os.path.join(cls.dir, "out"),
                    "detail", "new", "detail", "put", "REPTDEFID=BSCYPY", "detail", "insert",
                    "insert")
        cls.console("QX0190", "put", "REPTDEFID=BSCYPY", "read", "put", "REPTDEFID=MYBS",
                    "insert")
        cls.console("QX0110", "put", "ROWSETID=BS", "read", "put", "ROWSETID=MYBS", "insert")
        cls.older = os.path.join(cls.dir, "older")
        shutil.copytree(cls.data, cls.older)
        make_older(cls.older)

    def copy(self, source):
        """A copy of the installation `source` in a folder of its own,
        removed after the test: its data folder."""
        case = tempfile.mkdtemp(dir=self.dir)
        self.addCleanup(shutil.rmtree, case, True)
        data = os.path.join(case, "data")
        shutil.copytree(source, data)
        return data

    def klvadmin(self, data, *args, strace=()):
        """klvadmin --data DATA ARGS, under `strace` when given: (exit,
        stdout, stderr)."""
        r = subprocess.run([*strace, KLVADMIN, "--data", data, *args], capture_output=True,
                           text=True, timeout=600, env=dict(self.env, KLV_DATA=data))
        return r.returncode, r.stdout, r.stderr

    def steps(self, source, args):
        """The steps of klvadmin ARGS on a copy of `source` (steps_of), and
        the copy as the run left it, which is the reference of what
        finishing the command makes."""
        data = self.copy(source)
        trace = os.path.join(os.path.dirname(data), "trace")
        code, out, err = self.klvadmin(data, *args, strace=[
            "strace", "-f", "-y", "-xx", "-s", "8", "-o", trace, "-e", "trace=pwrite64"])
        self.assertEqual(code, 0, out + err)
        steps = steps_of(trace)
        self.assertGreater(len(steps), 1)
        return steps, data

    def killed(self, source, args, step):
        """A copy of `source` with klvadmin ARGS killed at write `step`."""
        data = self.copy(source)
        code, out, err = self.klvadmin(data, *args, strace=[
            "strace", "-f", "-o", "/dev/null", "-e", "trace=pwrite64", "-e",
            "inject=pwrite64:signal=SIGKILL:when=%d" % step])
        self.assertEqual(code, -signal.SIGKILL, "not killed at write %d: %s%s" % (step, out, err))
        return data

    def each_step(self, source, args, case):
        """`case(data)` on a copy of `source` killed at each step of
        klvadmin ARGS, two at a time: [(step, what case answered)], and the
        copy of the run that was not killed. A case only runs commands and
        reads files; the test's thread judges what it answered."""
        steps, reference = self.steps(source, args)
        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            done = list(pool.map(lambda s: case(self.killed(source, args, s)), steps))
        return list(zip(steps, done)), reference

    # --- what is said ----------------------------------------------------------------

    def said(self, data, org):
        """What `org` of `data` is by its files and what activate --check
        says of it, and check where the record is not current (where it
        is, the finished command's check runs it whole): a dict."""
        said = {"record": record(data, org), "tables": product_tables(data, org),
                "--check": self.klvadmin(data, "activate", "--check", org)}
        if said["record"] != CURRENT:
            said["check"] = self.check(data, org)
        return said

    def check(self, data, org):
        """klvadmin check ORG: exit, its last line, stderr."""
        code, out, err = self.klvadmin(data, "check", org)
        return code, (out.splitlines() or [""])[-1], err

    def assert_true_words(self, said, org):
        """activate --check and check say what the record holds: current,
        activated; none, not activated and not checked; an older level
        named and not checked."""
        held = said["record"]
        if held == CURRENT:
            self.assertEqual(said["--check"], (0, "company %s is activated at version 69A level"
                                               " 3\n" % org, ""))
        elif held is None:
            self.assertEqual(said["--check"], (1, "company %s is not activated; run klvadmin"
                                               " activate %s\n" % (org, org), ""))
            self.assertEqual(said["check"], (2, "", NOT_CHECKED % (org, org)))
        else:
            level = "version %s level %d, not 69A level 3" % held
            self.assertEqual(said["--check"], (1, "company %s holds %s; run klvadmin activate"
                                               " %s\n" % (org, level, org), ""))
            self.assertEqual(said["check"], (2, "", "klvadmin: check: company %s holds %s:"
                                             " klvadmin activate %s brings it up to date;"
                                             " nothing was checked\n" % (org, level, org)))
        for pair in PAIRS:
            self.assertIn(len(said["tables"] & set(pair)), (0, 2), "a view with some tables")

    def finish(self, data, org, *args):
        """klvadmin ARGS (by default `activate ORG`) run to its end: what it
        answered, the record and tables it left, and what check says."""
        done = self.klvadmin(data, *(args or ("activate", org)))
        return done, record(data, org), product_tables(data, org), self.check(data, org)

    def assert_activated(self, finished, org, tables):
        """The finished activation answered its one line and left the
        current record, every table in `tables`, and a check that finds
        nothing."""
        self.assertEqual(finished, ((0, "company %s is activated at version 69A level 3\n" % org,
                                     ""), CURRENT, tables, (0, CHECKED, "")))

    # --- the tables of steps --------------------------------------------------------

    def test_a_new_activation_killed_at_each_step_is_finished_by_activating_again(self):
        all_tables = product_tables(self.data, "SAMINC")

        def case(data):
            return self.said(data, "SAMLTD"), self.finish(data, "SAMLTD"), content(data, "SAMLTD")

        cases, reference = self.each_step(self.data, ["activate", "SAMLTD"], case)
        made = content(reference, "SAMLTD")
        self.assertEqual(set(made), all_tables)
        for step, (said, finished, after) in cases:
            with self.subTest(step=step):
                self.assert_true_words(said, "SAMLTD")
                self.assertIn(said["record"], (None, CURRENT))
                self.assertLessEqual(said["tables"], all_tables)
                if said["record"] is not None:
                    self.assertEqual(said["tables"], all_tables)
                self.assert_activated(finished, "SAMLTD", all_tables)
                self.assertEqual(set(after), set(made))
                self.assertTrue(after == made, "rows differ from an activation not killed")

    def test_a_deactivation_killed_at_each_step_is_finished_either_way(self):
        before = content(self.data, "SAMINC")
        args = ["deactivate", "SAMINC", "--yes"]
        env = dict(self.env, TMPDIR=self.dir)

        def case(data):
            said = self.said(data, "SAMINC")
            kept = content(data, "SAMINC")
            # runklv where the tables are gone (where they are, it prints).
            printed = None if kept else subprocess.run(
                [RUNKLV, "ADMIN", "-", "SAMINC", "MINE"], input=PASSWORD + "\n",
                capture_output=True, text=True, timeout=600, env=dict(env, KLV_DATA=data))
            again = data + "-again"
            shutil.copytree(data, again)
            dropped = self.finish(again, "SAMINC", *args)
            return said, kept, printed, dropped, self.finish(data, "SAMINC"), content(data, "SAMINC")

        cases, reference = self.each_step(self.data, args, case)
        self.assertEqual((record(reference, "SAMINC"), product_tables(reference, "SAMINC")),
                         (None, set()))
        self.assert_activated(self.finish(reference, "SAMINC"), "SAMINC", set(before))
        fresh = content(reference, "SAMINC")
        self.assertEqual(sorted({bool(c[1][0]["tables"]) for c in cases}), [False, True])
        for step, (said, kept, printed, dropped, finished, after) in cases:
            with self.subTest(step=step):
                self.assert_true_words(said, "SAMINC")
                # All of the product's tables with what the user made, or
                # none; a record only with all of them.
                self.assertIn(set(kept), (set(), set(before)))
                self.assertTrue(not kept or kept == before, "rows changed")
                if said["record"] is not None:
                    self.assertEqual(set(kept), set(before))
                if not kept:
                    self.assertEqual((printed.returncode, printed.stderr), (
                        1, "Warning: KLV is not activated in company SAMINC: klvadmin activate"
                        " SAMINC makes its tables\n"))
                # deactivate --yes finishes the deactivation ...
                self.assertEqual(dropped, ((0, "company SAMINC is deactivated\n", ""), None, set(),
                                           (2, "", NOT_CHECKED % ("SAMINC", "SAMINC"))))
                # ... activate makes the company whole, with what the user
                # made whenever it was still there.
                self.assert_activated(finished, "SAMINC", set(before))
                self.assertTrue(after == (before if kept else fresh), "rows differ")

    def test_an_upgrade_killed_at_each_step_resumes_and_keeps_the_users_records(self):
        all_tables = product_tables(self.data, "SAMINC")
        levels = dict(LEVELS)

        def case(data):
            made = [query(data, "SAMINC.db", "SELECT COUNT(*) FROM %s WHERE %s = ?"
                          % (table, key), (value,))[0][0] for table, key, value in USER_MADE]
            there = fields(data, "SAMINC", "QXROWD") | fields(data, "SAMINC", "QXRPGH")
            return (self.said(data, "SAMINC"), made, there, self.finish(data, "SAMINC"),
                    content(data, "SAMINC"))

        cases, reference = self.each_step(self.older, ["activate", "SAMINC"], case)
        upgraded = content(reference, "SAMINC")
        for table, key, value in USER_MADE:
            self.assertEqual(query(reference, "SAMINC.db", "SELECT COUNT(*) FROM %s WHERE %s = ?"
                                   % (table, key), (value,)), [(1,)])
        for step, (said, made, there, finished, after) in cases:
            with self.subTest(step=step):
                self.assert_true_words(said, "SAMINC")
                # The level held is one whose steps have all landed.
                self.assertIn(said["record"], levels)
                self.assertLessEqual(set(levels[said["record"]]), there)
                self.assertEqual(said["tables"], all_tables)
                self.assertEqual(made, [1] * len(USER_MADE))
                self.assert_activated(finished, "SAMINC", all_tables)
                self.assertEqual(set(after), set(upgraded))
                self.assertTrue(after == upgraded, "rows differ from an upgrade not killed")


if __name__ == "__main__":
    RUNKLV, KLVADMIN = (os.path.abspath(a) for a in sys.argv[1:3])
    del sys.argv[1:3]
    unittest.main(verbosity=2)
