#!/usr/bin/python3
"""Runs of several sections printed in every format, as a user prints
them, on a scratch installation (the sample companies, each activated):

- runs by department, by region, by company and by company translated
  into the reporting currency, each printed by `klvadmin print` in PDF,
  RTF, XLS, XLS with the data only and XLSX: exit 0, the one line saying
  so, and in the file's folder the file alone (no hidden temporary file);
  read back, the sheets are the sections, one each in order, and the
  pages hold each section from a page of its own, and every section shows
  the lines the run stored, with their amounts;
- runklv with a set of FORMAT 2 (XLS) holding a specification whose data
  definition reports by company delivers its one workbook, exit 0, its
  sheets the sections;
- a print that fails (a full device) says so in one line naming the
  file, exit 1, and leaves neither the file nor a hidden one.

  printed_sections_test.py RUNKLV KLVADMIN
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
from runklv_scratch import parse_amount  # noqa: E402

RUNKLV = KLVADMIN = None
PASSWORD = "adm1n-s3ctions"

# The runs of several sections: the request's fields after REPTDEFID.
RUNS = {
    "by department": ["REPTDEFID=ISCYPY", "SWCONSOL=0", "SEG2SWCON=0"],
    "by region": ["REPTDEFID=ISCYPY", "SWCONSOL=0", "SEG3SWCON=0"],
    "by company": ["REPTDEFID=BSCYPY", "SORTBY=3", "SWCONSOL=0", "COYFROM=SAMEUR",
                   "COYTO=SAMLTD"],
    "by company, translated": ["REPTDEFID=ISCYPY", "SORTBY=3", "SWCONSOL=0", "COYFROM=SAMEUR",
                               "COYTO=SAMLTD", "SWTRNSLATE=1"],
}
FORMATS = ["pdf", "rtf", "xls", "xls-data", "xlsx"]


class PrintedSections(installation.Scratch, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch("klv-printed-sections-test-", KLVADMIN, PASSWORD, KLV_SESSION_DATE="20251231")
        cls.admin_steps(["init"], ["sample"], ["activate", "SAMINC"], ["activate", "SAMLTD"],
                        ["activate", "SAMEUR"])
        cls.runs = {}
        for name, fields in RUNS.items():
            out = cls.console("QX0900", "init", "put", *fields, "put", "PROCESSCMD=0",
                              "process", "get", "SEQNO")
            cls.runs[name] = re.search(r"SEQNO=(\d+)", out).group(1)

    def folder(self):
        path = os.path.join(self.dir, "out")
        shutil.rmtree(path, ignore_errors=True)
        os.makedirs(path)
        self.addCleanup(shutil.rmtree, path, True)
        return path

    def print_run(self, seqno, fmt, out):
        """klvadmin print of run `seqno` in `fmt` into `out`: (exit,
        stdout, stderr)."""
        r = subprocess.run([KLVADMIN, "--data", self.data, "print", "SAMINC", seqno, "--format",
                            fmt, "--out", out], env=self.env, capture_output=True, text=True,
                           timeout=600)
        return r.returncode, r.stdout, r.stderr

    # --- what each format shows ---------------------------------------------------------

    def assert_line(self, cells, text, amounts, fraction=False):
        """A printed line (its cells) shows `text` and the stored
        `amounts`; a percentage held as its fraction with `fraction`."""
        self.assertTrue(stored_lines.shows(cells[0], text), (text, cells))
        shown = cells[1:1 + len(amounts)]
        self.assertEqual(len(shown), len(amounts), (text, cells))
        for cell, (value, percent) in zip(shown, amounts):
            if isinstance(cell, str):
                got = parse_amount(cell)
                self.assertIsNotNone(got, (text, cells))
                self.assertEqual(got[1], percent, (text, cells))
                got = got[0]
            else:
                got = cell * 100 if percent and fraction else cell
            self.assertAlmostEqual(got, value, places=6, msg=(text, cells))

    def assert_in_order(self, lines, expected, fraction=False, at=0):
        """The expected lines are among `lines` (each a list of cells), in
        their order from index `at` on: the index of each one found."""
        found = []
        for text, amounts in expected:
            while at < len(lines) and not (lines[at] and stored_lines.shows(lines[at][0], text)):
                at += 1
            self.assertLess(at, len(lines), "%r is not shown, or out of order" % text)
            self.assert_line(lines[at], text, amounts, fraction)
            found.append(at)
            at += 1
        return found

    def assert_pages(self, pages, sections):
        """Each section's lines in order, the sections one after the other,
        each from a page of its own."""
        lines = [cells for page in pages for cells in page]
        page_of = [n for n, page in enumerate(pages) for _ in page]
        at, last_page = 0, -1
        for n, expected in enumerate(sections, 1):
            with self.subTest(section=n):
                found = self.assert_in_order(lines, expected, at=at)
                self.assertGreater(page_of[found[0]], last_page,
                                   "section %d starts on the page of the one before" % n)
                at, last_page = found[-1] + 1, page_of[found[-1]]

    def assert_sheets(self, sheets, sections, data_only, fraction):
        self.assertEqual([name for name, _ in sheets],
                         ["Section %d" % n for n in range(1, len(sections) + 1)])
        for (name, rows), expected in zip(sheets, sections):
            with self.subTest(sheet=name):
                if data_only:
                    heading, rows = rows[0], rows[1:]
                    self.assertEqual(heading[0], "Description")
                    # One row a line that has a text or amounts.
                    self.assertEqual([str(r[0]).strip() for r in rows],
                                     [t for t, _ in expected])
                self.assert_in_order(rows, expected, fraction)

    # --- the cases -----------------------------------------------------------------------

    def test_every_format_holds_every_section(self):
        for name, seqno in self.runs.items():
            sections = stored_lines.section_lines(self.data, seqno)
            self.assertGreater(len(sections), 1, name)
            for fmt in FORMATS:
                with self.subTest(run=name, format=fmt):
                    out = self.folder()
                    target = os.path.join(out, "f." + fmt)
                    code, stdout, stderr = self.print_run(seqno, fmt, target)
                    self.assertEqual((code, stderr), (0, ""), stdout)
                    self.assertEqual(stdout, "printed run %s of SAMINC through %s into %s\n" % (
                        seqno, "QXLTRP01", target))
                    self.assertEqual(os.listdir(out), ["f." + fmt])
                    if fmt == "pdf":
                        self.assert_pages(printed_files.pdf_pages(target), sections)
                    elif fmt == "rtf":
                        self.assert_pages(printed_files.rtf_pages(target), sections)
                    elif fmt == "xlsx":
                        self.assert_sheets(printed_files.xlsx_sheets(target), sections, False, True)
                    else:
                        self.assert_sheets(printed_files.xls_sheets(target), sections,
                                           fmt == "xls-data", False)

    def test_a_print_that_fails_leaves_no_file(self):
        # A device with room for no file of the run: every write past its
        # first page fails.
        out = installation.small_file_system(self, self.folder(), 4)
        seqno = self.runs["by company"]
        for fmt in FORMATS:
            with self.subTest(format=fmt):
                target = os.path.join(out, "f." + fmt)
                code, stdout, stderr = self.print_run(seqno, fmt, target)
                self.assertEqual((code, stdout), (1, ""), stderr)
                self.assertEqual(stderr, "klvadmin: print: no space left on the device of %s\n"
                                 % target)
                self.assertEqual(os.listdir(out), [])

    def test_runklv_delivers_the_workbook_of_a_run_by_company(self):
        reports = self.folder()
        # SORTBY first: putting it consolidates, SWCONSOL 0 after it does not.
        self.console("QX0130", "init", "put", "DATASETID=BYCOY", "DESC=By company", "put",
                     "SORTBY=3", "SWCONSOL=0", "COYFROM=SAMEUR", "COYTO=SAMLTD", "insert")
        self.console("QX0190", "put", "REPTDEFID=BSCYPY", "read", "put", "REPTDEFID=BSBYCOY",
                     "DESC=Balance sheet by company", "put", "DATASETID=BYCOY", "insert")
        self.console("QX0020", "init", "put", "GROUPID=BYCOY", "DESC=By company", "DELMETHOD=3",
                     "FORMAT=2", "SWSINGLE=0", "PRINTDIR=" + reports, "detail", "new", "detail",
                     "put", "REPTDEFID=BSBYCOY", "detail", "insert", "insert")
        tmp = os.path.join(self.dir, "tmp")
        os.makedirs(tmp, exist_ok=True)
        r = subprocess.run([RUNKLV, "ADMIN", "-", "SAMINC", "BYCOY"], input=PASSWORD + "\n",
                           env=dict(self.env, TMPDIR=tmp), capture_output=True, text=True,
                           timeout=600)
        self.assertEqual((r.returncode, r.stderr), (0, ""), r.stdout)
        self.assertEqual(os.listdir(tmp), [], "a private folder was left")
        self.assertEqual(os.listdir(reports), ["SAMINC_BSBYCOY_2025_12.XLS"])
        # The sheets are the sections, as the console's run of the same
        # request stores them.
        sections = stored_lines.section_lines(self.data, self.runs["by company"])
        self.assert_sheets(printed_files.xls_sheets(
            os.path.join(reports, "SAMINC_BSBYCOY_2025_12.XLS")), sections, False, False)


if __name__ == "__main__":
    installation.main(globals(), "RUNKLV", "KLVADMIN")
