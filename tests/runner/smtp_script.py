#!/usr/bin/python3
"""An SMTP server on 127.0.0.1 that misbehaves at one stage of the dialogue,
for the tests of what the runner says when a mail server refuses, answers
late or speaks old TLS (mail_test.py, runklv_mail_test.py).

It speaks just enough SMTP for libcurl: the greeting, EHLO (HELO), STARTTLS
or TLS from the first byte, AUTH PLAIN and LOGIN, MAIL, RCPT, DATA, RSET,
NOOP and QUIT. The stages a script names are those answers:

  greeting  the first line          mail  the answer to MAIL FROM
  ehlo      the answer to EHLO/HELO rcpt  the answer to RCPT TO
  starttls  the answer to STARTTLS  data  the answer to DATA (354 when well)
  auth      the answer to AUTH      end   the answer after the message

    server = smtp_script.start(tls=context, refuse=("data", "452 4.3.1 ..."))
    server = smtp_script.start(tls=context, slow=("greeting", 4.0))
    ... server.port, server.messages, server.logins, server.stages ...
    server.stop()

refuse: (stage, answer) answers that stage with the answer given (and, for
the greeting, every command after it with 503 but QUIT). slow: (stage,
seconds) answers that stage that much later. tls: an ssl.SSLContext for
STARTTLS (offered before any AUTH), or for the whole connection with
implicit=True; None for no TLS. auth=False offers no AUTH at all. The
user and password the log-in takes are USER and PASSWORD. port: the port
on 127.0.0.1 (default: a free one).

What it keeps: messages (one dict each: mail_from, rcpt_tos, data, login,
tls_version), logins ((user, accepted) each), stages (each stage's name as
it is answered, in order, across connections; the greeting's as the
connection is taken).

certificate() makes the certificates of the TLS faults: one made out to
another host, one expired, each signed by itself.
"""
import asyncio
import base64
import datetime
import ipaddress
import os
import socket
import ssl
import threading
import warnings

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID

USER = "reports"
PASSWORD = "smtp-Pa55-w0rd"


def certificate(folder, name, host="127.0.0.1", valid=(-1, 2)):
    """A certificate made out to `host` (an IP address or a DNS name),
    signed by itself, valid from valid[0] to valid[1] days from now, and
    its key, as FOLDER/NAME.pem and FOLDER/NAME.key: (cert, key)."""
    key = ec.generate_private_key(ec.SECP256R1())
    subject = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, host)])
    try:
        alternative = x509.IPAddress(ipaddress.ip_address(host))
    except ValueError:
        alternative = x509.DNSName(host)
    now = datetime.datetime.now(datetime.timezone.utc)
    cert = (x509.CertificateBuilder().subject_name(subject).issuer_name(subject)
            .public_key(key.public_key()).serial_number(x509.random_serial_number())
            .not_valid_before(now + datetime.timedelta(days=valid[0]))
            .not_valid_after(now + datetime.timedelta(days=valid[1]))
            .add_extension(x509.SubjectAlternativeName([alternative]), critical=False)
            .add_extension(x509.BasicConstraints(ca=True, path_length=None), critical=True)
            .sign(key, hashes.SHA256()))
    paths = os.path.join(folder, name + ".pem"), os.path.join(folder, name + ".key")
    with open(paths[0], "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))
    with open(paths[1], "wb") as f:
        f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                  serialization.NoEncryption()))
    return paths


def tls_context(cert, key, maximum=None):
    """A server context with the certificate and key given; `maximum`
    (ssl.TLSVersion) limits the versions it speaks. A server limited to TLS
    1.0 or 1.1 speaks the ciphers of its time, with the RSA key exchange,
    which need OpenSSL's security level 0 (Debian refuses them otherwise,
    even on the server side)."""
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    if maximum is not None:
        context.set_ciphers("AES128-SHA:AES256-SHA:@SECLEVEL=0")
        with warnings.catch_warnings():
            # Python deprecates these versions: the tests' reason to use them.
            warnings.simplefilter("ignore", DeprecationWarning)
            context.minimum_version = ssl.TLSVersion.TLSv1
            context.maximum_version = maximum
    return context


class Server:
    def __init__(self, tls, implicit, auth, refuse, slow, port):
        self.tls = tls
        self.implicit = implicit
        self.auth = auth
        self.refuse = refuse or (None, None)
        self.slow = slow or (None, 0)
        self.messages = []
        self.logins = []
        self.stages = []
        self.port = port
        self._loop = asyncio.new_event_loop()
        self._ready = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)

    # --- the server's own thread -----------------------------------------------------

    def _run(self):
        asyncio.set_event_loop(self._loop)
        sock = socket.socket()
        sock.bind(("127.0.0.1", self.port or 0))
        self.port = sock.getsockname()[1]
        self._server = self._loop.run_until_complete(asyncio.start_server(
            self._session, sock=sock, ssl=self.tls if self.implicit else None))
        self._ready.set()
        self._loop.run_forever()
        self._server.close()
        tasks = asyncio.all_tasks(self._loop)
        for task in tasks:
            task.cancel()
        self._loop.run_until_complete(asyncio.gather(*tasks, return_exceptions=True))
        self._loop.close()

    async def _answer(self, writer, stage, answer):
        """Answers `stage` as the script says: late, refused, or with
        `answer`. True when the stage went well."""
        self.stages.append(stage)
        if self.slow[0] == stage:
            await asyncio.sleep(self.slow[1])
        refused = self.refuse[0] == stage
        writer.write((self.refuse[1] if refused else answer).encode() + b"\r\n")
        await writer.drain()
        return not refused

    async def _session(self, reader, writer):
        try:
            await self._dialogue(reader, writer)
        except (ConnectionError, ssl.SSLError, asyncio.IncompleteReadError, OSError):
            pass
        finally:
            writer.close()

    async def _dialogue(self, reader, writer):
        secure = self.implicit
        greeted = await self._answer(writer, "greeting", "220 127.0.0.1 ESMTP klv-test")
        login = None
        mail_from, rcpt_tos = None, []
        while True:
            line = await reader.readline()
            if not line:
                return
            words = line.decode("ascii", "replace").strip().split(" ", 1)
            verb, arg = words[0].upper(), (words[1] if len(words) > 1 else "")
            if verb == "QUIT":
                writer.write(b"221 2.0.0 Bye\r\n")
                await writer.drain()
                return
            if not greeted:
                writer.write(b"503 5.5.1 No service\r\n")
            elif verb in ("EHLO", "HELO"):
                lines = ["127.0.0.1 klv-test"]
                if self.tls is not None and not secure:
                    lines.append("STARTTLS")
                if self.auth and (secure or self.tls is None):
                    lines.append("AUTH PLAIN LOGIN")
                text = "".join("250-%s\r\n" % l for l in lines[:-1]) + "250 " + lines[-1]
                await self._answer(writer, "ehlo", text if verb == "EHLO" else "250 " + lines[0])
            elif verb == "STARTTLS" and self.tls is not None and not secure:
                if await self._answer(writer, "starttls", "220 2.0.0 Ready to start TLS"):
                    await writer.start_tls(self.tls)
                    secure = True
            elif verb == "AUTH" and self.auth:
                user, password = await self._credentials(reader, writer, arg)
                good = user == USER and password == PASSWORD
                if user is not None:
                    self.logins.append((user, good))
                if await self._answer(writer, "auth", "235 2.7.0 Authentication successful"
                                      if good else "535 5.7.8 Authentication credentials invalid"):
                    login = user if good else None
            elif verb == "MAIL":
                if await self._answer(writer, "mail", "250 2.1.0 OK"):
                    mail_from, rcpt_tos = arg.split(":", 1)[1].strip().strip("<>"), []
            elif verb == "RCPT":
                if await self._answer(writer, "rcpt", "250 2.1.5 OK"):
                    rcpt_tos.append(arg.split(":", 1)[1].strip().strip("<>"))
            elif verb == "DATA":
                if await self._answer(writer, "data", "354 End data with <CR><LF>.<CR><LF>"):
                    data = await self._message(reader)
                    if await self._answer(writer, "end", "250 2.0.0 OK queued"):
                        ssl_object = writer.get_extra_info("ssl_object")
                        self.messages.append({
                            "mail_from": mail_from, "rcpt_tos": rcpt_tos, "data": data,
                            "login": login,
                            "tls_version": ssl_object.version() if ssl_object else None})
            elif verb in ("RSET", "NOOP"):
                writer.write(b"250 2.0.0 OK\r\n")
            else:
                writer.write(b"502 5.5.2 Command not recognised\r\n")
            await writer.drain()

    @staticmethod
    async def _message(reader):
        """The message's lines up to the line holding only a dot, the
        dots that were doubled at a line's start undone."""
        lines = []
        while True:
            line = await reader.readline()
            if not line:
                raise ConnectionError("the client closed the connection in the message")
            if line == b".\r\n":
                return b"".join(lines)
            lines.append(line[1:] if line.startswith(b"..") else line)

    async def _credentials(self, reader, writer, arg):
        """The user and password of AUTH PLAIN or LOGIN: (user, password),
        (None, None) for another mechanism."""
        parts = arg.split()
        mechanism = parts[0].upper() if parts else ""

        async def ask(prompt):
            writer.write(b"334 " + prompt + b"\r\n")
            await writer.drain()
            return base64.b64decode((await reader.readline()).strip())

        if mechanism == "PLAIN":
            blob = base64.b64decode(parts[1]) if len(parts) > 1 else await ask(b"")
            fields = blob.split(b"\0")
            if len(fields) == 3:
                return fields[1].decode(), fields[2].decode()
        elif mechanism == "LOGIN":
            user = base64.b64decode(parts[1]) if len(parts) > 1 else await ask(b"VXNlcm5hbWU6")
            return user.decode(), (await ask(b"UGFzc3dvcmQ6")).decode()
        return None, None

    # --- the test's side -------------------------------------------------------------

    def stop(self):
        self._loop.call_soon_threadsafe(self._loop.stop)
        self._thread.join(30)


def start(tls=None, implicit=False, auth=True, refuse=None, slow=None, port=None):
    """Starts a server as the module's text says; stop it with stop()."""
    server = Server(tls, implicit, auth, refuse, slow, port)
    server._thread.start()
    server._ready.wait(30)
    return server
