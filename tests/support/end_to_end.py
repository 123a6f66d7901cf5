"""What the end-to-end suites share: the two editions, the texts a run must
print and write, scratch host installations, and the ways to run a program
(piped, on a terminal, with its standard handles redirected).

Every case lays out a small host installation in a temporary directory, runs
one program there and compares the console output and the display file byte
for byte with texts written out below from the documented screen layouts.

Each suite is a script of its own; main() runs the one started.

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
import re
import shlex
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import termios
import unittest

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



def two_host_record(totals):
    """One SYSDAT1.DAT read by both editions, each finding its own total."""
    data = bytearray(4096)
    for edition, total in totals.items():
        struct.pack_into("<i", data, edition.calls_offset, total)
    return bytes(data)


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
    suite = unittest.defaultTestLoader.loadTestsFromModule(sys.modules["__main__"])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    # Subtests report under their test; count each test once.
    failed = {getattr(test, "test_case", test).id() for test, _ in result.failures + result.errors}
    print(f"{result.testsRun - len(failed)} passed, {len(failed)} failed")
    sys.exit(0 if result.wasSuccessful() else 1)
