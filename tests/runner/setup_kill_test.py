#!/usr/bin/python3
"""Set-up steps killed at every step, then what the user runs next, on a
scratch installation of their own (setup.sh: the sample companies, SAMINC
activated with its options, report sets, recipients and users; here also a
report specification and a row set of the user's own).

klvadmin runs under strace, which kills it at one system call. The steps
are found in a run that is not killed: every write that makes a
transaction of a database land (the header of a commit frame of its
write-ahead log), the first write of every checkpoint, and every call of
the other system calls a case traces. Each step is a case: the command is
killed there, then what is said and stored is held to the truth, and the
next command finishes what was started.

- A data activation, a deactivation and an upgrade: `activate --check`
  says what the application record holds, and the record holds only what
  is true (a company it calls activated has all of the product's tables,
  an upgrade's level is one whose steps have all landed; no view is left
  with some of its tables); `klvadmin check` names a company that is not
  activated, runklv one whose tables are gone; `activate` then makes the
  company whole (as a run that was never killed makes it, with every
  record a user made that is still there), `deactivate --yes` drops
  everything, and `klvadmin check` agrees.
- The first secret of an installation: the key file is whole or absent,
  nothing else is left in the data folder, and the next putsecret stores
  a secret that opens. A key file that is not whole is named with its path
  and the remedy by the console, `secret set`, the check and runklv.
- `user grant` of two resources: both or neither, and granting again
  completes them.

  setup_kill_test.py RUNKLV KLVADMIN SETUP_SH
"""
import concurrent.futures
import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402

RUNKLV = KLVADMIN = SETUP = None
PASSWORD = "adm1n-pa55"
SECRET = "smtp-Pa55-w0rd"
CURRENT = ("69A", 4)
CURRENT_WORDS = "version %s level %d" % CURRENT
# The views whose stored tables come in pairs.
PAIRS = [("QXREPT", "QXREPT2"), ("QXHEAD", "QXHEAD2")]
# What the user made in SAMINC, by table and key.
USER_MADE = [("QXRPGH", "GROUPID", "MAILCFO"), ("QXREPT", "REPTDEFID", "MYBS"),
             ("QXROWH", "ROWSETID", "MYBS")]
# The older layout an upgrade starts from: what version 67A level 4 lacks
# (table, the field dropped, the record length without it), whose first
# step adds it; the steps after it make the output tables anew. The levels
# the upgrade writes after each of its steps, in order, with the fields
# that must be there once the record holds that level.
OLDER = ("QXRPGH", "SWCONTENTS", 549)
LEVELS = [(("67A", 4), set())] + [((v, l), {"SWCONTENTS"}) for v, l in [
    ("68A", 0), ("68A", 1), ("68A", 2), ("68A", 3), ("68A", 4), CURRENT]]
NOT_CHECKED = ("klvadmin: check: company %s is not activated: klvadmin activate %s makes the"
               " product's tables; nothing was checked\n")
CHECKED = "Integrity check: 0 Error(s) found"
# The console's first secret of an installation, and the resources granted
# at once.
PUTSECRET = ["view", "SAMINC", "QX0001", "init", "read", "putsecret", "EMAILPSWD", "update"]
GRANTED = ["QXREPORTER", "QXSETUP"]

CALL = re.compile(r"^(\d+) +(\w+)\((.*)$")
PWRITE = re.compile(r'^\d+<([^>]*)>, "([^"]*)"(?:\.\.\.)?, (\d+), \d+\) = ')


def unescape(text):
    """The bytes strace -xx wrote as \\xNN escapes."""
    return bytes(int(h, 16) for h in re.findall(r"\\x([0-9a-f]{2})", text))


def steps_of(trace, traced):
    """The steps in strace log `trace` of the system calls `traced`, as
    (call, n), the n-th call of its kind as strace counts them: of
    pwrite64, the header of each commit frame of a write-ahead log (a
    frame header of 24 bytes whose database size is not 0) and the first
    write of each checkpoint into a database file; of the others, every
    call."""
    steps, counts, last, pids = [], {}, None, set()
    with open(trace) as f:
        for line in f:
            m = CALL.match(line)
            if m is None or m.group(2) not in traced:
                continue
            pid, name, rest = m.groups()
            pids.add(pid)
            counts[name] = n = counts.get(name, 0) + 1
            if name != "pwrite64":
                steps.append((name, n))
                continue
            path, data, size = PWRITE.match(rest).groups()
            path = unescape(path).decode()
            if path.endswith("-wal") and size == "24" and unescape(data)[4:8] != b"\0\0\0\0":
                steps.append((name, n))
            elif path.endswith(".db") and not (last or "").endswith(".db"):
                steps.append((name, n))
            last = path
    assert len(pids) == 1, "calls of several processes: %s" % pids
    return steps


def query(data, db, sql, args=()):
    return installation.rows(os.path.join(data, db), sql, *args)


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
    with installation.database(os.path.join(data, org + ".db")) as c:
        names = {n for (n,) in c.execute("SELECT name FROM sqlite_master")}
        for table in sorted(product_tables(data, org)):
            sql_table = table if table in names else "klv_compact_" + table
            columns = ", ".join('"%s"' % r[1] for r in c.execute("PRAGMA table_info(%s)"
                                                                 % sql_table)
                                if not r[1].startswith("AUDT"))
            out[table] = sorted(c.execute("SELECT %s FROM %s" % (columns, sql_table)), key=repr)
    return out


def run_sql(data, db, *statements):
    with installation.database(os.path.join(data, db)) as c:
        for statement in statements:
            c.execute(statement)


def make_older(data):
    """SAMINC's data at version 67A level 4: the field later levels add is
    taken out of its table and the catalogue, and the record says so."""
    table, name, length = OLDER
    run_sql(data, "SAMINC.db", 'ALTER TABLE %s DROP COLUMN "%s"' % (table, name),
            "DELETE FROM klv_fields WHERE tbl = '%s' AND name = '%s'" % (table, name),
            "UPDATE klv_tables SET reclen = %d WHERE name = '%s'" % (length, table))
    run_sql(data, "system.db", "UPDATE APPREC SET VERSION = '67A', LEVEL = 4 WHERE ORGID ="
            " 'SAMINC' AND APPID = 'QX'")


def grants(data, user):
    return sorted(g for (g,) in query(data, "system.db", "SELECT GROUPID FROM ASSECUSR WHERE"
                                      " ORGID = 'SAMINC' AND USERID = ?", (user,)))


class Killed(installation.Scratch, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch("klv-setup-kill-test-", KLVADMIN, PASSWORD, data="pristine",
                    KLV_SESSION_DATE="20251231", KLV_SECRET_VALUE=SECRET,
                    KLV_PASSWORD="inq-pa55")
        cls.setup_script(SETUP)
        cls.console("QX0190", "put", "REPTDEFID=BSCYPY", "read", "put", "REPTDEFID=MYBS",
                    "insert")
        cls.console("QX0110", "put", "ROWSETID=BS", "read", "put", "ROWSETID=MYBS", "insert")
        # Older data, and an installation without a key.
        cls.older = os.path.join(cls.dir, "older")
        shutil.copytree(cls.data, cls.older)
        make_older(cls.older)
        cls.keyless = os.path.join(cls.dir, "keyless")
        shutil.copytree(cls.data, cls.keyless)
        os.remove(os.path.join(cls.keyless, "secret.key"))
        run_sql(cls.keyless, "SAMINC.db", "UPDATE QXOPT SET EMAILPSWD = ''")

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

    def runklv(self, data, set_id):
        """runklv on set `set_id` of SAMINC: (exit, stderr)."""
        tmp = os.path.join(os.path.dirname(data), "tmp")
        os.makedirs(tmp, exist_ok=True)
        r = subprocess.run([RUNKLV, "ADMIN", "-", "SAMINC", set_id], input=PASSWORD + "\n",
                           capture_output=True, text=True, timeout=600,
                           env=dict(self.env, KLV_DATA=data, TMPDIR=tmp))
        self.assertEqual(os.listdir(tmp), [], "a private folder was left")
        return r.returncode, r.stderr

    def steps(self, source, args, traced):
        """The steps of klvadmin ARGS on a copy of `source` (steps_of), and
        the copy as the run left it, which is the reference of what
        finishing the command makes."""
        data = self.copy(source)
        trace = os.path.join(os.path.dirname(data), "trace")
        code, out, err = self.klvadmin(data, *args, strace=[
            "strace", "-f", "-y", "-xx", "-s", "8", "-o", trace, "-e",
            "trace=" + ",".join(traced)])
        self.assertEqual(code, 0, out + err)
        steps = steps_of(trace, traced)
        self.assertTrue(steps, "no step found")
        return steps, data

    def killed(self, source, args, step):
        """A copy of `source` with klvadmin ARGS killed at `step`."""
        data = self.copy(source)
        call, n = step
        code, out, err = self.klvadmin(data, *args, strace=[
            "strace", "-f", "-o", "/dev/null", "-e", "trace=" + call, "-e",
            "inject=%s:signal=SIGKILL:when=%d" % step])
        self.assertEqual(code, -signal.SIGKILL, "not killed at %s %d: %s%s" % (call, n, out, err))
        return data

    def each_step(self, source, args, case, traced=("pwrite64",)):
        """`case(data)` on a copy of `source` killed at each step of
        klvadmin ARGS, two at a time: [(step, what case answered)], and the
        copy of the run that was not killed. A case only runs commands and
        reads files; the test's thread judges what it answered."""
        steps, reference = self.steps(source, args, traced)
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
            self.assertEqual(said["--check"], (0, "company %s is activated at %s\n"
                                               % (org, CURRENT_WORDS), ""))
        elif held is None:
            self.assertEqual(said["--check"], (1, "company %s is not activated; run klvadmin"
                                               " activate %s\n" % (org, org), ""))
            self.assertEqual(said["check"], (2, "", NOT_CHECKED % (org, org)))
        else:
            level = "version %s level %d, not %s level %d" % (held + CURRENT)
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
        self.assertEqual(finished, ((0, "company %s is activated at %s\n" % (org, CURRENT_WORDS),
                                     ""), CURRENT, tables, (0, CHECKED, "")))

    # --- activation, deactivation, upgrade ------------------------------------------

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

        def case(data):
            said = self.said(data, "SAMINC")
            kept = content(data, "SAMINC")
            # runklv where the tables are gone (where they are, it prints).
            printed = None if kept else self.runklv(data, "MONTHEND")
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
                    self.assertEqual(printed, (1, "Warning: KLV is not activated in company SAMINC:"
                                               " klvadmin activate SAMINC makes its tables\n"))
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

        def made(data):
            return [query(data, "SAMINC.db", "SELECT COUNT(*) FROM %s WHERE %s = ?"
                          % (table, key), (value,))[0][0] for table, key, value in USER_MADE]

        def case(data):
            there = fields(data, "SAMINC", OLDER[0])
            return (self.said(data, "SAMINC"), made(data), there, self.finish(data, "SAMINC"),
                    content(data, "SAMINC"))

        cases, reference = self.each_step(self.older, ["activate", "SAMINC"], case)
        upgraded = content(reference, "SAMINC")
        self.assertEqual(made(reference), [1] * len(USER_MADE))
        for step, (said, kept, there, finished, after) in cases:
            with self.subTest(step=step):
                self.assert_true_words(said, "SAMINC")
                # The level held is one whose steps have all landed.
                self.assertIn(said["record"], levels)
                self.assertLessEqual(levels[said["record"]], there)
                self.assertEqual(said["tables"], all_tables)
                self.assertEqual(kept, [1] * len(USER_MADE))
                self.assert_activated(finished, "SAMINC", all_tables)
                self.assertEqual(set(after), set(upgraded))
                self.assertTrue(after == upgraded, "rows differ from an upgrade not killed")

    # --- the key file ------------------------------------------------------------------

    def stored_secret(self, data):
        """The console's putsecret of EMAILPSWD, then what a get answers:
        (exit, stderr, the get's line)."""
        code, _, err = self.klvadmin(data, *PUTSECRET)
        shown = self.klvadmin(data, "view", "SAMINC", "QX0001", "init", "read", "get",
                              "EMAILPSWD")[1]
        return code, err, shown

    def test_the_first_secret_killed_at_each_step_leaves_a_whole_key_or_none(self):
        before = set(os.listdir(self.keyless))

        def case(data):
            key = os.path.join(data, "secret.key")
            left = set(os.listdir(data)) - before
            made = os.lstat(key) if os.path.exists(key) else None
            return left, made, self.check(data, "SAMINC"), self.stored_secret(data)

        cases, _ = self.each_step(self.keyless, PUTSECRET, case,
                                  traced=("write", "fsync", "linkat", "pwrite64"))
        for step, (left, made, checked, stored) in cases:
            with self.subTest(step=step):
                # The key file whole, its owner's alone, or not there; no
                # file left aside.
                self.assertLessEqual({n for n in left if not n.endswith(("-wal", "-shm"))},
                                     {"secret.key"})
                if made is not None:
                    self.assertEqual((made.st_size, stat.S_IMODE(made.st_mode)), (32, 0o600))
                self.assertEqual(checked, (0, CHECKED, ""))
                self.assertEqual(stored, (0, "", "EMAILPSWD=(secret)\n"))
        # Steps before the key file and after it.
        self.assertEqual({made is None for _, (_, made, _, _) in cases}, {True, False})

    def test_a_key_file_that_is_not_whole_is_named_with_the_remedy(self):
        for size in (0, 20):
            with self.subTest(size=size):
                data = self.copy(self.data)
                key = os.path.join(data, "secret.key")
                with open(key, "r+b") as f:
                    f.truncate(size)
                named = ("%s does not hold a whole key (%d bytes of 32): remove it and set the"
                         " secrets again (secret set, putsecret), which makes a new key"
                         % (key, size))
                code, err = self.stored_secret(data)[:2]
                self.assertEqual(code, 1)
                self.assert_said_around(
                    err, "klvadmin: view QX0001: update failed: Database operation has failed:"
                    " status 2121 (database error) in view Options: ", named, ". (status 2121)\n")
                self.assertEqual(self.klvadmin(data, "secret", "set", "OTHER"),
                                 (1, "", "klvadmin: secret: %s\n" % named))
                code, out, _ = self.klvadmin(data, "check", "SAMINC")
                self.assertEqual((code, out.splitlines()[-2:]), (1, [
                    "Error: the installation's key, which opens the stored secrets, cannot be"
                    " used: " + named, "Integrity check: 1 Error(s) found"]))
                self.assertEqual(self.runklv(data, "MAILCFO"), (
                    1, "Warning: Report set MAILCFO: the SMTP password for user reports cannot be"
                    " opened: %s\n" % named))
                # The remedy it names.
                os.remove(key)
                self.assertEqual(self.stored_secret(data), (0, "", "EMAILPSWD=(secret)\n"))
                self.assertEqual(self.check(data, "SAMINC"), (0, CHECKED, ""))

    def assert_said_around(self, said, head, named, tail):
        """`said` is `head`, `named` and `tail`; or, where a database error's
        block is too short for a long path (a clone deep in folders), the
        block keeps the beginning and the end of `named` around "...", its
        last words whole."""
        if said == head + named + tail:
            return
        self.assertTrue(said.startswith(head) and said.endswith(tail), said)
        start, _, end = said[len(head):len(said) - len(tail)].partition("...")
        self.assertTrue(named.startswith(start) and named.endswith(end), said)
        self.assertLess(len(start) + len(end), len(named))
        self.assertIn("/secret.key does not hold a whole key", end)

    # --- grants ---------------------------------------------------------------------------

    def test_grants_of_one_command_killed_at_each_step_are_all_or_none(self):
        args = ["user", "grant", "INQ", *GRANTED, "--company", "SAMINC"]
        held = grants(self.data, "INQ")
        self.assertTrue(set(GRANTED).isdisjoint(held))

        def case(data):
            return grants(data, "INQ"), self.klvadmin(data, *args), grants(data, "INQ")

        cases, reference = self.each_step(self.data, args, case)
        granted = sorted(held + GRANTED)
        self.assertEqual(grants(reference, "INQ"), granted)
        for step, (after_kill, again, after) in cases:
            with self.subTest(step=step):
                self.assertIn(after_kill, (held, granted))
                self.assertEqual(again, (0, "".join("user INQ holds %s in SAMINC\n" % r
                                                    for r in GRANTED), ""))
                self.assertEqual(after, granted)


if __name__ == "__main__":
    installation.main(globals(), "RUNKLV", "KLVADMIN", "SETUP")
