#!/usr/bin/python3
"""The pages of printed reports, as a user prints them on a scratch
installation (the sample companies, each activated, every predefined
report specification with page numbers):

- A section's total stays on its section's page: every predefined
  specification run by company over SAMINC and SAMLTD, translated or
  not, prints each section on a page of its own numbered from 1 (a graph
  specification's chart page after it, numbered with it), all its lines
  on that page: in the PDF and the RTF as many pages as that, in the XLSX
  sheets a page break before a chart page only.
- A report prints on the paper its specification names: the table of
  PAGESIZE 0 to 3, without a layout of the user's and with one, portrait
  and landscape, and PAGESIZE 5 (user-defined) with UDHORIZ by UDVERT or
  the user layout's own WIDTHxHEIGHT, portrait and landscape: the PDF's
  pages, the RTF's paper and orientation and the XLS and XLSX sheets'
  paper and orientation, through klvadmin print and runklv; PAGESIZE 4 is
  no paper the specification takes.

  printed_pages_test.py RUNKLV KLVADMIN
"""
import os
import re
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import installation  # noqa: E402
import printed_files  # noqa: E402
import stored_lines  # noqa: E402

RUNKLV = KLVADMIN = None
PASSWORD = "adm1n-pag3s"
PAGE_NUMBER = re.compile(r"Page (\d+) of (\d+)")

# The papers of the table, portrait, in twips (width, height), and the
# code the spreadsheet formats give each.
LETTER, LEGAL = (12240, 15840), (12240, 20160)
A4, A3 = (11907.36, 16839.36), (16839.36, 23814.72)
PAPERS = {0: (LETTER, 1), 1: (LEGAL, 5), 2: (A4, 9), 3: (A3, 8)}
# User-defined papers: (UDHORIZ, UDVERT) in inches, or the layout's own
# paper, with the code of the smallest paper of the table that holds it.
USER_PAPERS = [
    (("8.5", "11"), None, 1),
    (("8.5", "14"), None, 5),
    (("8.268", "11.693"), None, 9),
    (("10", "12"), None, 8),
    (("11", "8.5"), None, 1),
    (("8.5", "11"), (16000, 20000), 8),
]
OWN_PAPER = "paper = 16000x20000\n"


class PrintedPages(installation.Scratch, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch("klv-printed-pages-test-", KLVADMIN, PASSWORD, KLV_SESSION_DATE="20251231")
        cls.admin_steps(["init"], ["sample"], ["activate", "SAMINC"], ["activate", "SAMLTD"])
        os.makedirs(os.path.join(cls.data, "layouts"))
        for name, text in (("PLAIN", "font.size = 8\n"), ("OWNPAPER", OWN_PAPER)):
            with open(os.path.join(cls.data, "layouts", name + ".rpt"), "w") as f:
                f.write(text)
        # The list: its heading, then one ID a line.
        listed = cls.console("QX0190", "list", "", "REPTDEFID").splitlines()
        cls.specs = [line.strip() for line in listed[1:] if line.strip()]
        for spec in cls.specs:
            cls.console("QX0190", "put", "REPTDEFID=" + spec, "read", "put", "SWPAGENOS=1",
                        "update")

    def folder(self, name):
        path = os.path.join(self.dir, name)
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
        self.addCleanup(shutil.rmtree, path, True)
        return path

    def generate(self, *fields):
        out = self.console("QX0900", "init", "put", *fields, "put", "PROCESSCMD=0", "process",
                           "get", "SEQNO")
        return re.search(r"SEQNO=(\d+)", out).group(1)

    def print_run(self, seqno, fmt, out):
        """klvadmin print of run `seqno` in `fmt` into `out`: the layout
        its line names."""
        r = subprocess.run([KLVADMIN, "--data", self.data, "print", "SAMINC", seqno, "--format",
                            fmt, "--out", out], env=self.env, capture_output=True, text=True,
                           timeout=600)
        self.assertEqual((r.returncode, r.stderr), (0, ""), r.stdout)
        m = re.fullmatch(r"printed run %s of SAMINC through (\S+) into %s\n" % (
            seqno, re.escape(out)), r.stdout)
        self.assertIsNotNone(m, r.stdout)
        return m.group(1)

    # --- a section's pages -------------------------------------------------------------

    def section_pages(self, pages, sections):
        """The pages of each section: its lines all on its first page, the
        pages after it up to the next section's holding none of its lines
        (a chart page). [[page index, ...] a section]."""
        lines = [(n, cells) for n, page in enumerate(pages) for cells in page]
        at, firsts = 0, []
        for k, expected in enumerate(sections, 1):
            found = []
            for text, _ in expected:
                while at < len(lines) and not (
                        lines[at][1] and stored_lines.shows(lines[at][1][0], text)):
                    at += 1
                self.assertLess(at, len(lines), "section %d: %r not printed in order" % (k, text))
                found.append(lines[at][0])
                at += 1
            self.assertEqual(set(found), {found[0]},
                             "section %d runs over pages %s" % (k, sorted(set(found))))
            firsts.append(found[0])
        self.assertEqual(firsts[0], 0, "pages before the first section's")
        ends = firsts[1:] + [len(pages)]
        return [list(range(first, end)) for first, end in zip(firsts, ends)]

    def assert_numbered(self, pages, section_pages):
        """Each section's pages numbered 1 to N of N."""
        for k, numbers in enumerate(section_pages, 1):
            shown = []
            for p in numbers:
                m = [PAGE_NUMBER.search(" ".join(cells)) for cells in pages[p]]
                shown.append(next((x.group(0) for x in m if x), None))
            self.assertEqual(shown, ["Page %d of %d" % (i, len(numbers))
                                     for i in range(1, len(numbers) + 1)], "section %d" % k)

    def test_each_section_of_a_run_by_company_prints_on_its_own_pages(self):
        stored = sorted(r[0].strip() for r in installation.rows(
            os.path.join(self.data, "SAMINC.db"), "SELECT REPTDEFID FROM QXREPT"))
        self.assertEqual(sorted(self.specs), stored)
        self.assertGreater(len(stored), 10)
        out = self.folder("by-company")
        for spec in self.specs:
            for translated in ("0", "1"):
                with self.subTest(spec=spec, translated=translated):
                    seqno = self.generate("REPTDEFID=" + spec, "SORTBY=3", "SWCONSOL=0",
                                          "COYFROM=SAMINC", "COYTO=SAMLTD",
                                          "SWTRNSLATE=" + translated)
                    sections = stored_lines.section_lines(self.data, seqno)
                    self.assertEqual(len(sections), 2)
                    files = {fmt: os.path.join(out, "%s.%s" % (spec, fmt))
                             for fmt in ("pdf", "rtf", "xlsx")}
                    self.print_run(seqno, "pdf", files["pdf"])
                    pdf = printed_files.pdf_pages(files["pdf"])
                    by_section = self.section_pages(pdf, sections)
                    self.assert_numbered(pdf, by_section)
                    # A chart page holds the chart alone, after its statement.
                    charts = [len(p) - 1 for p in by_section]
                    self.assertIn(charts, ([0, 0], [1, 1]))
                    # The RTF breaks its pages where the PDF does.
                    self.print_run(seqno, "rtf", files["rtf"])
                    rtf = printed_files.rtf_pages(files["rtf"])
                    self.assertEqual(self.section_pages(rtf, sections), by_section)
                    self.assert_numbered(rtf, by_section)
                    # Each sheet a section: a page break before its chart
                    # page, none else.
                    self.print_run(seqno, "xlsx", files["xlsx"])
                    self.assertEqual([len(b) for b in printed_files.xlsx_page_breaks(
                        files["xlsx"])], charts)

    # --- the paper ---------------------------------------------------------------------

    def set_page(self, **fields):
        self.console("QX0190", "put", "REPTDEFID=BSCYPY", "read", "put",
                     *["%s=%s" % kv for kv in fields.items()], "update")

    def assert_paper(self, seqno, twips, landscape, code, layout):
        """Run `seqno` printed through `layout` (its one line names it) on
        a paper of `twips` (width, height) as it prints, in every format."""
        out = self.folder("paper")
        width, height = twips
        orientation = "landscape" if landscape else "portrait"
        files = {fmt: os.path.join(out, "f." + fmt) for fmt in ("pdf", "rtf", "xls", "xlsx")}
        for fmt, path in files.items():
            self.assertEqual(self.print_run(seqno, fmt, path), layout, fmt)
        sizes = printed_files.pdf_page_sizes(files["pdf"])
        self.assertEqual(set(sizes), {(round(width / 20), round(height / 20))})
        self.assertEqual(printed_files.rtf_setup(files["rtf"]),
                         (int(width), int(height), orientation))
        self.assertEqual(printed_files.xls_setups(files["xls"]), [(code, orientation)])
        self.assertEqual(printed_files.xlsx_setups(files["xlsx"]), [(code, orientation)])

    def test_every_page_size_prints_on_its_paper(self):
        for page_size, (portrait, code) in PAPERS.items():
            for rptfile in ("", "PLAIN"):
                for orientation in (0, 1):
                    with self.subTest(PAGESIZE=page_size, RPTFILE=rptfile,
                                      ORIENTATN=orientation):
                        self.set_page(PAGESIZE=page_size, ORIENTATN=orientation,
                                      SWRPTFILE=1 if rptfile else 0, RPTFILE=rptfile or "X")
                        seqno = self.generate("REPTDEFID=BSCYPY")
                        turned = portrait[::-1] if orientation else portrait
                        layout = (["QXLTRP01", "QXLGLP01", "QXA4P01", "QXA3P01"][page_size]
                                  if not rptfile else "QXLTRP01[PLAIN.rpt]")
                        if orientation:
                            layout = layout.replace("P01", "L01")
                        self.assert_paper(seqno, turned, orientation == 1, code, layout)

    def test_a_user_defined_paper_prints_as_given(self):
        for (across, down), own, code in USER_PAPERS:
            for orientation in (0, 1):
                with self.subTest(UDHORIZ=across, UDVERT=down, layout_paper=own,
                                  ORIENTATN=orientation):
                    rptfile = "OWNPAPER" if own else "PLAIN"
                    self.set_page(PAGESIZE=5, ORIENTATN=orientation, UDHORIZ=across,
                                  UDVERT=down, RPTFILE=rptfile)
                    seqno = self.generate("REPTDEFID=BSCYPY")
                    # Across and down as given, whatever the orientation.
                    twips = own or (float(across) * 1440, float(down) * 1440)
                    layout = "QXLT%s01[%s.rpt]" % ("RL" if orientation else "RP", rptfile)
                    self.assert_paper(seqno, twips, orientation == 1, code, layout)

    def test_runklv_prints_on_the_specifications_paper(self):
        reports = self.folder("reports")
        self.console("QX0020", "init", "put", "GROUPID=PAPER", "DESC=Paper", "DELMETHOD=3",
                     "FORMAT=0", "SWSINGLE=0", "PRINTDIR=" + reports, "detail", "new", "detail",
                     "put", "REPTDEFID=BSCYPY", "detail", "insert", "insert")
        tmp = self.folder("tmp")
        cases = [({"PAGESIZE": 1, "SWRPTFILE": 1, "RPTFILE": "PLAIN"}, LEGAL),
                 ({"PAGESIZE": 5, "UDHORIZ": "10", "UDVERT": "12", "RPTFILE": "PLAIN"},
                  (14400, 17280))]
        for fields, (width, height) in cases:
            with self.subTest(**fields):
                self.set_page(ORIENTATN=0, **fields)
                for name in os.listdir(reports):
                    os.remove(os.path.join(reports, name))
                r = subprocess.run([RUNKLV, "ADMIN", "-", "SAMINC", "PAPER"],
                                   input=PASSWORD + "\n", env=dict(self.env, TMPDIR=tmp),
                                   capture_output=True, text=True, timeout=600)
                self.assertEqual((r.returncode, r.stderr), (0, ""), r.stdout)
                self.assertEqual(os.listdir(tmp), [])
                self.assertEqual(os.listdir(reports), ["SAMINC_BSCYPY_2025_12.PDF"])
                self.assertEqual(
                    set(printed_files.pdf_page_sizes(os.path.join(reports, os.listdir(reports)[0]))),
                    {(round(width / 20), round(height / 20))})

    def test_pagesize_4_is_no_paper_of_a_specification(self):
        r = subprocess.run([KLVADMIN, "--data", self.data, "view", "SAMINC", "QX0190", "put",
                            "REPTDEFID=BSCYPY", "read", "put", "PAGESIZE=4", "update"],
                           env=self.env, capture_output=True, text=True, timeout=600)
        self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
        self.assertIn("PAGESIZE takes 0 Letter, 1 Legal, 2 A4, 3 A3, 5 User-Defined.", r.stderr)


if __name__ == "__main__":
    installation.main(globals(), "RUNKLV", "KLVADMIN")
