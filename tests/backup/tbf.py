#!/usr/bin/python3
"""An independent reader and writer of the .tbf backup archive, written from the format table alone,
to cross-check the program's bytes both ways.

  tbf.py read ARCHIVE              prints one JSON object: title, total, count, entries (name, date,
                                   size, sha256, pieces: list of piece lengths per run), volumes
  tbf.py write ARCHIVE TITLE LEVEL [--big5] NAME=FILE...
                                   writes an archive storing each FILE under NAME (one volume);
                                   --big5 encodes the names in Big5 as the Windows program did
"""
import hashlib
import json
import os
import struct
import sys
import time
import zlib

PIECE = 16384


def fat_date(path):
    t = time.localtime(os.stat(path).st_mtime)
    year = min(max(t.tm_year, 1980), 2107)
    return ((year - 1980) << 25 | t.tm_mon << 21 | t.tm_mday << 16 | t.tm_hour << 11 | t.tm_min << 5
            | (t.tm_sec // 2))


def i32(v):
    return struct.pack("<i", v)


def write(archive, title, level, items, encoding="utf-8"):
    total = sum(os.path.getsize(f) for _, f in items)
    out = bytearray()
    t = title.encode(encoding)
    out += i32(len(t)) + t + i32(total & 0xFFFFFFFF if total < 2**31 else total - 2**32) + i32(len(items))
    for name, path in items:
        n = name.encode(encoding)
        out += i32(len(n)) + n + i32(struct.unpack("<i", struct.pack("<I", fat_date(path)))[0])
        out += b"EC2\0"
        with open(path, "rb") as f:
            while True:
                piece = f.read(PIECE)
                if not piece:
                    break
                c = zlib.compressobj(level, zlib.DEFLATED, 15, 8)
                packed = c.compress(piece) + c.flush()
                if len(packed) <= PIECE:
                    out += i32(len(packed)) + packed
                else:
                    out += i32(-len(piece)) + piece
        out += i32(0)
    out += i32(0)
    with open(archive, "wb") as f:
        f.write(out)


class Reader:
    def __init__(self, archive):
        self.archive = archive
        self.volumes = [archive]
        self.f = open(archive, "rb")

    def take(self, n):
        b = self.f.read(n)
        if len(b) != n:
            raise ValueError("archive ends early")
        return b

    def int(self):
        return struct.unpack("<i", self.take(4))[0]

    def next_volume(self, digits):
        base = os.path.splitext(self.archive)[0]
        path = base + "." + digits
        self.f.close()
        self.f = open(path, "rb")
        self.volumes.append(path)

    def run(self, sink, pieces):
        if self.take(4) != b"EC2\0":
            raise ValueError("no run marker")
        lengths = []
        while True:
            k = self.int()
            if k == 0:
                break
            data = self.take(abs(k))
            if k > 0:
                d = zlib.decompressobj(15)
                data = d.decompress(data)
                if not d.eof or d.unused_data or len(data) > PIECE:
                    raise ValueError("bad compressed piece")
            elif -k > PIECE:
                raise ValueError("raw piece too long")
            sink.update(data)
            lengths.append([k, len(data)])
            self.size += len(data)
        pieces.append(lengths)


def decode(b):
    try:
        return b.decode("utf-8")
    except UnicodeDecodeError:
        return b.decode("big5")


def read(archive):
    r = Reader(archive)
    title = decode(r.take(r.int()))
    total = r.int()
    count = r.int()
    entries = []
    current = None
    while True:
        n = r.int()
        if n == 0:
            break
        text = r.take(n)
        if text.startswith(b"NEXT:DISK"):
            r.next_volume(text[9:12].decode("ascii"))
            r.run(current["hash"], current["pieces"])
            continue
        if current:
            current["size"] = r.size
            entries.append(current)
        current = {"name": decode(text), "date": r.int() & 0xFFFFFFFF, "hash": hashlib.sha256(), "pieces": []}
        r.size = 0
        r.run(current["hash"], current["pieces"])
    if current:
        current["size"] = r.size
        entries.append(current)
    for e in entries:
        e["sha256"] = e.pop("hash").hexdigest()
    return {"title": title, "total": total, "count": count, "entries": entries, "volumes": r.volumes}


def main(argv):
    if argv[1] == "read":
        json.dump(read(argv[2]), sys.stdout)
        return 0
    if argv[1] == "write":
        archive, title, level = argv[2], argv[3], int(argv[4])
        rest = argv[5:]
        encoding = "utf-8"
        if rest and rest[0] == "--big5":
            encoding = "big5"
            rest = rest[1:]
        items = [tuple(a.split("=", 1)) for a in rest]
        write(archive, title, level, items, encoding)
        return 0
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
