#!/usr/bin/python3
"""The runs runklv makes, on a scratch installation of their own (setup.sh):
deleted in one transaction that waits for another program's write lock,
recorded with their maker so that a run left behind by a runklv that died
is named by `klvadmin check` and removed by the next runklv, and printed
with the request they were made from in their "Report options" block.

  run_record_test.py RUNKLV KLVADMIN SETUP_SH

The tests catch runklv between the commit of a report's output and its
delete: they watch the company file (a reader never blocks the writer) for
the run's page header rows and then act at once, while the report engine
prints the run.
"""
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402

RUNKLV = KLVADMIN = SETUP = None
ADMIN_PASSWORD = "adm1n-pa55"
BUSY = (re.escape("company SAMINC is busy: another program is writing to it; waited ")
        + r"\d+\.\d seconds \(KLV_BUSY_TIMEOUT\)")


def remove_tree(path):
    """Removes `path` whole: a runner that was told to stop may still close
    its files while the tree goes, so a removal that raced it is tried
    again."""
    for _ in range(50):
        shutil.rmtree(path, ignore_errors=True)
        if not os.path.exists(path):
            return
        time.sleep(0.1)
    shutil.rmtree(path)


class RunRecords(installation.Scratch, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # A lock held past two seconds fails the delete.
        cls.scratch("klv-run-record-test-", KLVADMIN, ADMIN_PASSWORD, tmp=True,
                    remove=remove_tree, KLV_SESSION_DATE="20251231",
                    KLV_SECRET_VALUE="smtp-Pa55-w0rd", KLV_PASSWORD="inq-pa55",
                    KLV_BUSY_TIMEOUT="2")
        cls.out = os.path.join(cls.dir, "out")
        os.makedirs(cls.out)
        cls.setup_script(SETUP)
        # The balance sheet prints its report options, through a data
        # definition that restricts the accounts.
        cls.console("QX0130", "init", "put", "DATASETID=ACCTS", "DESC=Accounts 1000 to 3999",
                    "ACCTFROM=1000", "ACCTTO=3999", "insert")
        cls.console("QX0190", "put", "REPTDEFID=BSCYPY", "read", "put", "SWRPTOPTNS=1",
                    "DATASETID=ACCTS", "update")
        cls.console("QX0020", "init", "put", "GROUPID=RUNS", "DESC=Runs", "DELMETHOD=3",
                    "FORMAT=0", "SWSINGLE=0", "PRINTDIR=" + cls.out,
                    "detail", "new", "detail", "put", "REPTDEFID=BSCYPY", "detail", "insert",
                    "detail", "new", "detail", "put", "REPTDEFID=ISCYPY", "detail", "insert",
                    "insert")

    def setUp(self):
        self.addCleanup(self.assertEqual, os.listdir(self.tmp), [], "a private folder was left")
        # Whatever a failed case left, the next starts without output rows.
        self.addCleanup(self.delete_runs)
        self.assertEqual(self.run_numbers(), set())

    def delete_runs(self):
        for seqno in self.run_numbers():
            self.console("QX0900", "init", "put", "SEQNO=%d" % seqno, "PROCESSCMD=1", "process")

    # --- helpers -----------------------------------------------------------------------

    def db(self):
        return sqlite3.connect(os.path.join(self.data, "SAMINC.db"), timeout=60,
                               isolation_level=None)

    def runs(self):
        """The run numbers that have output rows, by table."""
        with self.db() as c:
            return {t: {r[0] for r in c.execute("SELECT DISTINCT SEQNO FROM klv_compact_" + t)}
                    for t in installation.OUTPUT_TABLES}

    def run_numbers(self):
        return set().union(*self.runs().values())

    def start(self, set_id="RUNS", tmp=None, front=()):
        env = dict(self.env)
        env["TMPDIR"] = tmp or self.tmp
        p = subprocess.Popen(list(front) + [RUNKLV, "ADMIN", "-", "SAMINC", set_id], env=env,
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
        p.stdin.write(ADMIN_PASSWORD + "\n")
        p.stdin.close()
        p.stdin = None
        self.addCleanup(lambda: p.poll() is None and (p.kill(), p.wait()))
        return p

    def caught(self, p, known):
        """Waits until runklv `p` committed a run that is not in `known`:
        its number."""
        c = self.db()
        try:
            deadline = time.time() + 300
            while time.time() < deadline and p.poll() is None:
                new = {r[0] for r in c.execute("SELECT DISTINCT SEQNO FROM klv_compact_QXHEAD")} - known
                if new:
                    return new.pop()
                time.sleep(0.001)
        finally:
            c.close()
        self.fail("runklv ended before its run was seen: %s" % (p.communicate(),))

    def finish(self, p):
        stdout, stderr = p.communicate(timeout=600)
        return p.returncode, stdout, stderr

    def check(self):
        run = subprocess.run([KLVADMIN, "--data", self.data, "check", "SAMINC"], env=self.env,
                             capture_output=True, text=True)
        left = re.findall(r"^Error: run (\d+) \(report \S+, .*left behind by runklv process",
                          run.stdout, re.M)
        return run.returncode, [int(n) for n in left], run.stdout

    def runklv(self, set_id="RUNS"):
        return self.finish(self.start(set_id))

    # --- the delete waits for another program's write lock -----------------------------

    def test_the_delete_waits_for_a_held_lock_within_the_busy_timeout(self):
        # (what, seconds the lock is held, exit, stderr)
        # A lock held past the timeout is held until runklv ends: its delete
        # comes after the export, however long a loaded machine takes there.
        cases = [("released within the timeout", 0.5, 0, ""),
                 ("held past the timeout", None, 4,
                  r"^Warning: Report BSCYPY: the output of run \d+ cannot be deleted: "
                  + BUSY + r"\n$")]
        for what, hold, exit_code, stderr_pattern in cases:
            with self.subTest(what):
                self.assertEqual(self.run_numbers(), set())
                p = self.start()
                seqno = self.caught(p, set())
                holder = self.db()
                holder.execute("BEGIN IMMEDIATE")
                if hold is None:
                    deadline = time.time() + 600
                    while p.poll() is None and time.time() < deadline:
                        time.sleep(0.05)
                else:
                    time.sleep(hold)
                holder.execute("ROLLBACK")
                holder.close()
                code, stdout, stderr = self.finish(p)
                self.assertEqual(code, exit_code, stdout + stderr)
                if stderr_pattern:
                    self.assertRegex(stderr, stderr_pattern)
                    self.assertIn("report 1 of 2: BSCYPY ... failed", stdout)
                    # The run stays whole, its runklv has ended: a finding of
                    # the check, removed by the next runklv.
                    self.assertEqual(self.run_numbers(), {seqno})
                    # Its lock file stays, free, as the proof that its maker
                    # ended, until the run goes.
                    self.assertEqual(len(self.lock_files()), 1)
                    runs = self.runs()
                    self.assertTrue(seqno in runs["QXLINE"] and seqno in runs["QXHEAD"], runs)
                    code, left, text = self.check()
                    self.assertEqual((code, left), (1, [seqno]), text)
                    code, stdout, stderr = self.runklv()
                    self.assertEqual((code, stderr), (0, ""), stdout)
                    self.assertRegex(stdout, r"^removed run %d left behind by runklv process "
                                             r"\d+\nSAMINC: fiscal year 2025, period 12, as at "
                                             r"2025-12-31\nreport 1 of 2: " % seqno)
                else:
                    self.assertEqual(stderr, "")
                self.assertEqual(self.run_numbers(), set())
                self.assertEqual(self.lock_files(), [])
                code, left, text = self.check()
                self.assertEqual(left, [], text)

    # --- left-over runs ----------------------------------------------------------------

    def test_a_dead_runners_run_is_named_and_removed_and_no_other(self):
        self.assertEqual(self.run_numbers(), set())
        # A run made through the console: it stays until it is deleted.
        out = self.console("QX0900", "init", "put", "TYPE=0", "REPTDEFID=ISCYPY", "PROCESSCMD=0",
                           "process", "get", "SEQNO")
        console_run = int(re.search(r"SEQNO=(\d+)", out).group(1))
        # A runklv that still runs (stopped while it prints), with a
        # temporary folder of its own.
        live_tmp = os.path.join(self.dir, "live-tmp")
        os.makedirs(live_tmp, exist_ok=True)
        self.addCleanup(remove_tree, live_tmp)
        live = self.start(tmp=live_tmp)
        live_run = self.caught(live, {console_run})
        live.send_signal(signal.SIGSTOP)
        self.addCleanup(live.send_signal, signal.SIGCONT)
        # A runklv killed after its run was written (its private folder in
        # a temporary folder of its own: nothing removes it after a kill).
        dead_tmp = os.path.join(self.dir, "dead-tmp")
        os.makedirs(dead_tmp, exist_ok=True)
        self.addCleanup(remove_tree, dead_tmp)
        dead = self.start(tmp=dead_tmp)
        dead_run = self.caught(dead, {console_run, live_run})
        dead.send_signal(signal.SIGKILL)
        dead.wait()
        try:
            self.assertEqual(self.run_numbers(), {console_run, dead_run, live_run})
            code, left, text = self.check()
            self.assertEqual((code, left), (1, [dead_run]), text)
            self.assertIn("left-over runs of SAMINC: 1 error(s) found", text)
            code, stdout, stderr = self.runklv()
            self.assertEqual((code, stderr), (0, ""), stdout)
            self.assertEqual(re.findall(r"^removed run (\d+)", stdout, re.M), [str(dead_run)])
            self.assertEqual(self.run_numbers(), {console_run, live_run})
        finally:
            live.send_signal(signal.SIGCONT)
        code, stdout, stderr = self.finish(live)
        self.assertEqual((code, stderr), (0, ""), stdout)
        self.assertEqual(os.listdir(live_tmp), [], "a private folder was left")
        self.assertEqual(self.run_numbers(), {console_run})
        code, left, text = self.check()
        self.assertEqual(left, [], text)
        self.console("QX0900", "init", "put", "SEQNO=%d" % console_run, "PROCESSCMD=1", "process")
        self.assertEqual(self.run_numbers(), set())

    def test_a_runner_this_one_cannot_see_is_alive(self):
        """A runklv in another PID namespace records a process ID that
        names another process (or none) here: its run is still its own,
        neither named by the check nor removed by the next runklv, and it
        finishes its set."""
        unshare = shutil.which("unshare")
        front = [unshare, "--pid", "--fork", "--mount-proc"] if unshare else []
        if not unshare or subprocess.run(front + ["true"], capture_output=True).returncode != 0:
            self.skipTest("no PID namespace can be made here (unshare, root)")
        # (what, the command runklv runs under)
        cases = [("another PID namespace", front)]
        for what, command in cases:
            with self.subTest(what):
                self.assertEqual(self.run_numbers(), set())
                live = self.start(front=command)
                live_run = self.caught(live, set())
                # unshare's child is the runklv; it is stopped while the
                # check and a second runklv look at its run.
                with open("/proc/%d/task/%d/children" % (live.pid, live.pid)) as f:
                    runner = int(f.read().split()[0])
                os.kill(runner, signal.SIGSTOP)
                try:
                    code, left, text = self.check()
                    self.assertEqual(left, [], text)
                    code, stdout, stderr = self.runklv()
                    self.assertEqual((code, stderr), (0, ""), stdout)
                    self.assertNotIn("removed run", stdout)
                    self.assertIn(live_run, self.run_numbers())
                finally:
                    os.kill(runner, signal.SIGCONT)
                code, stdout, stderr = self.finish(live)
                self.assertEqual((code, stderr), (0, ""), stdout)
                self.assertEqual(self.run_numbers(), set())

    # --- the runners' lock files -------------------------------------------------------

    def lock_files(self):
        return sorted(n for n in os.listdir(self.data)
                      if n.startswith(".runklv-") and n.endswith(".lock"))

    def test_a_runner_that_ends_leaves_no_lock_file(self):
        """A runklv that ends, whatever its exit, removes its lock file; the
        next one removes the file a killed runklv left (its lock free) and
        keeps one whose lock a live process holds."""
        self.assertEqual(self.lock_files(), [])
        # (set, exit)
        for set_id, exit_code in [("RUNS", 0), ("NOSUCH", 1), ("RUNS", 0)]:
            code, stdout, stderr = self.runklv(set_id)
            self.assertEqual(code, exit_code, stdout + stderr)
            self.assertEqual(self.lock_files(), [], set_id)
        # A runklv killed once its run was written; its run removed since.
        killed = self.start()
        self.caught(killed, set())
        killed.kill()
        killed.wait()
        self.delete_runs()
        left = self.lock_files()
        self.assertEqual(len(left), 1, left)
        # A runklv of another machine whose lock a live process holds.
        live = os.path.join(self.data, ".runklv-elsewhere-a-boot-4242-17.lock")
        holder = subprocess.Popen(
            [sys.executable, "-c", "import fcntl, sys\n"
             "f = open(sys.argv[1], 'w')\nfcntl.lockf(f, fcntl.LOCK_EX)\n"
             "print('held', flush=True)\nsys.stdin.read()", live],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.addCleanup(lambda: holder.poll() is None and (holder.kill(), holder.wait()))
        self.assertEqual(holder.stdout.readline(), "held\n")
        code, stdout, stderr = self.runklv()
        self.assertEqual((code, stderr), (0, ""), stdout)
        self.assertEqual(self.lock_files(), [os.path.basename(live)])
        holder.stdin.close()
        holder.wait()
        code, stdout, stderr = self.runklv()
        self.assertEqual((code, stderr), (0, ""), stdout)
        self.assertEqual(self.lock_files(), [])

    # --- the options block --------------------------------------------------------------

    def options_block(self, pdf):
        text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True,
                              check=True).stdout
        lines = text.splitlines()
        at = [i for i, line in enumerate(lines) if line.strip() == "Report options"]
        self.assertEqual(len(at), 1, text)
        block = []
        for line in lines[at[0] + 1:]:
            if not line.strip() or "\f" in line:
                break
            block.append(re.split(r"\s{2,}", line.strip()))
        return block

    def test_the_options_block_shows_the_stored_request_in_both_programs(self):
        for name in os.listdir(self.out):
            os.remove(os.path.join(self.out, name))
        p = self.start()
        seqno = self.caught(p, set())
        p.send_signal(signal.SIGSTOP)
        printed = os.path.join(self.dir, "printed.pdf")
        try:
            run = subprocess.run([KLVADMIN, "--data", self.data, "print", "SAMINC", str(seqno),
                                  "--out", printed], env=self.env, capture_output=True, text=True)
        finally:
            p.send_signal(signal.SIGCONT)
        self.assertEqual(run.returncode, 0, run.stderr)
        code, stdout, stderr = self.finish(p)
        self.assertEqual((code, stderr), (0, ""), stdout)
        by_print = self.options_block(printed)
        by_runklv = self.options_block(os.path.join(self.out, "SAMINC_BSCYPY_2025_12.PDF"))
        self.assertEqual(by_print, by_runklv)
        block = dict((row[0], row[-1]) for row in by_print)
        self.assertEqual(block["Report"], "BSCYPY")
        self.assertEqual(block["Fiscal year / period"], "2025 / 12")
        self.assertEqual(block["Accounts"], "from 1000 to 3999")
        self.assertEqual(block["Account groups"], "All")
        # Only the segments SAMINC has, each unrestricted.
        listed = self.console("GL0022", "list", "STATUSACTV = 1", "SEGDESC").splitlines()
        names = [line.strip() for line in listed[1:] if line.strip()]
        self.assertGreater(len(names), 0)
        for name in names:
            self.assertEqual(block.get(name), "All", (name, by_print))
        self.assertEqual(len(by_print), 6 + len(names), by_print)
        self.assertNotIn("ZZZ", repr(by_print))


if __name__ == "__main__":
    installation.main(globals(), "RUNKLV", "KLVADMIN", "SETUP")
