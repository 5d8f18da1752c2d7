#!/usr/bin/python3
"""A damaged or foreign company file is refused, never taken for a company,
and a full disk is named as what it is.

  company_file_test.py KLVADMIN RUNKLV [CompanyFile | FullDisk]

On a scratch installation with the sample companies and SAMINC activated,
SAMINC.db is replaced in turn by its first half, by an empty file, by a
text file and by a database of another program. Every command that works
on the company (activate --check, activate, check, print, the view console,
runklv) must then fail with one line on stderr naming the file, and leave
the file as it was, byte for byte. A company create interrupted after its
file was made still finishes.

FullDisk puts a copy of the installation on a small disk and runs commands
that write with more and more room left: each failure names the full
device and the file.
"""
import os
import re
import resource
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import unittest

KLVADMIN = RUNKLV = None
ADMIN_PASSWORD = "adm1n-pa55"


def leave_room(disk, free):
    """Fills the file system mounted on `disk` (a tmpfs) with a file whose
    room is taken (allocated, not written) until `free` bytes are left,
    the file of an earlier call replaced."""
    filler = os.path.join(disk, "filler")
    if os.path.exists(filler):
        os.remove(filler)
    st = os.statvfs(disk)
    fill = st.f_bavail * st.f_frsize - free
    with open(filler, "wb") as f:
        if fill > 0:
            os.posix_fallocate(f.fileno(), 0, fill)


class Installation:
    """The scratch installation of a test class, the programs run on it and
    a small disk to copy it onto."""
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="klv-company-file-test-")
        cls.data = os.path.join(cls.dir, "data")
        cls.env = dict(os.environ)
        cls.env.update({"KLV_ADMIN_PASSWORD": ADMIN_PASSWORD, "KLV_ADMIN_PASSWORD_FILE": "",
                        "KLV_SESSION_DATE": "20251231", "KLV_DATA": cls.data,
                        "KLV_PASSWORD": "", "KLV_DEBUG_OUTPUT": "", "KLV_TRACE": "",
                        "TMPDIR": cls.dir})
        for args in (["init"], ["sample"], ["activate", "SAMINC"]):
            run = cls.klvadmin(*args)
            if run.returncode != 0:
                raise AssertionError("klvadmin %s: %s%s" % (args, run.stdout, run.stderr))
        cls.company = os.path.join(cls.data, "SAMINC.db")
        # Every program has ended: the file holds the whole company.
        if os.path.exists(cls.company + "-wal"):
            raise AssertionError("SAMINC.db-wal is left after every program ended")
        with open(cls.company, "rb") as f:
            cls.sound = f.read()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    @classmethod
    def klvadmin(cls, *args):
        return subprocess.run([KLVADMIN, "--data", cls.data] + list(args), env=cls.env,
                              capture_output=True, text=True, stdin=subprocess.DEVNULL,
                              timeout=300)

    @classmethod
    def runklv(cls):
        return subprocess.run([RUNKLV, "ADMIN", "-", "SAMINC", "MONTHEND"], env=cls.env,
                              input=ADMIN_PASSWORD + "\n", capture_output=True, text=True,
                              timeout=300)

    def put_company(self, content):
        for suffix in ("-wal", "-shm"):
            if os.path.exists(self.company + suffix):
                os.remove(self.company + suffix)
        with open(self.company, "wb") as f:
            f.write(content)

    def foreign_database(self):
        path = os.path.join(self.dir, "foreign.db")
        if os.path.exists(path):
            os.remove(path)
        with sqlite3.connect(path) as c:
            c.execute("CREATE TABLE ledger (account TEXT, amount REAL)")
            c.execute("INSERT INTO ledger VALUES ('1000', 12.5)")
        c.close()
        with open(path, "rb") as f:
            return f.read()

    def small_disk(self, free):
        """A tmpfs of its own in the scratch folder holding a copy of the
        installation, filled up to `free` bytes; None when this process
        may not mount one. Unmounted at the end of the test."""
        disk = os.path.join(self.dir, "small-disk")
        os.makedirs(disk)
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64m,mode=0700", "tmpfs",
                                  disk], capture_output=True)
        if mounted.returncode != 0:
            os.rmdir(disk)
            return None

        def unmount():
            subprocess.run(["umount", disk], check=True)
            os.rmdir(disk)
        self.addCleanup(unmount)
        data = os.path.join(disk, "data")
        shutil.copytree(self.data, data)
        leave_room(disk, free)
        return data


class CompanyFile(Installation, unittest.TestCase):
    def test_every_command_refuses_a_file_that_holds_no_company(self):
        files = [
            ("cut to half", self.sound[:len(self.sound) // 2], "is damaged"),
            ("empty", b"", "is empty"),
            ("a text file", b"ORGID;NAME\nSAMINC;Sample Inc.\n" * 200, "is not a database"),
            ("another program's database", self.foreign_database(), "holds none of the host"),
        ]
        out = os.path.join(self.dir, "printed.pdf")
        # (command, exit status)
        commands = [
            (["activate", "--check", "SAMINC"], 1),
            (["activate", "SAMINC"], 1),
            (["check", "SAMINC"], 2),
            (["print", "SAMINC", "1", "--out", out], 1),
            (["view", "SAMINC", "QX0020", "init"], 1),
            ("runklv", 1),
        ]
        try:
            for what, content, why in files:
                for command, status in commands:
                    with self.subTest(file=what, command=command):
                        self.put_company(content)
                        run = self.runklv() if command == "runklv" else self.klvadmin(*command)
                        self.assertEqual(run.returncode, status, run.stdout + run.stderr)
                        lines = run.stderr.splitlines()
                        self.assertEqual(len(lines), 1, run.stderr)
                        self.assertIn("Company file " + self.company + " " + why, lines[0])
                        self.assertNotIn("activated at", run.stdout)
                        self.assertNotIn("report 1 of", run.stdout)
                        with open(self.company, "rb") as f:
                            self.assertTrue(f.read() == content, "the company file was changed")
                        self.assertFalse(os.path.exists(out), "something was printed")
        finally:
            self.put_company(self.sound)
        # The sound file works again.
        run = self.klvadmin("activate", "--check", "SAMINC")
        self.assertEqual((run.returncode, run.stderr), (0, ""))
        self.assertIn("activated at version", run.stdout)

    def commands(self, data):
        """Every command on the company, on the installation in `data`:
        (command, argv, standard input)."""
        out = os.path.join(self.dir, "printed.pdf")
        admin = [KLVADMIN, "--data", data]
        return [
            ("activate --check", admin + ["activate", "--check", "SAMINC"], None),
            ("activate", admin + ["activate", "SAMINC"], None),
            ("check", admin + ["check", "SAMINC"], None),
            ("print", admin + ["print", "SAMINC", "1", "--out", out], None),
            ("view", admin + ["view", "SAMINC", "QX0020", "init"], None),
            ("runklv", [RUNKLV, "ADMIN", "-", "SAMINC", "MONTHEND"], ADMIN_PASSWORD + "\n"),
        ]

    def test_a_full_disk_or_a_file_size_limit_is_named_never_damage(self):
        """With the disk of the data folder full (40 KiB free), or writes
        past a small file size limit refused, every command on the company
        fails naming the device's cause and the file, never calling the
        file damaged; the company file is left as it was."""
        def limited():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (16384, 16384))
        # (what, data folder, process set-up, the cause as the line names it)
        cases = [("the file size limit", self.data, limited,
                  "would pass the file size limit of this process")]
        full = self.small_disk(40 * 1024)
        if full is not None:
            cases.append(("a full disk", full, None, "no space left on the device of"))
        else:
            print("a full disk: not tried, this process may not mount a tmpfs", file=sys.stderr)
        for what, data, preexec, cause in cases:
            company = os.path.join(data, "SAMINC.db")
            with open(company, "rb") as f:
                before = f.read()
            for command, argv, stdin in self.commands(data):
                with self.subTest(what=what, command=command):
                    env = dict(self.env, KLV_DATA=data)
                    run = subprocess.run(argv, env=env, input=stdin, capture_output=True,
                                         text=True, timeout=300, preexec_fn=preexec)
                    self.assertNotEqual(run.returncode, 0, run.stdout + run.stderr)
                    lines = run.stderr.splitlines()
                    self.assertEqual(len(lines), 1, run.stderr)
                    self.assertNotIn("damaged", lines[0])
                    self.assertRegex(lines[0], re.escape(cause) + ".*" + re.escape(data) + "/"
                                     if cause.startswith("no space") else
                                     re.escape(data) + "/.*" + re.escape(cause))
                    self.assertNotIn("activated at", run.stdout)
                    self.assertNotIn("report 1 of", run.stdout)
                    with open(company, "rb") as f:
                        self.assertTrue(f.read() == before, "the company file was changed")

    def test_the_trace_never_writes_into_the_data_folder(self):
        """KLV_TRACE naming the company file, a new file in the data folder
        or a link to the company file, for commands that trace: each says
        once that the trace is refused, and the data folder's files stay as
        they were."""
        link = os.path.join(self.dir, "trace-link")
        if os.path.lexists(link):
            os.remove(link)
        os.symlink(self.company, link)
        traces = [("the company file", self.company),
                  ("a new file in the data folder", os.path.join(self.data, "trace.log")),
                  ("a link to the company file", link)]
        # (command, its words, its exit status, its own line on stderr)
        commands = [
            ("check", ["check", "SAMINC"], 0, None),
            ("an unregistered view", ["view", "SAMINC", "QX9999", "init"], 1,
             "klvadmin: view QX9999: open failed: View QX9999: the view is not registered "
             "(status 2101)"),
        ]
        try:
            for what, trace in traces:
                for command, words, status, own in commands:
                    with self.subTest(trace=what, command=command):
                        with open(self.company, "rb") as f:
                            before = f.read()
                        env = dict(self.env, KLV_TRACE=trace)
                        run = subprocess.run([KLVADMIN, "--data", self.data] + words, env=env,
                                             capture_output=True, text=True, timeout=300,
                                             stdin=subprocess.DEVNULL)
                        with open(self.company, "rb") as f:
                            self.assertTrue(f.read() == before, "the company file was changed")
                        self.assertFalse(os.path.exists(os.path.join(self.data, "trace.log")))
                        self.assertEqual(run.returncode, status, run.stdout + run.stderr)
                        warning = ("Warning: the trace file %s (KLV_TRACE) lies in the data "
                                   "folder %s; nothing is traced into it"
                                   % (trace, os.path.realpath(self.data)))
                        self.assertEqual(run.stderr.splitlines(),
                                         [warning] + ([own] if own else []))
        finally:
            os.remove(link)

    def test_an_interrupted_company_create_finishes(self):
        # The file a create made before it was stopped, without its tables.
        for name, content in [("NEW_0", b""), ("NEW_1", None)]:
            with self.subTest(name):
                path = os.path.join(self.data, name + ".db")
                if content is None:
                    # Stopped after its first table.
                    with sqlite3.connect(path) as c:
                        c.execute("CREATE TABLE klv_tables(name TEXT PRIMARY KEY, reclen INTEGER, "
                                  "kind INTEGER)")
                    c.close()
                else:
                    with open(path, "wb") as f:
                        f.write(content)
                run = self.klvadmin("company", "create", name, "--currency", "USD")
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                self.assertIn("company %s is ready" % name, run.stdout)
                run = self.klvadmin("view", name, "GL0110", "list", "")
                self.assertEqual((run.returncode, run.stderr), (0, ""), run.stdout)


class FullDisk(Installation, unittest.TestCase):
    def test_a_write_that_meets_a_full_disk_names_it(self):
        """The data folder on a small disk with no room left, then more
        room before each try until the command goes through: a generation
        through the console, a console update and the activation of a
        company not activated yet, each on a fresh copy of the
        installation. Every try that fails, whether a file cannot be
        opened or a write cannot be made or committed, exits non-zero with
        its first line naming the full device and a file of the data
        folder, never the engine's "database or disk is full" nor damage;
        the next try, with more room, runs the same command again on what
        the last one left, until one goes through."""
        page = 4096
        # Close steps while the opening of the files and the first writes
        # need the room, then twice as much each time, up to what an
        # activation takes.
        room = [0, 4 * page, 6 * page, 7 * page, 8 * page, 10 * page, 12 * page, 16 * page]
        while room[-1] < 32 << 20:
            room.append(room[-1] * 2)
        # (what, command, a fresh copy for each try): what an activation a
        # full disk stopped left is the activation's own to finish, so each
        # of its tries starts from the company as it was.
        commands = [
            ("a generation", ["view", "SAMINC", "QX0900", "init", "put", "TYPE=0",
                              "REPTDEFID=BSCYPY", "PROCESSCMD=0", "process"], False),
            ("a console update", ["view", "SAMINC", "QX0190", "put", "REPTDEFID=BSCYPY", "read",
                                  "put", "TEXT3=As at $LONGDATE (unaudited)", "update"], False),
            ("an activation", ["activate", "SAMLTD"], True),
        ]
        data = self.small_disk(0)
        if data is None:
            self.skipTest("this process may not mount a tmpfs")
        disk = os.path.dirname(data)
        for what, words, fresh in commands:
            with self.subTest(what):
                failed = 0
                for n, free in enumerate(room):
                    if n == 0 or fresh:
                        shutil.rmtree(data)
                        shutil.copytree(self.data, data)
                    leave_room(disk, free)
                    run = subprocess.run([KLVADMIN, "--data", data] + words,
                                         env=dict(self.env, KLV_DATA=data), capture_output=True,
                                         text=True, timeout=300, stdin=subprocess.DEVNULL)
                    if run.returncode == 0:
                        break
                    failed += 1
                    why = "%d bytes free: %s" % (free, run.stderr)
                    lines = run.stderr.splitlines()
                    # The activation adds its own closing line, and the
                    # clean-up of a half-made table its own failure.
                    if what != "an activation":
                        self.assertEqual(len(lines), 1, why)
                    self.assertIn("no space left on the device of " + data + "/", lines[0], why)
                    self.assertNotIn("disk is full", run.stderr)
                    self.assertNotIn("damaged", run.stderr)
                self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
                self.assertGreater(failed, 0)

if __name__ == "__main__":
    KLVADMIN, RUNKLV = (os.path.abspath(a) for a in sys.argv[1:3])
    del sys.argv[1:3]
    unittest.main(verbosity=2)
