#!/usr/bin/env python3
"""The update servers for the tests: two FTP servers on loopback only (primary and secondary).

Every account of ACCOUNTS exists on both, each with its own folder under <base>/<server>/<account>,
so that the tests put their version files and archives there and read nothing of each other's.
Anonymous logins reach <base>/<server>/anonimo, read only. A third server, "lento", sends at
most 1 MB/s, so that a test can act while a download runs.
"""
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

# account: password. The test programs use these accounts; nothing else does.
ACCOUNTS = {
    "verifica": "verifica-teste",
    "janela": "janela-teste",
    "troca": "troca-teste",
    "bench": "bench-teste",
}


def server(base, name, port, limit=0):
    authorizer = DummyAuthorizer()
    for account, password in ACCOUNTS.items():
        home = os.path.join(base, name, account)
        os.makedirs(home, exist_ok=True)
        authorizer.add_user(account, password, home, perm="elradfmwMT")
    anonymous = os.path.join(base, name, "anonimo")
    os.makedirs(anonymous, exist_ok=True)
    authorizer.add_anonymous(anonymous)

    handler = type("Handler" + name, (FTPHandler,), {})
    handler.authorizer = authorizer
    handler.banner = "Tavolin test server (%s)" % name
    handler.passive_ports = None
    if limit:
        dtp = type("DTP" + name, (ThrottledDTPHandler,), {})
        dtp.write_limit = limit  # what the server sends: downloads
        handler.dtp_handler = dtp
    srv = FTPServer(("127.0.0.1", port), handler)
    srv.max_cons = 64
    return srv


def main():
    base, port1, port2, port3 = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    servers = [server(base, "primario", port1), server(base, "secundario", port2),
               server(base, "lento", port3, limit=1024 * 1024)]
    # All three share pyftpdlib's one I/O loop: serving it serves every server.
    servers[0].serve_forever()


if __name__ == "__main__":
    main()
