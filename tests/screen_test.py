#!/usr/bin/env python3
"""End-to-end tests of the screen a run leaves: runs that stop at a checkpoint,
runs that write the display file, how its path and the config's are
resolved, and a display file that cannot be written.

Environment: as tests/support/end_to_end.py says.
"""

import os
import struct
import subprocess

# setUpModule, imported here, is this module's fixture: unittest runs it first.
from support.end_to_end import (
    CONFIG_MISSING, CONFIG_TOO_SHORT, CONSOLE_EOL, CRLF, DISPLAY_FILE, EDITIONS, FIFO, LUX_511,
    VORLUX, WINDOWS, EndToEndCase, Redirected, config, dos_path, expected_console, formed,
    host_data_missing, host_record, lay_out, main, read, setUpModule, standard_host)


# ---------------------------------------------------------------------------
# Runs that stop at a checkpoint.

class CheckpointTest(EndToEndCase):

    def test_configuration_missing(self):
        cases = (
            ("absent", {}, False),
            ("a directory", {"VORLUX.CFG": None}, False),
            ("a FIFO", {"VORLUX.CFG": FIFO}, True),
            ("a device", {"VORLUX.CFG": "/dev/null"}, True),
        )
        for edition in EDITIONS:
            for name, entries, posix in cases:
                with self.subTest(edition=edition.name, config=name):
                    if posix:
                        self.posix_only()
                    root = self.scratch()
                    standard_host(root, host_record(edition, 41))
                    os.remove(os.path.join(root, "VORLUX.CFG"))
                    lay_out(root, entries)
                    self.assertEqual(self.launch(edition, root),
                                     expected_console(edition, message=CONFIG_MISSING))

    def test_configuration_too_short(self):
        # (name, config given line 1)
        cases = (
            ("two CR LF lines", lambda h: config(h, b"number")),
            ("one line without line end", lambda h: h),
            ("empty file", lambda h: b""),
            ("LF line ends", lambda h: h + b"\nnumber\nA\n"),
            ("Ctrl-Z after line 2", lambda h: config(h, b"number") + b"\x1aA" + CRLF),
        )
        for edition in EDITIONS:
            for name, content in cases:
                with self.subTest(edition=edition.name, config=name):
                    root = self.scratch()
                    standard_host(root, host_record(edition, 41))
                    lay_out(root, {"VORLUX.CFG": content(dos_path(root, "ZELDOR"))})
                    self.assertEqual(self.launch(edition, root),
                                     expected_console(edition, message=CONFIG_TOO_SHORT))

    def test_host_data_missing(self):
        # (name, entries under the scratch root, config line 1 given the root, POSIX only)
        cases = (
            ("no such directory", {}, lambda r: dos_path(r, "NOWHERE"), False),
            ("directory without SYSDAT1.DAT", {"ZELDOR/DISPLAY": None},
             lambda r: dos_path(r, "ZELDOR"), False),
            ("SYSDAT1.DAT is a directory", {"ZELDOR/SYSDAT1.DAT": None},
             lambda r: dos_path(r, "ZELDOR"), False),
            ("SYSDAT1.DAT is a FIFO", {"ZELDOR/SYSDAT1.DAT": FIFO},
             lambda r: dos_path(r, "ZELDOR"), True),
            ("SYSDAT1.DAT is a device", {"ZELDOR/SYSDAT1.DAT": "/dev/null"},
             lambda r: dos_path(r, "ZELDOR"), True),
            ("tab after the directory", {"ZELDOR/SYSDAT1.DAT": b""},
             lambda r: dos_path(r, "zeldor") + b"\t ", False),
            ("drive letter on POSIX", {"ZELDOR/SYSDAT1.DAT": b""},
             lambda r: b"C:" + dos_path(r, "ZELDOR"), True),
            ("empty: root of the drive", {}, lambda r: b"   ", False),
            # "ERROR: " leaves 73 columns: the directory fits exactly, or moves.
            ("73-column directory", {}, lambda r: b"n" * 73, False),
            ("74-column directory", {}, lambda r: b"n" * 74, False),
            ("100-column directory", {}, lambda r: b"n" * 100, False),
            ("200-column directory", {}, lambda r: b"n" * 200, False),
        )
        for edition in EDITIONS:
            for name, entries, line1, posix in cases:
                with self.subTest(edition=edition.name, host=name):
                    if posix:
                        self.posix_only()
                    root = self.scratch()
                    if not formed(line1(root)) and any(
                            entry.lower() == "sysdat1.dat" for entry in os.listdir("/")):
                        self.skipTest("this machine has a SYSDAT1.DAT in its root")
                    lay_out(root, entries)
                    lay_out(root, {"VORLUX.CFG": config(line1(root), b"number", b"A")})
                    host = formed(line1(root))
                    stdout = self.launch(edition, root)
                    self.assertEqual(stdout, expected_console(
                        edition, message=host_data_missing(host)))

    def test_long_host_directory_moves_to_its_own_line(self):
        # Cross-check of the fitting rule on one case, written out by hand.
        root = self.scratch()
        host = b"N" * 74
        lay_out(root, {"VORLUX.CFG": config(host, b"number", b"")})
        stdout = self.launch(VORLUX, root)
        self.assertIn(CONSOLE_EOL * 2 + b"ERROR: " + CONSOLE_EOL + host + CONSOLE_EOL
                      + b"\\SYSDAT1.DAT does not exist. Check line 1 in your" + CONSOLE_EOL
                      + b"       VORLUX.CFG file." + CONSOLE_EOL * 2 + b"Exiting..."
                      + CONSOLE_EOL, stdout)
        self.assertTrue(stdout.endswith(b"Exiting..." + CONSOLE_EOL))


# ---------------------------------------------------------------------------
# Runs that write the display file.

class DisplayFileTest(EndToEndCase):

    def test_caller_numbers(self):
        # (name, SYSDAT1.DAT for the edition, caller number, alias greeting)
        cases = (
            ("0", lambda e: host_record(e, 0), b"1", True),
            ("8", lambda e: host_record(e, 8), b"9", True),
            ("9", lambda e: host_record(e, 9), b"10", False),
            ("41", lambda e: host_record(e, 41), b"42", True),
            ("-1", lambda e: host_record(e, -1), b"0", False),
            ("-5", lambda e: host_record(e, -5), b"-4", True),
            ("1234566", lambda e: host_record(e, 1234566), b"1234567", False),
            ("12345677", lambda e: host_record(e, 12345677), b"12345678", True),
            ("2147483647 wraps", lambda e: host_record(e, 2**31 - 1), b"-2147483648", False),
            ("-2147483648", lambda e: host_record(e, -2**31), b"-2147483647", True),
            ("empty file", lambda e: b"", b"1", False),
            ("file ends before the counter", lambda e: b"\xff" * (e.calls_offset - 1), b"1", True),
            ("exactly one record", lambda e: host_record(e, 41)[:e.record_length], b"42", False),
        )
        for edition in EDITIONS:
            for name, record, caller, alias in cases:
                with self.subTest(edition=edition.name, total_calls=name):
                    self.check_run(edition, record(edition), caller, alias)

    def test_counter_cut_by_end_of_file(self):
        # 1459 bytes: two low bytes of the counter in the file, the rest zero.
        self.check_run(VORLUX, b"\x00" * 1457 + b"\xff\xff", b"65536", False)

    def check_run(self, edition, record, caller, alias):
        root = self.scratch()
        host = standard_host(root, record, greeting=b"a" if alias else b"b")
        stdout = self.launch(edition, root, may_write=[DISPLAY_FILE])
        self.assertEqual(stdout, expected_console(edition, progress=(host, b"NUMBER", caller)))
        self.assert_display(root, DISPLAY_FILE, edition, caller, alias)

    def test_file_sizes_for_caller_10(self):
        for edition, size in ((VORLUX, 1260), (LUX_511, 1259)):
            with self.subTest(edition=edition.name):
                root = self.scratch()
                standard_host(root, host_record(edition, 9))
                self.launch(edition, root, may_write=[DISPLAY_FILE])
                self.assertEqual(len(read(root, DISPLAY_FILE)), size)

    def test_editions_differ_only_in_credit_line(self):
        record = bytearray(4096)
        for edition in EDITIONS:
            struct.pack_into("<i", record, edition.calls_offset, 2023)
        files = {}
        for edition in EDITIONS:
            root = self.scratch()
            standard_host(root, bytes(record), greeting=b"A")
            self.launch(edition, root, may_write=[DISPLAY_FILE])
            files[edition.name] = read(root, DISPLAY_FILE).split(CRLF)
        vorlux, lux = files["vorlux"], files["lux-511"]
        self.assertEqual(len(vorlux), len(lux))
        differing = [number + 1 for number, (a, b) in enumerate(zip(vorlux, lux)) if a != b]
        self.assertEqual(differing, [14])

    def test_existing_display_file_is_replaced(self):
        for name, old in (("longer", b"X" * 5000 + CRLF), ("shorter", b"old" + CRLF),
                          ("same length", b"Y" * 1260)):
            with self.subTest(old=name):
                root = self.scratch()
                standard_host(root, host_record(VORLUX, 9), extra={DISPLAY_FILE: old})
                self.launch(VORLUX, root, may_write=[DISPLAY_FILE])
                self.assert_display(root, DISPLAY_FILE, VORLUX, b"10")

    def test_configuration_lines(self):
        # (name, config given line 1, screen name formed, alias greeting)
        cases = (
            ("lower case and blanks", lambda h: config(h.lower() + b"  ", b"  number", b" a "),
             b"NUMBER", True),
            ("greeting ALIAS", lambda h: config(h, b"NUMBER", b"ALIAS"), b"NUMBER", False),
            ("greeting B", lambda h: config(h, b"NUMBER", b"B"), b"NUMBER", False),
            ("greeting AA", lambda h: config(h, b"NUMBER", b"AA"), b"NUMBER", False),
            ("greeting tab A", lambda h: config(h, b"NUMBER", b"\ta"), b"NUMBER", False),
            ("empty third line", lambda h: config(h, b"NUMBER", b""), b"NUMBER", False),
            ("no final line end", lambda h: config(h, b"NUMBER") + b"A", b"NUMBER", True),
            ("Ctrl-Z cuts line 3", lambda h: config(h, b"NUMBER") + b"A\x1aB" + CRLF,
             b"NUMBER", True),
            ("further lines ignored", lambda h: config(h, b"NUMBER", b"A", b"B", b"\x1a", b""),
             b"NUMBER", True),
            ("CR alone ends a line", lambda h: h + b"\rNUMBER\ra", b"NUMBER", True),
            ("NUL bytes dropped", lambda h: config(h, b"NUM\x00BER") + b"\x00\x00",
             b"NUMBER", False),
            ("300 leading blanks", lambda h: config(b" " * 300 + h, b"NUMBER", b"A"),
             b"NUMBER", True),
            ("short screen name", lambda h: config(h, b"s", b"A"), b"S", True),
        )
        for edition in EDITIONS:
            for name, content, screen, alias in cases:
                with self.subTest(edition=edition.name, config=name):
                    root = self.scratch()
                    host = standard_host(root, host_record(edition, 9))
                    line1 = dos_path(root, "ZELDOR")
                    lay_out(root, {"VORLUX.CFG": content(line1)})
                    written = os.path.join("ZELDOR", "DISPLAY", os.fsdecode(screen) + ".BBS")
                    stdout = self.launch(edition, root, may_write=[written])
                    self.assertEqual(stdout,
                                     expected_console(edition, progress=(host, screen, b"10")))
                    self.assert_display(root, written, edition, b"10", alias)

    def test_progress_line_fitting(self):
        # Relative host directories keep the columns independent of the scratch path.
        # (name, host directory, screen name, total calls, the progress lines written out)
        def progress(host, screen, caller):
            return (b"Creating " + host + b"\\DISPLAY\\" + screen + b".BBS For Caller # "
                    + caller)
        cases = (
            ("61 columns", b"ZELDOR", b"NUMBERS", 1233,
             progress(b"ZELDOR", b"NUMBERS", b"1234") + b" - DONE "),
            ("71-column directory fills the line", b"H" * 71, b"N", 41,
             progress(b"H" * 71, b"N", b"42") + b" - DONE "),
            ("72-column directory moves, and so does the next item", b"H" * 72, b"N", 41,
             b"Creating " + CONSOLE_EOL + b"H" * 72 + CONSOLE_EOL
             + b"\\DISPLAY\\N.BBS For Caller # 42 - DONE "),
            ("ends at 77: the dash fits", b"ZELDOR", b"S" * 31, 1233,
             progress(b"ZELDOR", b"S" * 31, b"1234") + b" - DONE "),
            ("ends at 78: the dash moves", b"ZELDOR", b"S" * 32, 1233,
             progress(b"ZELDOR", b"S" * 32, b"1234") + CONSOLE_EOL + b" - DONE "),
        )
        for edition in EDITIONS:
            for name, host, screen, total, lines in cases:
                with self.subTest(edition=edition.name, progress=name):
                    root = self.scratch()
                    directory = os.fsdecode(host)
                    lay_out(root, {directory + "/SYSDAT1.DAT": host_record(edition, total),
                                   directory + "/DISPLAY": None,
                                   "VORLUX.CFG": config(host, screen, b"")})
                    written = os.path.join(directory, "DISPLAY", os.fsdecode(screen) + ".BBS")
                    caller = b"%d" % (total + 1)
                    stdout = self.launch(edition, root, may_write=[written])
                    self.assertIn(CONSOLE_EOL + lines + CONSOLE_EOL * 3 + b"Exiting...", stdout)
                    self.assertEqual(stdout,
                                     expected_console(edition, progress=(host, screen, caller)))
                    self.assert_display(root, written, edition, caller)


class PathResolutionTest(EndToEndCase):
    """DOS paths from the config found on the disk as laid out."""

    def test_resolution(self):
        record = host_record(VORLUX, 41)
        # (name, entries, config line 1 given the root, screen name, file written, POSIX only)
        cases = (
            ("lower-case names on disk",
             {"zeldor/sysdat1.dat": record, "zeldor/display": None},
             lambda r: dos_path(r, "ZELDOR"), b"NUMBER", "zeldor/display/NUMBER.BBS", True),
            ("existing lower-case display file",
             {"ZELDOR/SYSDAT1.DAT": record, "ZELDOR/DISPLAY/number.bbs": b"old" * 1000},
             lambda r: dos_path(r, "ZELDOR"), b"NUMBER", "ZELDOR/DISPLAY/number.bbs", True),
            ("exact spelling wins",
             {"ZELDOR/SYSDAT1.DAT": record, "ZELDOR/display": None, "ZELDOR/DISPLAY": None},
             lambda r: dos_path(r, "ZELDOR"), b"NUMBER", "ZELDOR/DISPLAY/NUMBER.BBS", True),
            ("first spelling in byte order",
             {"ZELDOR/SYSDAT1.DAT": record, "ZELDOR/display": None, "ZELDOR/Display": None,
              "ZELDOR/Display/number.bbs": b"", "ZELDOR/Display/Number.bbs": b""},
             lambda r: dos_path(r, "ZELDOR"), b"NUMBER", "ZELDOR/Display/Number.bbs", True),
            ("CP437 name matches its UTF-8 spelling",
             {"ZELDOR/SYSDAT1.DAT": record, "ZELDOR/DISPLAY/\u00e4rger.bbs": b""},
             lambda r: dos_path(r, "ZELDOR"), b"\x84RGER", "ZELDOR/DISPLAY/\u00e4rger.bbs", True),
            ("CP437 letter case is not folded",
             {"ZELDOR/SYSDAT1.DAT": record, "ZELDOR/DISPLAY/\u00c4rger.bbs": b""},
             lambda r: dos_path(r, "ZELDOR"), b"\x84RGER",
             os.fsdecode(b"ZELDOR/DISPLAY/\x84RGER.BBS"), True),
            ("drive letter is an ordinary name",
             {"c:/zeldor/sysdat1.dat": record, "c:/zeldor/display": None},
             lambda r: b"C:\\ZELDOR", b"NUMBER", "c:/zeldor/display/NUMBER.BBS", True),
            ("relative directory", {"ZELDOR/SYSDAT1.DAT": record, "ZELDOR/DISPLAY": None},
             lambda r: b"ZELDOR", b"NUMBER", "ZELDOR/DISPLAY/NUMBER.BBS", False),
            ("trailing backslash doubles the separator",
             {"ZELDOR/SYSDAT1.DAT": record, "ZELDOR/DISPLAY": None},
             lambda r: dos_path(r, "ZELDOR") + b"\\", b"NUMBER",
             "ZELDOR/DISPLAY/NUMBER.BBS", False),
            ("forward slashes", {"ZELDOR/SYSDAT1.DAT": record, "ZELDOR/DISPLAY": None},
             lambda r: dos_path(r, "ZELDOR").replace(b"\\", b"/"), b"NUMBER",
             "ZELDOR/DISPLAY/NUMBER.BBS", False),
        )
        for name, entries, line1, screen, written, posix in cases:
            with self.subTest(case=name):
                if posix:
                    self.posix_only()
                root = self.scratch()
                lay_out(root, entries)
                # The config's own name is looked up without case too.
                config_name = "vorlux.cfg" if name.startswith("lower-case") else "VORLUX.CFG"
                # Lower case in the config: ASCII letters are raised, CP437 ones left alone.
                lay_out(root, {config_name: config(line1(root), screen.lower(), b"")})
                stdout = self.launch(VORLUX, root, may_write=[written])
                host = formed(line1(root))
                self.assertEqual(stdout, expected_console(VORLUX, progress=(host, screen, b"42")))
                self.assert_display(root, written, VORLUX, b"42")


# ---------------------------------------------------------------------------
# A display file that cannot be written is reported.

class DisplayFaultTest(EndToEndCase):

    def test_display_file_not_written(self):
        # (name, entries besides ZELDOR/SYSDAT1.DAT, screen name, POSIX only)
        cases = (
            ("no DISPLAY directory", {}, b"NUMBER", False),
            ("disk full", {"ZELDOR/DISPLAY/NUMBER.BBS": "/dev/full"}, b"NUMBER", True),
            ("display path is a directory", {"ZELDOR/DISPLAY/NUMBER.BBS": None}, b"NUMBER", False),
            ("display path is a FIFO", {"ZELDOR/DISPLAY/NUMBER.BBS": FIFO}, b"NUMBER", True),
            ("name too long", {"ZELDOR/DISPLAY": None}, b"N" * 300, False),
        )
        for edition in EDITIONS:
            for name, entries, screen, posix in cases:
                with self.subTest(edition=edition.name, fault=name):
                    if posix:
                        self.posix_only()
                    root = self.scratch()
                    lay_out(root, {"ZELDOR/SYSDAT1.DAT": host_record(edition, 41), **entries})
                    line1 = dos_path(root, "ZELDOR")
                    lay_out(root, {"VORLUX.CFG": config(line1, screen, b"")})
                    stdout = self.launch(edition, root)
                    self.assertEqual(stdout, expected_console(
                        edition, progress=(formed(line1), screen, b"42"), failed=True))

    def test_screen_names_dos_cannot_hold_are_not_written(self):
        # The host, a DOS program, could never open these files, so no
        # platform writes them; on DOS "NUM BER" would replace NUMBER.BBS.
        # (line 2 as given, the screen name as formed)
        names = [(b"", b""), (b"   ", b""), (b"num ber", b"NUM BER"), (b"nodes\\", b"NODES\\")]
        names += [(b"num" + byte + b"ber", b"NUM" + byte + b"BER")
                  for byte in (b'"', b"+", b",", b":", b";", b"=", b"[", b"]", b"|", b"<", b">",
                               b"\t", b"\x01", b"\x1f", b"*", b"?")]
        names += [(b"*", b"*")]
        # One edition each, in turn: the editions share this code.
        for index, (line2, screen) in enumerate(names):
            edition = EDITIONS[index % 2]
            with self.subTest(edition=edition.name, screen=screen):
                root = self.scratch()
                lay_out(root, {"ZELDOR/SYSDAT1.DAT": host_record(edition, 41),
                               DISPLAY_FILE: b"old screen", "ZELDOR/DISPLAY/NODES": None})
                line1 = dos_path(root, "ZELDOR")
                lay_out(root, {"VORLUX.CFG": config(line1, line2, b"")})
                stdout = self.launch(edition, root)
                self.assertEqual(stdout, expected_console(
                    edition, progress=(formed(line1), screen, b"42"), failed=True))

    def test_windows_device_names_are_not_written(self):
        # Windows opens these names as devices in any directory, with any
        # extension: the screen would go to a port or vanish, and a port held
        # by XOFF would stop the run. Names that merely look alike are files.
        if not WINDOWS:
            self.skipTest("Windows device names only")
        devices = (b"AUX", b"CON", b"PRN", b"NUL", b"COM1", b"COM9", b"LPT1", b"LPT9",
                   b"NUL.X", b"com3.bbs", b"lpt2..")
        files = (b"COM0", b"LPT10", b"CONX", b"NULL", b"XNUL", b"AUX_")
        cases = [(screen, True) for screen in devices] + [(screen, False) for screen in files]
        # One edition each, in turn: the editions share this code.
        for index, (screen, device) in enumerate(cases):
            edition = EDITIONS[index % 2]
            with self.subTest(edition=edition.name, screen=screen):
                root = self.scratch()
                lay_out(root, {"ZELDOR/SYSDAT1.DAT": host_record(edition, 41),
                               "ZELDOR/DISPLAY": None})
                line1 = dos_path(root, "ZELDOR")
                lay_out(root, {"VORLUX.CFG": config(line1, screen, b"")})
                written = os.path.join("ZELDOR", "DISPLAY", os.fsdecode(formed(screen)) + ".BBS")
                stdout = self.launch(edition, root, may_write=[] if device else [written])
                self.assertEqual(stdout, expected_console(
                    edition, progress=(formed(line1), formed(screen), b"42"), failed=device))
                if not device:
                    self.assert_display(root, written, edition, b"42")

    def test_windows_refuses_what_is_no_file_on_disk(self):
        # Under Wine a name may lead to a FIFO or a character device: the
        # open finds out, and nothing is written or waited for.
        if not WINDOWS:
            self.skipTest("the Windows file type check")
        for edition, (name, target) in zip(EDITIONS, (("FIFO", FIFO), ("/dev/null", "/dev/null"))):
            with self.subTest(edition=edition.name, display_file=name):
                root = self.scratch()
                lay_out(root, {"ZELDOR/SYSDAT1.DAT": host_record(edition, 41),
                               DISPLAY_FILE: target})
                line1 = dos_path(root, "ZELDOR")
                lay_out(root, {"VORLUX.CFG": config(line1, b"NUMBER", b"")})
                stdout = self.launch(edition, root)
                self.assertEqual(stdout, expected_console(
                    edition, progress=(formed(line1), b"NUMBER", b"42"), failed=True))

    def test_concurrent_runs(self):
        # Same host directory, same counter: every run must end up with the same file.
        if WINDOWS:
            # Wine now and then fails to start one of them (status 1, no output).
            self.skipTest("32 processes at once are not reliable under Wine")
        for edition in EDITIONS:
            with self.subTest(edition=edition.name):
                root = self.scratch()
                record = host_record(edition, 41)
                host = standard_host(root, record)
                runs = [Redirected(edition, root) for _ in range(32)]
                outcomes = []
                for run in runs:  # wait for all of them before judging any
                    try:
                        outcomes.append(run.wait())
                    except subprocess.TimeoutExpired:
                        outcomes.append("did not end")
                expected = expected_console(edition, progress=(host, b"NUMBER", b"42"))
                self.assertEqual(outcomes, [(0, expected, b"")] * 32)
                self.assert_display(root, DISPLAY_FILE, edition, b"42")
                self.assertEqual(read(root, "ZELDOR/SYSDAT1.DAT"), record)


if __name__ == "__main__":
    main()
