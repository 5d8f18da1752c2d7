#!/usr/bin/python3
"""The runner's e-mail delivery against a real SMTP server on 127.0.0.1.

Runs runner_mail_probe (which delivers through the runner's deliverSet and
sendMail, as runklv does after its last report) against Debian's aiosmtpd
started here, with certificates for 127.0.0.1 made here with openssl, and
checks what the server received. The server's refusals, late answers and
TLS faults are played by the scripted server of smtp_script.py.

  mail_test.py PROBE
"""
import concurrent.futures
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
import smtp_script  # noqa: E402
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

    def script(self, cert=None, key=None, maximum=None, **behaviour):
        """A scripted server (smtp_script.start) speaking STARTTLS with the
        certificate given (TLS up to `maximum`), stopped after the test."""
        server = smtp_script.start(smtp_script.tls_context(
            cert or self.cert, key or self.key, maximum), **behaviour)
        self.addCleanup(server.stop)
        return server

    def probe(self, port, args, user=True, ssl=1, ca=True, env=None):
        cmd = [PROBE, "--host", "127.0.0.1", "--port", str(port), "--ssl", str(ssl),
               "--from", "ann@saminc.example"]
        if user:
            cmd += ["--user", USER]
        cmd += args
        environment = dict(os.environ)
        environment.pop("SSL_CERT_FILE", None)
        environment.pop("KLV_SMTP_WAIT_PERCENT", None)
        if ca is True:
            environment["KLV_SMTP_CA_FILE"] = self.cert
        elif ca:
            environment["KLV_SMTP_CA_FILE"] = ca
        else:
            environment.pop("KLV_SMTP_CA_FILE", None)
        environment.update(env or {})
        env = environment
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

    # --- what the server says, how long it takes, its TLS --------------------------------

    def send(self, server, **probe):
        """The probe's message to `server`: its one line on stderr, or
        "sent"; the exit status checked against it."""
        run = self.probe(server.port, ["--to", "cfo@y.example", "--subject", "S", "--body", "B",
                                       self.xlsx2], **probe)
        self.assertEqual(run.stdout + run.stderr, run.stdout or run.stderr)
        lines = (run.stdout + run.stderr).splitlines()
        self.assertEqual(len(lines), 1, run.stdout + run.stderr)
        self.assertEqual(run.returncode, 0 if lines == ["sent"] else 1, lines[0])
        return lines[0]

    def assert_refused(self, line, server, pattern, sent_words=", so nothing was sent"):
        """`line` is the send's refusal matching `pattern`, saying that
        nothing was sent, and the server received nothing."""
        self.assertTrue(line.startswith("Error from Functions.SendEmail: "), line)
        self.assertRegex(line, pattern)
        if sent_words:
            self.assertIn(sent_words, line)
        self.assertNotIn("errno", line)
        self.assertEqual(server.messages, [])

    def test_a_refusal_at_each_stage_shows_the_servers_answer(self):
        """The server's own answer, code and text, reaches the user at every
        stage it refuses; a refusal beginning with 4 says that it passes."""
        server = r"the SMTP server 127\.0\.0\.1:\d+ "
        # (stage, the server's answer, the line as a pattern, what to do as
        # a pattern or None)
        cases = [
            ("greeting", "554 5.7.1 No SMTP service here",
             server + r"refused the connection \(554 5\.7\.1 No SMTP service here\)", None),
            ("ehlo", "550 5.7.1 Not from your network",
             server + r"refused to open a session \(EHLO\) \(550 5\.7\.1 Not from your network\)",
             None),
            ("starttls", "454 4.7.0 TLS not available due to local problem",
             server + r"refused STARTTLS \(454 4\.7\.0 TLS not available due to local problem\)",
             "passing refusal"),
            ("auth", "535 5.7.8 Authentication credentials invalid",
             server + r"refused the log-in of user reports \(535 5\.7\.8 Authentication "
             r"credentials invalid\)", r"EMAILUSER.*putsecret EMAILPSWD"),
            ("mail", "553 5.7.1 Sender address rejected: not owned by user reports",
             server + r"refused the sender ann@saminc\.example \(553 5\.7\.1 Sender address "
             r"rejected: not owned by user reports\)", None),
            ("rcpt", "550 5.1.1 <cfo@y.example>: Recipient address rejected",
             server + r"refused the recipient cfo@y\.example \(550 5\.1\.1 <cfo@y\.example>: "
             r"Recipient address rejected\)", None),
            ("data", "452 4.3.1 Insufficient system storage",
             server + r"refused to take the message \(DATA\) \(452 4\.3\.1 Insufficient system "
             r"storage\)", "passing refusal"),
            ("end", "554 5.7.1 Message rejected as spam",
             server + r"refused the message after taking it in \(554 5\.7\.1 Message rejected "
             r"as spam\)", None),
        ]
        for stage, answer, pattern, todo in cases:
            with self.subTest(stage):
                s = self.script(refuse=(stage, answer))
                line = self.send(s)
                self.assert_refused(line, s, pattern)
                if todo:
                    self.assertRegex(line, r", so nothing was sent: .*" + todo)
                else:
                    self.assertTrue(line.endswith(", so nothing was sent"), line)
                self.assertEqual(s.stages[-1], stage, "the dialogue went past the refusal")

    def test_each_answer_has_its_own_time(self):
        """Each of the server's answers is waited for as long as the SMTP
        standard gives it (the greeting, MAIL and RCPT 5 minutes, DATA 2,
        the answer after the message 10, EHLO, STARTTLS and the log-in 5),
        here at 2 percent (KLV_SMTP_WAIT_PERCENT): a later answer fails the
        send naming the stage, an answer within its time is waited for.
        One greeting comes after 32 seconds at the standard bounds. The
        cases run side by side."""
        percent = {"KLV_SMTP_WAIT_PERCENT": "2"}
        # (stage, the server's delay in seconds, the settings, the bound's
        # words when the send fails, or None when it goes)
        cases = [
            ("greeting", 9, percent, "did not send its greeting within 6 seconds"),
            ("ehlo", 9, percent, "did not answer EHLO within 6 seconds"),
            ("starttls", 9, percent, "did not answer STARTTLS within 6 seconds"),
            ("auth", 9, percent, r"did not answer the log-in \(AUTH\) within 6 seconds"),
            ("mail", 9, percent, "did not answer MAIL FROM within 6 seconds"),
            ("rcpt", 9, percent, "did not answer RCPT TO within 6 seconds"),
            ("data", 5.4, percent, r"did not answer DATA within 2\.4 seconds"),
            ("end", 15, percent, "did not confirm the message after its end within 12 seconds"),
            ("greeting", 3, percent, None),
            ("data", 0.5, percent, None),
            ("end", 8, percent, None),
            ("greeting", 32, {}, None),
        ]

        def one(case):
            stage, delay, env, _ = case
            server = smtp_script.start(smtp_script.tls_context(self.cert, self.key),
                                       slow=(stage, delay))
            try:
                return server, self.probe(server.port, [
                    "--to", "cfo@y.example", "--subject", "S", "--body", "B", self.xlsx2],
                    env=env)
            finally:
                server.stop()

        with concurrent.futures.ThreadPoolExecutor(len(cases)) as pool:
            results = list(pool.map(one, cases))
        for (stage, delay, env, words), (server, run) in zip(cases, results):
            with self.subTest(stage=stage, delay=delay):
                if words is None:
                    self.assertEqual((run.returncode, run.stdout, run.stderr), (0, "sent\n", ""))
                    self.assertEqual(len(server.messages), 1)
                    continue
                self.assertEqual(run.returncode, 1, run.stdout)
                [line] = run.stderr.splitlines()
                self.assertRegex(line, r"^Error from Functions\.SendEmail: the SMTP server "
                                       r"127\.0\.0\.1:\d+ " + words)
                self.assertEqual(server.messages, [])
                if stage == "end":
                    # The server had the whole message: it is not said to
                    # be unsent.
                    self.assertIn("may still deliver it", line)
                    self.assertNotIn("nothing was sent", line)
                else:
                    self.assertIn(", so nothing was sent", line)

    def test_tls_faults_and_a_log_in_that_does_not_happen_send_nothing(self):
        """A certificate that fails, TLS older than 1.2, or a user name
        with a server that offers no log-in: named in the system's words
        with what to do, and neither the password nor the message goes."""
        cert, key = self.cert, self.key
        other_host = smtp_script.certificate(self.dir, "other-host", host="mail.example.com")
        expired = smtp_script.certificate(self.dir, "expired", valid=(-10, -3))
        # (what, server's (cert, key), TLS version limit, CA file, offers
        # AUTH, the line as a pattern, what to do as a pattern)
        cases = [
            ("an unknown authority", (cert, key), None, self.other_cert, True,
             r"the certificate of the SMTP server 127\.0\.0\.1:\d+ is signed by no authority "
             r"trusted here", "KLV_SMTP_CA_FILE"),
            ("another host name", other_host, None, other_host[0], True,
             r"the certificate of the SMTP server 127\.0\.0\.1:\d+ is made out to "
             r"mail\.example\.com, not to 127\.0\.0\.1", "EMAILHOST"),
            ("expired", expired, None, expired[0], True,
             r"the certificate of the SMTP server 127\.0\.0\.1:\d+ has expired",
             "a new certificate"),
            ("TLS 1.1", (cert, key), smtp_script.ssl.TLSVersion.TLSv1_1, cert, True,
             r"the SMTP server 127\.0\.0\.1:\d+ speaks only TLS 1\.1 or older, retired as "
             r"unsafe \(RFC 8996\)", "brought up to date"),
            ("TLS 1.0", (cert, key), smtp_script.ssl.TLSVersion.TLSv1, cert, True,
             r"speaks only TLS 1\.1 or older", "brought up to date"),
            ("no AUTH after STARTTLS", (cert, key), None, cert, False,
             r"the SMTP server 127\.0\.0\.1:\d+ offers no log-in \(AUTH\), but the options give "
             r"the user name reports \(EMAILUSER\)", "EMAILUSER blank"),
        ]
        for what, (c, k), maximum, ca, auth, pattern, todo in cases:
            with self.subTest(what):
                s = self.script(c, k, maximum, auth=auth)
                line = self.send(s, ca=ca)
                self.assert_refused(line, s, pattern)
                self.assertRegex(line, ", so nothing was sent: .*" + todo)
                self.assertNotIn("SSL", line)
                self.assertEqual(s.logins, [])
                self.assertNotIn("mail", s.stages)

    def test_settings_that_cannot_be_used_are_named_before_connecting(self):
        s = self.script()
        no_certificate = os.path.join(self.dir, "no-certificate.pem")
        with open(no_certificate, "w") as f:
            f.write("not a certificate\n")
        # (what, CA file, KLV_SMTP_WAIT_PERCENT, the line as a pattern)
        cases = [
            ("a CA file that is not there", os.path.join(self.dir, "none.pem"), None,
             r"KLV_SMTP_CA_FILE names [^ ]*/none\.pem, which cannot be read$"),
            ("a CA file without a certificate", no_certificate, None,
             r"KLV_SMTP_CA_FILE names [^ ]*/no-certificate\.pem, which holds no certificate"),
        ] + [("wait percent " + p, True, p,
              r'^KLV_SMTP_WAIT_PERCENT "%s" is no whole number from 1 to 100$' % p)
             for p in ["0", "101", "5x", "-3"]]
        for what, ca, percent, pattern in cases:
            with self.subTest(what):
                line = self.send(s, ca=ca, env={"KLV_SMTP_WAIT_PERCENT": percent} if percent else {})
                self.assertRegex(line, pattern)
                self.assertEqual(s.stages, [], "the server was reached")


if __name__ == "__main__":
    PROBE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
