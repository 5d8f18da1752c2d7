#!/usr/bin/python3
"""runklv sending a set by e-mail, end to end on the scratch installation of
runklv_scratch.py against the SMTP server on 127.0.0.1: the workbooks
mailed hold the printed numbers, the transports (SMTPS on port 465,
STARTTLS, plain) and their refusals, a server that cannot take the set
and a subject with a line break stopped before the first report.

  runklv_mail_test.py RUNKLV KLVADMIN SETUP_SH
"""
import email
import email.policy
import os
import ssl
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

    def test_a_server_that_cannot_take_the_set_stops_it_before_the_first_report(self):
        """The server is reached (connection, TLS, log-in) before the first
        report: a fault there ends the set at once, exit 5, in one line
        that says no report was made and nothing was sent; a good server
        is left again without a word of the envelope and then takes the
        set."""
        self.needs_printed_reports()
        # (what, the server's behaviour and certificate, settings, the line
        # after "Report set MAILXLSX: " as a pattern)
        server = r"the SMTP server 127\.0\.0\.1:\d+ "
        cases = [
            ("a certificate no authority trusted here signed",
             dict(cert=self.other_cert, key=self.other_key), {},
             r"the certificate of the SMTP server 127\.0\.0\.1:\d+ is signed by no authority "
             r"trusted here"),
            ("the log-in refused", dict(refuse=("auth", "535 5.7.8 Authentication failed")), {},
             server + r"refused the log-in of user reports \(535 5\.7\.8 Authentication "
             r"failed\)"),
            ("no log-in offered", dict(auth=False), {},
             server + r"offers no log-in \(AUTH\), but the options give the user name reports"),
            ("TLS 1.1 only", dict(maximum=ssl.TLSVersion.TLSv1_1), {},
             server + r"speaks only TLS 1\.1 or older"),
            ("the connection refused", dict(refuse=("greeting", "554 5.7.1 No service")), {},
             server + r"refused the connection \(554 5\.7\.1 No service\)"),
            ("no greeting in time", dict(slow=("greeting", 8)), {"KLV_SMTP_WAIT_PERCENT": "1"},
             server + r"did not send its greeting within 3 seconds"),
        ]
        self.set_options(EMAILSSL=1, EMAILUSER=SMTP_USER)
        for what, behaviour, env, pattern in cases:
            with self.subTest(what):
                s = self.serve_script(**behaviour)
                self.set_options(EMAILPORT=s.port)
                code, stdout, stderr = self.runklv("MAILXLSX", env)
                self.assertEqual((code, stdout), (5, ""), stderr)
                self.assertRegex(stderr, "^Warning: Report set MAILXLSX: " + pattern +
                                 r"[^\n]*, so no report was made and nothing was sent[^\n]*\n$")
                self.assertEqual(s.messages, [])
                self.assertNotIn("mail", s.stages)
        with self.subTest("a good server"):
            s = self.serve_script()
            self.set_options(EMAILPORT=s.port)
            code, stdout, stderr = self.runklv("MAILXLSX")
            self.assertEqual((code, stderr), (0, ""), stdout)
            self.assertEqual(len(s.messages), 1)
            self.assertEqual(s.messages[0]["login"], SMTP_USER)
            # Two connections: the reach, up to the log-in, then the send.
            self.assertEqual(s.logins, [(SMTP_USER, True)] * 2)
            self.assertEqual(s.stages[:6], ["greeting", "ehlo", "starttls", "ehlo", "auth",
                                            "greeting"])

    def test_a_line_break_in_the_subject_stops_before_the_first_report(self):
        port, sink = self.serve("starttls")
        self.set_options(EMAILPORT=port, EMAILSSL=1, EMAILUSER=SMTP_USER)
        for what, subject in [("CR LF", "Set\r\nBcc: x@evil.example"),
                              ("LF", "Set\nBcc: x@evil.example")]:
            with self.subTest(what):
                # Stored behind the view's back: typed, the view refuses it.
                with self.db() as c:
                    c.execute("UPDATE QXMSG SET SUBJECT = ? WHERE MSGID = 'MONTHLY'", (subject,))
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
