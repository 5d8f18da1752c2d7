#!/usr/bin/python3
"""Text reaches every file as it was typed, on a scratch installation (the
sample companies, SAMINC activated): a report line's description holding
a control character, a character beyond U+FFFF and the characters each
format reserves (XML's & < > ", RTF's { } \\, the spreadsheet's own
escape _xHHHH_), typed as plain text, as HTML and as rich text
(TXTINTERPN 0, 1 and 2, its first word in bold where marked up; a plain
text, which holds Latin-1 only, with a character beyond ASCII instead),
is printed by `klvadmin print` in PDF, RTF, XLS and XLSX:

- every XML part of the XLSX is parsed by an XML parser, openpyxl opens
  the workbook, and the cell holds the text;
- the RTF, read back, holds the text, the character beyond U+FFFF as
  itself;
- the XLS cell holds the text;
- the PDF prints the text around the control character (which it shows
  as its code in a box) and the character beyond U+FFFF.

  cell_text_test.py RUNKLV KLVADMIN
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

RUNKLV = KLVADMIN = None
PASSWORD = "adm1n-t3xt"

# The description as every file must hold it, by TXTINTERPN, and as typed.
# A text field holds Latin-1: a character beyond it reaches a plain text
# through nothing; markup names it.
TEXT = 'Bold a&b <c> "q" {d} \\e _x0041_ \x01f '
CASES = [
    (0, TEXT + "\xe9g", TEXT + "\xe9g"),
    (1, TEXT + "\U0001F600g",
     '<b>Bold</b> a&amp;b &lt;c&gt; "q" {d} \\e _x0041_ &#1;f &#128512;g'),
    (2, TEXT + "\U0001F600g",
     '{\\b Bold} a&b <c> "q" \\{d\\} \\\\e _x0041_ \\\'01f \\u-10179?\\u-8704?g'),
]


class CellText(installation.Scratch, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch("klv-cell-text-test-", KLVADMIN, PASSWORD, KLV_SESSION_DATE="20251231")
        cls.admin_steps(["init"], ["sample"], ["activate", "SAMINC"])

    def klvadmin(self, *args):
        r = subprocess.run([KLVADMIN, "--data", self.data, *args], env=self.env,
                           capture_output=True, text=True, timeout=600)
        self.assertEqual((r.returncode, r.stderr), (0, ""), r.stdout)
        return r.stdout

    def test_a_description_reaches_every_format_as_typed(self):
        out = os.path.join(self.dir, "out")
        os.makedirs(out)
        self.addCleanup(shutil.rmtree, out, True)
        for interpretation, text, typed in CASES:
            with self.subTest(TXTINTERPN=interpretation):
                self.console("QX0110", "put", "ROWSETID=IS", "read", "detail", "put",
                             "SEQNO=4000", "detail", "read", "detail", "put",
                             "TXTINTERPN=%d" % interpretation, "DESC=" + typed, "detail",
                             "update", "update")
                seqno = re.search(r"SEQNO=(\d+)", self.console(
                    "QX0900", "init", "put", "REPTDEFID=ISCYPY", "PROCESSCMD=0", "process",
                    "get", "SEQNO")).group(1)
                files = {fmt: os.path.join(out, "%d.%s" % (interpretation, fmt))
                         for fmt in ("pdf", "rtf", "xls", "xlsx")}
                for fmt, path in files.items():
                    self.klvadmin("print", "SAMINC", seqno, "--format", fmt, "--out", path)

                printed_files.xlsx_parts(files["xlsx"])  # every part is XML
                import openpyxl
                openpyxl.load_workbook(files["xlsx"])
                for fmt, sheets in (("xlsx", printed_files.xlsx_sheets(files["xlsx"])),
                                    ("xls", printed_files.xls_sheets(files["xls"]))):
                    firsts = [row[0] for _, rows in sheets for row in rows]
                    self.assertIn(text, firsts, fmt)
                firsts = [line[0] for page in printed_files.rtf_pages(files["rtf"])
                          for line in page if line]
                self.assertIn(text, firsts, "rtf")
                pdf = subprocess.run(["pdftotext", "-layout", files["pdf"], "-"],
                                     capture_output=True, text=True, check=True).stdout
                before, after = text.split("\x01")
                self.assertRegex(pdf, re.escape(before) + r"[\s0-9]*" + re.escape(after))


if __name__ == "__main__":
    installation.main(globals(), "RUNKLV", "KLVADMIN")
