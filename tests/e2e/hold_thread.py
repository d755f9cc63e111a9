#!/usr/bin/env python3
"""Holds one thread of a process stopped while the others run on: thread TID is stopped through
ptrace (which stops that thread alone), "held" is printed once it has stopped, and it runs on again
when this program ends (killed with SIGTERM, or any other way).
Usage: hold_thread.py TID"""
import ctypes
import os
import signal
import sys

PTRACE_DETACH = 17
PTRACE_SEIZE = 0x4206
PTRACE_INTERRUPT = 0x4207
WALL = 0x40000000

libc = ctypes.CDLL(None, use_errno=True)
libc.ptrace.argtypes = [ctypes.c_long, ctypes.c_long, ctypes.c_void_p, ctypes.c_void_p]
libc.ptrace.restype = ctypes.c_long


def call(request, tid):
    if libc.ptrace(request, tid, None, None) != 0:
        err = ctypes.get_errno()
        sys.exit(f"hold_thread.py: ptrace {request:#x} on {tid}: {os.strerror(err)}")


def main():
    tid = int(sys.argv[1])
    # Ended by a signal, the tracer's end lets the thread go as well; a clean end detaches.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    call(PTRACE_SEIZE, tid)
    call(PTRACE_INTERRUPT, tid)
    os.waitpid(tid, WALL)
    print("held", flush=True)
    try:
        while True:
            signal.pause()
    finally:
        libc.ptrace(PTRACE_DETACH, tid, None, None)


main()
