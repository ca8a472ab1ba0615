#!/usr/bin/python3
"""HTTP server for the update program's tests, on Python's http.server.

Serves ROOT on a free 127.0.0.1 port over plain HTTP, and the same ROOT over
HTTPS with a self-signed certificate on a second port; a third port accepts
connections and never says a word. The ports go to STATE/ports as
"<http> <https> <silent>". Every request is appended to STATE/requests.log as
"GET /path". Before each request the server reads STATE/control.json, a map
from request path to a fault:
  "404"    status 404
  "cut"    Content-Length of the whole file, half the body, then close
  "html"   status 200 with a small HTML page instead of the file
  "slow"   the file in 512-byte pieces, a piece every 0.2 s
  "silent" reads the request and says nothing for 60 s
"""
import http.server
import json
import os
import socket
import ssl
import subprocess
import sys
import threading
import time

ROOT, STATE = sys.argv[1], sys.argv[2]
CONTROL = os.path.join(STATE, "control.json")
REQUESTS = os.path.join(STATE, "requests.log")
LOCK = threading.Lock()


def read_control():
    try:
        with open(CONTROL, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        with LOCK, open(REQUESTS, "a", encoding="utf-8") as log:
            log.write("GET %s\n" % self.path)
        fault = read_control().get(self.path)
        if fault == "silent":
            time.sleep(60)
            return
        path = os.path.join(ROOT, self.path.split("?")[0].lstrip("/"))
        if fault == "404" or not os.path.isfile(path):
            self.reply(404, b"not found", "text/plain")
            return
        if fault == "html":
            self.reply(200, b"<html><body>Sorry, the page moved.</body></html>", "text/html")
            return
        with open(path, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if fault == "cut":
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        if fault == "slow":
            for i in range(0, len(body), 512):
                try:
                    self.wfile.write(body[i : i + 512])
                    self.wfile.flush()
                except OSError:
                    return
                time.sleep(0.2)
            return
        self.wfile.write(body)

    def reply(self, status, body, kind):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def serve(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()


def silent_listener():
    sock = socket.socket()
    sock.bind(("127.0.0.1", 0))
    sock.listen(16)
    held = []

    def accept():
        while True:
            conn, _ = sock.accept()
            held.append(conn)

    threading.Thread(target=accept, daemon=True).start()
    return sock.getsockname()[1]


def main():
    plain = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    secure = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    cert, key = os.path.join(STATE, "server.crt"), os.path.join(STATE, "server.key")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                    "-subj", "/CN=127.0.0.1", "-keyout", key, "-out", cert],
                   check=True, capture_output=True)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    secure.socket = context.wrap_socket(secure.socket, server_side=True)
    serve(plain)
    serve(secure)
    silent = silent_listener()
    tmp = os.path.join(STATE, "ports.tmp")
    with open(tmp, "w") as f:
        f.write("%d %d %d" % (plain.server_address[1], secure.server_address[1], silent))
    os.replace(tmp, os.path.join(STATE, "ports"))
    while True:
        time.sleep(3600)


main()
