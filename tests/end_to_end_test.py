#!/usr/bin/env python3
"""End-to-end tests: run the built vorlux and lux-511 in scratch directories.

Every case lays out a small host installation in a temporary directory, runs
one program there and compares the console output and the display file byte
for byte with texts written out below from the documented screen layouts.

Environment:
  VORLUX, LUX_511  paths of the two built programs (set by CTest)
  RUNNER           optional command prefix, e.g. "wine" (split like a shell)
  TARGET_OS        "windows" for the MinGW build: Z:\\ host paths, CR LF
                   console line ends, POSIX-only cases skipped
  SANITIZED        set for sanitizer builds, which cannot run under a small
                   address-space limit
"""

import dataclasses
import os
import pty
import random
import re
import resource
import shlex
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unittest

from support.small_tmpfs import SmallTmpfs
from support.terminal_output import read_terminal

WINDOWS = os.environ.get("TARGET_OS") == "windows"
RUNNER = shlex.split(os.environ.get("RUNNER", ""))
# Hang guard only: an open that blocks must fail the case, not the whole run.
# Wine needs far longer to start a process than a native run takes.
TIMEOUT = 120 if RUNNER else 20
CONSOLE_EOL = b"\r\n" if WINDOWS else b"\n"
CRLF = b"\r\n"


# ---------------------------------------------------------------------------
# Expected texts, written out from the documented layouts.

@dataclasses.dataclass(frozen=True)
class Edition:
    name: str
    env: str
    column: int  # column of this edition in the banner line 1 table
    record_length: int
    calls_offset: int
    credit_line: bytes


EDITIONS = (
    Edition("vorlux", "VORLUX", 1, 4096, 1457,
            b"@X0FT@X07his @X0FS@X07creen @X0FG@X07enerated @X0FB@X07y @X0FV@X07or@X0FLUX "
            b"@X0B10@X09.@X0B0c @X0FF@X07or @X0FZ@X07el@X0FDOR @X0B10@X09.@X0B0"),
    Edition("lux-511", "LUX_511", 2, 256, 121,
            b"@X0FT@X07his @X0FS@X07creen @X0FG@X07enerated @X0FB@X07y @X0FV@X07or@X0FLUX "
            b"@X0B5@X09.@X0B11 @X0FF@X07or @X0FZ@X07el@X0FDOR @X0B5@X09.@X0B11"),
)
VORLUX, LUX_511 = EDITIONS

# (colour, VORLUX text, LUX-511 text); None where an edition has no segment.
BANNER_LINE_1 = (
    (15, b"V", b"V"),
    (7, b"or", b"or"),
    (15, b"-LUX (C", b"-LUX (C"),
    (7, b"aller ", b"aller "),
    (15, b"N", b"N"),
    (7, b"umber ", b"umber "),
    (15, b"S", b"S"),
    (7, b"creen ", b"creen "),
    (15, b"G", b"G"),
    (7, b"enerator", b"enerator"),
    (15, b") ", b") "),
    (11, b"10", b"5"),
    (9, b".", b"."),
    (11, b"0c ", b"11a "),
    (15, b"F", b"F"),
    (7, b"or ", b"or "),
    (15, b"Z", b"Z"),
    (7, b"el", b"el"),
    (15, b"DOR/P", b"DOR "),
    (7, b"ro ", None),
    (11, b"10", b"5"),
    (9, b".", b"."),
    (11, b"00", b"11"),
)

BANNER_LINE_2 = (
    (15, b"B"), (7, b"y "), (15, b"Do"), (11, b"ri"), (9, b"mu"), (1, b"nd "),
    (15, b"A"), (7, b"nd "), (15, b"Ve"), (13, b"stri"), (5, b"an "), (15, b"O"),
    (7, b"f "), (15, b"K"), (7, b"ovrin"), (15, b"L"), (7, b"abs"),
)

ERROR_COLOUR = 12
CONFIG_MISSING = (
    (b"ERROR: VORLUX.CFG is missing. Check your setup and make sure this file is",),
    (b"       in your current directory when VorLUX loads.",),
)
CONFIG_TOO_SHORT = (
    (b"ERROR: VORLUX.CFG does not have enough lines. Check your setup and make",),
    (b"       sure this file is set up correctly.",),
)


def host_data_missing(host_directory):
    return ((b"ERROR: ", host_directory, b"\\SYSDAT1.DAT does not exist. Check line 1 in your"),
            (b"       VORLUX.CFG file.",))


def not_written(display_path):
    return ((b"ERROR: ", display_path, b" could not be written. Check lines 1 and 2"),
            (b"       in your VORLUX.CFG file.",))


# PC palette number -> SGR foreground; the palette's order is not SGR's.
SGR_FOREGROUND = (30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97)


class ConsoleModel:
    """The console as documented: segments, colour changes, 80-column fitting."""

    def __init__(self, coloured):
        self.coloured = coloured
        self.out = bytearray()
        self.colour = None
        self.column = 0

    def set_colour(self, colour):
        if colour == self.colour:
            return
        self.colour = colour
        if self.coloured:
            self.out += b"\x1b[%d;40m" % SGR_FOREGROUND[colour]

    def item(self, text):
        # An item that does not fit on the rest of the line starts the next one.
        if self.column != 0 and len(text) > 80 - self.column:
            self.end_line()
        self.out += text
        self.column = (self.column + len(text)) % 80

    def segments(self, segments, end_line=False):
        for colour, text in segments:
            self.set_colour(colour)
            self.item(text)
        if end_line:
            self.end_line()

    def end_line(self):
        self.out += CONSOLE_EOL
        self.column = 0

    def error(self, lines):
        self.set_colour(ERROR_COLOUR)
        for line in lines:
            for text in line:
                self.item(text)
            self.end_line()


def expected_console(edition, *, message=None, progress=None, failed=False, coloured=False):
    """The whole console output of one run.

    message: the checkpoint message of a run that stops early;
    progress: (host directory, screen name, caller number) of a run that
    reaches the display file; failed: that file could not be written.
    """
    con = ConsoleModel(coloured)
    con.end_line()
    con.segments(((colour, texts[edition.column - 1]) for colour, *texts in BANNER_LINE_1
                  if texts[edition.column - 1] is not None), end_line=True)
    con.segments(BANNER_LINE_2, end_line=True)
    con.end_line()
    if progress is None:
        con.error(message)
    else:
        host, screen, caller = progress
        con.segments(((10, b"C"), (2, b"reating "), (10, host), (10, b"\\DISPLAY\\"),
                      (10, screen), (10, b".BBS F"), (2, b"or "), (10, b"C"),
                      (2, b"aller "), (10, b"# "), (10, caller)))
        if failed:
            con.segments(((2, b" - "), (ERROR_COLOUR, b"FAILED")), end_line=True)
            con.end_line()
            con.error(not_written(host + b"\\DISPLAY\\" + screen + b".BBS"))
        else:
            con.segments(((2, b" - "), (10, b"DONE ")), end_line=True)
            con.end_line()
    con.end_line()
    con.segments(((9, b"Exiting..."),), end_line=True)
    if coloured:
        con.out += b"\x1b[0m"
    return bytes(con.out)


GREETING_ALIAS = (b"@X0B@CLS@H@X03ello, @X0B@ALIAS@, Y@X03ou @X0BA@X03re @X0BC@X03aller "
                  b"@X0BN@X03umber@X0B:")
GREETING_FIRST = (b"@X0B@CLS@H@X03ello, @X0B@FIRST@, Y@X03ou @X0BA@X03re @X0BC@X03aller "
                  b"@X0BN@X03umber@X0B:")
STATISTICS = (
    b"                           @X0FT@X0Bher@X03e @X0Fh@X0Bav@X03e @X0Fb@X0Bee@X03n "
    b"@X09@SYSTEMCALLSTODAY@ @X0Fc@X0Ball@X03s @X0Ft@X0Boda@X03y",
    b"         @X0FT@X0Bher@X03e @X0Fh@X0Bav@X03e @X0Fb@X0Bee@X03n @X09@MESSAGESTODAY@ "
    b"@X0Fm@X0Bessage@X03s @X0Fw@X0Britte@X03n @X0Fo@X03r @X0Fr@X0Becive@X03d @X0Fv@X0Bi@X03a "
    b"@X0Fn@X0Betwor@X03k @X0Ft@X0Boda@X03y",
    b"                @X0FT@X0Bher@X03e @X0Fh@X0Bav@X03e @X0Fb@X0Bee@X03n @X09@DOWNLOADSTODAY@ "
    b"@X0Fd@X0Bownload@X03s @X0Fa@X0Bn@X03d @X09@UPLOADSTODAY@ @X0Fu@X0Bpload@X03s "
    b"@X0Ft@X0Boda@X03y@X07",
)
PAUSE = b"@X09@PAUSE@"

# Rows 1 to 5 of each digit's glyph, nine screen columns each.
FONT = {
    b"0": (
        b"@X07\xDC\xDF\xDB\xDF\xDF\xDB\xDF\xDC ",
        b"@X78\xB0@X10\xB2@X78\xB0@X0F  @X78\xB0@X10\xB2@X78\xB0@X07 ",
        b"@X78\xB1@X10\xB1@X78\xB1@X0F  @X78\xB1@X10\xB1@X78\xB1@X07 ",
        b"@X78\xB2@X10\xB0@X78\xB2@X0F  @X78\xB2@X10\xB0@X78\xB2@X07 ",
        b"@X08\xDF@X18\xDC@X08\xDB\xDC\xDC\xDB@X18\xDC@X08\xDF@X07 ",
    ),
    b"1": (
        b"   @X07\xDF\xDB\xDF\xDB  ",
        b"   @X07 @X78\xB0@X10\xB2@X78\xB0@X07  ",
        b"   @X0F @X78\xB1@X10\xB1@X78\xB1@X07  ",
        b"   @X0F @X78\xB2@X10\xB0@X78\xB2@X07  ",
        b"   @X0F @X08\xDB@X18\xDC@X08\xDB  ",
    ),
    b"2": (
        b"@X07\xDC\xDF\xDB\xDF\xDB\xDF\xDC  ",
        b"@X07\xDF\xDF\xDF @X78\xB0@X10\xB2@X78\xB0@X07\xDD ",
        b"@X07  \xDC@X78\xB1@X10\xB1@X78\xB1@X07\xDF  ",
        b"@X08\xDC@X78\xB2@X10\xB0@X78\xB2@X07\xDF    ",
        b"@X08\xDB@X18\xDB@X08\xDB@X18\xDC\xDC\xDC\xDC\xDB@X07 ",
    ),
    b"3": (
        b"@X07\xDC\xDF\xDF\xDB\xDF\xDC   ",
        b"@X07   @X78\xB0@X10\xB2@X78\xB0@X07   ",
        b"@X0F  @X07\xDF\xDF@X78\xB1@X07\xDF\xDC  ",
        b"@X07    @X78\xB2@X10\xB0@X78\xB2@X07  ",
        b"@X08\xDF\xDC\xDC\xDC\xDB@X18\xDC@X08\xDF  ",
    ),
    b"4": (
        b"@X07\xDB\xDF\xDB \xDB\xDF\xDB  ",
        b"@X78\xB0@X10\xB2@X78\xB0@X0F @X78\xB0@X10\xB2@X78\xB0@X07  ",
        b"@X78\xB1@X07\xDC@X78\xB1@X07\xDC@X78\xB1@X10\xB1@X78\xB1@X07\xDC ",
        b"@X07    @X78\xB2@X10\xB0@X78\xB2@X07  ",
        b"@X0F    @X08\xDB@X18\xDC@X08\xDB  ",
    ),
    b"5": (
        b"@X07\xDB\xDF\xDB\xDF\xDB\xDF\xDB  ",
        b"@X78\xB0@X10\xB2@X78\xB0@X0F @X07\xDF\xDF\xDF  ",
        b"@X78\xB1@X08\xDC@X78\xB1@X10\xB1@X78\xB1@X07\xDF\xDC  ",
        b"@X08\xDC\xDC  @X78\xB2@X10\xB0@X78\xB2@X07  ",
        b"@X08\xDF@X18\xDC@X08\xDB\xDC\xDB@X18\xDC@X08\xDF  ",
    ),
    b"6": (
        b"@X08  @X07\xDC\xDF\xDB\xDF   ",
        b"@X07 @X78\xB0@X10\xB2@X78\xB0@X07     ",
        b"@X78\xB1@X10\xB1@X78\xB1@X07\xDC\xDC\xDC   ",
        b"@X78\xB2@X10\xB0@X78\xB2@X0F @X78\xB2@X10\xB0@X78\xB2@X07  ",
        b"@X08\xDF@X18\xDC@X08\xDB\xDC\xDB@X18\xDC@X08\xDF  ",
    ),
    b"7": (
        b"@X07\xDB\xDF\xDB\xDF\xDB\xDF\xDB  ",
        b"@X07\xDF\xDF\xDF @X78\xB0@X10\xB2@X78\xB0@X07  ",
        b"@X0F  @X07\xDC@X78\xB1@X10\xB1@X78\xB1@X07\xDF  ",
        b"@X07 @X78\xB2@X10\xB0@X78\xB2@X07\xDF    ",
        b"@X07 @X08\xDB@X18\xDC@X08\xDB     ",
    ),
    b"8": (
        b"@X08 @X07\xDC\xDF\xDB\xDF\xDB\xDF\xDC ",
        b"@X07 @X78\xB0@X10\xB2@X78\xB0@X0F @X78\xB0@X10\xB2@X78\xB0@X07 ",
        b"\xDC\xDF@X78\xB1@X07\xDF\xDF\xDF@X78\xB1@X07\xDF\xDC",
        b"@X78\xB2@X10\xB0@X78\xB2@X0F   @X78\xB2@X10\xB0@X78\xB2@X07",
        b"@X08\xDF@X18\xDC@X08\xDB\xDC\xDC\xDC\xDB@X18\xDC@X08\xDF",
    ),
    b"9": (
        b"@X07\xDC\xDF\xDB\xDF\xDB\xDF\xDC  ",
        b"@X78\xB0@X10\xB2@X78\xB0@X0F @X78\xB0@X10\xB2@X78\xB0@X07  ",
        b"@X0F @X07\xDF\xDF\xDF@X78\xB1@X10\xB1@X78\xB1@X07  ",
        b"@X0F   @X78\xB2@X10\xB0@X78\xB2@X07   ",
        b"@X0F @X08\xDC\xDB@X18\xDC@X08\xDF    ",
    ),
}

# Blanks before each digit row by number of characters; none from 8 on.
ROW_INDENT = {1: 35, 2: 29, 3: 24, 4: 18, 5: 13, 6: 7, 7: 2}


def expected_display(edition, caller, alias=False):
    """The sixteen CR LF lines of the display file for one caller number."""
    cells = [FONT.get(caller[i:i + 1]) for i in range(len(caller))]
    rows = [b" " * ROW_INDENT.get(len(caller), 0)
            + b"".join(b"  " + (cell[row] if cell else b"") for cell in cells)
            for row in range(5)]
    lines = [GREETING_ALIAS if alias else GREETING_FIRST, b"", b"", *rows, b"", *STATISTICS,
             b"", edition.credit_line, b"", PAUSE]
    return b"".join(line + CRLF for line in lines)


# ---------------------------------------------------------------------------
# Scratch installations.

FIFO = object()  # lay_out: make a named pipe here


def lay_out(root, entries):
    """Creates entries under root: bytes -> file, None -> directory,
    str -> symbolic link to that target, FIFO -> named pipe."""
    for relative, content in entries.items():
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if content is None:
            os.makedirs(path, exist_ok=True)
        elif content is FIFO:
            os.mkfifo(path)
        elif isinstance(content, str):
            os.symlink(content, path)
        else:
            with open(path, "wb") as file:
                file.write(content)


def dos_path(root, *parts):
    """A scratch directory as the config names it: backslashes, and on
    Windows the Z: drive that maps the whole Linux tree."""
    text = os.fsencode(os.path.join(root, *parts)).replace(b"/", b"\\")
    return b"Z:" + text if WINDOWS else text


def formed(line):
    """A config line as the program uses it: ASCII upper case, blanks trimmed."""
    return line.upper().strip(b" ")


def config(*lines):
    return b"".join(line + CRLF for line in lines)


def host_record(edition, total, other=0x01020304):
    """A SYSDAT1.DAT of 4096 bytes with `total` where `edition` keeps it and a
    different value where the other edition would look."""
    data = bytearray(b"\x5a" * 4096)
    for each in EDITIONS:
        struct.pack_into("<i", data, each.calls_offset, total if each is edition else other)
    return bytes(data)


DISPLAY_FILE = os.path.join("ZELDOR", "DISPLAY", "NUMBER.BBS")


def standard_host(root, record, *, greeting=b"", display=True, extra=None):
    """ZELDOR with SYSDAT1.DAT and DISPLAY, and a VORLUX.CFG naming it by
    absolute path; returns the host directory as the console shows it."""
    entries = {"ZELDOR/SYSDAT1.DAT": record}
    if display:
        entries["ZELDOR/DISPLAY"] = None
    entries.update(extra or {})
    lay_out(root, entries)
    line1 = dos_path(root, "ZELDOR")
    lay_out(root, {"VORLUX.CFG": config(line1, b"number", greeting)})
    return formed(line1)


def snapshot(root):
    """Every entry under root with its type and, for files, content; never
    opens anything but regular files (a FIFO would block)."""
    tree = {}
    for directory, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(directory, name)
            relative = os.path.relpath(path, root)
            mode = os.lstat(path).st_mode
            if stat.S_ISREG(mode):
                with open(path, "rb") as file:
                    tree[relative] = ("file", file.read())
            elif stat.S_ISLNK(mode):
                tree[relative] = ("link", os.readlink(path))
            else:
                tree[relative] = ("other", stat.S_IFMT(mode))
    return tree


def same_name(a, b):
    return a.lower() == b.lower() if WINDOWS else a == b


def entry_path(root, relative):
    """The on-disk path of relative, found without case on Windows, where
    the program may create a name in another case than the test laid out."""
    if not WINDOWS:
        return os.path.join(root, relative)
    path = root
    for part in relative.split(os.sep):
        match = [name for name in os.listdir(path) if same_name(name, part)]
        path = os.path.join(path, match[0] if match else part)
    return path


def read(root, relative):
    with open(entry_path(root, relative), "rb") as file:
        return file.read()


def command(edition, arguments=()):
    program = os.environ.get(edition.env)
    if not program:
        raise unittest.SkipTest(f"{edition.env} does not name the built {edition.name}")
    # Runs happen in scratch directories, so a relative path must not stay relative.
    return RUNNER + [os.path.abspath(program) if os.sep in program else program, *arguments]


def child_environment():
    env = dict(os.environ)
    if RUNNER:
        env.setdefault("WINEDEBUG", "-all")  # keep Wine's own notes off stderr
    return env


class Redirected:
    """One run with standard output and error redirected (not a terminal).

    Natively they are pipes. Under a runner they are files: Wine's server
    inherits the first client's pipes and holds them open for seconds after
    the program has ended, which would make every read wait for it."""

    def __init__(self, edition, cwd, preexec_fn=None, prefix=(), arguments=()):
        if RUNNER:
            self.stdout, self.stderr = tempfile.TemporaryFile(), tempfile.TemporaryFile()
        else:
            self.stdout = self.stderr = subprocess.PIPE
        self.process = subprocess.Popen([*prefix, *command(edition, arguments)], cwd=cwd,
                                        stdin=subprocess.DEVNULL,
                                        stdout=self.stdout, stderr=self.stderr,
                                        env=child_environment(), preexec_fn=preexec_fn)

    def wait(self):
        """(exit status, stdout, stderr); TimeoutExpired when the run hangs."""
        try:
            try:
                stdout, stderr = self.process.communicate(timeout=TIMEOUT)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.communicate()
                raise
            if RUNNER:
                stdout, stderr = (self.contents(file) for file in (self.stdout, self.stderr))
            return self.process.returncode, stdout, stderr
        finally:
            if RUNNER:
                self.stdout.close()
                self.stderr.close()

    @staticmethod
    def contents(file):
        file.seek(0)
        return file.read()


def run_piped(edition, cwd, preexec_fn=None, prefix=(), arguments=()):
    return Redirected(edition, cwd, preexec_fn, prefix, arguments).wait()


def run_on_terminal(edition, cwd, arguments=()):
    """Runs with standard output on a pseudo-terminal. Output post-processing
    is turned off so the bytes read back are the bytes the program wrote."""
    master, slave = pty.openpty()
    attributes = termios.tcgetattr(slave)
    attributes[1] &= ~termios.OPOST
    termios.tcsetattr(slave, termios.TCSANOW, attributes)
    try:
        process = subprocess.Popen(command(edition, arguments), cwd=cwd,
                                   stdin=subprocess.DEVNULL, stdout=slave, stderr=subprocess.PIPE,
                                   env=child_environment())
    finally:
        os.close(slave)
    try:
        output, closed = read_terminal(master, TIMEOUT)
        if not closed:
            raise subprocess.TimeoutExpired(process.args, TIMEOUT)
        _, stderr = process.communicate(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        process.kill()
        process.communicate()
        raise
    finally:
        os.close(master)
    return process.returncode, output, stderr


class EndToEndCase(unittest.TestCase):
    maxDiff = None

    def scratch(self):
        directory = tempfile.TemporaryDirectory(prefix="vorlux-e2e-")
        self.addCleanup(directory.cleanup)
        return directory.name

    def launch(self, edition, cwd, *, may_write=(), terminal=False, preexec_fn=None, prefix=(),
               arguments=()):
        """Runs one program in cwd and returns its standard output. Every run
        must exit 0, keep stderr silent and leave every entry under cwd but
        those in may_write as it was (the inputs above all): a temporary left
        behind shows as a new entry. preexec_fn sets up the child process;
        prefix goes before the command (setpriv to run as another user);
        arguments are its command line."""
        before = snapshot(cwd)
        try:
            if terminal:
                status, stdout, stderr = run_on_terminal(edition, cwd, arguments)
            else:
                status, stdout, stderr = run_piped(edition, cwd, preexec_fn, prefix, arguments)
        except subprocess.TimeoutExpired:
            self.fail(f"{edition.name} did not end within {TIMEOUT} s")
        self.assertEqual(status, 0, f"exit status of {edition.name}")
        self.assertEqual(stderr, b"", f"standard error of {edition.name}")
        after = snapshot(cwd)
        allowed = [os.path.normpath(path) for path in may_write]
        touched = {name for name in before.keys() | after.keys()
                   if before.get(name) != after.get(name)
                   and not any(same_name(name, path) for path in allowed)}
        self.assertEqual(touched, set(), "entries the run must not create or change")
        return stdout

    def posix_only(self):
        if WINDOWS:
            self.skipTest("POSIX file types and resolution only")

    def assert_display(self, root, relative, edition, caller, alias=False):
        self.assertEqual(read(root, relative), expected_display(edition, caller, alias))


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


# ---------------------------------------------------------------------------
# The display file is replaced whole, whatever runs and reads it meanwhile.

def two_host_record(totals):
    """One SYSDAT1.DAT read by both editions, each finding its own total."""
    data = bytearray(4096)
    for edition, total in totals.items():
        struct.pack_into("<i", data, edition.calls_offset, total)
    return bytes(data)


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


def expected_usage(edition):
    command = edition.name.upper() if WINDOWS else edition.name
    host = b"ZelDOR/Pro 10.x" if edition is VORLUX else b"ZelDOR 5.x"
    lines = [
        b"Usage: " + command.encode()
        + (b" [--help | --version | /?]" if WINDOWS else b" [--help | --version]"),
        b"Writes the caller number screen of a " + host + b" host. It reads VORLUX.CFG",
        b"in the current directory, three lines of DOS text:",
        b"  1. the host's directory, which holds SYSDAT1.DAT",
        b"  2. the screen's name: the file written is <line 1>\\DISPLAY\\<line 2>.BBS",
        b"  3. A to greet the caller by alias, anything else by first name",
        b"Any other argument is ignored, so a batch file may pass anything.",
        b"",
        b"  --help     show this help and exit",
        b"  --version  show the version and exit",
    ]
    if WINDOWS:
        lines.append(b"  /?         show this help and exit")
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
        # The first 32,767 bytes of the line are kept, and no such directory exists.
        def limited():
            resource.setrlimit(resource.RLIMIT_AS, (60 << 20, 60 << 20))
        root = self.scratch()
        standard_host(root, host_record(VORLUX, 41))
        lay_out(root, {"VORLUX.CFG": config(b"x" * (8 << 20), b"NUMBER", b"A")})
        stdout = self.launch(VORLUX, root, preexec_fn=limited)
        self.assertEqual(stdout, expected_console(
            VORLUX, message=host_data_missing(b"X" * 32767)))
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

# ---------------------------------------------------------------------------
# The replacement policy on a sysop's machine: nodes as their own users in
# one group, ACLs, full disks, signals, hostile links and terminals.

NODE_A, NODE_B, NODE_C = 1234, 1235, 1236
NODES = 100  # the nodes' shared group ("users")
TEMPORARY_NAME = re.compile(r"VLX[0-9A-F]{5}\.TMP")


def as_node(user, group=NODES):
    """setpriv's prefix for a run as `user`, whose only group is `group`."""
    return ["setpriv", f"--reuid={user}", f"--regid={group}", f"--groups={group}"]


def owner_group_mode(path):
    status = os.stat(path)
    return status.st_uid, status.st_gid, stat.S_IMODE(status.st_mode)


def display_entries(root):
    return sorted(os.listdir(os.path.join(root, "ZELDOR", "DISPLAY")))


class NodeHostCase(EndToEndCase):
    """Cases on a host whose nodes run as their own users in one group."""

    def setUp(self):
        self.posix_only()

    def needs_root(self):
        if os.geteuid() != 0 or not shutil.which("setpriv"):
            self.skipTest("running as other users and mounting need root and setpriv")

    def node_host(self, root, edition, display_mode=0o2775, old=None, file_owner=NODE_C,
                  file_mode=0o664):
        """A host whose DISPLAY the nodes share through their group."""
        os.chmod(root, 0o755)
        host = standard_host(root, host_record(edition, 41))
        display = os.path.join(root, "ZELDOR", "DISPLAY")
        os.chown(display, 0, NODES)
        os.chmod(display, display_mode)
        if old is not None:
            path = os.path.join(root, DISPLAY_FILE)
            lay_out(root, {DISPLAY_FILE: old})
            os.chown(path, file_owner, NODES)
            os.chmod(path, file_mode)
        return host


class ReplacementPolicyTest(NodeHostCase):
    def test_permissions_as_a_node(self):
        # (name, DISPLAY mode, display file owner and mode, file-size limit,
        #  written, how: "renamed" to a new file or "in place")
        cases = (
            ("another node's file in a setgid DISPLAY", 0o2775, NODE_C, 0o664, None, True,
             "renamed"),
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
                    stdout = self.launch(edition, root, may_write=[DISPLAY_FILE],
                                         prefix=as_node(NODE_A), preexec_fn=preexec)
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
        host = standard_host(root, host_record(VORLUX, 41))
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


def setUpModule():
    # Wine sets up its prefix on first use and says so on stderr: do that
    # before the runs whose stderr must be silent.
    if RUNNER:
        with tempfile.TemporaryDirectory(prefix="vorlux-e2e-") as scratch:
            subprocess.run(command(VORLUX), cwd=scratch, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=10 * TIMEOUT, env=child_environment())


def main():
    for edition in EDITIONS:
        if not os.environ.get(edition.env):
            sys.exit(f"{edition.env} must name the built {edition.name} program")
    suite = unittest.defaultTestLoader.loadTestsFromModule(sys.modules[__name__])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    # Subtests report under their test; count each test once.
    failed = {getattr(test, "test_case", test).id() for test, _ in result.failures + result.errors}
    print(f"{result.testsRun - len(failed)} passed, {len(failed)} failed")
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
