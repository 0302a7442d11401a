#!/usr/bin/python3
"""A local SMTP server for the notifier's tests (aiosmtpd on 127.0.0.1).

Each message it accepts becomes a folder msg<N> of the output folder:
envelope.txt ("from ...", "to ..." a recipient, "peer <client port>",
"tls 0|1", "auth <login>"; AUTH PLAIN, LOGIN and CRAM-MD5), headers.txt (each header as "Name: value",
decoded), body.txt (the text part) and attach-<file name> (each
attachment's bytes). It writes "ready <port>" into <dir>/ready once it
listens (--port 0: on a port of its own choosing) and runs until SIGTERM.
"""
import argparse
import asyncio
import email
import email.policy
import hashlib
import hmac
import os
import signal
import socket
import ssl
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

parser = argparse.ArgumentParser()
parser.add_argument("--port", type=int, required=True)
parser.add_argument("--dir", required=True)
parser.add_argument("--user")
parser.add_argument("--password")
parser.add_argument("--cert")
parser.add_argument("--key")
parser.add_argument("--plain-ok", action="store_true", help="AUTH also without TLS")
args = parser.parse_args()


class Handler:
    def __init__(self):
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        final = os.path.join(args.dir, "msg%d" % self.count)
        folder = final + ".part"
        os.makedirs(folder)
        message = email.message_from_bytes(envelope.content, policy=email.policy.default)
        with open(os.path.join(folder, "envelope.txt"), "w") as out:
            out.write("from %s\n" % envelope.mail_from)
            for rcpt in envelope.rcpt_tos:
                out.write("to %s\n" % rcpt)
            out.write("peer %d\n" % session.peer[1])
            out.write("tls %d\n" % (1 if session.ssl else 0))
            auth = getattr(session, "auth_data", None)
            if isinstance(auth, LoginPassword):
                out.write("auth %s\n" % auth.login.decode())
        with open(os.path.join(folder, "headers.txt"), "w") as out:
            for name, value in message.items():
                out.write("%s: %s\n" % (name, value))
        body = message.get_body(preferencelist=("plain",))
        with open(os.path.join(folder, "body.txt"), "w", newline="") as out:
            text = body.get_content() if body is not None else ""
            out.write(text.replace("\r\n", "\n").rstrip("\n"))
        for part in message.iter_attachments():
            with open(os.path.join(folder, "attach-" + part.get_filename()), "wb") as out:
                out.write(part.get_payload(decode=True))
        os.rename(folder, final)
        return "250 OK"


    async def auth_CRAM__MD5(self, server, _):
        challenge = b"<%d.%d@127.0.0.1>" % (os.getpid(), self.count)
        answer = await server.challenge_auth(challenge)
        if not isinstance(answer, bytes):
            return AuthResult(success=False, handled=True)
        user, _, digest = answer.decode(errors="replace").partition(" ")
        expected = hmac.new((args.password or "").encode(), challenge, hashlib.md5).hexdigest()
        ok = args.user is not None and user == args.user and hmac.compare_digest(digest, expected)
        return AuthResult(success=ok, handled=False, auth_data=LoginPassword(user.encode(), b""))


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword) and args.user is not None
          and auth_data.login == args.user.encode()
          and auth_data.password == (args.password or "").encode())
    return AuthResult(success=ok, handled=False, auth_data=auth_data)


kwargs = {}
if args.user is not None:
    kwargs["authenticator"] = authenticator
    kwargs["auth_require_tls"] = not args.plain_ok
if args.cert:
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(args.cert, args.key)
    kwargs["tls_context"] = context


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def start_controller():
    """The server on --port, or with --port 0 on a port the kernel calls
    free, tried again on another when a process takes it first."""
    for _ in range(50):
        port = args.port or free_port()
        controller = Controller(Handler(), hostname="127.0.0.1", port=port, **kwargs)
        try:
            controller.start()
            return controller, port
        except OSError:
            if args.port:
                raise
    raise SystemExit("smtp_sink: no free port to listen on")


controller, port = start_controller()
ready = os.path.join(args.dir, "ready")
with open(ready + ".tmp", "w") as out:
    out.write(f"ready {port}\n")
os.rename(ready + ".tmp", ready)
stop = threading.Event()
signal.signal(signal.SIGTERM, lambda *_: stop.set())
stop.wait()
controller.stop()
