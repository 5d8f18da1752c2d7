#!/usr/bin/python3
"""The runner's e-mail delivery against a real SMTP server on 127.0.0.1.

Runs runner_mail_probe (which delivers through the runner's deliverSet and
sendMail, as runklv does after its last report) against Debian's aiosmtpd
started here, with certificates for 127.0.0.1 made here with openssl, and
checks what the server received.

  mail_test.py PROBE
"""
import email
import email.policy
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pdf_files  # noqa: E402
import smtp_server  # noqa: E402

PROBE = None
SMTP_PASSWORD = "smtp-Pa55-w0rd"
USER = "reports"


class MailTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="klv-mail-test-")
        cls.cert, cls.key = smtp_server.make_cert(cls.dir, "trusted")
        cls.other_cert, cls.other_key = smtp_server.make_cert(cls.dir, "untrusted")
        # Two report files of a set, as the report engine would leave them.
        cls.xlsx1 = os.path.join(cls.dir, "SAMINC_BSCYPY_2025_12.XLSX")
        cls.xlsx2 = os.path.join(cls.dir, "SAMINC_ISCYPY_2025_12.XLSX")
        with open(cls.xlsx1, "wb") as f:
            f.write(bytes(range(256)) * 40)
        with open(cls.xlsx2, "wb") as f:
            f.write(b"PK\x03\x04 second report \r\n.\r\n end")
        cls.pdf1 = os.path.join(cls.dir, "00000001.PDF")
        cls.pdf2 = os.path.join(cls.dir, "00000002.PDF")
        pdf_files.write_pdf(cls.pdf1, "Balance Sheet", 2)
        pdf_files.write_pdf(cls.pdf2, "Income Statement", 1)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def serve(self, mode, cert=None, key=None, port=None, **behaviour):
        controller, port, sink = smtp_server.start(
            mode, cert or self.cert, key or self.key, USER, SMTP_PASSWORD, port=port, **behaviour)
        self.addCleanup(controller.stop)
        return port, sink

    def probe(self, port, args, user=True, ssl=1, ca=True):
        cmd = [PROBE, "--host", "127.0.0.1", "--port", str(port), "--ssl", str(ssl),
               "--from", "ann@saminc.example"]
        if user:
            cmd += ["--user", USER]
        cmd += args
        env = dict(os.environ)
        env.pop("SSL_CERT_FILE", None)
        if ca:
            env["KLV_SMTP_CA_FILE"] = self.cert
        else:
            env.pop("KLV_SMTP_CA_FILE", None)
        run = subprocess.run(cmd, input=SMTP_PASSWORD + "\n" if user else "", env=env,
                             capture_output=True, text=True, timeout=120)
        # The password is never in anything the program prints.
        self.assertNotIn(SMTP_PASSWORD, run.stdout + run.stderr)
        return run

    def received(self, sink, count=1):
        self.assertEqual(len(sink.messages), count)
        return [email.message_from_bytes(m["data"], policy=email.policy.default)
                for m in sink.messages]

    def test_report_files_attached_in_order_with_variables(self):
        port, sink = self.serve("starttls")
        run = self.probe(port, [
            "--to", "board@x.example; cfo@y.example",
            "--subject", "$COMPANY_CONAME $DESC - Période $PERIOD, $YEAR",
            "--body", "Statements of $CODE.\nRegards,\r\n$USER_NAME",
            "--rule", "$CODE=MONTHEND", "--rule", "$DESC=Month-end statements",
            "--rule", "$YEAR=2025", "--rule", "$PERIOD=12",
            "--rule", "$USER_NAME=Ann Émile", "--rule", "$COMPANY_CONAME=Sample Inc.",
            self.xlsx1, self.xlsx2])
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.stdout, "sent\n")
        self.assertEqual(run.stderr, "")
        [msg] = self.received(sink)
        m = sink.messages[0]
        self.assertEqual(m["mail_from"], "ann@saminc.example")
        self.assertEqual(m["rcpt_tos"], ["board@x.example", "cfo@y.example"])
        self.assertEqual(m["login"], USER)
        self.assertTrue(m["tls"])
        self.assertEqual(sink.logins, [(USER, True)])
        self.assertEqual(str(msg["Subject"]),
                         "Sample Inc. Month-end statements - Période 12, 2025")
        self.assertIn("=?UTF-8?B?", m["data"].decode("ascii").split("Subject:", 1)[1]
                      .split("\r\n", 1)[0])
        self.assertEqual(msg["From"], "ann@saminc.example")
        self.assertEqual(msg["To"], "board@x.example, cfo@y.example")
        self.assertIsNotNone(msg["Date"])
        self.assertRegex(msg["Message-ID"], r"^<[0-9a-f]+\.[0-9]+@saminc\.example>$")
        parts = list(msg.iter_parts())
        self.assertEqual(len(parts), 3)
        self.assertEqual(parts[0].get_content_type(), "text/plain")
        self.assertEqual(parts[0].get_content_charset(), "utf-8")
        # The parser keeps the wire's line ends; every one is CRLF.
        self.assertEqual(parts[0].get_content().replace("\r\n", "\n"),
                         "Statements of MONTHEND.\nRegards,\nAnn Émile")
        self.assertNotRegex(m["data"], rb"[^\r]\n")
        names = [p.get_filename() for p in parts[1:]]
        self.assertEqual(names, ["SAMINC_BSCYPY_2025_12.XLSX", "SAMINC_ISCYPY_2025_12.XLSX"])
        for part, path in zip(parts[1:], [self.xlsx1, self.xlsx2]):
            with open(path, "rb") as f:
                self.assertEqual(part.get_content(), f.read())
            self.assertEqual(part.get_content_type(),
                             "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")

    def test_merged_set_is_one_pdf_attachment(self):
        port, sink = self.serve("starttls")
        run = self.probe(port, ["--to", "board@x.example", "--subject", "Set", "--body", "B",
                                "--merged", "SAMINC_MONTHEND_2025_12.pdf", self.pdf1, self.pdf2])
        self.assertEqual(run.returncode, 0, run.stderr)
        [msg] = self.received(sink)
        parts = list(msg.iter_parts())
        self.assertEqual([p.get_filename() for p in parts[1:]], ["SAMINC_MONTHEND_2025_12.pdf"])
        self.assertEqual(parts[1].get_content_type(), "application/pdf")
        merged = os.path.join(self.dir, "received.pdf")
        with open(merged, "wb") as f:
            f.write(parts[1].get_content())
        info = subprocess.run(["pdfinfo", merged], capture_output=True, text=True, check=True)
        self.assertRegex(info.stdout, r"Pages:\s+3\n")
        text = subprocess.run(["pdftotext", merged, "-"], capture_output=True, text=True,
                              check=True).stdout
        self.assertLess(text.index("Balance Sheet page 2"), text.index("Income Statement page 1"))

    def test_a_long_subject_arrives_whole_on_short_lines(self):
        port, sink = self.serve("starttls")
        words = ("$DESC for the month " * 200)[:2800].rstrip()
        # (what, subject as stored, its variable rules, the subject expanded)
        cases = [
            ("3,000 characters of words once expanded", words,
             ["--rule", "$DESC=Balance"], words.replace("$DESC", "Balance")),
            ("one word of 3,000 characters", "x" * 3000, [], "x" * 3000),
            ("3,000 characters, not ASCII", "Période é€ " * 273, [], "Période é€ " * 273),
        ]
        for what, subject, rules, expanded in cases:
            with self.subTest(what):
                self.assertGreaterEqual(len(expanded), 2900)
                sink.messages.clear()
                run = self.probe(port, ["--to", "board@x.example", "--subject", subject,
                                        "--body", "B"] + rules + [self.xlsx2])
                self.assertEqual((run.returncode, run.stderr), (0, ""))
                [msg] = self.received(sink)
                self.assertEqual(str(msg["Subject"]), expanded)
                header = sink.messages[0]["data"].split(b"\r\n\r\n", 1)[0].split(b"\r\n")
                at = [i for i, line in enumerate(header) if line.startswith(b"Subject:")][0]
                subject_lines = [header[at]]
                for line in header[at + 1:]:
                    if not line.startswith((b" ", b"\t")):
                        break
                    subject_lines.append(line)
                self.assertGreater(len(subject_lines), 30)
                for line in subject_lines:
                    self.assertLessEqual(len(line), 78, line)

    def test_transport_cases(self):
        # (name, server mode, certificate, client ssl, user, trusted, sent,
        #  text of the refusal, login expected)
        cases = [
            ("STARTTLS without a user", "starttls", "trusted", 1, False, True, True, None, None),
            ("no TLS and no user", "plain", "trusted", 0, False, True, True, None, None),
            ("a user needs TLS", "plain", "trusted", 0, True, True, False, "offers no STARTTLS",
             None),
            ("a user over STARTTLS with SSL 0", "starttls", "trusted", 0, True, True, True, None,
             USER),
            ("TLS asked of a server without it", "plain", "trusted", 1, False, True, False,
             "the options ask for TLS", None),
            ("certificate not trusted", "starttls", "untrusted", 1, True, False, False,
             "certificate", None),
        ]
        for name, mode, cert, ssl, user, trusted, sent, refusal, login in cases:
            with self.subTest(name):
                if cert == "trusted":
                    port, sink = self.serve(mode)
                else:
                    port, sink = self.serve(mode, self.other_cert, self.other_key)
                run = self.probe(port, ["--to", "board@x.example", "--subject", "S", "--body", "B",
                                        self.xlsx2], user=user, ssl=ssl)
                if sent:
                    self.assertEqual(run.returncode, 0, run.stderr)
                    self.assertEqual(len(sink.messages), 1)
                    self.assertEqual(sink.messages[0]["login"], login)
                    self.assertEqual(sink.messages[0]["tls"], mode != "plain")
                else:
                    self.assertEqual(run.returncode, 1)
                    self.assertIn(refusal, run.stderr)
                    self.assertTrue(run.stderr.startswith("Error from Functions.SendEmail"))
                    self.assertEqual(sink.messages, [])
                    self.assertEqual(sink.logins, [])

    def test_a_failure_names_the_refused_address_or_the_closed_connection(self):
        """The server's refusal of a recipient names the address (and the
        server's answer); a connection the server closes says so, never the
        transport's bare error number."""
        # (what, server behaviour, recipients, the line on stderr as a pattern)
        cases = [
            ("the only recipient refused", {"refuse": ["cfo@y.example"]}, "cfo@y.example",
             r"the SMTP server 127\.0\.0\.1:\d+ refused the recipient cfo@y\.example "
             r"\(550 5\.1\.1 <cfo@y\.example>: Recipient address rejected\), so nothing was sent"),
            ("the second of two refused", {"refuse": ["cfo@y.example"]},
             "board@x.example; cfo@y.example",
             r"refused the recipient cfo@y\.example \(550 "),
            ("the first of two refused", {"refuse": ["board@x.example"]},
             "board@x.example; cfo@y.example",
             r"refused the recipient board@x\.example \(550 "),
            ("the connection closed after the data", {"drop": True}, "board@x.example",
             r"the SMTP server 127\.0\.0\.1:\d+ closed the connection while the message was "
             r"sent$"),
        ]
        for what, behaviour, to, line in cases:
            with self.subTest(what):
                port, sink = self.serve("starttls", **behaviour)
                run = self.probe(port, ["--to", to, "--subject", "S", "--body", "B", self.xlsx2])
                self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
                lines = run.stderr.splitlines()
                self.assertEqual(len(lines), 1, run.stderr)
                self.assertTrue(lines[0].startswith("Error from Functions.SendEmail: "), lines[0])
                self.assertRegex(lines[0], line)
                self.assertNotIn("errno", lines[0])
                self.assertEqual(sink.messages, [])

    def test_smtps_on_port_465(self):
        try:
            port, sink = self.serve("smtps", port=465)
        except (PermissionError, OSError, RuntimeError) as e:
            self.skipTest("port 465 on 127.0.0.1 is not free to this user: %s" % e)
        run = self.probe(port, ["--to", "board@x.example", "--subject", "S", "--body", "B",
                                self.xlsx2])
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(len(sink.messages), 1)
        self.assertEqual(sink.messages[0]["login"], USER)
        self.assertTrue(sink.messages[0]["tls"])

    def test_refused_before_sending(self):
        port, sink = self.serve("starttls")
        cases = [
            ("line break in the subject", ["--subject", "S\r\nBcc: x@evil.example"],
             "subject holds a line break"),
            ("line break from a variable", ["--subject", "Set $DESC",
                                            "--rule", "$DESC=a\nBcc: x@evil.example"],
             "subject holds a line break"),
            ("missing attachment", ["--subject", "S", os.path.join(self.dir, "none.XLSX")],
             "cannot be read"),
        ]
        for name, args, refusal in cases:
            with self.subTest(name):
                run = self.probe(port, ["--to", "board@x.example", "--body", "B", self.xlsx1]
                                 + args)
                self.assertEqual(run.returncode, 1)
                self.assertIn(refusal, run.stderr)
                self.assertEqual(sink.messages, [])
        for to in ["", "a@b.example;no-at-sign", "a@b.example\r\nRCPT TO:<x@evil.example>",
                   "Ann <a@b.example>"]:
            with self.subTest(to=to):
                run = self.probe(port, ["--to", to, "--subject", "S", "--body", "B", self.xlsx1])
                self.assertEqual(run.returncode, 1)
                self.assertIn("recipient", run.stderr)
                self.assertEqual(sink.messages, [])


if __name__ == "__main__":
    PROBE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
