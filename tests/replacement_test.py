#!/usr/bin/env python3
"""End-to-end tests of the display file's replacement: replaced whole,
whatever runs and reads it meanwhile, and the replacement policy on a sysop's
machine (nodes as their own users in one group).

Environment: as tests/support/end_to_end.py says.
"""

import os
import pty
import random
import resource
import shlex
import shutil
import signal
import stat
import subprocess
import threading
import time

from support.small_tmpfs import SmallTmpfs
from support.terminal_output import read_terminal
# setUpModule, imported here, is this module's fixture: unittest runs it first.
from support.end_to_end import (
    DISPLAY_FILE, EDITIONS, LUX_511, NODES, NODE_A, NODE_B, NODE_C, TEMPORARY_NAME, VORLUX, WINDOWS,
    EndToEndCase, NodeHostCase, Redirected, as_node, command, config, display_entries, entry_path,
    expected_console, expected_display, host_record, lay_out, main, owner_group_mode, read,
    run_piped, setUpModule, snapshot, standard_host, two_host_record)


# ---------------------------------------------------------------------------
# The display file is replaced whole, whatever runs and reads it meanwhile.

class ReplacementTest(EndToEndCase):
    """Two hosts (one of each edition) share a display file: their screens
    differ in length, so a mixed or cut file would show."""

    CALLERS = {VORLUX: b"10", LUX_511: b"9999999"}
    SCREENS = tuple(expected_display(edition, caller) for edition, caller in CALLERS.items())

    def shared_host(self):
        root = self.scratch()
        host = standard_host(root, two_host_record(
            {edition: int(caller) - 1 for edition, caller in self.CALLERS.items()}))
        return root, host

    def test_concurrent_writers_of_two_lengths(self):
        if WINDOWS:
            self.skipTest("many processes at once are not reliable under Wine")
        root, host = self.shared_host()
        expected = [(0, expected_console(edition, progress=(host, b"NUMBER", caller)), b"")
                    for edition, caller in self.CALLERS.items()]
        for _ in range(100):
            runs = [Redirected(edition, root) for edition in self.CALLERS]
            self.assertEqual([run.wait() for run in runs], expected)
            self.assertIn(read(root, DISPLAY_FILE), self.SCREENS)
        self.assertEqual(sorted(os.listdir(os.path.join(root, "ZELDOR", "DISPLAY"))),
                         ["NUMBER.BBS"])

    def test_windows_sweep_leaves_another_users_temporary(self):
        # A killed run's old temporary goes; another user's stays, though
        # its mode lets anyone delete it. Wine reads a file's owner from
        # its Unix owner.
        if not WINDOWS:
            self.skipTest("the Windows sweep")
        if os.geteuid() != 0:
            self.skipTest("giving a file to another user needs root")
        root = self.scratch()
        host = standard_host(root, host_record(VORLUX, 41))
        display = os.path.join(root, "ZELDOR", "DISPLAY")
        hour_ago = time.time() - 3600
        for name, owner in (("VLX0A1B2.TMP", 0), ("VLX0A1B3.TMP", 65534)):
            path = os.path.join(display, name)
            lay_out(root, {os.path.join("ZELDOR", "DISPLAY", name): b"left by a killed run"})
            os.chown(path, owner, owner)
            os.chmod(path, 0o666)
            os.utime(path, (hour_ago, hour_ago))
        stdout = self.launch(VORLUX, root,
                             may_write=[DISPLAY_FILE, "ZELDOR/DISPLAY/VLX0A1B2.TMP"])
        self.assertEqual(stdout, expected_console(VORLUX, progress=(host, b"NUMBER", b"42")))
        self.assertEqual(sorted(os.listdir(display)), ["NUMBER.BBS", "VLX0A1B3.TMP"])

    def test_a_reader_sees_a_whole_screen_at_any_moment(self):
        if WINDOWS:
            self.skipTest("POSIX renames only")
        root, _ = self.shared_host()
        lay_out(root, {DISPLAY_FILE: self.SCREENS[0]})
        seen = set()
        stop = threading.Event()

        def poll():
            while not stop.is_set():
                seen.add(read(root, DISPLAY_FILE))

        reader = threading.Thread(target=poll)
        reader.start()
        try:
            for edition in list(self.CALLERS) * 25:
                self.assertEqual(run_piped(edition, root)[0], 0)
        finally:
            stop.set()
            reader.join()
        self.assertLessEqual(seen, set(self.SCREENS))
        self.assertEqual(len(seen), 2, "the reader saw both screens")

    def test_protected_display_files_are_kept(self):
        # (name, entries under ZELDOR/DISPLAY besides the host data, POSIX only)
        cases = (
            ("read-only file", {"ZELDOR/DISPLAY/NUMBER.BBS": b"old screen"}, False),
            ("symbolic link to the host data", {"ZELDOR/DISPLAY/NUMBER.BBS": "../SYSDAT1.DAT"},
             True),
        )
        for edition in EDITIONS:
            for name, entries, posix in cases:
                with self.subTest(edition=edition.name, case=name):
                    if posix:
                        self.posix_only()
                    root = self.scratch()
                    host = standard_host(root, host_record(edition, 41), extra=entries)
                    display = os.path.join(root, DISPLAY_FILE)
                    if name == "read-only file":
                        os.chmod(entry_path(root, DISPLAY_FILE), 0o444)
                    stdout = self.launch(edition, root)
                    self.assertEqual(stdout, expected_console(
                        edition, progress=(host, b"NUMBER", b"42"), failed=True))
                    if not posix:
                        os.chmod(entry_path(root, DISPLAY_FILE), 0o644)
                    self.assertTrue(os.path.lexists(display))

    def test_an_existing_file_keeps_its_name_and_mode(self):
        self.posix_only()
        root = self.scratch()
        host = standard_host(root, host_record(VORLUX, 41),
                             extra={"ZELDOR/DISPLAY/number.bbs": b"old" * 1000})
        written = os.path.join(root, "ZELDOR", "DISPLAY", "number.bbs")
        os.chmod(written, 0o640)
        stdout = self.launch(VORLUX, root, may_write=["ZELDOR/DISPLAY/number.bbs"])
        self.assertEqual(stdout, expected_console(VORLUX, progress=(host, b"NUMBER", b"42")))
        self.assertEqual(stat.S_IMODE(os.stat(written).st_mode), 0o640)
        self.assert_display(root, "ZELDOR/DISPLAY/number.bbs", VORLUX, b"42")



# ---------------------------------------------------------------------------
# The replacement policy on a sysop's machine: nodes as their own users in
# one group, ACLs, full disks, signals, hostile links and terminals.

class ReplacementPolicyTest(NodeHostCase):
    def test_permissions_as_a_node(self):
        # (name, DISPLAY mode, display file owner and mode, file-size limit,
        #  written, how: "renamed" to a new file or "in place")
        cases = (
            ("another node's file in a setgid DISPLAY", 0o2775, NODE_C, 0o664, None, True,
             "renamed"),
            # A new file gets the node's own group, and the run hands it to
            # the screen's.
            ("another node's file, the nodes' group not the node's first", 0o775, NODE_C, 0o664,
             None, True, "renamed"),
            ("the node's own setgid file", 0o2775, NODE_A, 0o2664, None, True, "renamed"),
            # The owner's write bit alone lets it write: the group's is not asked.
            ("the node's own 0644 file", 0o2775, NODE_A, 0o644, None, True, "renamed"),
            ("a read-only DISPLAY", 0o555, NODE_C, 0o664, None, True, "in place"),
            ("a read-only DISPLAY and a file-size limit", 0o555, NODE_C, 0o664, 1024, False,
             None),
            ("the node's read-only file", 0o2775, NODE_A, 0o444, None, False, None),
            ("a file the node may not write", 0o2775, NODE_C, 0o644, None, False, None),
        )
        self.needs_root()
        for edition in EDITIONS:
            for name, display_mode, owner, mode, limit, written, how in cases:
                with self.subTest(edition=edition.name, case=name):
                    root = self.scratch()
                    old = expected_display(edition, b"7")
                    host = self.node_host(root, edition, display_mode, old, owner, mode)
                    path = os.path.join(root, DISPLAY_FILE)
                    before = os.stat(path)
                    preexec = None
                    if limit:
                        preexec = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
                    node = as_node(NODE_A)
                    if "first" in name:
                        node = ["setpriv", f"--reuid={NODE_A}", f"--regid={NODE_A}",
                                f"--groups={NODE_A},{NODES}"]
                    stdout = self.launch(edition, root, may_write=[DISPLAY_FILE], prefix=node,
                                         preexec_fn=preexec)
                    self.assertEqual(stdout, expected_console(
                        edition, progress=(host, b"NUMBER", b"42"), failed=not written))
                    self.assertEqual(read(root, DISPLAY_FILE),
                                     expected_display(edition, b"42") if written else old)
                    self.assertEqual(display_entries(root), ["NUMBER.BBS"])
                    after = os.stat(path)
                    if how == "renamed":
                        self.assertNotEqual(after.st_ino, before.st_ino)
                        # The owner becomes the node; the group and every bit stay.
                        self.assertEqual(owner_group_mode(path), (NODE_A, NODES, mode))
                    else:
                        self.assertEqual(after.st_ino, before.st_ino)
                        self.assertEqual(owner_group_mode(path), (owner, NODES, mode))

    def test_metadata_root_hands_over(self):
        # (name, owner, group, mode, ACL entry or None)
        cases = (
            ("only the group differs", 0, NODES, 0o640, None),
            ("set-group-ID", NODE_C, NODES, 0o2664, None),
            ("set-user-ID and sticky", NODE_C, 0, 0o5644, None),
            ("readable through an ACL", 0, 0, 0o640, f"user:{NODE_A}:r"),
        )
        self.needs_root()
        have_acl = shutil.which("setfacl") and shutil.which("getfacl")

        def acl_of(path):
            if not have_acl:
                return None
            return subprocess.run(["getfacl", "-cp", path], stdout=subprocess.PIPE,
                                  check=True).stdout

        for name, owner, group, mode, acl in cases:
            with self.subTest(case=name):
                if acl and not have_acl:
                    self.skipTest("setfacl and getfacl (the acl package) are not installed")
                root = self.scratch()
                host = self.node_host(root, VORLUX, 0o755, expected_display(VORLUX, b"7"))
                path = os.path.join(root, DISPLAY_FILE)
                os.chown(path, owner, group)
                os.chmod(path, mode)
                os.setxattr(path, "user.host", b"screen 1")
                os.setxattr(path, "security.host", b"label 1")
                if acl:
                    subprocess.run(["setfacl", "-m", acl, path], check=True)
                acl_before = acl_of(path)
                stdout = self.launch(VORLUX, root, may_write=[DISPLAY_FILE])
                self.assertEqual(stdout, expected_console(VORLUX, progress=(host, b"NUMBER", b"42")))
                self.assertEqual(owner_group_mode(path), (owner, group, mode))
                self.assertEqual(os.getxattr(path, "user.host"), b"screen 1")
                self.assertEqual(os.getxattr(path, "security.host"), b"label 1")
                self.assertEqual(acl_of(path), acl_before)
                # The host's user, in the nodes' group, still reads the new screen.
                reader = subprocess.run([*as_node(NODE_A), "cat", path], stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, check=False)
                readable = acl or (group == NODES and mode & 0o040) or mode & 0o004
                self.assertEqual(reader.stdout, expected_display(VORLUX, b"42") if readable
                                 else b"")

    def test_two_nodes_at_once_with_a_reader_and_kills(self):
        self.needs_root()
        root = self.scratch()
        screens = {expected_display(VORLUX, b"42"), expected_display(LUX_511, b"42")}
        self.node_host(root, VORLUX, old=expected_display(VORLUX, b"42"))
        lay_out(root, {"ZELDOR/SYSDAT1.DAT": two_host_record({VORLUX: 41, LUX_511: 41})})
        seen = set()
        stop = threading.Event()

        def poll():
            while not stop.is_set():
                try:
                    seen.add(read(root, DISPLAY_FILE))
                except FileNotFoundError:
                    seen.add(b"(missing)")

        reader = threading.Thread(target=poll)
        reader.start()
        try:
            for _ in range(40):
                runs = [Redirected(VORLUX, root, prefix=as_node(NODE_A)),
                        Redirected(LUX_511, root, prefix=as_node(NODE_B))]
                self.assertEqual([run.wait()[0] for run in runs], [0, 0])
            for _ in range(100):
                run = Redirected(LUX_511, root, prefix=as_node(NODE_B))
                time.sleep(random.uniform(0, 0.004))
                run.process.kill()
                run.wait()
                self.assertIn(read(root, DISPLAY_FILE), screens)
        finally:
            stop.set()
            reader.join()
        self.assertLessEqual(seen, screens, "a reader saw a mixed, cut or missing screen")

    def test_signal_storms_leave_no_temporary(self):
        screens = {expected_display(VORLUX, b"7"), expected_display(VORLUX, b"42")}
        for signal_number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGKILL):
            with self.subTest(signal=signal_number.name):
                root = self.scratch()
                standard_host(root, host_record(VORLUX, 41),
                              extra={DISPLAY_FILE: expected_display(VORLUX, b"7")})
                for _ in range(150):
                    run = Redirected(VORLUX, root)
                    time.sleep(random.uniform(0, 0.003))
                    run.process.send_signal(signal_number)
                    run.wait()
                    self.assertIn(read(root, DISPLAY_FILE), screens)
                left = [name for name in display_entries(root) if name != "NUMBER.BBS"]
                if signal_number != signal.SIGKILL:
                    self.assertEqual(left, [], "a held signal left a temporary")
                    continue
                # SIGKILL cannot be held: what it left is a temporary by name,
                # and a later run removes it once it is old.
                self.assertTrue(all(TEMPORARY_NAME.fullmatch(name) for name in left), left)
                lay_out(root, {"ZELDOR/DISPLAY/VLX0BEEF.TMP": b"a killed run's"})
                hour_ago = time.time() - 3600
                for name in left + ["VLX0BEEF.TMP"]:
                    os.utime(os.path.join(root, "ZELDOR", "DISPLAY", name), (hour_ago, hour_ago))
                self.assertEqual(run_piped(VORLUX, root)[0], 0)
                self.assertEqual(display_entries(root), ["NUMBER.BBS"])

    def test_full_disk_and_exhausted_inodes(self):
        # (name, tmpfs options, what is used up, DISPLAY read-only to a node
        #  so that the screen is written in place, written)
        cases = (
            ("full disk", "size=64k", "blocks", False, False),
            ("no inodes left", "size=1m,nr_inodes=16", "inodes", False, True),
            # The old screen's blocks take the new one: nothing to allocate.
            ("full disk, in place", "size=64k", "blocks", True, True),
        )
        self.needs_root()
        for name, options, used_up, in_place, written in cases:
            with self.subTest(case=name):
                disk = SmallTmpfs(self, options)
                root = disk.path
                old = expected_display(VORLUX, b"7")
                host = self.node_host(root, VORLUX, 0o555 if in_place else 0o2775, old)
                disk.fill_blocks() if used_up == "blocks" else disk.fill_inodes()
                before = snapshot(root)
                status, stdout, _ = run_piped(VORLUX, root, prefix=as_node(NODE_A))
                self.assertEqual(status, 0)
                self.assertEqual(stdout, expected_console(
                    VORLUX, progress=(host, b"NUMBER", b"42"), failed=not written))
                self.assertEqual(read(root, DISPLAY_FILE),
                                 expected_display(VORLUX, b"42") if written else old)
                self.assertEqual(snapshot(root).keys(), before.keys(), "a temporary is left")

    def test_a_long_screen_name_is_renamed_over(self):
        root = self.scratch()
        name = b"N" * 240  # no room for a temporary named after it
        host = standard_host(root, host_record(VORLUX, 41))
        lay_out(root, {"VORLUX.CFG": config(host, name, b"")})
        relative = os.path.join("ZELDOR", "DISPLAY", name.decode() + ".BBS")
        lay_out(root, {relative: expected_display(VORLUX, b"7")})
        before = os.stat(os.path.join(root, relative)).st_ino
        stdout = self.launch(VORLUX, root, may_write=[relative])
        self.assertEqual(stdout, expected_console(VORLUX, progress=(host, name, b"42")))
        self.assert_display(root, relative, VORLUX, b"42")
        self.assertNotEqual(os.stat(os.path.join(root, relative)).st_ino, before)

    def test_a_strangers_link_in_a_writable_display(self):
        self.needs_root()
        root = self.scratch()
        host = standard_host(root, host_record(VORLUX, 41),
                             extra={"etc/some.conf": b"root's own file\n",
                                    DISPLAY_FILE: "../../etc/some.conf"})
        os.chmod(os.path.join(root, "ZELDOR", "DISPLAY"), 0o777)
        os.lchown(os.path.join(root, DISPLAY_FILE), NODE_A, NODE_A)
        stdout = self.launch(VORLUX, root)
        self.assertEqual(stdout, expected_console(
            VORLUX, progress=(host, b"NUMBER", b"42"), failed=True))
        self.assertEqual(read(root, "etc/some.conf"), b"root's own file\n")

    def test_a_background_run_with_tostop(self):
        root = self.scratch()
        standard_host(root, host_record(VORLUX, 41))
        program = shlex.join(command(VORLUX))
        pid, master = pty.fork()
        if pid == 0:  # the child: a job-control shell on the new terminal
            os.chdir(root)
            os.execvp("bash", ["bash", "-m", "-c",
                               f"stty tostop -opost; {program} & wait $!; echo \"exit $?\""])
        try:
            output, _ = read_terminal(master, 10)
        finally:
            try:
                os.killpg(pid, signal.SIGKILL)
            except OSError:
                pass
            os.waitpid(pid, 0)
            os.close(master)
        self.assertTrue(output.endswith(b"exit 0\r\n") or output.endswith(b"exit 0\n"), output)
        self.assertIn(b"DONE", output)
        self.assert_display(root, DISPLAY_FILE, VORLUX, b"42")


if __name__ == "__main__":
    main()
