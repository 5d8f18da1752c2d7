#!/usr/bin/python3
"""Generations of one company at once, on a scratch installation of their
own: twelve console generations (klvadmin view SAMINC QX0900 ... process)
and four runklv sets of SAMINC, all started together and all on one
processor, as at a month-end when several users and scheduled sets print.
Every writer waits its turn for the company: all sixteen succeed, each run
with a number of its own, and the company's run counter advances by one
for each of them (no number used up by a failure). A company another
program holds past the busy timeout when a generation brings its accounts
in step stops that generation in the busy wording of every other write,
and one held in exclusive locking mode, which not even a reader gets
into, stops runklv and the console at sign-on in the same words.

  concurrency_test.py RUNKLV KLVADMIN
"""
import os
import re
import sqlite3
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402

RUNKLV = KLVADMIN = None
ADMIN_PASSWORD = "adm1n-pa55"
CONSOLE_RUNS = 12
RUNKLV_SETS = 4


def one_processor():
    """The lowest processor this process may run on: every program of the
    test is pinned to it."""
    return min(os.sched_getaffinity(0))


class SameCompanyAtOnce(installation.Scratch, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch("klv-concurrency-test-", KLVADMIN, ADMIN_PASSWORD, tmp=True,
                    KLV_SESSION_DATE="20251231")
        # The default bound of the wait (README): the test relies on it, not
        # on a setting of its own.
        cls.env.pop("KLV_BUSY_TIMEOUT", None)
        cls.admin_steps(["init"], ["sample"], ["activate", "SAMINC"], ["activate", "SAMLTD"])
        # One set per runklv, each printing the twelve-month income graph
        # into a folder of its own.
        for n in range(1, RUNKLV_SETS + 1):
            out = os.path.join(cls.dir, "out%d" % n)
            cls.console("QX0020", "init", "put", "GROUPID=AT%d" % n, "DESC=At once %d" % n,
                        "DELMETHOD=3", "FORMAT=0", "SWSINGLE=0", "PRINTDIR=" + out,
                        "detail", "new", "detail", "put", "REPTDEFID=ISP12G", "detail",
                        "insert", "insert")

        # The income statement one company after the other, SAMINC then
        # SAMLTD (data definition CSG), into a folder of its own.
        cls.console("QX0190", "put", "REPTDEFID=ISCYPY", "read", "put", "DATASETID=CSG", "update")
        cls.console("QX0020", "init", "put", "GROUPID=BYCOMPANY", "DESC=One after the other",
                    "DELMETHOD=3", "FORMAT=0", "SWSINGLE=0",
                    "PRINTDIR=" + os.path.join(cls.dir, "bycompany"), "detail", "new", "detail",
                    "put", "REPTDEFID=ISCYPY", "detail", "insert", "insert")

    def next_run_number(self):
        with sqlite3.connect(os.path.join(self.data, "SAMINC.db"), timeout=60) as c:
            return c.execute("SELECT NEXTSEQUEN FROM CSSEQ").fetchone()[0]

    def test_every_generation_of_one_company_succeeds_with_a_number_of_its_own(self):
        cpu = one_processor()
        pin = lambda: os.sched_setaffinity(0, {cpu})  # noqa: E731
        before = self.next_run_number()
        procs = []
        for _ in range(CONSOLE_RUNS):
            procs.append(("console", subprocess.Popen(
                [KLVADMIN, "--data", self.data, "view", "SAMINC", "QX0900", "init", "put",
                 "TYPE=0", "REPTDEFID=ISP12G", "PROCESSCMD=0", "process", "get", "SEQNO"],
                env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                preexec_fn=pin)))
        for n in range(1, RUNKLV_SETS + 1):
            p = subprocess.Popen([RUNKLV, "ADMIN", "-", "SAMINC", "AT%d" % n], env=self.env,
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, text=True, preexec_fn=pin)
            procs.append(("runklv AT%d" % n, p))
        for _, p in procs:
            self.addCleanup(lambda p=p: p.poll() is None and (p.kill(), p.wait()))
        # Every password goes in before any program is waited for.
        for what, p in procs:
            if p.stdin is not None:
                p.stdin.write(ADMIN_PASSWORD + "\n")
                p.stdin.close()
                p.stdin = None
        numbers = []
        for what, p in procs:
            stdout, stderr = p.communicate(timeout=1800)
            with self.subTest(what):
                self.assertEqual((p.returncode, stderr), (0, ""), stdout)
                if what == "console":
                    m = re.search(r"^SEQNO=(\d+)$", stdout, re.M)
                    self.assertIsNotNone(m, stdout)
                    numbers.append(int(m.group(1)))
                else:
                    self.assertRegex(stdout, r"report 1 of 1: ISP12G \.\.\. done")
                    self.assertRegex(stdout, r"delivered into ")
        self.assertEqual(len(numbers), CONSOLE_RUNS)
        self.assertEqual(len(set(numbers)), CONSOLE_RUNS, numbers)
        # One number for each generation, none lost to a failure.
        self.assertEqual(self.next_run_number() - before, CONSOLE_RUNS + RUNKLV_SETS)
        for n in numbers:
            self.assertTrue(before <= n < before + CONSOLE_RUNS + RUNKLV_SETS, numbers)
        # Each console run is stored whole under its own number.
        with sqlite3.connect(os.path.join(self.data, "SAMINC.db"), timeout=60) as c:
            stored = {r[0] for r in c.execute("SELECT DISTINCT SEQNO FROM klv_compact_QXHEAD")}
        self.assertEqual(stored, set(numbers))
        self.assertEqual(os.listdir(self.tmp), [])

    def test_a_company_held_when_its_accounts_are_brought_in_step_is_busy(self):
        # SAMLTD held by another program from before the generations to
        # after them, past a bound of one second: SAMINC's part is done, the
        # run stops at SAMLTD's accounts, in the one busy line, and nothing
        # of it is kept.
        env = dict(self.env, KLV_BUSY_TIMEOUT="1")
        busy = (r"The accounts of company SAMLTD cannot be brought in step: company SAMLTD is"
                r" busy: another program is writing to it; waited \d+\.\d seconds"
                r" \(KLV_BUSY_TIMEOUT\)")
        out = os.path.join(self.dir, "bycompany")
        rows = installation.output_rows(self.data)
        holder = sqlite3.connect(os.path.join(self.data, "SAMLTD.db"), isolation_level=None)
        try:
            holder.execute("BEGIN IMMEDIATE")
            run = subprocess.run([RUNKLV, "ADMIN", "-", "SAMINC", "BYCOMPANY"], env=env,
                                 input=ADMIN_PASSWORD + "\n", capture_output=True, text=True,
                                 timeout=600)
            self.assertEqual(run.returncode, 4, run.stdout + run.stderr)
            self.assertRegex(run.stderr, r"\AWarning: Report ISCYPY: generation failed: "
                                         + busy + r"\n\Z")
            self.assertIn("report 1 of 1: ISCYPY ... failed", run.stdout)
            run = subprocess.run([KLVADMIN, "--data", self.data, "view", "SAMINC", "QX0900",
                                  "init", "put", "TYPE=0", "REPTDEFID=ISCYPY", "PROCESSCMD=0",
                                  "process"], env=env, capture_output=True, text=True,
                                 timeout=600)
            self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
            self.assertRegex(run.stderr, r"\Aklvadmin: view QX0900: process failed: " + busy
                             + r" \(status 124\)\n\Z")
        finally:
            holder.execute("ROLLBACK")
            holder.close()
        self.assertFalse(os.path.exists(out) and os.listdir(out), "delivered despite the lock")
        self.assertEqual(installation.output_rows(self.data), rows)
        # Let go, the same set goes through.
        run = subprocess.run([RUNKLV, "ADMIN", "-", "SAMINC", "BYCOMPANY"], env=env,
                             input=ADMIN_PASSWORD + "\n", capture_output=True, text=True,
                             timeout=600)
        self.assertEqual((run.returncode, run.stderr), (0, ""), run.stdout)
        self.assertEqual(os.listdir(out), ["SAMINC_ISCYPY_2025_12.PDF"])
        self.assertEqual(installation.output_rows(self.data), rows)
        self.assertEqual(os.listdir(self.tmp), [])


    def test_a_company_held_in_exclusive_locking_mode_is_busy_at_sign_on(self):
        # Another program holds SAMINC in exclusive locking mode past a bound
        # of one second: runklv and the console wait for it once and stop in
        # the busy words of every other lock, runklv with the exit status of
        # a lock met during a report; nothing is generated or delivered. Let
        # go, the same set goes through.
        env = dict(self.env, KLV_BUSY_TIMEOUT="1")
        busy = (r"Cannot open database file " + re.escape(os.path.join(self.data, "SAMINC.db"))
                + r": company SAMINC is busy: another program is writing to it; waited"
                r" \d+\.\d seconds \(KLV_BUSY_TIMEOUT\)\.")
        out = os.path.join(self.dir, "out1")
        rows = installation.output_rows(self.data)
        delivered = sorted(os.listdir(out)) if os.path.isdir(out) else []
        holder = sqlite3.connect(os.path.join(self.data, "SAMINC.db"), isolation_level=None)
        try:
            holder.execute("PRAGMA locking_mode = EXCLUSIVE")
            holder.execute("BEGIN EXCLUSIVE")
            holder.execute("SELECT count(*) FROM sqlite_master").fetchall()
            # (what, command, standard input, exit, the line before the busy words)
            cases = [
                ("runklv", [RUNKLV, "ADMIN", "-", "SAMINC", "AT1"], ADMIN_PASSWORD + "\n", 4,
                 r"Warning: "),
                ("the console", [KLVADMIN, "--data", self.data, "view", "SAMINC", "QX0020",
                                 "init"], None, 1, r"klvadmin: [^\n]*"),
            ]
            for what, argv, stdin, code, head in cases:
                with self.subTest(what):
                    run = subprocess.run(argv, env=env, input=stdin, capture_output=True,
                                         text=True, timeout=600)
                    self.assertEqual(run.returncode, code, run.stdout + run.stderr)
                    self.assertRegex(run.stderr, r"\A" + head + busy + r"\n\Z")
                    self.assertEqual(run.stdout, "")
        finally:
            holder.execute("ROLLBACK")
            holder.close()
        self.assertEqual(installation.output_rows(self.data), rows)
        self.assertEqual(sorted(os.listdir(out)) if os.path.isdir(out) else [], delivered)
        run = subprocess.run([RUNKLV, "ADMIN", "-", "SAMINC", "AT1"], env=env,
                             input=ADMIN_PASSWORD + "\n", capture_output=True, text=True,
                             timeout=600)
        self.assertEqual((run.returncode, run.stderr), (0, ""), run.stdout)
        self.assertIn("SAMINC_ISP12G_2025_12.PDF", os.listdir(out))
        self.assertEqual(installation.output_rows(self.data), rows)
        self.assertEqual(os.listdir(self.tmp), [])

if __name__ == "__main__":
    installation.main(globals(), "RUNKLV", "KLVADMIN")
