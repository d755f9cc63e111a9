#!/usr/bin/env python3
"""The descriptors a thread is waiting on: thread TID of process PID, if it is blocked in poll or
ppoll at this moment, prints each descriptor of its set on a line; otherwise prints nothing.
Usage: poll_set.py PID TID"""
import struct
import sys

POLL_CALLS = {7, 271}  # x86_64: poll, ppoll


def main():
    pid, tid = sys.argv[1], sys.argv[2]
    try:
        with open(f"/proc/{pid}/task/{tid}/syscall") as f:
            fields = f.read().split()
    except OSError:
        return
    # "running", or a call number followed by its arguments.
    if not fields or not fields[0].isdigit() or int(fields[0]) not in POLL_CALLS:
        return
    address, count = int(fields[1], 16), int(fields[2], 16)
    try:
        with open(f"/proc/{pid}/mem", "rb") as mem:
            mem.seek(address)
            data = mem.read(8 * count)
    except OSError:
        return
    for i in range(len(data) // 8):
        fd, _events, _revents = struct.unpack_from("ihh", data, 8 * i)
        print(fd)


main()
