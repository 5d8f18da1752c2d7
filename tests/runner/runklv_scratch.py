"""The scratch installation of runklv's end-to-end tests (runklv_*_test.py)
and what they share: the installation setup.sh makes (SAMINC activated,
the sets of sets.klv) with sets of the tests' own, the session date
2025-12-31 (period 12 of 2025), runklv run with the password on standard
input and a private TMPDIR, the SMTP servers on 127.0.0.1 (aiosmtpd's, and
the scripted one that misbehaves), and the readers of what runklv printed.

A test file mixes Runklv in before unittest.TestCase and hands its command
line to main():

    class RunklvMail(runklv_scratch.Runklv, unittest.TestCase):
        def test_...

    if __name__ == "__main__":
        runklv_scratch.main()

  runklv_*_test.py RUNKLV KLVADMIN SETUP_SH

Each class makes its own scratch installation once; its cases then look at
what runklv left: the folder, the e-mail the SMTP server received, the
output tables of the company file, the temporary folder. Numbers are
compared between the outputs themselves (the XLSX cells against the
amounts the PDF printed) and with the report lines of a run generated
through the console, never with constants.

The cases that need a printed report skip, saying so, while the generator
writes no page header or report line for a run: the report engine then has
nothing to print.
"""
import array
import fcntl
import os
import re
import resource
import shutil
import subprocess
import sys
import termios
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402
import smtp_script  # noqa: E402
import smtp_server  # noqa: E402

# The programs and the installation script, from the command line (main).
RUNKLV = KLVADMIN = SETUP = None
ADMIN_PASSWORD = "adm1n-pa55"
SMTP_PASSWORD = "smtp-Pa55-w0rd"
SMTP_USER = "reports"
SECRETS = [ADMIN_PASSWORD, SMTP_PASSWORD]


def free_low_port():
    """A free port on 127.0.0.1 that the options' 16-bit EMAILPORT holds."""
    return smtp_server.free_port_between(20000, 32000)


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


class Runklv(installation.Scratch):
    @classmethod
    def setUpClass(cls):
        cls.scratch("klv-%s-test-" % cls.__name__.lower(), KLVADMIN, ADMIN_PASSWORD,
                    KLV_SESSION_DATE="20251231",
                    KLV_SECRET_VALUE=SMTP_PASSWORD, KLV_PASSWORD="inq-pa55")
        cls.runklv_program = RUNKLV
        cls.env["KLV_TRACE"] = os.path.join(cls.dir, "trace.log")
        cls.env.pop("SSL_CERT_FILE", None)
        cls.env.pop("KLV_SMTP_WAIT_PERCENT", None)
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
        """SAMINC's company file, open for a with block."""
        return installation.database(os.path.join(cls.data, "SAMINC.db"))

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
        return installation.output_counts(self.data)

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
        scratch folder (installation.small_file_system)."""
        return installation.small_file_system(self, self.folder(name), kib)

    def separate_pdfs(self):
        """The month-end reports as one PDF each: {report: path}."""
        out = self.folder("separate")
        self.set_fields("MONTHSEP", PRINTDIR=out)
        code, stdout, stderr = self.runklv("MONTHSEP")
        self.assertEqual((code, stderr), (0, ""), stdout)
        names = sorted(os.listdir(out))
        self.assertEqual(names, ["SAMINC_BSCYPY_2025_12.PDF", "SAMINC_ISCYPY_2025_12.PDF"])
        return {n.split("_")[1]: os.path.join(out, n) for n in names}

    def serve_script(self, maximum=None, cert=None, key=None, **behaviour):
        """A scripted SMTP server (smtp_script.start) on a port the options
        hold, speaking STARTTLS with the class's certificate or the one
        given (TLS up to `maximum`), stopped after the test."""
        server = smtp_script.start(
            smtp_script.tls_context(cert or self.cert, key or self.key, maximum),
            port=free_low_port(), **behaviour)
        self.addCleanup(server.stop)
        return server

    def serve(self, mode, cert=None, key=None, port=None):
        controller, port, sink = smtp_server.start(
            mode, cert or self.cert, key or self.key, SMTP_USER, SMTP_PASSWORD,
            port=port or free_low_port())
        self.addCleanup(controller.stop)
        return port, sink


def main():
    """Takes RUNKLV KLVADMIN SETUP_SH off the command line and runs the
    calling test file's cases."""
    installation.main(globals(), "RUNKLV", "KLVADMIN", "SETUP")
