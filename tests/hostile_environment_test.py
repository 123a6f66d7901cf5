#!/usr/bin/env python3
"""End-to-end tests of a run in a hostile environment: standard handles,
signals and limits a batch file or service manager may hand it.

Environment: as tests/support/end_to_end.py says.
"""

import os
import resource
import subprocess
import time
import unittest

# setUpModule, imported here, is this module's fixture: unittest runs it first.
from support.end_to_end import (
    CONFIG_TOO_SHORT, DISPLAY_FILE, EDITIONS, TIMEOUT, VORLUX, EndToEndCase, child_environment,
    command, config, expected_console, expected_display, host_data_missing, host_record, lay_out,
    main, read, setUpModule, snapshot, standard_host)


def blocked_syscall(pid):
    """The system call number a process waits in, or None while it runs."""
    try:
        with open(f"/proc/{pid}/syscall") as file:
            fields = file.read().split()
    except OSError:
        return None
    return int(fields[0]) if fields and fields[0] != "running" else None


class HostileEnvironmentTest(EndToEndCase):
    """Standard handles, signals and limits a batch file or service manager
    may hand the program."""

    def setUp(self):
        self.posix_only()

    def test_closed_standard_handles(self):
        # (name, descriptors closed in the child)
        cases = (("standard output", (1,)), ("all three", (0, 1, 2)))
        for edition in EDITIONS:
            for name, closed in cases:
                with self.subTest(edition=edition.name, closed=name):
                    root = self.scratch()
                    standard_host(root, host_record(edition, 41))
                    before = snapshot(root)
                    process = subprocess.run(command(edition), cwd=root, env=child_environment(),
                                             preexec_fn=lambda: [os.close(fd) for fd in closed],
                                             stdin=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                             stdout=subprocess.DEVNULL, timeout=TIMEOUT)
                    self.assertEqual(process.returncode, 0)
                    # The console text went nowhere, least of all into the screen.
                    self.assert_display(root, DISPLAY_FILE, edition, b"42")
                    self.assertEqual(snapshot(root).keys() - before.keys(), {DISPLAY_FILE})

    def test_a_closed_pipe_does_not_end_the_run(self):
        for edition in EDITIONS:
            with self.subTest(edition=edition.name):
                root = self.scratch()
                standard_host(root, host_record(edition, 41))
                reading, writing = os.pipe()
                os.close(reading)
                try:
                    process = subprocess.run(command(edition), cwd=root, stdout=writing,
                                             stdin=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                             env=child_environment(), timeout=TIMEOUT)
                finally:
                    os.close(writing)
                self.assertEqual((process.returncode, process.stderr), (0, b""))
                self.assert_display(root, DISPLAY_FILE, edition, b"42")

    def test_file_size_limits(self):
        # A limit makes the write fail: FAILED, and the old screen stays whole.
        def limited(size):
            return lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
        for edition in EDITIONS:
            for size in (0, 512):
                with self.subTest(edition=edition.name, limit=size):
                    root = self.scratch()
                    old = expected_display(edition, b"7")
                    host = standard_host(root, host_record(edition, 41),
                                         extra={DISPLAY_FILE: old})
                    stdout = self.launch(edition, root, preexec_fn=limited(size))
                    self.assertEqual(stdout, expected_console(
                        edition, progress=(host, b"NUMBER", b"42"), failed=True))
                    self.assertEqual(read(root, DISPLAY_FILE), old)

    @unittest.skipIf(os.environ.get("SANITIZED"), "sanitizers reserve shadow memory")
    def test_a_huge_config_line_under_a_memory_limit(self):
        # A line just short of 1 MiB keeps its first 32,767 bytes (and no
        # such directory exists); reading stops at a line that reaches 1 MiB,
        # so the lines after it are never read.
        def limited():
            resource.setrlimit(resource.RLIMIT_AS, (60 << 20, 60 << 20))
        for length, message in (((1 << 20) - 1, host_data_missing(b"X" * 32767)),
                                (8 << 20, CONFIG_TOO_SHORT)):
            with self.subTest(length=length):
                root = self.scratch()
                standard_host(root, host_record(VORLUX, 41))
                lay_out(root, {"VORLUX.CFG": config(b"x" * length, b"NUMBER", b"A")})
                stdout = self.launch(VORLUX, root, preexec_fn=limited)
                self.assertEqual(stdout, expected_console(VORLUX, message=message))
                self.assertLess(len(stdout), 1 << 20)

    def test_a_blocked_console_leaves_the_old_screen_whole(self):
        # The console pipe is full before the run starts, so the run blocks
        # showing its progress line; the screen is not touched until then.
        for ending in ("killed", "drained"):
            with self.subTest(ending=ending):
                root = self.scratch()
                old = expected_display(VORLUX, b"7")
                host = standard_host(root, host_record(VORLUX, 41), extra={DISPLAY_FILE: old})
                reading, writing = os.pipe()
                os.set_blocking(writing, False)
                filler = 0
                try:
                    while True:
                        filler += os.write(writing, b"f" * 4096)
                except BlockingIOError:
                    pass
                os.set_blocking(writing, True)
                process = subprocess.Popen(command(VORLUX), cwd=root, stdout=writing,
                                           stdin=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                           env=child_environment())
                os.close(writing)
                try:
                    deadline = time.monotonic() + TIMEOUT
                    while blocked_syscall(process.pid) != 1:  # write(2)
                        self.assertLess(time.monotonic(), deadline, "the run never blocked")
                        time.sleep(0.01)
                    self.assertEqual(read(root, DISPLAY_FILE), old)
                    if ending == "killed":
                        process.kill()
                        process.wait(TIMEOUT)
                        self.assertEqual(read(root, DISPLAY_FILE), old)
                        self.assertEqual(os.listdir(os.path.join(root, "ZELDOR", "DISPLAY")),
                                         ["NUMBER.BBS"])
                    else:
                        output = b""
                        while chunk := os.read(reading, 65536):
                            output += chunk
                        self.assertEqual(process.wait(TIMEOUT), 0)
                        self.assertEqual(output[filler:], expected_console(
                            VORLUX, progress=(host, b"NUMBER", b"42")))
                        self.assert_display(root, DISPLAY_FILE, VORLUX, b"42")
                finally:
                    process.kill()
                    process.wait()
                    os.close(reading)


if __name__ == "__main__":
    main()
