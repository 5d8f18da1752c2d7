#!/usr/bin/python3
"""runklv sending a set by e-mail, end to end on the scratch installation of
runklv_scratch.py against the SMTP server on 127.0.0.1: the workbooks
mailed hold the printed numbers, the transports (SMTPS on port 465,
STARTTLS, plain) and their refusals, and a subject with a line break
stopped before the first report.

  runklv_mail_test.py RUNKLV KLVADMIN SETUP_SH
"""
import email
import email.policy
import os
import sqlite3
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import runklv_scratch  # noqa: E402
from runklv_scratch import pdf_lines, xlsx_rows, SMTP_USER  # noqa: E402


class RunklvMail(runklv_scratch.Runklv, unittest.TestCase):
    # --- e-mail ------------------------------------------------------------------------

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
            ("a user and a server without STARTTLS", "plain", "trusted", 1, SMTP_USER, 5, False,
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


if __name__ == "__main__":
    runklv_scratch.main()
