"""PDF files for the runner's tests: small ones written byte by byte (one
line of Helvetica text per page, "<title> page <n>"), and the amounts a
printed statement shows, read back with pdftotext."""
import re
import subprocess


def pdf_bytes(title, pages):
    objects = ["<< /Type /Catalog /Pages 2 0 R >>", None,
               "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    kids = []
    for n in range(1, pages + 1):
        text = "BT /F1 18 Tf 72 700 Td (%s page %d) Tj ET" % (title, n)
        objects.append("<< /Length %d >>\nstream\n%s\nendstream" % (len(text), text))
        content = len(objects)
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                       "/Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>" % content)
        kids.append("%d 0 R" % len(objects))
    objects[1] = "<< /Type /Pages /Kids [%s] /Count %d >>" % (" ".join(kids), pages)
    out = b"%PDF-1.4\n"
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += ("%d 0 obj\n%s\nendobj\n" % (i, body)).encode("latin-1")
    xref = len(out)
    out += ("xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)).encode()
    for o in offsets:
        out += ("%010d 00000 n \n" % o).encode()
    out += ("trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n"
            % (len(objects) + 1, xref)).encode()
    return out


def write_pdf(path, title, pages):
    with open(path, "wb") as f:
        f.write(pdf_bytes(title, pages))


def amount(text):
    """A printed amount as an integer: "46,000" 46000, "(1,200)" -1200."""
    text = text.strip()
    negative = text.startswith("(") or text.startswith("-")
    value = int(text.strip("()-").replace(",", ""))
    return -value if negative else value


def printed_lines(path):
    """The lines of the PDF `path` that end in an amount, laid out as
    printed: {description: the amount of its first such line}."""
    text = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True,
                          text=True, check=True).stdout
    lines = {}
    for line in text.splitlines():
        m = re.match(r"^\s*(\S.*?\S)\s{2,}(\(?-?[\d,]+\)?)\s", line)
        if m and m.group(1) not in lines:
            lines[m.group(1)] = amount(m.group(2))
    return lines
