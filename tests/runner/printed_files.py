"""Readers of the files the report engine prints, for the runner's tests:
each format read back with a reader of its own (poppler's pdftotext and
pdfinfo, an RTF reader here, xlrd with its compound file reader, openpyxl
and an XML parser), into the same shapes, so that a test compares what
each format holds with the stored lines:

- pages: a list of pages, each a list of its lines, each line the texts
  of its cells in order (pdf_pages, rtf_pages); a sheet is a list of its
  rows that hold a value, each the values of its cells that are not
  empty (xls_sheets, xlsx_sheets).
- the page set-up: the PDF's page size in points (pdf_page_sizes), the
  RTF's paper in twips and orientation (rtf_setup), the sheets' paper
  code and orientation (xls_setups, xlsx_setups) and the XLSX sheets'
  page breaks (xlsx_page_breaks).

Run under Debian's own python3, which has python3-xlrd and
python3-openpyxl."""
import io
import re
import struct
import subprocess
import zipfile
import xml.etree.ElementTree as ElementTree


# --- PDF ------------------------------------------------------------------------------

def pdf_pages(pdf):
    """The pages of `pdf` as pdftotext -layout lays them out: each line
    split into its cells where two blanks or more stand between words."""
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True,
                          check=True).stdout
    pages = text.split("\f")
    if pages and not pages[-1].strip():
        pages.pop()
    return [[[c for c in re.split(r"\s{2,}", line.strip()) if c]
             for line in page.splitlines() if line.strip()] for page in pages]


def pdf_page_sizes(pdf):
    """The size (width, height) in points of each page of `pdf`, rounded
    to the point."""
    pages = int(re.search(r"Pages:\s+(\d+)", subprocess.run(
        ["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout).group(1))
    info = subprocess.run(["pdfinfo", "-f", "1", "-l", str(pages), pdf], capture_output=True,
                          text=True, check=True).stdout
    return [(round(float(w)), round(float(h))) for w, h in
            re.findall(r"Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts", info)]


# --- RTF ------------------------------------------------------------------------------

# Groups whose text is no text of the document.
_RTF_SKIPPED = {"fonttbl", "colortbl", "info", "pict", "stylesheet", "*"}
_RTF_TOKEN = re.compile(r"\\([a-zA-Z]+)(-?\d+)? ?|\\'([0-9a-fA-F]{2})|\\([^a-zA-Z])|([{}])|"
                        r"([^\\{}\r\n]+)|[\r\n]+")


def _utf16(units):
    return struct.pack("<%dH" % len(units), *units).decode("utf-16-le", "replace")


def rtf_pages(path):
    """The pages of the RTF file `path`, each section (\\sectd) a page: its
    table rows and paragraphs as lines (the footer's among them), each a
    list of its cells' texts, read as a word processor reads them: \\'hh
    in the code page 1252, \\uN? a UTF-16 unit (surrogates joined into
    their character), \\\\ \\{ \\} the characters, \\line a line feed and
    \\tab a tab; the empty cells a row holds between its cells are left
    out."""
    with open(path, "rb") as f:
        text = f.read().decode("ascii")
    pages, lines, cells, units = [], [], [], []
    stack, skipped, fallback = [], 0, 0

    def end_cell():
        cells.append(_utf16(units))
        units.clear()

    def end_line():
        if units:
            end_cell()
        # The empty cells of a row are the gaps between its cells.
        if any(c.strip() for c in cells):
            lines.append([c for c in cells if c.strip()])
        cells.clear()

    first_word = False
    for m in _RTF_TOKEN.finditer(text):
        word, arg, hexa, symbol, brace, plain = m.groups()
        if brace == "{":
            stack.append(skipped)
            first_word = True
            continue
        if brace == "}":
            skipped = stack.pop() if stack else 0
            first_word = False
            continue
        if word is not None and first_word and word in _RTF_SKIPPED:
            skipped = 1
        if symbol == "*" and first_word:
            skipped = 1
        first_word = False
        if skipped:
            continue
        if word is not None:
            if word == "u":
                n = int(arg)
                units.append(n + 65536 if n < 0 else n)
                fallback = 1
            elif word == "sectd":
                end_line()
                if lines:
                    pages.append(list(lines))
                lines.clear()
            elif word == "cell":
                end_cell()
            elif word in ("row", "par"):
                end_line()
            elif word == "line":
                units.append(10)
            elif word == "tab":
                units.append(9)
            continue
        if hexa is not None or symbol is not None or plain is not None:
            chars = (bytes([int(hexa, 16)]).decode("cp1252", "replace") if hexa is not None
                     else symbol if symbol is not None else plain)
            for ch in chars:
                if fallback:
                    fallback -= 1
                    continue
                units.append(ord(ch))
    end_line()
    if lines:
        pages.append(lines)
    return pages


def rtf_setup(path):
    """The paper of the RTF file `path` in twips and its orientation:
    (\\paperw, \\paperh, "landscape" or "portrait")."""
    with open(path, encoding="ascii") as f:
        text = f.read()
    w = int(re.search(r"\\paperw(\d+)", text).group(1))
    h = int(re.search(r"\\paperh(\d+)", text).group(1))
    return w, h, "landscape" if "\\landscape" in text else "portrait"


# --- XLS ------------------------------------------------------------------------------

def xls_sheets(path):
    """The sheets of the XLS file `path` as xlrd reads them: [(name,
    rows)], each row that holds a value the values of its cells that are
    not empty, in order."""
    import xlrd
    out = []
    for s in xlrd.open_workbook(path).sheets():
        rows = [[v for v in s.row_values(r) if v != ""] for r in range(s.nrows)]
        out.append((s.name, [r for r in rows if r]))
    return out


def xls_setups(path):
    """The page set-up of each sheet of the XLS file `path`: (paper code,
    "portrait" or "landscape") from its SETUP record; None for a sheet
    without one. The compound file is read by xlrd's own reader."""
    from xlrd import compdoc
    with open(path, "rb") as f:
        data = f.read()
    stream = compdoc.CompDoc(data, logfile=io.StringIO()).get_named_stream("Workbook")
    setups, at, sheet = [], 0, None
    while at + 4 <= len(stream):
        rid, n = struct.unpack_from("<HH", stream, at)
        body = stream[at + 4:at + 4 + n]
        if rid == 0x0809 and struct.unpack_from("<H", body, 2)[0] == 0x0010:
            setups.append(None)
            sheet = len(setups) - 1
        elif rid == 0x00A1 and sheet is not None:
            paper, flags = struct.unpack_from("<H", body, 0)[0], struct.unpack_from("<H", body, 10)[0]
            setups[sheet] = (paper, "portrait" if flags & 0x0002 else "landscape")
        at += 4 + n
    return setups


# --- XLSX -----------------------------------------------------------------------------

def xlsx_parts(path):
    """Every XML part of the XLSX file `path`, parsed: {name: root}. An
    XML parser refuses a part that is no XML (a raw control character in
    a text): ElementTree.ParseError."""
    with zipfile.ZipFile(path) as z:
        return {name: ElementTree.fromstring(z.read(name)) for name in z.namelist()
                if name.endswith(".xml") or name.endswith(".rels")}


_MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"


def xlsx_shared_strings(path):
    """The shared strings of the XLSX file `path` as the file holds them,
    read with an XML parser: each string's text runs joined, its escapes
    (_xHHHH_, a character XML cannot hold) read as their characters."""
    root = xlsx_parts(path).get("xl/sharedStrings.xml")
    if root is None:
        return []
    texts = ["".join(t.text or "" for t in si.iter(_MAIN + "t")) for si in root.iter(_MAIN + "si")]
    return [re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), t) for t in texts]


def xlsx_sheets(path):
    """The sheets of the XLSX file `path` as an XML parser reads them:
    [(name, rows)], each row that holds a value the values of its cells
    that are not empty, in order: a text as xlsx_shared_strings reads it,
    a number as a float."""
    parts = xlsx_parts(path)
    strings = xlsx_shared_strings(path)
    names = [s.get("name") for s in parts["xl/workbook.xml"].iter(_MAIN + "sheet")]
    out = []
    for n, name in enumerate(names, 1):
        rows = []
        for row in parts["xl/worksheets/sheet%d.xml" % n].iter(_MAIN + "row"):
            values = []
            for c in row.iter(_MAIN + "c"):
                v = c.find(_MAIN + "v")
                if v is None:
                    continue
                value = strings[int(v.text)] if c.get("t") == "s" else float(v.text)
                if value != "":
                    values.append(value)
            if values:
                rows.append(values)
        out.append((name, rows))
    return out


def xlsx_setups(path):
    """The page set-up of each sheet of the XLSX file `path`: (paper code,
    orientation), as openpyxl reads them."""
    import openpyxl
    return [(int(ws.page_setup.paperSize or 0), ws.page_setup.orientation)
            for ws in openpyxl.load_workbook(path).worksheets]


def xlsx_page_breaks(path):
    """The page breaks of each sheet of the XLSX file `path`: the row each
    names, as openpyxl gives it."""
    import openpyxl
    return [[b.id for b in ws.row_breaks.brk]
            for ws in openpyxl.load_workbook(path).worksheets]
