#!/usr/bin/python3
"""runklv delivering into a folder, end to end on the scratch installation of
runklv_scratch.py: a merged PDF and one PDF each, the session date's
period in the names, a merge or a write cut short by a full disk or a file
size limit, the umask of the delivered files, the engine's own folder, a
killed runner's private folder, names and folders refused, a report that
fails, and a destination folder that cannot take the set.

  runklv_folder_test.py RUNKLV KLVADMIN SETUP_SH
"""
import os
import re
import resource
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import runklv_scratch  # noqa: E402
from runklv_scratch import (  # noqa: E402
    pdf_lines, pdf_pages, pdf_text, snapshot, read_until, SMTP_USER)


class RunklvFolder(runklv_scratch.Runklv, unittest.TestCase):
    # --- folder delivery ---------------------------------------------------------------

    def test_merged_pdf_into_the_folder(self):
        self.needs_printed_reports()
        parts = self.separate_pdfs()
        out = self.folder("merged")
        with open(os.path.join(out, "kept.txt"), "w") as f:
            f.write("not touched")
        self.set_fields("MONTHEND", PRINTDIR=out)
        code, stdout, stderr = self.runklv("MONTHEND")
        self.assertEqual(code, 0, stderr)
        self.assertEqual(stderr, "")
        self.assertRegex(stdout, r"^SAMINC: fiscal year 2025, period 12, as at 2025-12-31\n"
                                 r"report 1 of 2: BSCYPY \.\.\. done\n"
                                 r"report 2 of 2: ISCYPY \.\.\. done\n")
        self.assertEqual(sorted(os.listdir(out)), ["SAMINC_MONTHEND_2025_12.pdf", "kept.txt"])
        merged = os.path.join(out, "SAMINC_MONTHEND_2025_12.pdf")
        self.assertEqual(pdf_pages(merged), pdf_pages(parts["BSCYPY"]) + pdf_pages(parts["ISCYPY"]))
        # Each report's first printed line, in set order.
        text = pdf_text(merged)
        firsts = [pdf_text(parts[r]).strip().splitlines()[0] for r in ("BSCYPY", "ISCYPY")]
        at = [text.find(f) for f in firsts]
        self.assertTrue(0 <= at[0] < text.find(firsts[1], at[0] + len(firsts[0])), firsts)
        self.assertEqual(pdf_lines(merged), pdf_lines(parts["BSCYPY"]) + pdf_lines(parts["ISCYPY"]))

    def fiscal_period(self, year, date):
        """The period of the company's fiscal calendar (CS0002) that holds
        `date` (yyyymmdd) in fiscal year `year`."""
        fields = ["PERIODS"] + ["BGNDATE%d" % n for n in range(1, 14)] + \
                 ["ENDDATE%d" % n for n in range(1, 14)]
        out = self.console("CS0002", "put", "FSCYEAR=" + year, "read", "get", *fields)
        got = dict(line.split("=", 1) for line in out.splitlines())
        for n in range(1, int(got["PERIODS"]) + 1):
            if int(got["BGNDATE%d" % n]) <= date <= int(got["ENDDATE%d" % n]):
                return n
        raise AssertionError("no period of %s holds %d: %s" % (year, date, got))

    def test_the_session_date_names_the_month_it_reports(self):
        """A set run with another session date reports that date's period:
        the line before the first report names company, year, period and
        date, and the file names carry the period (without a leading zero)."""
        self.needs_printed_reports()
        for date in ("20250630", "20250131"):
            with self.subTest(date):
                period = self.fiscal_period(date[:4], int(date))
                out = self.folder("dated")
                self.set_fields("MONTHSEP", PRINTDIR=out)
                code, stdout, stderr = self.runklv("MONTHSEP", {"KLV_SESSION_DATE": date})
                self.assertEqual((code, stderr), (0, ""), stdout)
                lines = stdout.splitlines()
                self.assertEqual(lines[0], "SAMINC: fiscal year %s, period %d, as at %s-%s-%s" % (
                    date[:4], period, date[:4], date[4:6], date[6:]))
                self.assertEqual([l for l in lines if l.startswith("SAMINC:")], lines[:1])
                self.assertTrue(lines[1].startswith("report 1 of "), stdout)
                self.assertEqual(sorted(os.listdir(out)),
                                 ["SAMINC_%s_%s_%d.PDF" % (r, date[:4], period)
                                  for r in ("BSCYPY", "ISCYPY")])

    def test_a_merge_cut_short_by_a_full_disk_delivers_nothing(self):
        """The run's temporary folder on a small file system that holds
        the reports but not their merge: the merged file cannot be written
        whole, and nothing is delivered or sent."""
        self.needs_printed_reports()
        parts = self.separate_pdfs()
        sizes = [os.path.getsize(p) for p in parts.values()]
        page = 4096
        room = sum(-(-s // page) * page for s in sizes) + max(2 * page, sum(sizes) // 2)
        port, sink = self.serve("starttls")
        self.set_options(EMAILPORT=port, EMAILSSL=1, EMAILUSER=SMTP_USER)
        out = self.folder("cut-short")
        self.set_fields("MONTHEND", PRINTDIR=out, FILENAME="$ORGID_$REPORT_$YEAR_$PERIOD")
        code, _, stderr = self.runklv("MONTHEND")
        self.assertEqual((code, stderr), (0, ""))
        # (what, set, the destination folder or None for e-mail)
        cases = [("into a folder", "MONTHEND", out), ("by e-mail", "MAILPDF", None)]
        for what, set_id, folder in cases:
            with self.subTest(what):
                small = self.small_file_system("small-" + set_id, -(-room // 1024))
                before = snapshot(out)
                code, stdout, stderr = self.runklv(set_id, {"TMPDIR": small})
                self.assertEqual(code, 5, stdout + stderr)
                self.assertRegex(stderr, r"^Warning: cannot merge the PDF files into [^\n]*: "
                                         r"no space left on the device of [^\n]*\n$")
                self.assertNotIn("delivered", stdout)
                self.assertEqual(snapshot(out), before)
                self.assertEqual(sink.messages, [])
                self.assertEqual(os.listdir(small), [], "a private folder was left")

    def test_the_delivered_line_names_the_files_which_take_the_umask(self):
        self.needs_printed_reports()
        out = self.folder("umask")
        self.set_fields("MONTHSEP", PRINTDIR=out)
        # (umask runklv starts with, mode of a delivered file)
        cases = [(0o022, 0o644), (0o077, 0o600)]
        for umask, mode in cases:
            with self.subTest(umask=oct(umask)):
                code, stdout, stderr = self.runklv("MONTHSEP", umask=umask)
                self.assertEqual((code, stderr), (0, ""), stdout)
                self.assertTrue(stdout.endswith(
                    "delivered into %s: SAMINC_BSCYPY_2025_12.PDF, SAMINC_ISCYPY_2025_12.PDF\n"
                    % out), stdout)
                for name in os.listdir(out):
                    self.assertEqual(os.stat(os.path.join(out, name)).st_mode & 0o7777, mode, name)

    def test_the_engines_own_folder_is_named_for_each_report(self):
        """A set the report engine writes into the user's own folder
        (delivery method 0) says where each report's file went."""
        self.needs_printed_reports()
        own = os.path.join(self.data, "USER", "ADMIN", "KLV")
        before = set(os.listdir(own)) if os.path.isdir(own) else set()
        code, stdout, stderr = self.runklv("OWNFOLDER")
        self.assertEqual((code, stderr), (0, ""), stdout)
        m = re.fullmatch(r"SAMINC: fiscal year 2025, period 12, as at 2025-12-31\n"
                         r"report 1 of 1: BSCYPY \.\.\. done: written to (\S+)\n", stdout)
        self.assertIsNotNone(m, stdout)
        written = m.group(1)
        self.assertEqual(os.path.dirname(written), own)
        self.assertEqual(set(os.listdir(own)) - before, {os.path.basename(written)})
        self.assertGreater(pdf_pages(written), 0)

    def test_a_file_size_limit_fails_the_set_with_one_line(self):
        """A file-size limit (ulimit -f): the write that would pass it fails
        as a full disk does, with one line naming the file and the limit,
        instead of the signal killing runklv with its files left."""
        out = self.folder("limited")
        with open(os.path.join(out, "SAMINC_BSCYPY_2025_12.PDF"), "wb") as f:
            f.write(b"last month")
        self.set_fields("MONTHSEP", PRINTDIR=out)
        # (what, the limit in KiB, exit, the one line on stderr)
        cases = [
            ("below what the installation's files need to open", 16, 1,
             r"^Warning: [^\n]*/system\.db would pass the file size limit of this process\n$"),
            ("below what the first report's run writes", 256, 4,
             r"^Warning: Report BSCYPY: generation failed: [^\n]*/SAMINC\.db would pass the file "
             r"size limit of this process[^\n]*\n$"),
        ]
        for what, kib, exit_code, line in cases:
            with self.subTest(what):
                before = snapshot(out)

                def limited():
                    resource.setrlimit(resource.RLIMIT_FSIZE, (kib * 1024, kib * 1024))

                code, stdout, stderr = self.runklv("MONTHSEP", {"KLV_TRACE": ""},
                                                   preexec_fn=limited)
                self.assertEqual(code, exit_code, stdout + stderr)
                self.assertRegex(stderr, line)
                self.assertEqual(snapshot(out), before)

    def test_a_killed_runners_private_folder_is_removed_by_the_next(self):
        """runklv killed (SIGKILL) after its first report leaves its private
        folder with the report in it; the next runklv removes it, naming it
        in one line, and the destination never changed."""
        self.needs_printed_reports()
        out = self.folder("killed")
        with open(os.path.join(out, "SAMINC_BSCYPY_2025_12.PDF"), "wb") as f:
            f.write(b"last month")
        self.set_fields("MONTHSEP", PRINTDIR=out)
        # (what, the output runklv is killed after)
        cases = [("after its first report", "report 1 of 2: BSCYPY ... done\n")]
        for what, mark in cases:
            with self.subTest(what):
                before = snapshot(out)
                tmp = self.folder("killed-tmp")
                proc, _ = self.start_runklv("MONTHSEP", {"TMPDIR": tmp})
                read_until(proc.stdout.fileno(), mark)
                proc.kill()
                proc.wait()
                left = os.listdir(tmp)
                self.assertEqual(len(left), 1, left)
                self.assertIn("SAMINC_BSCYPY_2025_12.PDF", os.listdir(os.path.join(tmp, left[0])))
                self.assertEqual(snapshot(out), before)
                self.set_fields("MONTHSEP", PRINTDIR=self.folder("killed-next"))
                code, stdout, stderr = self.runklv("MONTHSEP", {"TMPDIR": tmp})
                self.set_fields("MONTHSEP", PRINTDIR=out)
                self.assertEqual((code, stderr), (0, ""), stdout)
                self.assertIn("removed the private folder %s left behind by a runklv that "
                              "ended\n" % os.path.join(tmp, left[0]), stdout)
                self.assertEqual(os.listdir(tmp), [])
                self.assertEqual(snapshot(out), before)

    def test_refused_names_and_folders_write_nothing(self):
        out = self.folder("refused")
        # runklv runs in the scratch folder: a command that ran would make
        # the marker there. Named relative to it, so that the file name
        # fits its field wherever the scratch folder lies.
        marker = os.path.join(self.dir, "pwned")
        # (what, set fields, text of the refusal)
        cases = [
            ("a command in the file name", {"FILENAME": "x;touch ./pwned", "PRINTDIR": out},
             "path separator"),
            ("a name that climbs", {"FILENAME": "../escape", "PRINTDIR": out}, "path separator"),
            ("a relative folder", {"FILENAME": "$ORGID_$REPORT", "PRINTDIR": "reports"},
             "absolute"),
            ("a folder that climbs", {"FILENAME": "$ORGID_$REPORT", "PRINTDIR": out + "/../x"},
             ".."),
            # C1 controls (stored as Latin-1 bytes 0x85 and 0x9B): refused,
            # and shown escaped, never raw, in the refusal.
            ("a C1 control in the file name", {"FILENAME": "$ORGID\u0085x", "PRINTDIR": out},
             '"$ORGID\\xC2\\x85x" is no plain file name: it holds a control character'),
            ("a CSI in the file name", {"FILENAME": "x\u009b2J", "PRINTDIR": out},
             '"x\\xC2\\x9B2J" is no plain file name: it holds a control character'),
            ("a C1 control in the folder", {"FILENAME": "$ORGID_$REPORT",
                                            "PRINTDIR": out + "/\u009b2J"},
             "\\xC2\\x9B2J\" holds a control character"),
        ]
        for what, fields, refusal in cases:
            with self.subTest(what):
                # Typed, the set's view refuses it by the rule runklv holds
                # it to; stored behind the view's back, runklv stops at it.
                typed = subprocess.run(
                    [self.klvadmin_program, "--data", self.data, "view", "SAMINC", "QX0020", "put",
                     "GROUPID=MONTHEND", "read", "put"] +
                    ["%s=%s" % kv for kv in fields.items()] + ["update"],
                    env=self.env, capture_output=True, text=True, timeout=600)
                self.assertEqual(typed.returncode, 1, typed.stdout + typed.stderr)
                self.assertIn(refusal, typed.stderr)
                with self.db() as c:
                    c.execute("UPDATE QXRPGH SET FILENAME = ?, PRINTDIR = ? WHERE GROUPID ="
                              " 'MONTHEND'", (fields["FILENAME"], fields["PRINTDIR"]))
                code, stdout, stderr = self.runklv("MONTHEND", cwd=self.dir)
                self.assertEqual(code, 1, stdout + stderr)
                self.assertIn(refusal, stderr)
                self.assertNotRegex(stdout + stderr, "[\u0080-\u009f]")
                self.assertEqual(len(stderr.splitlines()), 1, stderr)
                self.assertEqual(stdout, "", "a report ran")
                self.assertFalse(os.path.exists(marker))
                self.assertEqual(os.listdir(out), [])
                self.assertFalse(os.path.exists(os.path.join(self.dir, "escape.pdf")))
                self.assertFalse(os.path.exists(os.path.join(self.dir, "x")))

    def test_shell_words_are_one_plain_name(self):
        self.needs_printed_reports()
        out = self.folder("plain")
        self.set_fields("MONTHEND", FILENAME="x;touch pwned $(id)", PRINTDIR=out)
        code, _, stderr = self.runklv("MONTHEND")
        self.assertEqual(code, 0, stderr)
        self.assertEqual(os.listdir(out), ["x;touch pwned $(id).pdf"])
        self.assertFalse(os.path.exists("pwned"))

    def test_a_failing_second_report_delivers_nothing(self):
        self.needs_printed_reports()
        out = self.folder("failing")
        with open(os.path.join(out, "kept.txt"), "w") as f:
            f.write("not touched")
        self.set_fields("FAILING", PRINTDIR=out)
        code, stdout, stderr = self.runklv("FAILING")
        self.assertEqual(code, 4, stderr)
        self.assertEqual(stdout, "SAMINC: fiscal year 2025, period 12, as at 2025-12-31\n"
                                 "report 1 of 2: BSCYPY ... done\nreport 2 of 2: BROKEN ... failed\n")
        # Its specification names a row set that is gone: the request
        # refuses to take it, naming the record.
        self.assertRegex(stderr, r"^Warning: Report BROKEN: the generator refuses the report:"
                                 r" Company SAMINC, view QX0190, record BROKEN: ROWSETID .+\n$")
        self.assertEqual(os.listdir(out), ["kept.txt"])

    # --- the destination folder before the first report ----------------------------------

    def test_a_folder_that_cannot_take_the_set_stops_it_before_the_first_report(self):
        scratch = self.folder("destination")
        with open(os.path.join(scratch, "a-file"), "w") as f:
            f.write("in the way")
        taken = os.path.join(scratch, "taken")
        os.makedirs(os.path.join(taken, "SAMINC_ISCYPY_2025_12.PDF"))
        with open(os.path.join(taken, "SAMINC_BSCYPY_2025_12.PDF"), "wb") as f:
            f.write(b"last month's balance sheet")
        # (what, PRINTDIR, text of the refusal)
        cases = [
            ("PRINTDIR is a file", os.path.join(scratch, "a-file"), "is not a folder"),
            ("PRINTDIR cannot be made", os.path.join(scratch, "a-file", "KLV"),
             "cannot make destination folder"),
            ("a folder in the way of the second file", taken, "in the way"),
        ]
        if os.geteuid() != 0:
            locked = os.path.join(scratch, "locked")
            os.makedirs(locked)
            os.chmod(locked, 0o555)
            self.addCleanup(os.chmod, locked, 0o755)
            cases.append(("PRINTDIR is not writable", locked, "cannot write into"))
        for what, printdir, refusal in cases:
            with self.subTest(what):
                before = snapshot(scratch)
                self.set_fields("MONTHSEP", PRINTDIR=printdir)
                code, stdout, stderr = self.runklv("MONTHSEP")
                self.assertEqual(code, 5, stdout + stderr)
                self.assertEqual(stdout, "", "a report ran")
                self.assertRegex(stderr, r"^Warning: Report set MONTHSEP: [^\n]*%s[^\n]*\n$"
                                 % re.escape(refusal))
                self.assertEqual(snapshot(scratch), before)

    def test_a_folder_made_for_a_set_that_fails_is_removed_again(self):
        self.needs_printed_reports()
        scratch = self.folder("made")
        self.set_fields("FAILING", PRINTDIR=os.path.join(scratch, "new", "KLV"))
        code, stdout, stderr = self.runklv("FAILING")
        self.assertEqual(code, 4, stderr)
        self.assertIn("report 2 of 2: BROKEN ... failed", stdout)
        self.assertEqual(os.listdir(scratch), [])


if __name__ == "__main__":
    runklv_scratch.main()
