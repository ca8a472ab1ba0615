#!/usr/bin/python3
"""FTP server for the upload library's tests, on pyftpdlib.

Serves ROOT on a free 127.0.0.1 port to "anonymous" and to the user "quill".
Beside it a bare listener accepts connections and never says a word. Both
ports go to STATE/ports as "<ftp> <bare>". Every command received is appended
to STATE/commands.log. Before each command the server reads STATE/control.json:
  {"refuse": {"PWD": "550 No."},                    replies instead of running
   "cut": {"name": "b.bin", "after": 300000,        closes the data connection
           "control": false}}                        after that many bytes of a
                                                     stored file, once; with
                                                     "control" the control
                                                     connection too.
"""
import json
import os
import socket
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

ROOT, STATE = sys.argv[1], sys.argv[2]
CONTROL = os.path.join(STATE, "control.json")
COMMANDS = os.path.join(STATE, "commands.log")
PERMS = "elradfmwMT"


def read_control():
    try:
        with open(CONTROL, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def drop_cut():
    control = read_control()
    control.pop("cut", None)
    tmp = CONTROL + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(control, f)
    os.replace(tmp, CONTROL)


class CuttingDTP(DTPHandler):
    def handle_read(self):
        cut = getattr(self.cmd_channel, "pending_cut", None)
        if cut is None:
            return DTPHandler.handle_read(self)
        try:
            chunk = self.recv(min(self.ac_in_buffer_size, max(cut["left"], 1)))
        except socket.error:
            return self.handle_error()
        if not chunk:
            self.transfer_finished = True
            return
        self.tot_bytes_received += len(chunk)
        self.file_obj.write(chunk)
        cut["left"] -= len(chunk)
        if cut["left"] <= 0:
            drop_cut()
            channel = self.cmd_channel
            channel.pending_cut = None
            self.file_obj.flush()
            self.socket.shutdown(socket.SHUT_RDWR)
            # What a server says when the data connection breaks.
            self._resp = ("426 Connection closed; transfer aborted.", lambda *a: None)
            self.close()
            if cut.get("control"):
                channel.close()

    handle_read_event = handle_read


class TestHandler(FTPHandler):
    dtp_handler = CuttingDTP

    def pre_process_command(self, line, cmd, arg):
        with open(COMMANDS, "a", encoding="utf-8") as f:
            f.write(line + "\n")
        reply = read_control().get("refuse", {}).get(cmd.upper())
        if reply:
            self.respond(reply)
            return
        return FTPHandler.pre_process_command(self, line, cmd, arg)

    def ftp_STOR(self, file, mode="w"):
        cut = read_control().get("cut")
        self.pending_cut = None
        if cut and os.path.basename(file) == cut["name"]:
            self.pending_cut = {"left": int(cut["after"]), "control": cut.get("control", False)}
        return FTPHandler.ftp_STOR(self, file, mode)


def bare_listener():
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    held = []

    def serve():
        while True:
            conn, _ = listener.accept()
            held.append(conn)

    threading.Thread(target=serve, daemon=True).start()
    return listener.getsockname()[1]


def main():
    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(ROOT, perm=PERMS)
    authorizer.add_user("quill", "s3cret&pw", ROOT, perm=PERMS)
    TestHandler.authorizer = authorizer
    TestHandler.permit_foreign_addresses = True
    TestHandler.passive_ports = None
    server = FTPServer(("127.0.0.1", 0), TestHandler)
    ports = "%d %d\n" % (server.address[1], bare_listener())
    tmp = os.path.join(STATE, "ports.tmp")
    with open(tmp, "w") as f:
        f.write(ports)
    os.replace(tmp, os.path.join(STATE, "ports"))
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
