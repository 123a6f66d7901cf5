"""A small tmpfs for the end-to-end tests' full-disk and no-inode cases."""

import itertools
import os
import subprocess
import tempfile


class SmallTmpfs:
    """A tmpfs mounted on a fresh directory (needs root), removed when the
    test ends; `options` are tmpfs's own, such as "size=64k"."""

    def __init__(self, test, options):
        if os.name != "posix" or os.geteuid() != 0:
            test.skipTest("mounting a small tmpfs needs root on POSIX")
        self.path = tempfile.mkdtemp(prefix="vorlux-tmpfs-")
        mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", self.path],
                                 stderr=subprocess.PIPE, check=False)
        if mounted.returncode != 0:
            os.rmdir(self.path)
            test.skipTest(f"cannot mount a tmpfs: {mounted.stderr.decode().strip()}")
        test.addCleanup(os.rmdir, self.path)
        test.addCleanup(subprocess.run, ["umount", "-l", self.path], check=True)

    def fill_blocks(self):
        """Takes every free byte."""
        try:
            with open(os.path.join(self.path, "filler"), "wb") as filler:
                while True:
                    filler.write(b"\0" * 4096)
                    filler.flush()
        except OSError:
            pass

    def fill_inodes(self):
        """Takes every free inode."""
        for number in itertools.count():
            try:
                os.mkdir(os.path.join(self.path, f"inode{number}"))
            except OSError:
                return
