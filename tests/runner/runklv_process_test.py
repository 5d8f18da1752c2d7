#!/usr/bin/python3
"""runklv as a process, end to end on the scratch installation of
runklv_scratch.py: stop signals as it starts, while it waits for the
password, during a report, during an e-mail the server never answers and
while a slow server is reached before the first report, no core file with
a password, the rights a user lacks, and the trace copied to stderr and
kept private.

  runklv_process_test.py RUNKLV KLVADMIN SETUP_SH

RUNNER_SIGNAL_LIBRARY names the dynamic loader's audit library that stops
runklv while the runner's libraries load (signal_at_load.cc).
"""
import os
import shutil
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import runklv_scratch  # noqa: E402
import smtp_server  # noqa: E402
from runklv_scratch import (  # noqa: E402
    free_low_port, snapshot, read_until, wait_until_read, allow_core, SMTP_PASSWORD, SMTP_USER)


class RunklvProcess(runklv_scratch.Runklv, unittest.TestCase):
    def stopped_at_once(self, proc, sig):
        """Sends `sig` to runklv `proc`, which must end within 60 seconds of
        it, exit 4: its stdout and stderr as text."""
        sent = time.monotonic()
        proc.send_signal(sig)
        stdout, stderr = proc.communicate(timeout=60)
        self.assertLess(time.monotonic() - sent, 60)
        self.assertEqual(proc.returncode, 4, stderr)
        return stdout.decode(), stderr.decode()

    # --- stop signals --------------------------------------------------------------------

    def test_stop_signals_during_a_report_clean_up_and_deliver_nothing(self):
        self.needs_printed_reports()
        out = self.folder("signals")
        with open(os.path.join(out, "SAMINC_BSCYPY_2025_12.PDF"), "wb") as f:
            f.write(b"last month")
        self.set_fields("MONTHSEP", PRINTDIR=out)
        # (what, signal sent once the first report started; None closes the
        # reading end of runklv's output instead, as `runklv ... | head -c1`)
        cases = [("HUP", signal.SIGHUP), ("TERM", signal.SIGTERM), ("INT", signal.SIGINT),
                 ("its output pipe closed", None)]
        for what, sig in cases:
            with self.subTest(what):
                before = snapshot(out)
                proc, tmp = self.start_runklv("MONTHSEP")
                read_until(proc.stdout.fileno(), "report 1 of 2: BSCYPY ... ")
                if sig is None:
                    proc.stdout.close()
                else:
                    proc.send_signal(sig)
                stderr = proc.stderr.read().decode()
                code = proc.wait(timeout=300)
                if sig is not None:
                    proc.stdout.read()
                self.assertEqual(code, 4, stderr)
                self.assertRegex(stderr, r"^Warning: [^\n]*([Ii]nterrupted|cancelled)[^\n]*\n$")
                self.assertEqual(snapshot(out), before)
                self.assert_left_nothing(tmp, stderr)

    def test_a_stop_signal_before_the_first_report_is_told(self):
        """TERM or INT as runklv starts (sent by the dynamic loader's audit
        library while the runner's libraries load, before any code of the
        runner runs) or while it waits for the rest of the password: one
        line says that the set was interrupted before its first report,
        exit 4 as for a report interrupted, nothing generated or delivered,
        no sign-on with the part read. The next runklv prints the set."""
        out = self.folder("early")
        self.set_fields("MONTHSEP", PRINTDIR=out)
        line = ("Warning: Report set MONTHSEP: interrupted before its first report; nothing was "
                "generated or delivered\n")
        library = os.environ.get("RUNNER_SIGNAL_LIBRARY", "")
        # (when, signal)
        cases = [(when, sig) for when in ("as it starts", "while it waits for the password")
                 for sig in (signal.SIGTERM, signal.SIGINT)]
        for when, sig in cases:
            with self.subTest(when=when, signal=sig.name):
                if when == "as it starts":
                    if not library:
                        self.skipTest("RUNNER_SIGNAL_LIBRARY names no audit library")
                    code, stdout, stderr = self.runklv(
                        "MONTHSEP", {"LD_AUDIT": library, "SIGNAL_AT_LOAD": "libqxhost.so",
                                     "SIGNAL_NUMBER": str(int(sig))})
                else:
                    tmp, env = self.run_env()
                    proc = subprocess.Popen([self.runklv_program, "ADMIN", "-", "SAMINC",
                                             "MONTHSEP"], env=env, stdin=subprocess.PIPE,
                                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                    self.addCleanup(lambda p=proc: p.poll() is None and p.kill())
                    proc.stdin.write(b"adm1n-")
                    proc.stdin.flush()
                    wait_until_read(proc, proc.stdin)
                    proc.send_signal(sig)
                    stdout, stderr = (b.decode() for b in proc.communicate(timeout=300))
                    code = proc.returncode
                    self.assert_left_nothing(tmp, stdout + stderr)
                self.assertEqual((code, stdout, stderr), (4, "", line))
                self.assertEqual(os.listdir(out), [])
        self.needs_printed_reports()
        code, stdout, stderr = self.runklv("MONTHSEP")
        self.assertEqual((code, stderr), (0, ""), stdout)
        self.assertEqual(sorted(os.listdir(out)),
                         ["SAMINC_BSCYPY_2025_12.PDF", "SAMINC_ISCYPY_2025_12.PDF"])

    def test_a_stop_signal_aborts_an_e_mail_the_server_never_answers(self):
        self.needs_printed_reports()
        # (what, signal, exit status)
        cases = [("INT", signal.SIGINT), ("TERM", signal.SIGTERM), ("HUP", signal.SIGHUP)]
        for what, sig in cases:
            with self.subTest(what):
                controller, port, sink = smtp_server.start(
                    "starttls", self.cert, self.key, SMTP_USER, SMTP_PASSWORD,
                    port=free_low_port(), stall=True)
                self.addCleanup(controller.stop)
                self.set_options(EMAILPORT=port, EMAILSSL=1, EMAILUSER=SMTP_USER)
                proc, tmp = self.start_runklv("MAILXLSX")
                self.assertTrue(sink.data_seen.wait(300), "the e-mail never reached DATA")
                # The transfer's time-out is 600 s and the server's longer: a
                # run that waits for either is far past the bound.
                stdout, stderr = self.stopped_at_once(proc, sig)
                self.assertRegex(stderr, r"^Warning: Error from Functions\.SendEmail: "
                                         r"interrupted before the server [^\n]*\n$")
                self.assertNotIn("sent to", stdout)
                self.assert_left_nothing(tmp, stderr)

    def test_a_stop_signal_ends_the_wait_for_a_slow_server_before_the_first_report(self):
        """The server is reached before the first report, and may take five
        minutes to greet: a stop signal ends that wait at once, exit 4,
        with no report made and nothing sent."""
        # (what, signal)
        cases = [("TERM", signal.SIGTERM), ("INT", signal.SIGINT)]
        self.set_options(EMAILSSL=1, EMAILUSER=SMTP_USER)
        for what, sig in cases:
            with self.subTest(what):
                server = self.serve_script(slow=("greeting", 3600))
                self.set_options(EMAILPORT=server.port)
                proc, tmp = self.start_runklv("MAILXLSX")
                end = time.monotonic() + 300
                while not server.stages and proc.poll() is None and time.monotonic() < end:
                    time.sleep(0.05)
                self.assertEqual(server.stages, ["greeting"], "runklv never reached the server")
                # The greeting's bound is five minutes: a run that waits for
                # it is far past the one of a run stopped at once.
                stdout, stderr = self.stopped_at_once(proc, sig)
                self.assertRegex(stderr, r"^Warning: Report set MAILXLSX: interrupted while the "
                                         r"SMTP server 127\.0\.0\.1:\d+ was being reached, so no "
                                         r"report was made and nothing was sent\n$")
                self.assertEqual(stdout, "")
                self.assertEqual(server.messages, [])
                self.assert_left_nothing(tmp, stderr)

    # --- secrets and core files ----------------------------------------------------------

    def test_no_core_file_holds_a_password(self):
        """runklv and klvadmin, killed with ABRT while they read a password
        (part of it already in), with core files allowed, write none; the
        process's memory is closed to others (its /proc files are root's)
        while it waits."""
        scratch = self.folder("cores")
        env = dict(self.env)
        env.pop("KLV_PASSWORD", None)
        cases = [
            ("runklv", [self.runklv_program, "ADMIN", "-", "SAMINC", "MONTHEND"]),
            ("klvadmin view --user", [self.klvadmin_program, "--data", self.data, "view",
                                      "SAMINC", "QX0001", "--user", "INQ", "init"]),
        ]
        for what, argv in cases:
            with self.subTest(what):
                proc = subprocess.Popen(argv, env=env, cwd=scratch, stdin=subprocess.PIPE,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        preexec_fn=allow_core)
                proc.stdin.write(b"adm1n-")
                proc.stdin.flush()
                # The line is not complete, so once the process took these
                # bytes out of the pipe it holds them and waits for the rest:
                # the point the signal is meant for, however slowly it
                # started. Standard input is read only after core files are
                # turned off.
                wait_until_read(proc, proc.stdin)
                if os.geteuid() != 0:
                    self.assertEqual(os.stat("/proc/%d/status" % proc.pid).st_uid, 0,
                                     "the process can be dumped")
                os.kill(proc.pid, signal.SIGABRT)
                _, status = os.waitpid(proc.pid, 0)
                proc.returncode = -signal.SIGABRT
                proc.stdin.close()
                self.assertTrue(os.WIFSIGNALED(status))
                self.assertEqual(os.WTERMSIG(status), signal.SIGABRT)
                self.assertFalse(os.WCOREDUMP(status), "a core was written")
                self.assertEqual([n for n in os.listdir(scratch) if n.startswith("core")], [])
        shutil.rmtree(os.path.join(self.dir, "tmp"), ignore_errors=True)

    # --- rights and the trace ------------------------------------------------------------

    def test_a_user_without_the_rights_is_refused_naming_the_right(self):
        out = self.folder("rights")
        self.set_fields("MONTHSEP", PRINTDIR=out)
        # (user, the right the line names)
        cases = [("INQ", "QXREPORTER"), ("REP", "QXCOMMINQ (or QXSETUP)")]
        for user, right in cases:
            with self.subTest(user):
                code, stdout, stderr = self.runklv("MONTHSEP", user=user, password="inq-pa55")
                self.assertEqual(code, 1, stdout + stderr)
                self.assertEqual(stdout, "")
                self.assertEqual(stderr, "Warning: User %s lacks the right %s in company SAMINC, "
                                 "which runklv needs %s\n" % (
                                     user, right, "to generate the reports" if user == "INQ"
                                     else "to read the report set and the options"))
                self.assertEqual(os.listdir(out), [])

    def test_debug_output_copies_the_trace_to_stderr(self):
        out = self.folder("debug")
        trace = os.path.join(out, "trace.log")
        self.set_fields("MONTHSEP", PRINTDIR=os.path.join(out, "files"))
        code, stdout, stderr = self.runklv("MONTHSEP", {"KLV_DEBUG_OUTPUT": "1",
                                                        "KLV_TRACE": trace})
        with open(trace) as f:
            lines = f.read().splitlines()
        self.assertGreater(len(lines), 0)
        self.assertEqual(os.stat(trace).st_mode & 0o777, 0o600)
        at = 0
        for line in lines:
            found = stderr.find(line + "\n", at)
            self.assertGreaterEqual(found, 0, "trace line %r is not on stderr" % line)
            at = found + len(line) + 1

    def test_the_trace_file_is_private_whoever_writes_it(self):
        trace = os.path.join(self.folder("trace"), "admin-trace.log")
        env = dict(self.env, KLV_TRACE=trace)
        old = os.umask(0o022)
        try:
            run = subprocess.run([self.klvadmin_program, "--data", self.data, "identify", "QX9999"],
                                 env=env, capture_output=True, text=True)
        finally:
            os.umask(old)
        self.assertNotEqual(run.returncode, 0)
        self.assertTrue(os.path.exists(trace), run.stderr)
        self.assertEqual(os.stat(trace).st_mode & 0o777, 0o600)


if __name__ == "__main__":
    runklv_scratch.main()
