#!/usr/bin/python3
"""What runklv makes of a set's reports, end to end on the scratch
installation of runklv_scratch.py: the generator's warnings after a
report's line, the layout klvadmin print takes as runklv does, a page too
short for its header, printer jobs with their copies, and set lines whose
record is gone.

  runklv_reports_test.py RUNKLV KLVADMIN SETUP_SH
"""
import os
import re
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import runklv_scratch  # noqa: E402
from runklv_scratch import pdf_pages, SMTP_USER  # noqa: E402


class RunklvReports(runklv_scratch.Runklv, unittest.TestCase):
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
                    run = subprocess.run([self.klvadmin_program, "--data", self.data, "print",
                                          "SAMINC", seqno, "--out", pdf] + layout, env=self.env,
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
    runklv_scratch.main()
