#!/usr/bin/env python3
"""End-to-end tests of what a node user who may write DISPLAY can make a run do.

The nodes of a host run as their own users in one group; one of them turns
on the runs that serve it: it swaps names while a run looks at them, links
files that are not its own, leaves FIFOs and old temporaries about. Whatever
it does, a run writes, reads and removes only what is its own to touch, and
still ends the way every run ends.

Every case acts as several users and makes devices, so it needs root, setpriv
and Linux; elsewhere (or under Wine) the cases skip themselves. The programs,
the expected texts and the scratch hosts are support/end_to_end.py's.

Environment: VORLUX, LUX_511 and VORLUX_VIEW, the built programs (set by CTest).
"""

import ctypes
import os
import pty
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import termios
import time
import unittest

from support.end_to_end import (
    DISPLAY_FILE, EDITIONS, LUX_511, NODE_A, NODE_B, NODE_C, NODES, RUNNER, TEMPORARY_NAME,
    TIMEOUT, VORLUX, WINDOWS, NodeHostCase, as_node, command, display_entries, expected_console, expected_display, host_data_missing, host_record, lay_out,
    owner_group_mode, read, run_piped, two_host_record)

# The nodes cannot reach an interpreter under root's home, where one may be.
NODE_PYTHON = shutil.which("python3", path="/usr/bin:/bin") or sys.executable
SYSOP = 1240  # owns the host; not one of the nodes' group
SECRET = os.path.join("etc", "SECRET")  # a root-only file beside the host
SECRET_CONTENT = b"root's own bytes\n"

# Swaps two names again and again for a while, as a node would.
SWAPPER = """
import ctypes, os, sys, time
libc = ctypes.CDLL(None, use_errno=True)
AT_FDCWD, RENAME_EXCHANGE = -100, 2
first, second = os.fsencode(sys.argv[1]), os.fsencode(sys.argv[2])
end, swaps = time.monotonic() + float(sys.argv[3]), 0
while time.monotonic() < end:
    if libc.renameat2(AT_FDCWD, first, AT_FDCWD, second, RENAME_EXCHANGE) != 0:
        sys.exit(os.strerror(ctypes.get_errno()))
    swaps += 1
print(swaps)
"""


def as_user(user, group):
    """subprocess's arguments for a process of `user` whose only group is `group`."""
    return {"user": user, "group": group, "extra_groups": [group]}


def node_does(code, *arguments, user=NODE_A):
    """Runs Python `code` as a node and waits for it."""
    subprocess.run([NODE_PYTHON, "-c", code, *arguments], check=True, timeout=TIMEOUT,
                   **as_user(user, NODES))


def make_old(path):
    """Sets a file's (or a link's own) times to an hour ago: a killed run's."""
    hour_ago = time.time() - 3600
    os.utime(path, (hour_ago, hour_ago), follow_symlinks=False)


def lay_out_secret(root):
    """A root-only 0600 file in a directory that anyone may pass through."""
    lay_out(root, {SECRET: SECRET_CONTENT})
    os.chmod(os.path.join(root, "etc"), 0o755)
    os.chmod(os.path.join(root, SECRET), 0o600)
    return os.path.join(root, SECRET)


HARD_LINK_GUARD = "/proc/sys/fs/protected_hardlinks"


class HostileNodeCase(NodeHostCase):
    def setUp(self):
        if WINDOWS or RUNNER or not sys.platform.startswith("linux"):
            self.skipTest("POSIX users and file types of the Linux build")
        self.needs_root()

    def without_hard_link_guard(self, step):
        """Does `step` while the kernel lets anyone link any file, and then
        puts the guard back: it is the whole machine's."""
        try:
            with open(HARD_LINK_GUARD) as file:
                before = file.read()
            with open(HARD_LINK_GUARD, "w") as file:
                file.write("0")
        except OSError as error:
            self.skipTest(f"{HARD_LINK_GUARD} cannot be turned off here: {error}")
        try:
            return step()
        finally:
            with open(HARD_LINK_GUARD, "w") as file:
                file.write(before)

    def outcomes(self, edition, host, caller=b"42"):
        """The console of a run that wrote the screen, and of one that could not."""
        return (expected_console(edition, progress=(host, b"NUMBER", caller)),
                expected_console(edition, progress=(host, b"NUMBER", caller), failed=True))


# ---------------------------------------------------------------------------
# What a run writes: the screen, and nothing a name may lead to instead.

class NotTheScreenTest(HostileNodeCase):

    def test_names_swapped_while_root_runs(self):
        # (name, what NUMBER.BBS is between swaps, where the node's link leads)
        cases = (
            ("a second name of the node's file, and root's file", "link", "secret"),
            ("a FIFO, and root's file", "fifo", "secret"),
            ("a second name of the node's file, and the host data", "link", "host data"),
            ("a FIFO, and the host data", "fifo", "host data"),
        )
        for name, screen, aim in cases:
            with self.subTest(case=name):
                root = self.scratch()
                host = self.node_host(root, VORLUX)
                lay_out_secret(root)
                display = os.path.join(root, "ZELDOR", "DISPLAY")
                screen_path = os.path.join(display, "NUMBER.BBS")
                link = os.path.join(display, "LINK")
                target = os.path.join(root, SECRET) if aim == "secret" else "../SYSDAT1.DAT"
                node_does("import os, sys\n"
                          "screen, link, target, kind = sys.argv[1:]\n"
                          "if kind == 'fifo':\n"
                          "    os.mkfifo(screen)\n"
                          "else:\n"
                          "    mine = os.path.join(os.path.dirname(screen), 'MINE.BBS')\n"
                          "    open(mine, 'wb').close()\n"
                          "    os.link(mine, screen)\n"
                          "os.symlink(target, link)\n", screen_path, link, target, screen)
                inputs = {relative: read(root, relative)
                          for relative in (SECRET, "ZELDOR/SYSDAT1.DAT", "VORLUX.CFG")}
                swapper = subprocess.Popen([NODE_PYTHON, "-c", SWAPPER, screen_path, link, "1.5"],
                                           stdout=subprocess.PIPE, **as_user(NODE_A, NODES))
                runs = 0
                try:
                    while swapper.poll() is None:
                        status, stdout, stderr = run_piped(VORLUX, root)
                        runs += 1
                        self.assertEqual((status, stderr), (0, b""), f"run {runs}")
                        self.assertIn(stdout, self.outcomes(VORLUX, host), f"run {runs}")
                        for relative, content in inputs.items():
                            self.assertEqual(read(root, relative), content,
                                             f"run {runs} wrote {relative}")
                finally:
                    swapped, _ = swapper.communicate(timeout=TIMEOUT)
                self.assertEqual(swapper.returncode, 0)
                self.assertGreater(int(swapped), runs, "the names were not swapped")

    def test_root_only_file_linked_where_the_kernel_lets_anyone_link(self):
        root = self.scratch()
        host = self.node_host(root, VORLUX)
        secret = lay_out_secret(root)

        def link_and_run():
            node_does("import os, sys; os.link(sys.argv[1], sys.argv[2])", secret,
                      os.path.join(root, DISPLAY_FILE))
            return self.launch(VORLUX, root)
        stdout = self.without_hard_link_guard(link_and_run)
        self.assertEqual(stdout, self.outcomes(VORLUX, host)[1])
        self.assertEqual(read(root, SECRET), SECRET_CONTENT)

    def test_screens_that_are_no_file_of_the_runners(self):
        master, slave = pty.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, slave)
        termios.tcflow(slave, termios.TCOOFF)  # a terminal held by XOFF
        terminal = os.ttyname(slave)
        # (name, how NUMBER.BBS is made given its path, its owner, who runs)
        cases = (
            ("a second name of a node's file, root runs",
             lambda path: os.link(path + ".MINE", path), NODE_A, None),
            ("a second name of another node's file, a node runs",
             lambda path: os.link(path + ".MINE", path), NODE_B, NODE_A),
            ("a FIFO that a reader holds open", os.mkfifo, 0, None),
            ("a device node", lambda path: os.mknod(path, 0o666 | stat.S_IFCHR,
                                                     os.makedev(1, 3)), 0, None),
            ("root's link to /dev/null", lambda path: os.symlink("/dev/null", path), 0, None),
            ("root's link to a stopped terminal", lambda path: os.symlink(terminal, path), 0,
             None),
        )
        for name, make, owner, runner in cases:
            with self.subTest(case=name):
                root = self.scratch()
                host = self.node_host(root, VORLUX)
                path = os.path.join(root, DISPLAY_FILE)
                if "second name" in name:
                    lay_out(root, {DISPLAY_FILE + ".MINE": b"the node's own file"})
                    os.chown(path + ".MINE", owner, NODES)
                    os.chmod(path + ".MINE", 0o664)
                make(path)
                reader = None
                if stat.S_ISFIFO(os.lstat(path).st_mode):
                    reader = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
                    self.addCleanup(os.close, reader)
                prefix = as_node(runner) if runner else ()
                stdout = self.launch(VORLUX, root, prefix=prefix)
                self.assertEqual(stdout, self.outcomes(VORLUX, host)[1])
                if reader is not None:
                    self.assertEqual(os.read(reader, 4096), b"", "the screen went into the FIFO")


# ---------------------------------------------------------------------------
# A symbolic link is followed, wherever it is on the path, only when nobody
# but its owner could have placed it (its directory writable by its owner
# alone, or sticky), and its owner is the running user, root or that
# directory's owner; from a directory of a user other than root, the walk
# goes on among that user's files only.

class StrangerLinkTest(HostileNodeCase):

    def host_with_link(self, root, link_name, target, link_owner, host_owner, host_mode):
        """ZELDOR, of `host_owner`'s in the nodes' group with what is in it,
        and the entry `link_name` a symbolic link of `link_owner`'s."""
        host = self.node_host(root, VORLUX)
        zeldor = os.path.join(root, "ZELDOR")
        for entry in ("", "SYSDAT1.DAT", "DISPLAY"):
            os.chown(os.path.join(zeldor, entry), host_owner, NODES)
        os.chmod(zeldor, host_mode)
        link = os.path.join(zeldor, link_name)
        shutil.rmtree(link) if os.path.isdir(link) else os.remove(link)
        os.symlink(target, link)
        os.lchown(link, link_owner, link_owner)
        return host

    def test_display_as_a_link(self):
        # (name, link owner, host directory owner and mode, the target
        #  directory's owner, who runs, written)
        cases = (
            ("a node's link, root runs", NODE_A, 0, 0o755, 0, None, False),
            ("root's own link", 0, 0, 0o755, 0, None, True),
            ("root's own link where the nodes may move it", 0, 0, 0o775, 0, None, False),
            ("root's own link in a sticky directory", 0, 0, 0o1775, 0, None, True),
            ("the host's owner's link", SYSOP, SYSOP, 0o755, SYSOP, None, True),
            ("the host's owner's link to root's directory", SYSOP, SYSOP, 0o755, 0, None, False),
            ("a node's own link, the node runs", NODE_A, 0, 0o755, NODE_A, NODE_A, True),
        )
        for name, link_owner, host_owner, host_mode, target_owner, runner, written in cases:
            with self.subTest(case=name):
                root = self.scratch()
                # The target: a directory of its owner's alone, with an old
                # screen and a killed run's temporary of that owner's.
                lay_out(root, {"PRIVATE/OLD.BBS": b"kept", "PRIVATE/VLX0A1B2.TMP": b"stale"})
                private = os.path.join(root, "PRIVATE")
                for entry in ("", "OLD.BBS", "VLX0A1B2.TMP"):
                    os.chown(os.path.join(private, entry), target_owner, target_owner)
                os.chmod(private, 0o700)
                make_old(os.path.join(private, "VLX0A1B2.TMP"))
                host = self.host_with_link(root, "DISPLAY", "../PRIVATE", link_owner, host_owner,
                                           host_mode)
                may_write = ["PRIVATE/NUMBER.BBS", "PRIVATE/VLX0A1B2.TMP"] if written else []
                stdout = self.launch(VORLUX, root, may_write=may_write,
                                     prefix=as_node(runner) if runner else ())
                self.assertEqual(stdout, self.outcomes(VORLUX, host)[0 if written else 1])
                # The sweep removes the runner's own temporary only.
                swept = written and target_owner == (runner or 0)
                self.assertEqual(sorted(os.listdir(private)),
                                 ["NUMBER.BBS"] * written + ["OLD.BBS"]
                                 + ["VLX0A1B2.TMP"] * (not swept))

    def test_host_data_as_a_link(self):
        # (name, link owner, host directory owner and mode, the file's
        #  owner, read)
        cases = (
            ("a node's link to root's file", NODE_A, 0, 0o755, 0, False),
            ("root's own link", 0, 0, 0o755, 0, True),
            ("root's own link where the nodes may move it", 0, 0, 0o775, 0, False),
            ("the host's owner's link to her own file", SYSOP, SYSOP, 0o755, SYSOP, True),
            ("the host's owner's link to root's file", SYSOP, SYSOP, 0o755, 0, False),
        )
        for name, link_owner, host_owner, host_mode, file_owner, followed in cases:
            with self.subTest(case=name):
                root = self.scratch()
                secret = lay_out_secret(root)
                with open(secret, "wb") as file:
                    file.write(host_record(VORLUX, 1233))
                if file_owner:
                    os.chown(os.path.join(root, "etc"), file_owner, file_owner)
                    os.chown(secret, file_owner, file_owner)
                host = self.host_with_link(root, "SYSDAT1.DAT", secret, link_owner, host_owner,
                                           host_mode)
                stdout = self.launch(VORLUX, root, may_write=[DISPLAY_FILE] if followed else [])
                if followed:
                    self.assertEqual(stdout, self.outcomes(VORLUX, host, b"1234")[0])
                    self.assert_display(root, DISPLAY_FILE, VORLUX, b"1234")
                else:
                    self.assertEqual(stdout, expected_console(
                        VORLUX, message=host_data_missing(host)))


# ---------------------------------------------------------------------------
# A link that a node could have placed or moved, or one that leads through a
# node's files, steers no root run. The host is the sysop's: ZELDOR
# sysop:nodes 0755 with SYSDAT1.DAT 0664, and DISPLAY sysop:nodes 2775, which
# every node may write.

MOTD = os.path.join("shared", "MOTD.TXT")  # the sysop's, which no node may write
MOTD_CONTENT = b"the sysop's message of the day\r\n"


class LinkTrustTest(HostileNodeCase):

    def sysop_host(self, root, display_mode=0o2775):
        host = self.node_host(root, VORLUX, display_mode=display_mode)
        lay_out(root, {MOTD: MOTD_CONTENT})
        for entry in ("ZELDOR", "ZELDOR/SYSDAT1.DAT", "ZELDOR/DISPLAY", "shared", MOTD):
            os.chown(os.path.join(root, entry), SYSOP, NODES)
        os.chmod(os.path.join(root, "ZELDOR", "SYSDAT1.DAT"), 0o664)
        return host

    def sysops_link(self, root, target, relative):
        path = os.path.join(root, relative)
        os.symlink(target, path)
        os.lchown(path, SYSOP, NODES)

    def her_directory_for_the_sysops(self, root, secret):
        """The screen is the sysop's link to ansi/NUMBER.BBS; the node puts
        her own ansi/ in the place of the sysop's, with a link to `secret`."""
        ansi = os.path.join(root, "ZELDOR", "DISPLAY", "ansi")
        os.mkdir(ansi)
        os.chown(ansi, SYSOP, NODES)
        self.sysops_link(root, "ansi/NUMBER.BBS", DISPLAY_FILE)
        node_does("import os, sys\n"
                  "ansi, secret = sys.argv[1:]\n"
                  "os.rename(ansi, ansi + '.OLD')\n"
                  "os.mkdir(ansi)\n"
                  "os.symlink(secret, os.path.join(ansi, 'NUMBER.BBS'))\n", ansi, secret)

    def test_what_a_node_makes_of_trusted_links(self):
        display = lambda root, *parts: os.path.join(root, "ZELDOR", "DISPLAY", *parts)

        def renamed_link(root):
            self.sysops_link(root, os.path.join(root, MOTD), "ZELDOR/DISPLAY/MOTD.BBS")
            node_does("import os, sys; os.rename(sys.argv[1], sys.argv[2])",
                      display(root, "MOTD.BBS"), display(root, "NUMBER.BBS"))

        def her_directory_in_a_sticky_display(root, secret):
            # She made ansi/ before the sysop linked to it.
            node_does("import os, sys\n"
                      "ansi, secret = sys.argv[1:]\n"
                      "os.mkdir(ansi)\n"
                      "os.symlink(secret, os.path.join(ansi, 'NUMBER.BBS'))\n",
                      display(root, "ansi"), secret)
            self.sysops_link(root, "ansi/NUMBER.BBS", DISPLAY_FILE)

        def hard_linked_root_symlink(root, secret):
            # Root's relative link, as /bin -> usr/bin is.
            os.symlink("usr/bin", os.path.join(root, "etc", "bin"))
            self.without_hard_link_guard(lambda: node_does(
                "import os, sys\n"
                "link, display, secret = sys.argv[1:]\n"
                "os.link(link, os.path.join(display, 'NUMBER.BBS'), follow_symlinks=False)\n"
                "os.mkdir(os.path.join(display, 'usr'))\n"
                "os.symlink(secret, os.path.join(display, 'usr', 'bin'))\n",
                os.path.join(root, "etc", "bin"), display(root), secret))

        def her_display(root, secret):
            os.chown(display(root), NODE_A, NODES)
            os.chmod(display(root), 0o755)
            node_does("import os, sys; os.symlink(sys.argv[1], sys.argv[2])", secret,
                      display(root, "NUMBER.BBS"))

        def her_host_directory(root, secret):
            with open(secret, "wb") as file:
                file.write(host_record(VORLUX, 271828182))
            zeldor = os.path.join(root, "ZELDOR")
            os.chown(zeldor, NODE_A, NODES)
            os.remove(os.path.join(zeldor, "SYSDAT1.DAT"))
            node_does("import os, sys; os.symlink(sys.argv[1], sys.argv[2])", secret,
                      os.path.join(zeldor, "SYSDAT1.DAT"))

        def linked_before_the_guard(root, secret):
            os.chmod(secret, 0o640)
            self.without_hard_link_guard(lambda: node_does(
                "import os, sys; os.link(sys.argv[1], sys.argv[2])", secret,
                display(root, "NUMBER.BBS")))

        # (name, what the node does given the root and the victim, the
        #  victim, DISPLAY's mode, whether the run says the host data is
        #  missing instead of FAILED)
        cases = (
            ("the sysop's link, renamed to the screen", lambda root, _: renamed_link(root),
             MOTD, 0o2775, False),
            ("the sysop's relative link through her directory",
             self.her_directory_for_the_sysops, SECRET, 0o2775, False),
            ("the sysop's relative link through her directory, DISPLAY sticky",
             her_directory_in_a_sticky_display, SECRET, 0o3775, False),
            ("root's symbolic link, hard-linked while the guard was off",
             hard_linked_root_symlink, SECRET, 0o2775, False),
            ("her own DISPLAY", her_display, SECRET, 0o2775, False),
            ("her own host directory", her_host_directory, SECRET, 0o2775, True),
            ("root's file, hard-linked before the guard was on", linked_before_the_guard,
             SECRET, 0o2775, False),
        )
        for name, attack, victim, display_mode, host_data in cases:
            with self.subTest(case=name):
                root = self.scratch()
                host = self.sysop_host(root, display_mode)
                secret = lay_out_secret(root)
                attack(root, secret)
                victim_content = read(root, victim)
                stdout = self.launch(VORLUX, root)
                self.assertEqual(stdout, expected_console(VORLUX, message=host_data_missing(host))
                                 if host_data else self.outcomes(VORLUX, host)[1])
                self.assertEqual(read(root, victim), victim_content)

    def test_the_viewer_through_her_directory(self):
        view = os.environ.get("VORLUX_VIEW")
        if not view:
            self.skipTest("VORLUX_VIEW does not name the built vorlux-view")
        root = self.scratch()
        self.sysop_host(root)
        self.her_directory_for_the_sysops(root, lay_out_secret(root))
        display = os.path.join(root, "ZELDOR", "DISPLAY")
        screen = os.path.join(root, DISPLAY_FILE)
        result = subprocess.run([view, "--png", os.path.join(display, "PREVIEW.PNG"), screen],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT,
                                check=False)
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        self.assertEqual(result.stderr, f"vorlux-view: {screen}: {os.strerror(13)}\n".encode())
        self.assertFalse(os.path.exists(os.path.join(display, "PREVIEW.PNG")))

    def test_what_the_sysop_may_still_link(self):
        # (name, DISPLAY's mode, whose the link is)
        cases = (
            ("the sysop's, in a DISPLAY only she may write", 0o755, SYSOP),
            ("the sysop's, in a sticky DISPLAY", 0o3775, SYSOP),
            ("root's, in a sticky DISPLAY", 0o3775, 0),
        )
        for name, display_mode, link_owner in cases:
            with self.subTest(case=name):
                root = self.scratch()
                host = self.sysop_host(root, display_mode)
                os.symlink(os.path.join(root, MOTD), os.path.join(root, DISPLAY_FILE))
                os.lchown(os.path.join(root, DISPLAY_FILE), link_owner, NODES)
                stdout = self.launch(VORLUX, root, may_write=[MOTD])
                self.assertEqual(stdout, self.outcomes(VORLUX, host)[0])
                self.assert_display(root, MOTD, VORLUX, b"42")


# ---------------------------------------------------------------------------
# Two nodes that both write the screen in place take turns.

# Where copies of the programs lie that every user may run: the build tree
# may lie under root's home, which no node may enter.
REACHABLE = tempfile.TemporaryDirectory(prefix="vorlux-programs-")
os.chmod(REACHABLE.name, 0o755)


def reachable(program):
    """A copy of `program` that any user may run."""
    copy = os.path.join(REACHABLE.name, os.path.basename(program))
    if not os.path.exists(copy):
        shutil.copy(program, copy)
    return copy


def runs_at_once(root, runs):
    """Starts each (edition, node) run in root and lets them all go at one
    moment; returns each one's (exit status, stdout, stderr)."""
    program_of = {edition: reachable(command(edition)[0]) for edition, _ in runs}
    gate, opening = os.pipe()
    started = []
    for edition, user in runs:
        stdout, stderr = os.pipe(), os.pipe()
        pid = os.fork()
        if pid == 0:  # the child: the node, waiting at the gate
            try:
                os.chdir(root)
                os.setgroups([NODES])
                os.setresgid(NODES, NODES, NODES)
                os.setresuid(user, user, user)
                os.dup2(stdout[1], 1)
                os.dup2(stderr[1], 2)
                os.read(gate, 1)
                os.execv(program_of[edition], [program_of[edition]])
            finally:
                os._exit(127)
        os.close(stdout[1])
        os.close(stderr[1])
        started.append((pid, stdout[0], stderr[0]))
    os.close(gate)
    os.write(opening, b"x" * len(runs))
    os.close(opening)
    results = []
    for pid, stdout, stderr in started:  # a run's output fits in its pipe
        _, status = os.waitpid(pid, 0)
        results.append((os.waitstatus_to_exitcode(status), os.read(stdout, 1 << 16),
                        os.read(stderr, 1 << 16)))
        os.close(stdout)
        os.close(stderr)
    return results


class InPlaceWritersTest(HostileNodeCase):

    def test_two_lengths_at_once(self):
        # A third node's screen, where neither node may rename over it (a
        # sticky DISPLAY) or make a temporary (a DISPLAY they may not write),
        # so both write it in place. Callers 9 and 10 differ in length.
        for name, display_mode in (("a sticky DISPLAY", 0o1775),
                                   ("a DISPLAY the nodes may not write", 0o555)):
            with self.subTest(case=name):
                self.check_two_writers(display_mode)

    def check_two_writers(self, display_mode):
        root = self.scratch()
        callers = {VORLUX: b"9", LUX_511: b"10"}
        screens = {edition: expected_display(edition, caller)
                   for edition, caller in callers.items()}
        host = self.node_host(root, VORLUX, display_mode=display_mode, old=screens[VORLUX])
        lay_out(root, {"ZELDOR/SYSDAT1.DAT": two_host_record(
            {edition: int(caller) - 1 for edition, caller in callers.items()})})
        outcomes = {edition: dict(zip(("DONE", "FAILED"), self.outcomes(edition, host, caller)))
                    for edition, caller in callers.items()}
        # Where they do not take turns, one pair in 50 to 100 mixes its
        # writes: 300 pairs show it.
        for attempt in range(300):
            said = {}
            for edition, (status, stdout, stderr) in zip(
                    callers, runs_at_once(root, ((VORLUX, NODE_A), (LUX_511, NODE_B)))):
                self.assertEqual((status, stderr), (0, b""))
                said[edition.name] = next((word for word, text in outcomes[edition].items()
                                           if text == stdout), stdout)
            self.assertLessEqual(set(said.values()), {"DONE", "FAILED"}, f"pair {attempt}")
            self.assertIn("DONE", said.values(), f"pair {attempt}: both failed")
            # Whichever wrote last, its whole screen is there, and it said DONE.
            screen = read(root, DISPLAY_FILE)
            self.assertTrue(screen in [screens[edition] for edition in callers
                                       if said[edition.name] == "DONE"],
                            f"pair {attempt}: {said}, and a screen of {len(screen)} bytes, "
                            f"{screen.count(0)} of them NUL")
        self.assertEqual(owner_group_mode(os.path.join(root, DISPLAY_FILE)),
                         (NODE_C, NODES, 0o664))
        self.assertEqual(display_entries(root), ["NUMBER.BBS"])


# ---------------------------------------------------------------------------
# The sweep of killed runs' temporaries removes only the runner's own.

class StaleSweepTest(HostileNodeCase):

    def test_a_run_removes_only_its_own_old_temporaries(self):
        # (entry, owner, made an hour ago, removed by a run of the owner's)
        entries = (
            ("VLX0A1B1.TMP", "runner", True, True),
            ("VLX0A1B2.TMP", "other", True, False),
            ("VLX0A1B3.TMP", "runner", False, False),
            ("VLX0A1B4.TMP", "runner (two names)", True, False),
            ("VLX0A1B5.TMP", "runner (a link)", True, False),
            ("VLX0A1B6.BBS", "runner", True, False),
        )
        for runner, other in ((0, NODE_B), (NODE_A, NODE_B), (NODE_A, 0)):
            with self.subTest(runner=runner, other=other):
                root = self.scratch()
                host = self.node_host(root, VORLUX)
                display = os.path.join(root, "ZELDOR", "DISPLAY")
                for name, owner, old, _ in entries:
                    path = os.path.join(display, name)
                    if "link" in owner:
                        os.symlink("VLX0A1B1.LNK", path)
                    else:
                        lay_out(root, {f"ZELDOR/DISPLAY/{name}": b"a killed run's"})
                    if "two names" in owner:
                        os.link(path, os.path.join(display, "VLX0A1B4.LNK"))
                    os.lchown(path, other if owner == "other" else runner, NODES)
                    if old:
                        make_old(path)
                removed = [name for name, _, _, removed in entries if removed]
                # Every other entry is left as it was.
                stdout = self.launch(VORLUX, root, prefix=as_node(runner) if runner else (),
                                     may_write=[DISPLAY_FILE] + [f"ZELDOR/DISPLAY/{name}"
                                                                 for name in removed])
                self.assertEqual(stdout, self.outcomes(VORLUX, host)[0])
                for name in removed:
                    self.assertFalse(os.path.lexists(os.path.join(display, name)), name)

    def test_the_viewer_leaves_others_temporaries_alone(self):
        view = os.environ.get("VORLUX_VIEW")
        if not view:
            self.skipTest("VORLUX_VIEW does not name the built vorlux-view")
        root = self.scratch()
        # A stand-in for /tmp: anyone's files, the sticky bit, anyone writes.
        shared = os.path.join(root, "tmp")
        lay_out(root, {"NUMBER.BBS": b"@X0Fhi\r\n", "tmp/VLX0A1B2.TMP": b"another user's",
                       "tmp/VLX0A1B3.TMP": b"root's, killed"})
        os.chmod(shared, 0o1777)
        os.chown(os.path.join(shared, "VLX0A1B2.TMP"), NODE_A, NODE_A)
        for name in ("VLX0A1B2.TMP", "VLX0A1B3.TMP"):
            make_old(os.path.join(shared, name))
        result = subprocess.run([view, "--png", os.path.join(shared, "screen.png"),
                                 os.path.join(root, "NUMBER.BBS")], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=TIMEOUT, check=False)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"", b""))
        self.assertEqual(sorted(os.listdir(shared)), ["VLX0A1B2.TMP", "screen.png"])
        self.assertEqual(read(root, "tmp/VLX0A1B2.TMP"), b"another user's")


# ---------------------------------------------------------------------------
# Whoever could read the old screen reads the new one.

class OldOwnerTest(HostileNodeCase):

    def test_the_sysop_outside_the_nodes_group_keeps_reading(self):
        root = self.scratch()
        old = expected_display(VORLUX, b"7")
        host = self.node_host(root, VORLUX, old=old, file_owner=SYSOP, file_mode=0o660)
        path = os.path.join(root, DISPLAY_FILE)
        stdout = self.launch(VORLUX, root, may_write=[DISPLAY_FILE], prefix=as_node(NODE_A))
        self.assertEqual(stdout, self.outcomes(VORLUX, host)[0])
        self.assertEqual(owner_group_mode(path), (SYSOP, NODES, 0o660))
        reader = subprocess.run(["cat", path], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                timeout=TIMEOUT, check=False, **as_user(SYSOP, SYSOP))
        self.assertEqual((reader.returncode, reader.stderr), (0, b""))
        self.assertEqual(reader.stdout, expected_display(VORLUX, b"42"))


# ---------------------------------------------------------------------------
# Limits a batch file may start a run under.

class ResourceLimitTest(HostileNodeCase):

    @unittest.skipIf(os.environ.get("SANITIZED"), "sanitizers need a stack of their own")
    def test_a_small_stack(self):
        def small_stack():
            resource.setrlimit(resource.RLIMIT_STACK, (128 << 10, 128 << 10))
        for edition in EDITIONS:
            with self.subTest(edition=edition.name):
                root = self.scratch()
                host = self.node_host(root, edition, old=expected_display(edition, b"7"))
                stdout = self.launch(edition, root, may_write=[DISPLAY_FILE],
                                     preexec_fn=small_stack)
                self.assertEqual(stdout, self.outcomes(edition, host)[0])
                self.assert_display(root, DISPLAY_FILE, edition, b"42")

    def test_a_size_limit_that_the_screen_just_fits_in_place(self):
        # A DISPLAY the node may not write: the screen is written in place.
        for edition in EDITIONS:
            for short_by in (0, 1):
                with self.subTest(edition=edition.name, short_by=short_by):
                    root = self.scratch()
                    old = expected_display(edition, b"7")
                    host = self.node_host(root, edition, display_mode=0o555, old=old)
                    limit = len(expected_display(edition, b"42")) - short_by

                    def limited():
                        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
                    stdout = self.launch(edition, root, may_write=[DISPLAY_FILE],
                                         prefix=as_node(NODE_A), preexec_fn=limited)
                    self.assertEqual(stdout, self.outcomes(edition, host)[short_by])
                    self.assertEqual(read(root, DISPLAY_FILE),
                                     old if short_by else expected_display(edition, b"42"))


# ---------------------------------------------------------------------------
# vorlux-view's picture is a regular file too.

class PictureTargetTest(HostileNodeCase):

    def test_a_fifo_as_the_picture(self):
        view = os.environ.get("VORLUX_VIEW")
        if not view:
            self.skipTest("VORLUX_VIEW does not name the built vorlux-view")
        root = self.scratch()
        os.chmod(root, 0o755)
        lay_out(root, {"NUMBER.BBS": b"@X0Fhi\r\n", "pictures": None})
        pictures = os.path.join(root, "pictures")
        os.chown(pictures, 0, NODES)
        os.chmod(pictures, 0o2775)
        picture = os.path.join(pictures, "screen.png")
        node_does("import os, sys; os.mkfifo(sys.argv[1], 0o666)", picture)
        reader = os.open(picture, os.O_RDONLY | os.O_NONBLOCK)
        self.addCleanup(os.close, reader)
        result = subprocess.run([view, "--png", picture, os.path.join(root, "NUMBER.BBS")],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                timeout=TIMEOUT, check=False)
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        self.assertTrue(result.stderr.startswith(f"vorlux-view: {picture}: ".encode()),
                        result.stderr)
        self.assertTrue(result.stderr.endswith(b"\n") and result.stderr.count(b"\n") == 1,
                        result.stderr)
        self.assertEqual(os.read(reader, 4096), b"", "PNG bytes went into the FIFO")
        self.assertEqual(os.listdir(pictures), ["screen.png"])


# ---------------------------------------------------------------------------
# An interrupt that comes once the temporary has a name waits for the rename.

PTRACE_TRACEME, PTRACE_SYSCALL, PTRACE_SETOPTIONS = 0, 24, 0x4200
PTRACE_O_TRACESYSGOOD, PTRACE_O_EXITKILL = 0x1, 0x100000
NOT_TRACEABLE = 126  # the traced child's exit status when it may not be traced


class InterruptTest(HostileNodeCase):
    """The run is traced from system call to system call; at the first stop
    where a temporary has a name, it is sent the signal. Whenever the signal
    then ends it, no temporary may be left and the new screen must be in
    place."""

    def test_interrupts_wait_for_the_rename(self):
        libc = ctypes.CDLL(None, use_errno=True)
        libc.ptrace.argtypes = (ctypes.c_long, ctypes.c_long, ctypes.c_void_p, ctypes.c_void_p)
        libc.ptrace.restype = ctypes.c_long
        for signal_number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
            with self.subTest(signal=signal_number.name):
                root = self.scratch()
                self.node_host(root, VORLUX, old=expected_display(VORLUX, b"7"))
                sent, status = self.traced_run(libc, root, signal_number)
                self.assertTrue(sent, "no temporary was ever named")
                self.assertTrue(os.WIFSIGNALED(status) and os.WTERMSIG(status) == signal_number,
                                f"status {status:#x}")
                self.assertEqual(display_entries(root), ["NUMBER.BBS"])
                self.assert_display(root, DISPLAY_FILE, VORLUX, b"42")

    def test_a_killed_root_runs_temporary_is_swept_by_root(self):
        # Killed once its temporary has a name, root's run leaves one that
        # already has the screen's owner, a node's.
        libc = ctypes.CDLL(None, use_errno=True)
        libc.ptrace.argtypes = (ctypes.c_long, ctypes.c_long, ctypes.c_void_p, ctypes.c_void_p)
        libc.ptrace.restype = ctypes.c_long
        root = self.scratch()
        host = self.node_host(root, VORLUX, old=expected_display(VORLUX, b"7"))
        sent, status = self.traced_run(libc, root, signal.SIGKILL)
        self.assertTrue(sent and os.WIFSIGNALED(status), f"status {status:#x}")
        left = [name for name in display_entries(root) if TEMPORARY_NAME.fullmatch(name)]
        self.assertEqual(len(left), 1, display_entries(root))
        temporary = os.path.join("ZELDOR", "DISPLAY", left[0])
        self.assertEqual(owner_group_mode(os.path.join(root, temporary)), (NODE_C, NODES, 0o664))
        make_old(os.path.join(root, temporary))
        stdout = self.launch(VORLUX, root, may_write=[DISPLAY_FILE, temporary])
        self.assertEqual(stdout, self.outcomes(VORLUX, host)[0])
        self.assertEqual(display_entries(root), ["NUMBER.BBS"])

    def traced_run(self, libc, root, signal_number):
        program = command(VORLUX)
        pid = os.fork()
        if pid == 0:  # the child: traced from its exec on, with no core to dump
            try:
                os.chdir(root)
                null = os.open(os.devnull, os.O_RDWR)
                for fd in (0, 1, 2):
                    os.dup2(null, fd)
                resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
                if libc.ptrace(PTRACE_TRACEME, 0, None, None) != 0:
                    os._exit(NOT_TRACEABLE)
                os.execv(program[0], program)
            finally:
                os._exit(127)
        ended = False
        try:
            _, status = os.waitpid(pid, 0)  # stopped at the exec
            if os.WIFEXITED(status) and os.WEXITSTATUS(status) == NOT_TRACEABLE:
                ended = True
                self.skipTest("this system lets no process be traced")
            self.assertTrue(os.WIFSTOPPED(status), f"status {status:#x}")
            if libc.ptrace(PTRACE_SETOPTIONS, pid, None,
                           PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0:
                self.fail(os.strerror(ctypes.get_errno()))
            sent, deliver = False, 0
            deadline = time.monotonic() + TIMEOUT
            while True:
                self.assertLess(time.monotonic(), deadline, "the traced run did not end")
                libc.ptrace(PTRACE_SYSCALL, pid, None, deliver)
                _, status = os.waitpid(pid, 0)
                if not os.WIFSTOPPED(status):
                    ended = True
                    return sent, status
                stop = os.WSTOPSIG(status)
                deliver = 0 if stop == signal.SIGTRAP | 0x80 else stop
                if stop == signal.SIGTRAP | 0x80 and not sent and any(
                        TEMPORARY_NAME.fullmatch(name) for name in display_entries(root)):
                    os.kill(pid, signal_number)
                    sent = True
        finally:
            if not ended:
                os.kill(pid, signal.SIGKILL)
                os.waitpid(pid, 0)


def main():
    for variable in ("VORLUX", "LUX_511"):
        if not os.environ.get(variable):
            sys.exit(f"{variable} must name a built program")
    suite = unittest.defaultTestLoader.loadTestsFromModule(sys.modules[__name__])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
