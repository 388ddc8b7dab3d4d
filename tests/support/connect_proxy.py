#!/usr/bin/env python3
"""A forward proxy for tests: answers CONNECT on 127.0.0.1 and tunnels the bytes.

Prints its port on the first line of standard output, then appends one line per
CONNECT ("CONNECT host:port" and the User-Agent it was sent with) to the log file.
With --refuse STATUS it answers every CONNECT with that status instead.
"""
import argparse
import select
import socket
import threading


def tunnel(client, server):
    sockets = [client, server]
    try:
        while True:
            readable, _, _ = select.select(sockets, [], [], 60)
            if not readable:
                return
            for source in readable:
                data = source.recv(65536)
                if not data:
                    return
                (server if source is client else client).sendall(data)
    except OSError:
        return
    finally:
        client.close()
        server.close()


def handle(client, log, lock, refuse):
    head = b""
    while b"\r\n\r\n" not in head:
        data = client.recv(4096)
        if not data:
            client.close()
            return
        head += data
        if len(head) > 65536:
            client.close()
            return
    lines = head.split(b"\r\n\r\n", 1)[0].decode("latin-1").split("\r\n")
    method, target = lines[0].split(" ")[:2]
    agent = next((line.split(":", 1)[1].strip() for line in lines[1:]
                  if line.lower().startswith("user-agent:")), "")
    if method != "CONNECT":
        client.sendall(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n")
        client.close()
        return
    with lock, open(log, "a") as out:
        out.write("CONNECT %s %s\n" % (target, agent))
    if refuse:
        client.sendall(b"HTTP/1.1 %d Refused\r\nContent-Length: 0\r\n\r\n" % refuse)
        client.close()
        return
    host, port = target.rsplit(":", 1)
    try:
        server = socket.create_connection((host, int(port)), timeout=10)
    except OSError:
        client.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
        client.close()
        return
    server.settimeout(None)
    client.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
    tunnel(client, server)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("log")
    parser.add_argument("--refuse", type=int, default=0)
    options = parser.parse_args()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    print(listener.getsockname()[1], flush=True)
    lock = threading.Lock()
    while True:
        client, _ = listener.accept()
        threading.Thread(target=handle, args=(client, options.log, lock, options.refuse), daemon=True).start()


if __name__ == "__main__":
    main()
