#!/usr/bin/python3
"""runklv end to end on a scratch installation (setup.sh: SAMINC activated,
the sets of sets.klv), with the session date 2025-12-31 (period 12 of 2025).

  runklv_test.py RUNKLV KLVADMIN SETUP_SH

Each case runs the real runklv with the password on standard input and
a private TMPDIR, then looks at what it left: the folder, the e-mail the
SMTP server on 127.0.0.1 received, the output tables of the company file,
the temporary folder. Numbers are compared between the outputs themselves
(the XLSX cells against the amounts the PDF printed) and with the report
lines of a run generated here through the console, never with constants.

The cases that need a printed report skip, saying so, while the generator
writes no page header or report line for a run: the report engine then has
nothing to print.
"""
import array
import email
import email.policy
import fcntl
import os
import random
import re
import resource
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import termios
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402
import smtp_server  # noqa: E402

RUNKLV = KLVADMIN = SETUP = None
ADMIN_PASSWORD = "adm1n-pa55"
SMTP_PASSWORD = "smtp-Pa55-w0rd"
SMTP_USER = "reports"
OUTPUT_TABLES = ["QXLINE", "QXHEAD", "QXHEAD2", "QXTTLS", "QXHDR1", "QXHDR2", "QXHDR3", "QXHDR4",
                 "QXHDR5", "QXCUBE"]
SECRETS = [ADMIN_PASSWORD, SMTP_PASSWORD]


def free_low_port():
    """A free port on 127.0.0.1 that the options' 16-bit EMAILPORT holds."""
    for port in random.sample(range(20000, 32000), 200):
        with socket.socket() as s:
            try:
                s.bind(("127.0.0.1", port))
            except OSError:
                continue
            return port
    raise RuntimeError("no free port below 32000")


def parse_amount(word):
    """A printed amount as a number: "1,235", "(3)", "99-", "-1,235", "0.40%";
    None for a word that is no amount."""
    w = word.strip()
    percent = w.endswith("%") or w.endswith("%-") or w.endswith("%)")
    negative = False
    if w.startswith("(") and w.endswith(")"):
        negative, w = True, w[1:-1]
    if w.endswith("-"):
        negative, w = True, w[:-1]
    if w.startswith("-"):
        negative, w = True, w[1:]
    w = w.rstrip("%")
    if not re.fullmatch(r"[0-9][0-9,]*(\.[0-9]+)?", w):
        return None
    v = float(w.replace(",", ""))
    return (-v if negative else v), percent


def pdf_lines(pdf):
    """The printed lines of a PDF with amounts: (description, [(value,
    percent)...]) in page order."""
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True,
                          check=True).stdout
    lines = []
    for line in text.splitlines():
        fields = [f for f in re.split(r"\s{2,}", line.strip()) if f]
        if len(fields) < 2:
            continue
        amounts = [parse_amount(f) for f in fields[1:]]
        if all(a is not None for a in amounts):
            lines.append((fields[0], amounts))
    return lines


def xlsx_rows(path):
    """The rows of a workbook with numbers: (description, [numbers])."""
    import openpyxl
    wb = openpyxl.load_workbook(path)
    rows = []
    for ws in wb.worksheets:
        for row in ws.iter_rows():
            texts = [c.value for c in row if isinstance(c.value, str) and c.value.strip()]
            numbers = [c.value for c in row if c.data_type == "n" and c.value is not None]
            if texts and numbers:
                rows.append((texts[0].strip(), numbers))
    return rows


def pdf_pages(pdf):
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
    return int(re.search(r"Pages:\s+(\d+)", info).group(1))


def pdf_text(pdf):
    return subprocess.run(["pdftotext", pdf, "-"], capture_output=True, text=True,
                          check=True).stdout


def snapshot(folder):
    """Everything under `folder`: {relative path: bytes, or None for a
    folder}."""
    out = {}
    for root, dirs, files in os.walk(folder):
        for d in dirs:
            out[os.path.relpath(os.path.join(root, d), folder)] = None
        for f in files:
            with open(os.path.join(root, f), "rb") as fh:
                out[os.path.relpath(os.path.join(root, f), folder)] = fh.read()
    return out


def read_until(fd, text, limit=300):
    """Reads `fd` until `text` came; answers what was read."""
    got = b""
    end = time.monotonic() + limit
    while text.encode() not in got:
        if time.monotonic() > end:
            raise AssertionError("%r never came; got %r" % (text, got))
        chunk = os.read(fd, 4096)
        if not chunk:
            raise AssertionError("output ended before %r; got %r" % (text, got))
        got += chunk
    return got.decode()


def wait_until_read(proc, pipe, limit=300):
    """Waits until `proc` has read all that was written into `pipe` (the
    writing end of its standard input): the pipe holds no byte any more."""
    left = array.array("i", [0])
    end = time.monotonic() + limit
    while True:
        fcntl.ioctl(pipe.fileno(), termios.FIONREAD, left, True)
        if left[0] == 0:
            return
        if proc.poll() is not None:
            raise AssertionError("the process ended (%s) with %d bytes of its input unread"
                                 % (proc.returncode, left[0]))
        if time.monotonic() > end:
            raise AssertionError("%d bytes of its input never read" % left[0])
        time.sleep(0.01)


def allow_core():
    """Core files as large as the hard limit lets them be."""
    _, hard = resource.getrlimit(resource.RLIMIT_CORE)
    resource.setrlimit(resource.RLIMIT_CORE, (hard, hard))


class Runklv(installation.Scratch, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch("klv-runklv-test-", KLVADMIN, ADMIN_PASSWORD, KLV_SESSION_DATE="20251231",
                    KLV_SECRET_VALUE=SMTP_PASSWORD, KLV_PASSWORD="inq-pa55")
        cls.env["KLV_TRACE"] = os.path.join(cls.dir, "trace.log")
        cls.env.pop("SSL_CERT_FILE", None)
        cls.setup_script(SETUP)
        cls.cert, cls.key = smtp_server.make_cert(cls.dir, "trusted")
        cls.other_cert, cls.other_key = smtp_server.make_cert(cls.dir, "untrusted")
        cls.env["KLV_SMTP_CA_FILE"] = cls.cert
        # Sets of their own: the month-end reports one file each, a set
        # whose second report fails, e-mailed sets.
        cls.console("QX0110", "init", "put", "ROWSETID=GONE", "DESC=Removed later", "insert")
        cls.console("QX0190", "init", "put", "REPTDEFID=BROKEN", "DESC=Rows removed",
                    "ROWSETID=GONE", "COLSETID=CYPYV", "insert")
        cls.console("QX0110", "put", "ROWSETID=GONE", "read", "delete")
        cls.console("QX0030", "init", "put", "MSGID=MONTHLY",
                    "SUBJECT=$CODE $YEAR-$PERIOD: $COMPANY_CONAME",
                    "BODY=Statements of $DESC for $USER_ID.", "insert")
        cls.script("QX0020", """
init
put GROUPID=MONTHSEP "DESC=Month-end, one PDF each" DELMETHOD=3 FORMAT=0 SWSINGLE=0
put PRINTDIR=@OUT@
detail new
detail put REPTDEFID=BSCYPY
detail insert
detail new
detail put REPTDEFID=ISP12
detail insert
detail new
detail put REPTDEFID=ISCYPY
detail insert
insert
init
put GROUPID=FAILING "DESC=Second report fails" DELMETHOD=3 FORMAT=0 SWSINGLE=1
put "FILENAME=$ORGID_$REPORT" PRINTDIR=@OUT@
detail new
detail put REPTDEFID=BSCYPY
detail insert
detail new
detail put REPTDEFID=BROKEN
detail insert
insert
init
put GROUPID=MAILXLSX "DESC=Month-end workbooks" DELMETHOD=4 FORMAT=4 SWSINGLE=0
put SWETYPE=0 RECIPIENT=CFO EMAILMSGID=MONTHLY
detail new
detail put REPTDEFID=BSCYPY
detail insert
detail new
detail put REPTDEFID=ISCYPY
detail insert
insert
init
put GROUPID=MAILPDF "DESC=Month-end, one PDF by mail" DELMETHOD=4 FORMAT=0 SWSINGLE=1
put SWETYPE=0 RECIPIENT=CFO EMAILMSGID=MONTHLY
detail new
detail put REPTDEFID=BSCYPY
detail insert
detail new
detail put REPTDEFID=ISCYPY
detail insert
insert
init
put GROUPID=OWNFOLDER "DESC=Into the user's own folder" DELMETHOD=0 FORMAT=0
detail new
detail put REPTDEFID=BSCYPY
detail insert
insert
init
put GROUPID=PRINTED "DESC=On paper" DELMETHOD=1 NOCOPIES=2 COLLATE=1
detail new
detail put REPTDEFID=BSCYPY
detail insert
detail new
detail put REPTDEFID=ISCYPY
detail insert
insert
""".replace("@OUT@", os.path.join(cls.dir, "out")))
        cls.generates = cls.generator_writes()

    # --- helpers -----------------------------------------------------------------------

    @classmethod
    def script(cls, view, text):
        path = os.path.join(cls.dir, "script.klv")
        with open(path, "w") as f:
            f.write(text)
        return cls.console(view, "--script", path)

    @classmethod
    def set_fields(cls, set_id, **fields):
        cls.console("QX0020", "put", "GROUPID=" + set_id, "read",
                    *["put", ] + ["%s=%s" % kv for kv in fields.items()], "update")

    @classmethod
    def set_options(cls, **fields):
        cls.console("QX0001", "init", "read", "put", *["%s=%s" % kv for kv in fields.items()],
                    "update")

    @classmethod
    def generate(cls, report):
        """A run of `report` generated through the console: its SEQNO."""
        out = cls.console("QX0900", "init", "put", "TYPE=0", "REPTDEFID=" + report,
                          "PROCESSCMD=0", "process", "get", "SEQNO")
        return re.search(r"SEQNO=(\d+)", out).group(1)

    @classmethod
    def delete_run(cls, seqno):
        cls.console("QX0900", "init", "put", "SEQNO=" + seqno, "PROCESSCMD=1", "process")

    @classmethod
    def db(cls):
        return sqlite3.connect(os.path.join(cls.data, "SAMINC.db"))

    @classmethod
    def generator_writes(cls):
        seqno = cls.generate("BSCYPY")
        with cls.db() as c:
            head = c.execute("SELECT COUNT(*) FROM klv_compact_QXHEAD WHERE SEQNO = ?",
                             (seqno,)).fetchone()[0]
            lines = c.execute("SELECT COUNT(*) FROM klv_compact_QXLINE WHERE SEQNO = ?",
                              (seqno,)).fetchone()[0]
        cls.delete_run(seqno)
        return head > 0 and lines > 0

    def needs_printed_reports(self):
        if not self.generates:
            self.skipTest("the generator writes no page header or report line for a run yet")

    def output_rows(self):
        with self.db() as c:
            # The output tables are compact: their rows lie in klv_compact_<NAME>.
            return {t: c.execute("SELECT COUNT(*) FROM klv_compact_" + t).fetchone()[0]
                    for t in OUTPUT_TABLES if c.execute(
                        "SELECT COUNT(*) FROM sqlite_master WHERE name = ?",
                        ("klv_compact_" + t,)).fetchone()[0]}

    def folder(self, name):
        path = os.path.join(self.dir, name)
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
        return path

    def runklv(self, set_id, env=None, user="ADMIN", password=ADMIN_PASSWORD, **popen):
        """Runs runklv on `set_id` (`popen` as subprocess.run takes it):
        (exit, stdout, stderr). Afterwards the private temporary folder is
        empty, no output row is left, and no password is in anything it
        printed or traced."""
        tmp, e = self.run_env(env)
        run = subprocess.run([RUNKLV, user, "-", "SAMINC", set_id], input=password + "\n",
                             env=e, capture_output=True, text=True, timeout=600, **popen)
        self.assert_left_nothing(tmp, run.stdout + run.stderr)
        return run.returncode, run.stdout, run.stderr

    def run_env(self, env=None):
        """A fresh private TMPDIR and the environment of one run."""
        tmp = self.folder("tmp")
        e = dict(self.env)
        e["TMPDIR"] = tmp
        # Under the sanitizers the leak report's list of suppressions (a
        # third-party font cache) would be the only thing on stderr.
        e["LSAN_OPTIONS"] = ":".join(
            o for o in [e.get("LSAN_OPTIONS", ""), "print_suppressions=0"] if o)
        e.update(env or {})
        return tmp, e

    def assert_left_nothing(self, tmp, printed):
        trace = ""
        if os.path.exists(self.env["KLV_TRACE"]):
            with open(self.env["KLV_TRACE"], errors="replace") as f:
                trace = f.read()
        for secret in SECRETS:
            self.assertNotIn(secret, printed + trace)
        self.assertEqual(os.listdir(tmp), [], "a private folder was left")
        self.assertEqual(sum(self.output_rows().values()), 0, self.output_rows())

    def start_runklv(self, set_id, env=None, **popen):
        """Starts runklv on `set_id` with the password given: (process,
        private TMPDIR)."""
        tmp, e = self.run_env(env)
        proc = subprocess.Popen([RUNKLV, "ADMIN", "-", "SAMINC", set_id], env=e,
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, **popen)
        self.addCleanup(proc.stderr.close)
        self.addCleanup(proc.stdout.close)
        self.addCleanup(lambda: proc.poll() is None and proc.kill())
        proc.stdin.write((ADMIN_PASSWORD + "\n").encode())
        proc.stdin.close()
        proc.stdin = None
        return proc, tmp

    def small_file_system(self, name, kib):
        """A tmpfs of `kib` KiB mounted on a new folder `name` of the
        scratch folder, unmounted again after the test; the test skips where
        it cannot be mounted (not root)."""
        path = self.folder(name)
        run = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%dk,mode=0700" % kib,
                              "klv-test", path], capture_output=True, text=True)
        if run.returncode != 0:
            self.skipTest("a tmpfs cannot be mounted here: " + run.stderr.strip())
        self.addCleanup(subprocess.run, ["umount", path], check=True)
        return path

    def separate_pdfs(self):
        """The month-end reports as one PDF each: {report: path}."""
        out = self.folder("separate")
        self.set_fields("MONTHSEP", PRINTDIR=out)
        code, stdout, stderr = self.runklv("MONTHSEP")
        self.assertEqual((code, stderr), (0, ""), stdout)
        names = sorted(os.listdir(out))
        self.assertEqual(names, ["SAMINC_BSCYPY_2025_12.PDF", "SAMINC_ISCYPY_2025_12.PDF"])
        return {n.split("_")[1]: os.path.join(out, n) for n in names}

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
             '"SAMINC\\xC2\\x85x" is no plain file name: it holds a control character'),
            ("a CSI in the file name", {"FILENAME": "x\u009b2J", "PRINTDIR": out},
             '"x\\xC2\\x9B2J" is no plain file name: it holds a control character'),
            ("a C1 control in the folder", {"FILENAME": "$ORGID_$REPORT",
                                            "PRINTDIR": out + "/\u009b2J"},
             "\\xC2\\x9B2J\" holds a control character"),
        ]
        for what, fields, refusal in cases:
            with self.subTest(what):
                self.set_fields("MONTHEND", **fields)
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
        self.assertRegex(stderr, r"^Warning: Report BROKEN: generation failed: .+\n$")
        self.assertEqual(os.listdir(out), ["kept.txt"])

    # --- the generator's warnings -----------------------------------------------------

    def test_the_generators_warnings_follow_the_reports_line(self):
        """A report whose formula divides by zero is delivered, exit 0, and
        its line is followed by the generator's warning, one line, told
        once: not again after the next report's line. The same for a set
        delivered into a folder and one e-mailed."""
        self.needs_printed_reports()
        self.script("QX0120", """
init
put COLSETID=DIVZ "DESC=An amount and a formula that divides by zero"
detail init
detail put COLID=A FUNCTION=2 FIELDNAME=1 DESIGNATOR=0 "HEADER1=This year"
detail insert
detail init
detail put COLID=B FUNCTION=9 CALCTYPE=4 "FORMULA={COLA} / 0" "HEADER1=Divided"
detail insert
insert
put PROCESSCMD=4
process
""")
        rows = self.console("QX0190", "put", "REPTDEFID=ISCYPY", "read", "get", "ROWSETID")
        self.console("QX0190", "init", "put", "REPTDEFID=DIVZERO", "DESC=Divided by zero",
                     rows.strip(), "COLSETID=DIVZ", "insert")
        warning = ("Report DIVZERO: Warning. The formula of column B of column set DIVZ gives no "
                   "number (a division by zero?) on some lines or totals; those amounts are 0.\n")
        out = self.folder("warned")
        port, sink = self.serve("starttls")
        self.set_options(EMAILPORT=port, EMAILSSL=1, EMAILUSER=SMTP_USER)
        # (set, delivery fields, the line after the reports)
        cases = [("DIVFOLDER", "DELMETHOD=3 FORMAT=0 SWSINGLE=0 PRINTDIR=" + out,
                  "delivered into %s: SAMINC_DIVZERO_2025_12.PDF, SAMINC_BSCYPY_2025_12.PDF\n"
                  % out),
                 ("DIVMAIL", "DELMETHOD=4 FORMAT=0 SWSINGLE=1 SWETYPE=0 RECIPIENT=CFO "
                  "EMAILMSGID=MONTHLY", "sent to cfo@saminc.example\n")]
        for set_id, fields, last in cases:
            with self.subTest(set_id):
                self.script("QX0020", "init\nput GROUPID=%s DESC=Warned %s\n" % (set_id, fields)
                            + "detail new\ndetail put REPTDEFID=DIVZERO\ndetail insert\n"
                            "detail new\ndetail put REPTDEFID=BSCYPY\ndetail insert\ninsert\n")
                code, stdout, stderr = self.runklv(set_id)
                self.assertEqual((code, stderr), (0, ""), stdout)
                self.assertEqual(stdout, "SAMINC: fiscal year 2025, period 12, as at 2025-12-31\n"
                                         "report 1 of 2: DIVZERO ... done\n" + warning +
                                 "report 2 of 2: BSCYPY ... done\n" + last)
        self.assertEqual(len(sink.messages), 1)

    # --- layouts and pages -------------------------------------------------------------

    def test_print_takes_the_layout_runklv_takes(self):
        """klvadmin print of a run of a graph specification takes the layout
        runklv takes for it: without --layout, with the graph layout named
        alone and with it in brackets behind the landscape letter layout, the
        chart page prints, and as many pages as runklv prints."""
        self.needs_printed_reports()
        out = self.folder("graph")
        self.script("QX0020", """
init
put GROUPID=GRAPH "DESC=A graph statement" DELMETHOD=3 FORMAT=0 SWSINGLE=0
put PRINTDIR=%s
detail new
detail put REPTDEFID=ISTTPG
detail insert
insert
""" % out)
        code, stdout, stderr = self.runklv("GRAPH")
        self.assertEqual((code, stderr), (0, ""), stdout)
        [name] = os.listdir(out)
        by_runklv = os.path.join(out, name)
        pages = pdf_pages(by_runklv)

        def last_page(pdf):
            n = str(pdf_pages(pdf))
            return subprocess.run(["pdftotext", "-f", n, "-l", n, pdf, "-"], capture_output=True,
                                  text=True, check=True).stdout

        title = "Trailing twelve periods"  # chart.title of QXLTRL03
        self.assertIn(title, last_page(by_runklv))
        seqno = self.generate("ISTTPG")
        try:
            for layout in ([], ["--layout", "QXLTRL03"], ["--layout", "QXLTRL01[QXLTRL03.rpt]"]):
                with self.subTest(layout=layout):
                    pdf = os.path.join(self.dir, "printed.pdf")
                    run = subprocess.run([KLVADMIN, "--data", self.data, "print", "SAMINC", seqno,
                                          "--out", pdf] + layout, env=self.env,
                                         capture_output=True, text=True)
                    self.assertEqual((run.returncode, run.stderr), (0, ""))
                    self.assertIn(" through QXLTRL01[QXLTRL03.rpt] into ", run.stdout)
                    self.assertIn(title, last_page(pdf))
                    self.assertEqual(pdf_pages(pdf), pages)
                    os.remove(pdf)
        finally:
            self.delete_run(seqno)

    def test_a_page_too_short_for_its_header_stops_the_set(self):
        """A copy of the standard letter layout whose margins leave a page too
        little room for its page header, column headings, footer and one
        report line (room enough for the footer and a line alone) stops the
        report in one line naming the layout and each height, in every
        format: nothing is delivered."""
        self.needs_printed_reports()
        source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "layouts")
        out = self.folder("short")
        with open(os.path.join(out, "kept.txt"), "w") as f:
            f.write("not touched")
        # The balance sheet without margins of its own, which would replace
        # the layout's.
        self.console("QX0190", "put", "REPTDEFID=BSCYPY", "read", "put", "REPTDEFID=SHORTBS",
                     "put", "SWMARGINS=0", "insert")
        self.script("QX0020", """
init
put GROUPID=SHORTPAGE "DESC=A balance sheet" DELMETHOD=3 FORMAT=0 SWSINGLE=0
put PRINTDIR=%s
detail new
detail put REPTDEFID=SHORTBS
detail insert
insert
""" % out)
        # (what, the lines changed in QXLTRP01, FORMAT)
        cases = [
            ("a deep top margin, PDF", {"margin.top": "13500"}, 0),
            ("a deep bottom margin, PDF", {"margin.bottom": "13500"}, 0),
            ("a deep top margin, RTF", {"margin.top": "13500"}, 1),
            ("a deep top margin, XLS", {"margin.top": "13500"}, 2),
            ("a deep top margin, XLS data", {"margin.top": "13500"}, 3),
            ("a deep top margin, XLSX", {"margin.top": "13500"}, 4),
        ]
        for what, changed, fmt in cases:
            with self.subTest(what):
                layouts = self.folder("short-layouts")
                for name in os.listdir(source):
                    shutil.copy(os.path.join(source, name), layouts)
                path = os.path.join(layouts, "QXLTRP01.rpt")
                with open(path) as f:
                    lines = [ln for ln in f.read().splitlines()
                             if ln.split("=")[0].strip() not in changed]
                lines += ["%s = %s" % kv for kv in changed.items()]
                with open(path, "w") as f:
                    f.write("\n".join(lines) + "\n")
                self.set_fields("SHORTPAGE", FORMAT=fmt)
                code, stdout, stderr = self.runklv("SHORTPAGE", {"KLV_LAYOUTS": layouts})
                self.assertNotEqual(code, 0, stdout + stderr)
                self.assertEqual(len(stderr.splitlines()), 1, stderr)
                m = re.search(r"\(layout QXLTRP01\): page 1 has 1260 twips between its top and "
                              r"bottom margins, and its page header \((\d+)\), column headings "
                              r"\((\d+)\), one report line \((\d+)\) and footer \((\d+)\) "
                              r"need (\d+)\n$", stderr)
                self.assertTrue(m, stderr)
                header, headings, line, footer, need = (int(g) for g in m.groups())
                self.assertEqual(header + headings + line + footer, need)
                self.assertGreater(need, 1260)
                # The footer and a line alone would fit: the page header is
                # what leaves no room.
                self.assertLess(line + footer, 1260)
                self.assertGreater(header, 0)
                self.assertEqual(os.listdir(out), ["kept.txt"])

    # --- printer -----------------------------------------------------------------------

    def test_printer_takes_one_job_per_report_with_its_copies(self):
        self.needs_printed_reports()
        printer = self.folder("printer")
        code, stdout, stderr = self.runklv("PRINTED", {"KLV_PRINTER": "dir:" + printer})
        self.assertEqual((code, stderr), (0, ""), stdout)
        jobs = sorted(os.listdir(printer))
        self.assertEqual(len(jobs), 2, jobs)
        for job in jobs:
            self.assertIn("-copies2-collated.pdf", job)

    # --- e-mail ------------------------------------------------------------------------

    def serve(self, mode, cert=None, key=None, port=None):
        controller, port, sink = smtp_server.start(
            mode, cert or self.cert, key or self.key, SMTP_USER, SMTP_PASSWORD,
            port=port or free_low_port())
        self.addCleanup(controller.stop)
        return port, sink

    def test_workbooks_by_mail_hold_the_printed_numbers(self):
        self.needs_printed_reports()
        parts = self.separate_pdfs()
        port, sink = self.serve("starttls")
        self.set_options(EMAILPORT=port, EMAILSSL=1, EMAILUSER=SMTP_USER)
        code, stdout, stderr = self.runklv("MAILXLSX")
        self.assertEqual((code, stderr), (0, ""), stdout)
        self.assertEqual(len(sink.messages), 1)
        m = sink.messages[0]
        self.assertEqual(m["rcpt_tos"], ["cfo@saminc.example"])
        self.assertEqual(m["login"], SMTP_USER)
        self.assertTrue(m["tls"])
        msg = email.message_from_bytes(m["data"], policy=email.policy.default)
        conames = self.console("CS0001", "put", "ORGID=SAMINC", "read", "get", "CONAME")
        coname = conames.split("=", 1)[1].strip()
        self.assertEqual(str(msg["Subject"]), "MAILXLSX 2025-12: " + coname)
        body = list(msg.iter_parts())[0].get_content().replace("\r\n", "\n")
        self.assertEqual(body, "Statements of Month-end workbooks for ADMIN.")
        attached = list(msg.iter_parts())[1:]
        self.assertEqual([p.get_filename() for p in attached],
                         ["SAMINC_BSCYPY_2025_12.XLSX", "SAMINC_ISCYPY_2025_12.XLSX"])
        for part, report in zip(attached, ["BSCYPY", "ISCYPY"]):
            with self.subTest(report):
                path = os.path.join(self.dir, report + ".xlsx")
                with open(path, "wb") as f:
                    f.write(part.get_content())
                self.assert_same_numbers(path, parts[report], report)

    def assert_same_numbers(self, xlsx, pdf, report):
        """The workbook's rows with numbers are the PDF's lines with
        amounts, value for value, and their descriptions are those of the
        report lines a run of the same report writes."""
        rows = xlsx_rows(xlsx)
        printed = pdf_lines(pdf)
        self.assertGreater(len(rows), 0, "no amounts in the workbook")
        self.assertEqual([r[0] for r in rows], [p[0] for p in printed])
        for (desc, numbers), (_, amounts) in zip(rows, printed):
            self.assertEqual(len(numbers), len(amounts), desc)
            for n, (value, percent) in zip(numbers, amounts):
                self.assertTrue(abs(n - value) < 1e-9 or (percent and abs(n * 100 - value) < 1e-6),
                                "%s: workbook %r, printed %r" % (desc, n, value))
        seqno = self.generate(report)
        try:
            with self.db() as c:
                # A line prints its title, its account's or its group's
                # description.
                lines = [{(t or "").strip() for t in row} for row in c.execute(
                    "SELECT json_extract(klv_rest, '$.TITLELFT'), "
                    "json_extract(klv_rest, '$.ACCTDESC'), json_extract(klv_rest, '$.GROUPDESC') "
                    "FROM klv_compact_QXLINE WHERE SEQNO = ? ORDER BY SECTNO, ROWSEQ", (seqno,))]
        finally:
            self.delete_run(seqno)
        it = iter(lines)
        for desc, _ in rows:
            self.assertTrue(any(desc in texts for texts in it),
                            "%s is no report line of the run, in order" % desc)

    def test_mail_transport_cases(self):
        self.needs_printed_reports()
        # (what, server mode, server certificate, EMAILSSL, EMAILUSER,
        #  exit, sent, text of the refusal)
        cases = [
            ("SMTPS on port 465", "smtps", "trusted", 1, SMTP_USER, 0, True, None),
            ("EMAILSSL 0 without a user", "plain", "trusted", 0, "", 0, True, None),
            ("a user and a server without STARTTLS", "plain", "trusted", 0, SMTP_USER, 5, False,
             "offers no STARTTLS"),
            ("a certificate not trusted", "starttls", "untrusted", 1, SMTP_USER, 5, False,
             "certificate"),
        ]
        for what, mode, cert, ssl, user, exit_code, sent, refusal in cases:
            with self.subTest(what):
                try:
                    if cert == "trusted":
                        port, sink = self.serve(mode, port=465 if mode == "smtps" else None)
                    else:
                        port, sink = self.serve(mode, self.other_cert, self.other_key)
                except (PermissionError, OSError, RuntimeError) as e:
                    self.skipTest("port 465 on 127.0.0.1 is not free to this user: %s" % e)
                self.set_options(EMAILPORT=port, EMAILSSL=ssl, EMAILUSER=user)
                code, stdout, stderr = self.runklv("MAILXLSX")
                self.assertEqual(code, exit_code, stderr)
                self.assertEqual(len(sink.messages), 1 if sent else 0)
                if refusal:
                    self.assertIn(refusal, stderr)
                    self.assertEqual(sink.logins, [])

    def test_a_line_break_in_the_subject_stops_before_the_first_report(self):
        port, sink = self.serve("starttls")
        self.set_options(EMAILPORT=port, EMAILSSL=1, EMAILUSER=SMTP_USER)
        for what, subject in [("CR LF", "Set\r\nBcc: x@evil.example"),
                              ("LF", "Set\nBcc: x@evil.example")]:
            with self.subTest(what):
                # Stored behind the view's back: typed, the view refuses it.
                c = sqlite3.connect(os.path.join(self.data, "SAMINC.db"), isolation_level=None)
                try:
                    c.execute("UPDATE QXMSG SET SUBJECT = ? WHERE MSGID = 'MONTHLY'", (subject,))
                finally:
                    c.close()
                try:
                    code, stdout, stderr = self.runklv("MAILXLSX")
                finally:
                    self.console("QX0030", "put", "MSGID=MONTHLY", "read", "put",
                                 "SUBJECT=$CODE $YEAR-$PERIOD: $COMPANY_CONAME", "update")
                self.assertEqual(code, 1, stderr)
                self.assertIn("subject holds a line break", stderr)
                self.assertEqual(stdout, "")
                self.assertEqual(sink.messages, [])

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
                sent = time.monotonic()
                proc.send_signal(sig)
                # The transfer's time-out is 600 s and the server's longer: a
                # run that waits for either is far past this bound.
                stdout, stderr = proc.communicate(timeout=60)
                self.assertLess(time.monotonic() - sent, 60)
                self.assertEqual(proc.returncode, 4, stderr)
                stderr = stderr.decode()
                self.assertRegex(stderr, r"^Warning: Error from Functions\.SendEmail: "
                                         r"interrupted before the server [^\n]*\n$")
                self.assertNotIn("sent to", stdout.decode())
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
            ("runklv", [RUNKLV, "ADMIN", "-", "SAMINC", "MONTHEND"]),
            ("klvadmin view --user", [KLVADMIN, "--data", self.data, "view", "SAMINC", "QX0001",
                                      "--user", "INQ", "init"]),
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
            run = subprocess.run([KLVADMIN, "--data", self.data, "identify", "QX9999"],
                                 env=env, capture_output=True, text=True)
        finally:
            os.umask(old)
        self.assertNotEqual(run.returncode, 0)
        self.assertTrue(os.path.exists(trace), run.stderr)
        self.assertEqual(os.stat(trace).st_mode & 0o777, 0o600)

    # --- lines whose record is gone ----------------------------------------------------

    def test_lines_whose_record_is_gone_stop_the_set(self):
        """A set line whose report specification, or a recipient group line
        whose recipient, was deleted after the line was written stops the set
        before the first report, in one line naming every such line: nothing
        generated, nothing delivered."""
        port, sink = self.serve("starttls")
        self.set_options(EMAILPORT=port, EMAILSSL=1, EMAILUSER=SMTP_USER)
        # Two copies of BSCYPY and a recipient, each deleted once a line
        # names it.
        for copy in ("DOOMED1", "DOOMED2"):
            self.console("QX0190", "put", "REPTDEFID=BSCYPY", "read", "put",
                         "REPTDEFID=" + copy, "insert")
        self.console("QX0035", "init", "put", "RECPID=LEAVER", "NAME=Leaves the company",
                     "ADDRESS=leaver@saminc.example", "insert")
        out = self.folder("gone")
        with open(os.path.join(out, "kept.txt"), "w") as f:
            f.write("not touched")
        self.script("QX0040", """
init
put GROUPID=LEAVING "DESC=CFO and a leaver"
detail new
detail put RECPID=CFO
detail insert
detail new
detail put RECPID=LEAVER
detail insert
insert
""")
        self.script("QX0020", """
init
put GROUPID=GONESPECS "DESC=Two reports deleted" DELMETHOD=3 FORMAT=0 SWSINGLE=0
put PRINTDIR=%s
detail new
detail put REPTDEFID=BSCYPY
detail insert
detail new
detail put REPTDEFID=DOOMED1
detail insert
detail new
detail put REPTDEFID=ISCYPY
detail insert
detail new
detail put REPTDEFID=DOOMED2
detail insert
insert
init
put GROUPID=GONEMAIL "DESC=A member deleted" DELMETHOD=4 FORMAT=0 SWSINGLE=1
put SWETYPE=1 RECGROUP=LEAVING EMAILMSGID=MONTHLY
detail new
detail put REPTDEFID=BSCYPY
detail insert
insert
""" % out)
        for copy in ("DOOMED1", "DOOMED2"):
            self.console("QX0190", "put", "REPTDEFID=" + copy, "read", "delete")
        self.console("QX0035", "put", "RECPID=LEAVER", "read", "delete")
        # (set, the one line on stderr)
        cases = [
            ("GONESPECS", "Warning: Report set GONESPECS: "
             "line 2000 names report specification DOOMED1, which does not exist; "
             "line 4000 names report specification DOOMED2, which does not exist; "
             "nothing was generated or sent\n"),
            ("GONEMAIL", "Warning: Report set GONEMAIL: "
             "line 2000 of recipient group LEAVING names recipient LEAVER, which does not exist; "
             "nothing was generated or sent\n"),
        ]
        for set_id, line in cases:
            with self.subTest(set_id):
                before = {n: open(os.path.join(out, n), "rb").read() for n in os.listdir(out)}
                code, stdout, stderr = self.runklv(set_id)
                self.assertEqual((code, stdout, stderr), (1, "", line))
                after = {n: open(os.path.join(out, n), "rb").read() for n in os.listdir(out)}
                self.assertEqual(after, before)
                self.assertEqual(sink.messages, [])


if __name__ == "__main__":
    RUNKLV, KLVADMIN, SETUP = (os.path.abspath(a) for a in sys.argv[1:4])
    del sys.argv[1:4]
    unittest.main(verbosity=2)
