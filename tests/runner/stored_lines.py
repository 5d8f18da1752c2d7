"""What a generated run stored, read with sqlite3 from the company file,
as the lines a printed report must show: for the runner's tests that
read a printed file back and compare it with the run.

The output tables are compact (README, "Reading a run with sqlite3"):
their rows lie in klv_compact_<NAME>, the fields other than the key in
the JSON column klv_rest."""
import os

import installation


def letters(n):
    """The letters of amount column n (1 to 99): A..Z, AA..CU."""
    if n <= 26:
        return chr(ord("A") + n - 1)
    k = n - 27
    return chr(ord("A") + k // 26) + chr(ord("A") + k % 26)


def _field(name, empty):
    return "ifnull(json_extract(klv_rest, '$.%s'), %s)" % (name, empty)


def printed_amount(thousandths, reverse, scale, decimals):
    """A stored amount (thousandths) as the report prints it: its sign
    turned when asked, divided by 10^scale and rounded half away from zero
    to `decimals`."""
    if reverse:
        thousandths = -thousandths
    divisor = 10 ** (3 + scale - decimals)
    q, r = divmod(abs(thousandths), divisor)
    if 2 * r >= divisor:
        q += 1
    return (-q if thousandths < 0 else q) / 10 ** decimals


def section_lines(data, seqno, org="SAMINC"):
    """The lines each section of run `seqno` prints, from its stored rows
    in key order: one list a section, in the order of their numbers, of
    (text, [(amount, percent), ...]). A row's
    text line prints once a section (its first title, else its
    description), a line of a group with totals once, with the group's
    totals; an amount is printed as the section's rounding asks (a
    percentage in its own decimals, as its hundredths); suppressed lines
    print nothing."""
    with installation.database(os.path.join(data, org + ".db")) as c:
        heads = {}
        for sect, rounding, *widths in c.execute(
                "SELECT SECTNO, %s, %s FROM klv_compact_QXHEAD WHERE SEQNO = ?" % (
                    _field("ROUNDING", 0),
                    ", ".join(_field("WDTH" + letters(n), 0) for n in range(1, 100))),
                (int(seqno),)):
            heads[sect] = (rounding, [n for n, w in enumerate(widths, 1) if w > 0])
        totals = {}
        for row in c.execute("SELECT GROUPBY, %s FROM klv_compact_QXTTLS WHERE SEQNO = ?" % (
                ", ".join(_field("GRPTTL" + letters(n), 0) for n in range(1, 100))),
                (int(seqno),)):
            totals[row[0]] = list(row[1:])
        out = {s: [] for s in heads}
        rows_seen, groups_seen = set(), set()
        texts = ["TITLELFT", "TITLECEN", "TITLERGT", "GROUPDESC", "ACCTDESC", "GROUPBY"]
        query = "SELECT SECTNO, ROWSEQ, %s, %s, %s, %s FROM klv_compact_QXLINE " \
                "WHERE SEQNO = ? AND %s = 0 ORDER BY SECTNO, ROWSEQ, SORTBY, ORGID, ACCTID" % (
                    _field("RECTYPE", 0), ", ".join(_field(t, "''") for t in texts),
                    ", ".join(_field(n, 0) for n in ["CURREVSIGN", "PERREVSIGN", "PERDECIMAL"]),
                    ", ".join("%s, %s, %s" % (_field("COL" + letters(n), 0),
                                              _field("COLTYPE" + letters(n), 0),
                                              _field("COLDEC" + letters(n), 0))
                              for n in range(1, 100)),
                    _field("SUPRESS", 0))
        for row in c.execute(query, (int(seqno),)):
            sect, rowseq, rectype = row[0], row[1], row[2]
            titles, group_desc, acct_desc, group_by = row[3:6], row[6], row[7], row[8]
            cur_rev, per_rev, per_dec = row[9:12]
            cols = row[12:]
            rounding, printed = heads[sect]
            if rectype == 2:
                text = next((t.strip() for t in titles if t.strip()), "") or \
                    group_desc.strip() or acct_desc.strip()
                if (sect, rowseq) in rows_seen:
                    continue
                rows_seen.add((sect, rowseq))
                if text:
                    out[sect].append((text, []))
                continue
            total = totals.get(group_by) if group_by else None
            if total is not None:
                if (sect, group_by) in groups_seen:
                    continue
                groups_seen.add((sect, group_by))
            amounts = []
            for n in printed:
                value, coltype, coldec = cols[3 * (n - 1):3 * n]
                value = total[n - 1] if total is not None else value
                if coltype == 1:  # a percentage: its own decimals, never scaled
                    amounts.append((printed_amount(value, per_rev == 1, 0, per_dec), True))
                else:
                    amounts.append((printed_amount(value, cur_rev == 1, rounding // 2 * 3,
                                                   0 if rounding % 2 == 1 else coldec), False))
            out[sect].append((group_desc.strip() or acct_desc.strip(), amounts))
        return [out[s] for s in sorted(out)]


def shows(printed, text):
    """Whether the printed description `printed` shows the stored `text`:
    whole, or (in a PDF) cut short at the end of its column, where the
    PDF ends it in an ellipsis that pdftotext leaves out: at least half of
    it."""
    printed = str(printed).strip().rstrip("\u2026").rstrip()
    return printed == text or (len(printed) * 2 >= len(text) and text.startswith(printed))
