#!/usr/bin/env python3
"""End-to-end tests of what a run shows: colours on a terminal, and the
command line's --help and --version.

Environment: as tests/support/end_to_end.py says.
"""

import os

# setUpModule, imported here, is this module's fixture: unittest runs it first.
from support.end_to_end import (
    CONFIG_MISSING, CONSOLE_EOL, DISPLAY_FILE, EDITIONS, LUX_511, VORLUX, WINDOWS, EndToEndCase,
    config, expected_console, host_data_missing, host_record, lay_out, main, setUpModule,
    standard_host)


# ---------------------------------------------------------------------------
# Colours on a terminal.

class TerminalTest(EndToEndCase):

    def test_colours(self):
        # (name, lay-out given root and edition, entries it may write,
        #  expected console given the edition and the host directory shown)
        def setup_success(root, edition):
            return standard_host(root, host_record(edition, 1233))
        def setup_no_display(root, edition):
            return standard_host(root, host_record(edition, 1233), display=False)
        def setup_no_config(root, edition):
            standard_host(root, host_record(edition, 1233))
            os.remove(os.path.join(root, "VORLUX.CFG"))
        def setup_no_host_data(root, edition):
            host = standard_host(root, host_record(edition, 1233))
            os.remove(os.path.join(root, "ZELDOR", "SYSDAT1.DAT"))
            return host
        cases = (
            ("success", setup_success, [DISPLAY_FILE],
             lambda e, h: expected_console(e, progress=(h, b"NUMBER", b"1234"), coloured=True)),
            ("display file not written", setup_no_display, [],
             lambda e, h: expected_console(e, progress=(h, b"NUMBER", b"1234"), failed=True,
                                           coloured=True)),
            ("configuration missing", setup_no_config, [],
             lambda e, h: expected_console(e, message=CONFIG_MISSING, coloured=True)),
            ("host data missing", setup_no_host_data, [],
             lambda e, h: expected_console(e, message=host_data_missing(h), coloured=True)),
        )
        if WINDOWS:
            self.skipTest("pseudo-terminals are POSIX only")
        for edition in EDITIONS:
            for name, setup, may_write, expected in cases:
                with self.subTest(edition=edition.name, run=name):
                    root = self.scratch()
                    host = setup(root, edition)
                    stdout = self.launch(edition, root, may_write=may_write, terminal=True)
                    self.assertEqual(stdout, expected(edition, host))
                    self.assertTrue(stdout.endswith(b"Exiting...\n\x1b[0m"))
                    if name == "success":
                        self.assert_display(root, DISPLAY_FILE, edition, b"1234")

    def test_palette_codes(self):
        # Stretches of one run written out by hand, independent of the console model.
        if WINDOWS:
            self.skipTest("pseudo-terminals are POSIX only")
        root = self.scratch()
        # A relative host directory keeps the progress line on one line.
        lay_out(root, {"ZELDOR/SYSDAT1.DAT": host_record(LUX_511, 0), "ZELDOR/DISPLAY": None,
                       "VORLUX.CFG": config(b"ZELDOR", b"NUMBER", b"")})
        stdout = self.launch(LUX_511, root, may_write=[DISPLAY_FILE], terminal=True)
        self.assertTrue(stdout.startswith(b"\n\x1b[97;40mV\x1b[37;40mor\x1b[97;40m-LUX (C"))
        self.assertIn(b"\x1b[97;40mB\x1b[37;40my \x1b[97;40mDo\x1b[96;40mri\x1b[94;40mmu"
                      b"\x1b[34;40mnd \x1b[97;40mA\x1b[37;40mnd \x1b[97;40mVe\x1b[95;40mstri"
                      b"\x1b[35;40man ", stdout)
        self.assertIn(b"\n\n\x1b[92;40mC\x1b[32;40mreating \x1b[92;40mZELDOR\\DISPLAY\\NUMBER.BBS F"
                      b"\x1b[32;40mor \x1b[92;40mC\x1b[32;40maller \x1b[92;40m# 1", stdout)
        self.assertIn(b"# 1\x1b[32;40m - \x1b[92;40mDONE \n\n\n\x1b[94;40mExiting...\n\x1b[0m",
                      stdout)
        self.assertEqual(stdout.count(b"\x1b[0m"), 1)

    def test_help_and_version_on_a_terminal_set_no_colour(self):
        # Nothing coloured, so nothing to reset for the prompt either.
        if WINDOWS:
            self.skipTest("pseudo-terminals are POSIX only")
        for edition in EDITIONS:
            for argument, expected in (("--help", expected_usage),
                                       ("--version", expected_version)):
                with self.subTest(edition=edition.name, argument=argument):
                    stdout = self.launch(edition, self.scratch(), terminal=True,
                                         arguments=[argument])
                    self.assertEqual(stdout, expected(edition))



def expected_usage(edition):
    command = edition.name.upper() if WINDOWS else edition.name
    host = b"ZelDOR/Pro 10.x" if edition is VORLUX else b"ZelDOR 5.x"
    lines = [
        b"Usage: " + command.encode()
        + (b" [-h | --help | --version | /?]" if WINDOWS else b" [-h | --help | --version]"),
        b"Writes the caller number screen of a " + host + b" host. It reads VORLUX.CFG",
        b"in the current directory, three lines of DOS text:",
        b"  1. the host's directory, which holds SYSDAT1.DAT",
        b"  2. the screen's name: the file written is <line 1>\\DISPLAY\\<line 2>.BBS",
        b"  3. A to greet the caller by alias, anything else by first name",
        b"Any other argument is ignored, so a batch file may pass anything.",
        b"",
        b"  -h, --help  show this help and exit",
        b"  --version   show the version and exit",
    ]
    if WINDOWS:
        lines.append(b"  /?          show this help and exit")
    return b"".join(line + CONSOLE_EOL for line in lines)


def expected_version(edition):
    command = edition.name.upper() if WINDOWS else edition.name
    label = (b"Vor-LUX 10.0c For ZelDOR/Pro 10.00" if edition is VORLUX
             else b"Vor-LUX 5.11a For ZelDOR 5.11")
    return command.encode() + b" 1.0.0" + CONSOLE_EOL + label + CONSOLE_EOL


class CommandLineTest(EndToEndCase):
    """A sysop may ask for the usage or the version; a host's batch file may
    pass anything else, and that still makes a whole run."""

    def test_help_and_version_touch_no_file(self):
        requests = [("--help", expected_usage), ("-h", expected_usage),
                    ("--version", expected_version)]
        if WINDOWS:
            requests.append(("/?", expected_usage))
        for edition in EDITIONS:
            for argument, expected in requests:
                with self.subTest(edition=edition.name, argument=argument):
                    root = self.scratch()
                    standard_host(root, host_record(edition, 41),
                                  extra={DISPLAY_FILE: b"old screen"})
                    # Also where no config is: the answer needs none.
                    for cwd in (root, os.path.join(root, "ZELDOR")):
                        stdout = self.launch(edition, cwd, arguments=["NODE1", argument, "--x"])
                        self.assertEqual(stdout, expected(edition))

    def test_every_other_argument_is_ignored(self):
        others = ["-H", "-hh", "-?", "/h", "help", "--HELP", "--help=yes", "--versions", "NODE1", ""]
        if not WINDOWS:
            others.append("/?")  # a file name on POSIX
        for edition in EDITIONS:
            with self.subTest(edition=edition.name):
                root = self.scratch()
                host = standard_host(root, host_record(edition, 41))
                stdout = self.launch(edition, root, may_write=[DISPLAY_FILE], arguments=others)
                self.assertEqual(stdout, expected_console(edition, progress=(host, b"NUMBER", b"42")))
                self.assert_display(root, DISPLAY_FILE, edition, b"42")


if __name__ == "__main__":
    main()
