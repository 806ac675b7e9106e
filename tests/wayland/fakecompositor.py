#!/usr/bin/env python3
"""A Wayland socket that is not a usable compositor, for the X11 fallback.

fakecompositor.py SOCKET MODE, MODE one of:
  noseat  answers the registry with a compositor and xdg-shell but no wl_seat
          (as weston's headless backend does)
  silent  takes each connection and closes it at once
Serves until killed. Prints "ready" once the socket listens.
"""
import os
import socket
import struct
import sys

GLOBALS = [("wl_compositor", 4), ("wl_shm", 1), ("xdg_wm_base", 1)]


def message(obj, opcode, payload):
    return struct.pack("<II", obj, (8 + len(payload)) << 16 | opcode) + payload


def string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


def serve(conn):
    """Answers wl_display's get_registry (1) and sync (0) until the client leaves."""
    buffer = b""
    while True:
        data = conn.recv(4096)
        if not data:
            return
        buffer += data
        while len(buffer) >= 8:
            obj, word = struct.unpack("<II", buffer[:8])
            size, opcode = word >> 16, word & 0xFFFF
            if size < 8 or len(buffer) < size:
                break
            args, buffer = buffer[8:size], buffer[size:]
            if obj != 1 or len(args) < 4:
                continue
            new_id = struct.unpack("<I", args[:4])[0]
            if opcode == 1:  # get_registry
                for name, (interface, version) in enumerate(GLOBALS, 1):
                    conn.sendall(message(new_id, 0, struct.pack("<I", name) + string(interface) +
                                         struct.pack("<I", version)))
            elif opcode == 0:  # sync: the callback's done, then its id is free
                conn.sendall(message(new_id, 0, struct.pack("<I", 1)))
                conn.sendall(message(1, 1, struct.pack("<I", new_id)))


def main():
    path, mode = sys.argv[1], sys.argv[2]
    if os.path.exists(path):
        os.unlink(path)
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    server.listen(8)
    print("ready", flush=True)
    while True:
        conn, _ = server.accept()
        with conn:
            if mode == "noseat":
                try:
                    serve(conn)
                except OSError:
                    pass


if __name__ == "__main__":
    main()
