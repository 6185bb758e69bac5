#!/usr/bin/env python3
"""Copies a program and pads it to an exact size with deterministic pseudo-random bytes.

The padding follows the program's own bytes, so the copy still runs; it only makes the file as large
as a real KiCad executable for the verification benchmark.
"""
import hashlib
import os
import sys


def main(source, target, mebibytes):
    size = int(mebibytes) * 1024 * 1024
    data = open(source, "rb").read()
    if len(data) > size:
        sys.exit("%s is already larger than %s MiB" % (source, mebibytes))
    temporary = target + ".partial"
    with open(temporary, "wb") as out:
        out.write(data)
        block = hashlib.sha256(os.path.basename(target).encode()).digest() * 32768  # 1 MiB
        remaining = size - len(data)
        while remaining:
            out.write(block[:remaining])
            remaining -= min(remaining, len(block))
    os.chmod(temporary, 0o755)
    os.replace(temporary, target)


if __name__ == "__main__":
    main(*sys.argv[1:])
