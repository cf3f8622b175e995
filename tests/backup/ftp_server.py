#!/usr/bin/python3
"""A local FTP server for the remote-support download tests (pyftpdlib), on 127.0.0.1 and a free port,
which it prints on its first line of output.

  ftp_server.py ROOT [--user U --password P] [--throttle BYTES_PER_SECOND] [--drop-after BYTES]
                [--size N (the size it announces)] [--silent (accepts and never answers)]
"""
import argparse
import socket
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

parser = argparse.ArgumentParser()
parser.add_argument("root")
parser.add_argument("--user", default="support")
parser.add_argument("--password", default="secret")
parser.add_argument("--throttle", type=int, default=0)
parser.add_argument("--drop-after", type=int, default=0)
parser.add_argument("--size", type=int, default=-1)
parser.add_argument("--silent", action="store_true")
args = parser.parse_args()

if args.silent:
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    s.listen(5)
    print(s.getsockname()[1], flush=True)
    held = []
    while True:
        c, _ = s.accept()
        held.append(c)

dtp = DTPHandler
if args.throttle:
    class Throttled(ThrottledDTPHandler):
        read_limit = args.throttle
        write_limit = args.throttle
    dtp = Throttled
if args.drop_after:
    base = dtp

    class Dropping(base):
        sent = 0

        def send(self, data):
            if self.sent >= args.drop_after:
                self.close()
                return 0
            n = super().send(data[: max(1, args.drop_after - self.sent)])
            self.sent += n
            return n
    dtp = Dropping


class Handler(FTPHandler):
    dtp_handler = dtp
    use_sendfile = False   # every byte through send(), where the drop counts

    def ftp_SIZE(self, path):
        if args.size >= 0:
            self.respond("213 %d" % args.size)
            return
        return super().ftp_SIZE(path)


authorizer = DummyAuthorizer()
authorizer.add_user(args.user, args.password, args.root, perm="elr")
Handler.authorizer = authorizer
Handler.passive_ports = None
server = FTPServer(("127.0.0.1", 0), Handler)
print(server.address[1], flush=True)
server.serve_forever()
