#!/usr/bin/python3
"""An SMTP server on 127.0.0.1 for the runner's e-mail tests (Debian's
python3-aiosmtpd), keeping every message it receives.

Modes:
  starttls  STARTTLS offered and required before MAIL; AUTH after it
  smtps     TLS from the first byte (implicit TLS); AUTH
  plain     no TLS at all; AUTH offered in the clear (for the refusal)

With stall=True the server takes a message's data and then never answers
it (until it is stopped); sink.data_seen is set once the data is in. The
addresses in refuse are refused at RCPT with 550; with drop=True the server
closes the connection once a message's data is in, without answering it.

Imported by the tests (start(), and make_cert() for its certificates), or
run on its own for a manual try:

  python3 smtp_server.py --mode starttls --cert C --key K --dir D [--user U]

prints "port N", writes each message as D/N.eml with D/N.json (envelope,
login, TLS), and runs until standard input closes. The password of --user
is read from the setting SMTP_TEST_PASSWORD.
"""
import argparse
import asyncio
import json
import logging
import os
import random
import socket
import ssl
import subprocess
import sys
import threading
import warnings

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

# aiosmtpd itself still sets the attribute it deprecates, and logs every
# refused handshake with its trace: the tests look at what arrived instead.
warnings.filterwarnings("ignore", message="Session.login_data is deprecated")
logging.getLogger("mail.log").setLevel(logging.CRITICAL)


def make_cert(folder, name):
    """A self-signed certificate for 127.0.0.1 and its key, made with
    openssl as FOLDER/NAME.pem and FOLDER/NAME.key: (cert, key)."""
    cert = os.path.join(folder, name + ".pem")
    key = os.path.join(folder, name + ".key")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                    "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return cert, key


class Sink:
    """Keeps what arrives: one dict per message."""

    def __init__(self, user=None, password=None, folder=None, stall=False, refuse=(),
                 drop=False):
        self.stall = stall
        self.refuse = set(refuse)
        self.drop = drop
        self.data_seen = threading.Event()
        self.user = user
        self.password = password
        self.folder = folder
        self.messages = []
        self.logins = []

    def authenticate(self, server, session, envelope, mechanism, auth_data):
        if not isinstance(auth_data, LoginPassword):
            return AuthResult(success=False, handled=False)
        login = auth_data.login.decode()
        good = login == self.user and auth_data.password.decode() == self.password
        self.logins.append((login, good))
        return AuthResult(success=good, handled=False, auth_data=auth_data)

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address in self.refuse:
            return "550 5.1.1 <%s>: Recipient address rejected" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.drop:
            server.transport.abort()
            return "250 OK"
        if self.stall:
            self.data_seen.set()
            await asyncio.sleep(3600)
        login = session.auth_data.login.decode() if isinstance(
            session.auth_data, LoginPassword) else None
        message = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": list(envelope.rcpt_tos),
            "data": envelope.original_content,
            "login": login,
            "tls": session.ssl is not None
                   or server.transport.get_extra_info("ssl_object") is not None,
        }
        self.messages.append(message)
        if self.folder:
            n = len(self.messages)
            with open(os.path.join(self.folder, "%d.eml" % n), "wb") as f:
                f.write(message["data"])
            meta = {k: v for k, v in message.items() if k != "data"}
            with open(os.path.join(self.folder, "%d.json" % n), "w") as f:
                json.dump(meta, f)
        return "250 OK"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def free_port_between(low, high):
    """A free port on 127.0.0.1 from `low` up to `high` (not included),
    picked at random."""
    for port in random.sample(range(low, high), 200):
        with socket.socket() as s:
            try:
                s.bind(("127.0.0.1", port))
            except OSError:
                continue
            return port
    raise RuntimeError("no free port from %d up to %d" % (low, high))


def start(mode, cert, key, user=None, password=None, port=None, folder=None, stall=False,
          refuse=(), drop=False):
    """Starts a server; answers (controller, port, sink). Stop with
    controller.stop()."""
    sink = Sink(user, password, folder, stall, refuse, drop)
    port = port or free_port()
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    kwargs = {"authenticator": sink.authenticate}
    if mode == "starttls":
        kwargs.update(tls_context=context, require_starttls=True)
        controller = Controller(sink, hostname="127.0.0.1", port=port, **kwargs)
    elif mode == "smtps":
        # The whole connection is TLS, which aiosmtpd's AUTH check does not
        # see: it is told so.
        kwargs.update(auth_require_tls=False)
        controller = Controller(sink, hostname="127.0.0.1", port=port, ssl_context=context,
                                **kwargs)
    elif mode == "plain":
        kwargs.update(auth_require_tls=False)
        controller = Controller(sink, hostname="127.0.0.1", port=port, **kwargs)
    else:
        raise ValueError("no mode " + mode)
    controller.start()
    return controller, port, sink


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--mode", choices=["starttls", "smtps", "plain"], required=True)
    p.add_argument("--cert", required=True)
    p.add_argument("--key", required=True)
    p.add_argument("--dir", required=True)
    p.add_argument("--user")
    p.add_argument("--port", type=int)
    a = p.parse_args()
    controller, port, _ = start(a.mode, a.cert, a.key, a.user,
                                os.environ.get("SMTP_TEST_PASSWORD"), a.port, a.dir)
    print("port %d" % port, flush=True)
    try:
        sys.stdin.read()
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
