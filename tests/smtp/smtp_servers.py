"""Mail servers for test_smtp on 127.0.0.1, started and stopped by CTest.

  smtp_servers.py start DIR   runs the servers in the background and writes
                              DIR/ports ("name port" lines) once they listen
  smtp_servers.py stop DIR    ends them

"smtp" is aiosmtpd with LOGIN prompts "Username:"/"Password:", CRAM-MD5
checked with hmac and the "AUTH LOGIN PLAIN" dialogue (prompts and answers in
clear); it refuses recipients whose address starts with "refused". Each message it accepts is kept as DIR/messages/N.eml with N.env
beside it ("from", "to" and "login" lines). The raw servers do what aiosmtpd
does not: "split" sends replies in pieces (and prompts for a login
with words the client does not know), "silent" never greets, "drop" hangs up
during DATA; "split" keeps its messages as N.eml too. "tls" and
"tls-untrusted" require STARTTLS (see make_certificates) and note
"tls yes" in N.env.
"""
import base64
import hmac
import os
import pathlib
import signal
import socket
import ssl
import subprocess
import sys
import threading
import time

USER = "backup-user"
PASSWORD = "s3cret-Pass word"


def save(folder, data, mail_from, rcpt_tos, login, extra=()):
    messages = folder / "messages"
    messages.mkdir(exist_ok=True)
    with LOCK:
        n = len(list(messages.glob("*.eml")))
        (messages / f"{n}.eml").write_bytes(data)
        lines = [f"from {mail_from}"] + [f"to {r}" for r in rcpt_tos] + [f"login {login or ''}"] + list(extra)
        (messages / f"{n}.env").write_text("\r\n".join(lines) + "\r\n")


LOCK = threading.Lock()


def serve(folder):
    from aiosmtpd.controller import Controller
    from aiosmtpd.smtp import AuthResult, LoginPassword

    class Handler:
        def __init__(self, tls=False):
            self.tls = tls

        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if address.startswith("refused"):
                return f"550 <{address}> is not taken here"
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            auth = session.auth_data
            save(folder, envelope.original_content, envelope.mail_from, envelope.rcpt_tos,
                 auth.login.decode() if auth else "",
                 [f"tls {'yes' if session.ssl else 'no'}"] if self.tls else [])
            return "250 OK"

        async def auth_LOGIN(self, server, args):
            if args[1:] == ["PLAIN"]:
                # The clear form: prompts and answers travel unencoded.
                await server.push("334 Username:")
                user = (await server._reader.readline()).rstrip(b"\r\n")
                await server.push("334 Password:")
                password = (await server._reader.readline()).rstrip(b"\r\n")
            else:
                user = await server.challenge_auth("Username:")
                if not isinstance(user, bytes):
                    return AuthResult(success=False, handled=True)
                password = await server.challenge_auth("Password:")
                if not isinstance(password, bytes):
                    return AuthResult(success=False, handled=True)
            ok = user == USER.encode() and password == PASSWORD.encode()
            return AuthResult(success=ok, handled=False, auth_data=LoginPassword(user, password) if ok else None)

        async def auth_CRAM__MD5(self, server, args):
            challenge = f"<{os.getpid()}.{time.time_ns()}@127.0.0.1>".encode()
            answer = await server.challenge_auth(challenge)
            if not isinstance(answer, bytes):
                return AuthResult(success=False, handled=True)
            user, _, digest = answer.partition(b" ")
            want = hmac.new(PASSWORD.encode(), challenge, "md5").hexdigest().encode()
            ok = user == USER.encode() and hmac.compare_digest(digest, want)
            return AuthResult(success=ok, handled=False, auth_data=LoginPassword(user, b"") if ok else None)

    controller = Controller(Handler(), hostname="127.0.0.1", port=free_port(),
                            auth_require_tls=False, data_size_limit=64 * 1024 * 1024)
    controller.start()
    ports = {"smtp": controller.port}
    # STARTTLS, required before the login and the mail: "tls" with a
    # certificate for "localhost" from the test authority (tls/ca.pem), and
    # "tls-untrusted" with one signed by itself.
    controllers = [controller]
    for name, cert in (("tls", "server"), ("tls-untrusted", "other")):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(folder / "tls" / f"{cert}.pem", folder / "tls" / f"{cert}.key")
        tls = Controller(Handler(tls=True), hostname="127.0.0.1", port=free_port(), tls_context=context,
                         require_starttls=True, auth_require_tls=True, data_size_limit=64 * 1024 * 1024)
        tls.start()
        controllers.append(tls)
        ports[name] = tls.port
    for name, fn in (("split", split_server), ("silent", silent_server), ("drop", drop_server)):
        listener = socket.create_server(("127.0.0.1", 0))
        ports[name] = listener.getsockname()[1]
        threading.Thread(target=accept_loop, args=(listener, fn, folder), daemon=True).start()
    (folder / "ports.tmp").write_text("".join(f"{k} {v}\n" for k, v in ports.items()))
    (folder / "ports.tmp").replace(folder / "ports")
    signal.sigwait({signal.SIGTERM})
    for c in controllers:
        c.stop()


def make_certificates(folder):
    """A test authority, a server certificate for "localhost" it signed, and
    one for the same name that signed itself."""
    tls = folder / "tls"
    tls.mkdir(exist_ok=True)

    def openssl(*args):
        subprocess.run(["openssl", *args], cwd=tls, check=True, capture_output=True)

    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "30",
            "-subj", "/CN=Mail Test Authority", "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
            "-subj", "/CN=localhost")
    (tls / "server.ext").write_text("subjectAltName=DNS:localhost\nextendedKeyUsage=serverAuth\n"
                                    "basicConstraints=CA:FALSE\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
            "-out", "server.pem", "-days", "30", "-extfile", "server.ext")
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "other.key", "-out", "other.pem",
            "-days", "30", "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def accept_loop(listener, fn, folder):
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=session, args=(conn, fn, folder), daemon=True).start()


def session(conn, fn, folder):
    try:
        with conn:
            fn(conn, conn.makefile("rb"), folder)
    except OSError:
        pass


def dialogue(conn, reader, folder, send_reply, drop_in_data=False):
    """A plain SMTP dialogue whose replies go out through send_reply."""
    send_reply(b"220 raw test server ready\r\n", "greeting")
    mail_from, rcpts = "", []
    while True:
        line = reader.readline()
        if not line:
            return
        verb = line[:4].upper()
        if verb in (b"HELO", b"EHLO"):
            send_reply(b"250-raw test server\r\n250-8BITMIME\r\n250 SIZE 100000000\r\n", "ehlo")
        elif line.upper().startswith(b"AUTH LOGIN PLAIN"):
            send_reply(b"334 Login:\r\n", "auth")
        elif line.upper().startswith(b"AUTH LOGIN"):
            send_reply(b"334 " + base64.b64encode(b"username:") + b"\r\n", "auth")
        elif verb == b"MAIL":
            mail_from = line[10:].strip().strip(b"<>").decode()
            send_reply(b"250 sender ok\r\n", "mail")
        elif verb == b"RCPT":
            rcpts.append(line[8:].strip().strip(b"<>").decode())
            send_reply(b"250 recipient ok\r\n", "rcpt")
        elif verb == b"DATA":
            send_reply(b"354 go on\r\n", "data")
            data = bytearray()
            while True:
                chunk = reader.readline()
                if not chunk:
                    return
                if drop_in_data and len(data) > 100:
                    conn.shutdown(socket.SHUT_RDWR)
                    return
                if chunk == b".\r\n":
                    break
                data += chunk[1:] if chunk.startswith(b".") else chunk
            save(folder, bytes(data), mail_from, rcpts, "")
            send_reply(b"250-" + b"q" * 280 + b"\r\n250 queued\r\n", "end")
        elif verb == b"QUIT":
            send_reply(b"221 bye\r\n", "quit")
            return
        else:
            send_reply(b"500 what\r\n", "other")


def split_server(conn, reader, folder):
    def send_reply(reply, step):
        if step == "ehlo":
            for line in reply.splitlines(keepends=True):
                conn.sendall(line)
                time.sleep(0.2)
        elif step == "mail":
            for b in reply:
                conn.sendall(bytes([b]))
                time.sleep(0.01)
        else:
            conn.sendall(reply)
    dialogue(conn, reader, folder, send_reply)


def silent_server(conn, reader, folder):
    while reader.read(1):
        pass


def drop_server(conn, reader, folder):
    dialogue(conn, reader, folder, lambda reply, step: conn.sendall(reply), drop_in_data=True)


def main():
    command, folder = sys.argv[1], pathlib.Path(sys.argv[2])
    if command == "serve":
        serve(folder)
    elif command == "start":
        stop(folder)
        folder.mkdir(parents=True, exist_ok=True)
        for old in list(folder.glob("messages/*")) + [folder / "ports"]:
            old.unlink(missing_ok=True)
        make_certificates(folder)
        log = open(folder / "server.log", "wb")
        proc = subprocess.Popen([sys.executable, __file__, "serve", str(folder)],
                                stdout=log, stderr=log, start_new_session=True)
        (folder / "pid").write_text(str(proc.pid))
        for _ in range(200):
            if (folder / "ports").exists():
                return
            if proc.poll() is not None:
                break
            time.sleep(0.05)
        sys.exit("the mail servers did not start; see " + str(folder / "server.log"))
    elif command == "stop":
        stop(folder)


def stop(folder):
    pid_file = folder / "pid"
    if pid_file.exists():
        try:
            os.kill(int(pid_file.read_text()), signal.SIGTERM)
        except (OSError, ValueError):
            pass
        pid_file.unlink(missing_ok=True)


if __name__ == "__main__":
    main()
