"""Reading what programs write to a pseudo-terminal, for the end-to-end tests."""

import errno
import os
import select
import time


def read_terminal(master, timeout):
    """Everything written to the pseudo-terminal `master` until its last
    writer closes it, or until `timeout` seconds have passed. Returns the
    bytes and whether the terminal was closed in time."""
    output = bytearray()
    deadline = time.monotonic() + timeout
    while True:
        ready, _, _ = select.select([master], [], [], max(0.0, deadline - time.monotonic()))
        if not ready:
            return bytes(output), False
        try:
            chunk = os.read(master, 65536)
        except OSError as error:  # EIO: the last writer closed the terminal
            if error.errno != errno.EIO:
                raise
            return bytes(output), True
        if not chunk:
            return bytes(output), True
        output += chunk
