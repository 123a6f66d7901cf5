#!/usr/bin/env python3
"""End-to-end tests of the DOS editions inside DOSBox 0.74 and DOSBox-X, against
the Linux ones, with checks of the DOS code that a run cannot show.

Every case lays out the same small host installation twice: once in a scratch
directory where the Linux edition runs, once in a directory of its own on
the emulator's drive C:. One session runs every case's DOS edition twice,
with standard output redirected to a file and on the screen, and saves the
text screen after the second run with SCRDUMP.EXE. Each case then must give,
byte for byte, what the Linux edition gives: the display file, the redirected
console text (with CR LF line ends) and the exit status; the screen's
characters, colours and cursor must be what the Linux edition's colour
sequences draw on an 80 x 25 DOS screen. Where DOS differs by nature, the
case says how (8.3 names, the shorter config line, a device for a FIFO).
Where the emulators differ, `DosBox` and `DosBoxX` say how, and the checks
what they expect of each.

Environment (set by CTest):
  DOSBOX                       DOSBox 0.74
  NODE, DOSBOX_X_DRIVER        Node and tests/dos/dosbox_x.cjs, which runs DOSBox-X
  VORLUX_EXE, LUX_511_EXE      the DOS editions
  SCRDUMP_EXE                  the helper that saves the text screen
  ARENA_EXE                    the check of the runtime's heap
  BREAK_EXE                    the check of the Ctrl-C hold
  GUARDS_EXE                   the check of the start-up guards
  FILES_EXE                    the check of temporaries and inputs
  VORLUX, LUX_511              the Linux editions
  CONFIG_VALUE_LIMIT           the DOS editions' longest config value
"""

import dataclasses
import os
import pty
import re
import resource
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

from support.terminal_output import read_terminal

CRLF = b"\r\n"
SESSION_TIMEOUT = 60
ROOT_USER = os.geteuid() == 0
# Run as root, DOSBox could write a file without write permission; as nobody
# it is refused, as DOS refuses a read-only file.
NOBODY = 65534

SGR_FOREGROUND = (30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97)


@dataclasses.dataclass(frozen=True)
class Edition:
    linux: str  # environment variable of the Linux program
    dos: str  # of the DOS program
    exe: str  # its name on drive C:
    calls_offset: int


VORLUX = Edition("VORLUX", "VORLUX_EXE", "VORLUX.EXE", 1457)
LUX_511 = Edition("LUX_511", "LUX_511_EXE", "LUX-511.EXE", 121)


def host_record(total):
    data = bytearray(b"\x5a" * 4096)
    struct.pack_into("<i", data, VORLUX.calls_offset, total)
    struct.pack_into("<i", data, LUX_511.calls_offset, total)
    return bytes(data)


OLD_SCREEN = b"an old screen, longer than any new one " * 60


def write(root, relative, content):
    path = os.path.join(root, *relative.split("/"))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as file:
        file.write(content)


def standard_host(root, *, total=1233, config=None, display=True, old=OLD_SCREEN):
    write(root, "ZELDOR/SYSDAT1.DAT", host_record(total))
    if display:
        os.makedirs(os.path.join(root, "ZELDOR", "DISPLAY"), exist_ok=True)
        if old is not None:
            write(root, "ZELDOR/DISPLAY/NUMBER.BBS", old)
    write(root, "VORLUX.CFG", config if config is not None else b"zeldor\r\nnumber\r\nA\r\n")


@dataclasses.dataclass
class Case:
    name: str
    edition: Edition
    # Lays the case out under a root; `dos` tells which side it is for.
    lay_out: object
    # The display file to compare, relative to the root on each side; None
    # when there must be none.
    linux_display: str = "ZELDOR/DISPLAY/NUMBER.BBS"
    dos_display: str = "ZELDOR/DISPLAY/NUMBER.BBS"
    linux_file_size_limit: int = -1
    # The host is on drive A:, a full floppy image, in this directory.
    floppy_host: str = None
    # Lines (CR LF) already on the screen when the run starts there, so that
    # its output reaches the last row and scrolls.
    screen_before: bytes = b""


def config_value_limit():
    """The DOS editions' longest config value, as CMake built them."""
    return int(os.environ["CONFIG_VALUE_LIMIT"])


def config_lines(*lines):
    return b"".join(line + CRLF for line in lines)


def host_missing(root, dos):
    write(root, "VORLUX.CFG", config_lines(b"nohost", b"number", b"A"))


def config_missing(root, dos):
    standard_host(root)
    os.remove(os.path.join(root, "VORLUX.CFG"))


def host_data_ending_in_the_counter(root, dos):
    # Only the counter's two low bytes are in the file; the rest count as zero.
    standard_host(root)
    write(root, "ZELDOR/SYSDAT1.DAT", host_record(0x12340102)[:VORLUX.calls_offset + 2])


def long_lines(root, dos):
    # Two lines of 7,000 bytes; DOS keeps the start of each, as long as its
    # config value limit, and the Linux edition is given them so cut. The
    # screen name's blanks are dropped, so that its path is one DOS can use.
    length = config_value_limit() if not dos else 7000
    screen = b"number" + b" " * (length - 6)
    standard_host(root, config=config_lines(b"zeldor", screen, b"a" * length))


def long_host_directory(root, dos):
    length = config_value_limit() if not dos else 3000
    standard_host(root, config=config_lines(b"x" * length, b"number", b"A"))


def read_only(root, dos):
    standard_host(root)
    os.chmod(os.path.join(root, "ZELDOR", "DISPLAY", "NUMBER.BBS"), 0o444)


def device(root, dos):
    # DOS takes NUL.BBS for the NUL device, where Linux has a FIFO.
    standard_host(root, config=config_lines(b"zeldor", b"nul", b"A"))
    if not dos:
        os.mkfifo(os.path.join(root, "ZELDOR", "DISPLAY", "nul.BBS"))


def host_data_as_display(root, dos):
    # A display path that could name the host data file must leave it as it
    # is: DOSBox refuses the name, and on Linux a link makes it reach the file.
    standard_host(root, config=config_lines(b"zeldor", b"..\\sysdat1.dat", b"A"))
    if not dos:
        os.symlink("SYSDAT1.DAT", os.path.join(root, "ZELDOR", "SYSDAT1.DAT.BBS"))


def config_as_display(root, dos):
    write(root, "SYSDAT1.DAT", host_record(41))
    os.makedirs(os.path.join(root, "DISPLAY"))
    write(root, "VORLUX.CFG", config_lines(b".", b"..\\vorlux.cfg", b"A"))
    if not dos:
        os.symlink("VORLUX.CFG", os.path.join(root, "VORLUX.CFG.BBS"))


def full_disk(root, dos):
    host = "A:/ZELDOR"
    write(root, "VORLUX.CFG", config_lines(b"a:\\zeldor", b"number", b"A"))
    if not dos:
        write(root, host + "/SYSDAT1.DAT", host_record(1233))
        write(root, host + "/DISPLAY/NUMBER.BBS", OLD_SCREEN)


def full_disk_new_screen(root, dos):
    # No screen yet: a new one is made as a temporary and renamed, so a full
    # disk leaves no file at all, not an empty or cut one.
    host = "A:/NEWHOST"
    write(root, "VORLUX.CFG", config_lines(b"a:\\newhost", b"number", b"A"))
    if not dos:
        write(root, host + "/SYSDAT1.DAT", host_record(1233))
        os.makedirs(os.path.join(root, "A:", "NEWHOST", "DISPLAY"))


def progress_at_column_78(root, dos):
    # 36 + 6 + 32 + 4 columns: " - " does not fit and starts the next line.
    # DOS makes NUMBERXX.BBS of the 32-character name.
    standard_host(root, config=config_lines(b"zeldor", b"number" + b"x" * 26, b""))


def progress_at_column_80(root, dos):
    # 36 + 31 + 8 + 5 columns: the progress line ends at column 80 exactly,
    # and " - " starts the next line.
    host = "BOARDS/SYSTEM01/NODE0001/ZELDOR"
    write(root, host + "/SYSDAT1.DAT", host_record(12344))
    os.makedirs(os.path.join(root, host, "DISPLAY"))
    write(root, "VORLUX.CFG", config_lines(host.replace("/", "\\").encode(), b"numberxx", b"B"))


def left_temporaries(root, dos):
    # A killed run's temporary, a day old, one that a run may be writing, and
    # one dated tomorrow (a clock set back since), which is no age at all.
    standard_host(root)
    display = os.path.join(root, "ZELDOR", "DISPLAY")
    write(root, "ZELDOR/DISPLAY/VLX00001.TMP", b"killed")
    day_ago = time.time() - 24 * 3600
    os.utime(os.path.join(display, "VLX00001.TMP"), (day_ago, day_ago))
    write(root, "ZELDOR/DISPLAY/VLX00002.TMP", b"running")
    write(root, "ZELDOR/DISPLAY/VLX00003.TMP", b"from tomorrow")
    tomorrow = time.time() + 24 * 3600
    os.utime(os.path.join(display, "VLX00003.TMP"), (tomorrow, tomorrow))


# ---------------------------------------------------------------------------
# Screen names DOS cannot hold: both editions say FAILED and make or change
# no file. Left to the emulators, "NUM BER" would replace NUMBER.BBS and an
# empty name would make DISPLAY\.BBS, and DOSBox-X would make host files of
# the names with forbidden bytes. UnholdableScreenNameChecks holds what the
# cases must show.

UNHOLDABLE_SCREEN_NAMES = (b"", b"NUM BER", b"NUM+BER", b"NUM|BER", b"NUM<BER", b"NUM\tBER",
                           b"NUM>BER", b'NUM"BER', b"NUM,BER", b"NUM;BER", b"NUM=BER", b"NUM[BER",
                           b"NUM]BER", b"NUM:BER", b"NUM\x01BER", b"NUM*", b"*", b"NUM?ER", b"NODES\\")


def unholdable_screen(name):
    def lay_out(root, dos):
        standard_host(root, config=config_lines(b"zeldor", name, b"A"))
        os.mkdir(os.path.join(root, "ZELDOR", "DISPLAY", "NODES"))
    return lay_out


UNHOLDABLE_SCREEN_CASES = [
    Case(f"N{index:02}", (VORLUX, LUX_511)[index % 2], unholdable_screen(name),
         linux_display=None, dos_display=None)
    for index, name in enumerate(UNHOLDABLE_SCREEN_NAMES, 1)]


class UnholdableScreenNameChecks:
    """What the suite's session shows of UNHOLDABLE_SCREEN_CASES, besides the
    checks of every case (among them: no new file, and the Linux edition's
    console text)."""

    def test_a_screen_name_dos_cannot_hold_fails_and_keeps_the_old_screen(self):
        for case in UNHOLDABLE_SCREEN_CASES:
            with self.subTest(case.name):
                self.assertIn(b" - FAILED" + CRLF, self.dos_file(case, "OUT.TXT"))
                self.assertEqual(self.dos_file(case, "ZELDOR/DISPLAY/NUMBER.BBS"), OLD_SCREEN)


CASES = [
    Case("C01", VORLUX, lambda root, dos: standard_host(root)),
    Case("C02", LUX_511, lambda root, dos: standard_host(root)),
    Case("C03", VORLUX, config_missing),
    Case("C04", VORLUX, lambda root, dos: standard_host(root, config=config_lines(b"zeldor", b"n"))),
    Case("C05", LUX_511, host_missing, linux_display=None, dos_display=None),
    Case("C06", VORLUX, lambda root, dos: standard_host(root, display=False),
         linux_display=None, dos_display=None),
    Case("C07", VORLUX, lambda root, dos: standard_host(root, total=-5, old=None)),
    Case("C08", LUX_511, lambda root, dos: standard_host(root, total=2 ** 31 - 1, old=None)),
    Case("C23", VORLUX, host_data_ending_in_the_counter),
    Case("C09", VORLUX, long_lines),
    Case("C10", VORLUX, long_host_directory, linux_display=None, dos_display=None),
    Case("C11", VORLUX, read_only),
    Case("C12", VORLUX, device, linux_display=None, dos_display=None),
    Case("C13", VORLUX, host_data_as_display, linux_display="ZELDOR/SYSDAT1.DAT",
         dos_display="ZELDOR/SYSDAT1.DAT"),
    Case("C14", LUX_511, config_as_display, linux_display="VORLUX.CFG", dos_display="VORLUX.CFG"),
    Case("C15", VORLUX, full_disk, linux_display="A:/ZELDOR/DISPLAY/NUMBER.BBS",
         dos_display=None, linux_file_size_limit=100, floppy_host="ZELDOR"),
    Case("C16", VORLUX, progress_at_column_78,
         linux_display="ZELDOR/DISPLAY/NUMBER" + "X" * 26 + ".BBS",
         dos_display="ZELDOR/DISPLAY/NUMBERXX.BBS"),
    Case("C17", LUX_511, progress_at_column_80,
         dos_display="BOARDS/SYSTEM01/NODE0001/ZELDOR/DISPLAY/NUMBERXX.BBS",
         linux_display="BOARDS/SYSTEM01/NODE0001/ZELDOR/DISPLAY/NUMBERXX.BBS"),
    Case("C18", VORLUX, left_temporaries),
    Case("C19", VORLUX, full_disk_new_screen, linux_display="A:/NEWHOST/DISPLAY/NUMBER.BBS",
         dos_display=None, linux_file_size_limit=100, floppy_host="NEWHOST"),
    Case("C20", VORLUX, lambda root, dos: standard_host(root),
         screen_before=b"".join(b"line %d\r\n" % n for n in range(1, 21))),
    *UNHOLDABLE_SCREEN_CASES,
]
# What a case with lines before it types on the screen first.
SCREEN_BEFORE = "BEFORE.TXT"
LEFT_TEMPORARIES = "C18"
# What C18 must keep: the temporary being written, and the one from tomorrow.
KEPT_TEMPORARIES = ["VLX00002.TMP", "VLX00003.TMP"]


# ---------------------------------------------------------------------------
# The Linux side.

def linux_program(edition):
    return os.path.abspath(os.environ[edition.linux])


def limits(file_size):
    def apply():
        if file_size >= 0:
            resource.setrlimit(resource.RLIMIT_FSIZE, (file_size, file_size))
    return apply


def run_linux_piped(case, cwd):
    result = subprocess.run([linux_program(case.edition)], cwd=cwd, stdin=subprocess.DEVNULL,
                            capture_output=True, timeout=20,
                            preexec_fn=limits(case.linux_file_size_limit))
    return result.returncode, result.stdout


def run_linux_on_terminal(case, cwd):
    """The bytes the program writes to a terminal, without the terminal's own
    output processing."""
    master, slave = pty.openpty()
    attributes = termios.tcgetattr(slave)
    attributes[1] &= ~termios.OPOST
    termios.tcsetattr(slave, termios.TCSANOW, attributes)
    try:
        process = subprocess.Popen([linux_program(case.edition)], cwd=cwd,
                                   stdin=subprocess.DEVNULL, stdout=slave,
                                   stderr=subprocess.DEVNULL,
                                   preexec_fn=limits(case.linux_file_size_limit))
    finally:
        os.close(slave)
    output, closed = read_terminal(master, 20)
    if not closed:
        process.kill()
        raise subprocess.TimeoutExpired(process.args, 20)
    process.wait(timeout=20)
    os.close(master)
    return output


def dos_screen(terminal_output):
    """What `terminal_output` (text with SGR colours and "\\n" line ends)
    leaves on a cleared 80 x 25 DOS screen: 4,000 bytes of character and
    attribute, then the cursor's row and column. As on DOS, the cursor goes
    to the next line right after column 79, and the screen scrolls up from
    the bottom row with blank light grey cells."""
    cells = [[(0x20, 0x07)] * 80 for _ in range(25)]
    row = column = 0
    attribute = 0x07

    def next_row():
        nonlocal row
        if row < 24:
            row += 1
        else:
            del cells[0]
            cells.append([(0x20, 0x07)] * 80)

    for token in re.finditer(rb"\x1b\[([0-9;]*)m|.", terminal_output, re.DOTALL):
        if token.group(1) is not None:
            codes = [int(code) for code in token.group(1).split(b";") if code]
            for code in codes:
                if code in SGR_FOREGROUND:
                    attribute = SGR_FOREGROUND.index(code)
            continue
        byte = token.group(0)[0]
        if byte == 0x0A:
            column = 0
            next_row()
            continue
        cells[row][column] = (byte, attribute)
        column += 1
        if column == 80:
            column = 0
            next_row()
    return bytes(b for line in cells for cell in line for b in cell) + bytes((row, column))


# ---------------------------------------------------------------------------
# The DOS side: one session of the emulator for every case.

def dos_batch(cases):
    lines = ["@echo off"]
    for case in cases:
        lines += [f"cd \\{case.name}", f"\\{case.edition.exe} > OUT.TXT"]
        # `if errorlevel N echo x > F` would empty F even when false.
        lines += ["if errorlevel 1 goto E" + case.name, "echo 0 > EL.TXT",
                  "goto S" + case.name, ":E" + case.name, "echo 1 > EL.TXT",
                  ":S" + case.name, "cls"]
        if case.screen_before:
            lines.append("type " + SCREEN_BEFORE)
        lines += [f"\\{case.edition.exe}", "\\SCRDUMP.EXE"]
    # The questions a sysop asks by hand; "/?" as DOS's own commands take it.
    lines += ["cd \\HELP", "\\VORLUX.EXE /? > Q.TXT", "if errorlevel 1 goto EHELP",
              "echo 0 > EL.TXT", "goto SHELP", ":EHELP", "echo 1 > EL.TXT", ":SHELP",
              "\\VORLUX.EXE --help > H.TXT", "\\LUX-511.EXE --version > V.TXT"]
    # A run with its output sent to NUL draws nothing.
    lines += ["cd \\NUL_OUT", "cls", "\\VORLUX.EXE > NUL", "\\SCRDUMP.EXE"]
    # The Ctrl-C hold, the start-up guards, temporaries and inputs.
    lines += ["cd \\BREAK", "\\BREAK.EXE > OUT.TXT", "cd \\GUARDS", "\\GUARDS.EXE",
              "cd \\FILES", "\\FILES.EXE > OUT.TXT"]
    # The runtime's heap: reused, then exhausted. Standard error is the console.
    lines += ["cd \\ARENA", "cls", "\\ARENA.EXE > OUT.TXT", "if errorlevel 255 goto EARENA",
              "echo other > EL.TXT", "goto SARENA", ":EARENA", "echo 255 > EL.TXT", ":SARENA",
              "\\SCRDUMP.EXE"]
    lines += ["echo " + SESSION_END]
    return "".join(line + "\r\n" for line in lines)


# The hosts on the full floppy, and the screen each has there.
FLOPPY_SCREENS = {"ZELDOR": OLD_SCREEN, "NEWHOST": None}


def floppy_image(path, scratch):
    """A 160 KB FAT floppy with the hosts on it and not one free byte."""
    def mtools(*arguments):
        subprocess.run(list(arguments), check=True, capture_output=True,
                       env=dict(os.environ, MTOOLS_SKIP_CHECK="1"))
    mtools("mformat", "-i", path, "-f", "160", "-C", "::")
    write(scratch, "SYSDAT1.DAT", host_record(1233))
    write(scratch, "NUMBER.BBS", OLD_SCREEN)
    for host, screen in FLOPPY_SCREENS.items():
        mtools("mmd", "-i", path, f"::{host}", f"::{host}/DISPLAY")
        mtools("mcopy", "-i", path, os.path.join(scratch, "SYSDAT1.DAT"), f"::{host}/SYSDAT1.DAT")
        if screen:
            mtools("mcopy", "-i", path, os.path.join(scratch, "NUMBER.BBS"),
                   f"::{host}/DISPLAY/NUMBER.BBS")
    listing = subprocess.run(["mdir", "-i", path, "::"], capture_output=True, check=True,
                             env=dict(os.environ, MTOOLS_SKIP_CHECK="1")).stdout
    free = int(re.search(rb"([\d ]+) bytes free", listing).group(1).replace(b" ", b""))
    write(scratch, "FILLER.BIN", b"\0" * free)
    mtools("mcopy", "-i", path, os.path.join(scratch, "FILLER.BIN"), "::FILLER.BIN")


def floppy_entries(path, directory):
    listing = subprocess.run(["mdir", "-b", "-i", path, "::" + directory], capture_output=True,
                             check=True, env=dict(os.environ, MTOOLS_SKIP_CHECK="1")).stdout
    return sorted(line.rsplit(b"/", 1)[-1] for line in listing.split() if line)


def floppy_file(path, name):
    return subprocess.run(["mtype", "-i", path, "::" + name], capture_output=True, check=True,
                          env=dict(os.environ, MTOOLS_SKIP_CHECK="1")).stdout


# A 386, so that an instruction of a later CPU fails the suite.
SUITE_CONFIG = ("[cpu]\ncputype=386\ncycles=max\n[mixer]\nnosound=true\n"
                "[speaker]\npcspeaker=false\n[dos]\nxms=false\nems=false\numb=false\n")
# The suite's batch file ends by saying so: DOSBox-X does not end at `exit`.
SESSION_END = "VORLUX-SESSION-END"


class DosBox:
    """DOSBox 0.74, Debian's `dosbox`, headless."""
    name = "DOSBox 0.74"
    # It cannot set Hidden or System.
    sets_hidden = False

    @staticmethod
    def run(drive_c, floppy, home):
        conf = os.path.join(home, "suite.conf")
        mounts = [f"mount c {drive_c}"]
        if floppy:
            mounts.append(f"imgmount a {floppy} -t floppy")
        with open(conf, "w") as file:
            file.write("[sdl]\noutput=surface\n" + SUITE_CONFIG + "[autoexec]\n" + "\n".join(mounts)
                       + "\nc:\ncall \\SUITE.BAT\nexit\n")
        environment = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=home)
        preexec = None
        # It never reports the read-only attribute, but refuses to write a
        # file its host may not write, which root may: so it runs as nobody.
        if ROOT_USER:
            for directory, _, files in os.walk(home):
                os.chown(directory, NOBODY, NOBODY)
                for name in files:
                    if not os.path.islink(os.path.join(directory, name)):
                        os.chown(os.path.join(directory, name), NOBODY, NOBODY)

            def preexec():
                os.setgroups([])
                os.setgid(NOBODY)
                os.setuid(NOBODY)
        process = subprocess.Popen([os.environ["DOSBOX"], "-conf", conf, "-noconsole", "-exit"],
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, env=environment, preexec_fn=preexec,
                                   cwd=home)
        wait_for_session(process)


class DosBoxX:
    """DOSBox-X, the WebAssembly build of the npm package `emulators`, run by
    tests/dos/dosbox_x.cjs in Node on copies of drive C: and the floppy."""
    name = "DOSBox-X"
    # It reports the read-only attribute from the host's permission bits
    # (which the driver carries over), so it runs as the suite's user.
    # It keeps Hidden and System, in host files of its own beside the file
    # (`.DBLOCALFILE_ATR_<name>`), which a rename leaves behind.
    sets_hidden = True
    CRASHED = 3
    ATTEMPTS = 3

    @staticmethod
    def run(drive_c, floppy, home):
        conf = os.path.join(home, "suite-x.conf")
        mounts = ["mount c c"]
        if floppy:
            mounts.append("imgmount a a.img -t floppy")
        # Its clock starts in 1998: the host's date and time, for the ages of
        # the temporaries.
        now = time.localtime()
        clock = [time.strftime("date %m/%d/%Y", now), time.strftime("time %H:%M:%S", now)]
        with open(conf, "w") as file:
            file.write(SUITE_CONFIG + "[autoexec]\n" + "\n".join(mounts + clock)
                       + "\nc:\ncall \\SUITE.BAT\n")
        arguments = [os.environ["NODE"], os.environ["DOSBOX_X_DRIVER"], conf, drive_c]
        if floppy:
            arguments.append(floppy)
        # The driver copies back over the inputs: each attempt starts from the
        # same copies.
        pristine = os.path.join(home, "pristine")
        shutil.copytree(drive_c, os.path.join(pristine, "c"), symlinks=True)
        if floppy:
            shutil.copy2(floppy, os.path.join(pristine, "a.img"))
        for attempt in range(1, DosBoxX.ATTEMPTS + 1):
            log = os.path.join(home, f"dosbox-x-{attempt}.log")
            with open(log, "wb") as output:
                process = subprocess.Popen(arguments, stdin=subprocess.DEVNULL,
                                           stdout=output, stderr=output, cwd=home)
                status = wait_for_session(process)
            if status != DosBoxX.CRASHED:
                break
            # This build dies now and then in DOS_CloseFile as a program ends
            # after writing to a redirected standard output, calling through
            # a null pointer of its own: the emulator's fault, not the
            # program's. About every other session crashed until the driver
            # kept it from sleeping; none of 15 has since: this is for the
            # rare one.
            with open(log, "rb") as file:
                cause = file.read().splitlines()[-1:]
            print(f"DOSBox-X crashed ({b''.join(cause).decode(errors='replace')}); "
                  f"the session runs again in a fresh process", file=sys.stderr)
            shutil.rmtree(drive_c)
            shutil.copytree(os.path.join(pristine, "c"), drive_c, symlinks=True)
            if floppy:
                shutil.copy2(os.path.join(pristine, "a.img"), floppy)
        if status != 0:
            with open(log, "rb") as file:
                tail = file.read()[-2000:].decode(errors="replace")
            raise AssertionError(f"DOSBox-X ended with status {status}:\n{tail}")


def wait_for_session(process):
    try:
        return process.wait(timeout=SESSION_TIMEOUT)
    except subprocess.TimeoutExpired:
        os.kill(process.pid, signal.SIGKILL)
        process.wait()
        # A Ctrl-C that reached DOS, for one, makes it ask "Terminate batch job
        # (Y/N)?" of nobody.
        raise AssertionError(f"the emulator did not end within {SESSION_TIMEOUT} s: a program "
                             "hung or DOS waits for an answer") from None


# DOSBox-X's record of a file's Hidden and System attributes, beside it on
# the host: no name a DOS program could make.
ATTRIBUTE_FILE_PREFIX = ".DBLOCALFILE_ATR_"


def files_under(root):
    """Every file under `root` that DOS shows, as paths relative to it."""
    return {os.path.relpath(os.path.join(directory, name), root)
            for directory, _, names in os.walk(root) for name in names
            if not name.startswith(ATTRIBUTE_FILE_PREFIX)}


HELPERS = ("SCRDUMP_EXE", "ARENA_EXE", "BREAK_EXE", "GUARDS_EXE", "FILES_EXE")
BLANK_SCREEN = b"\x20\x07" * 2000

# What the suite's batch file itself writes in a case's directory.
SUITE_FILES = {"OUT.TXT", "EL.TXT", "SCREEN.DAT"}


def read_file(root, relative):
    try:
        with open(os.path.join(root, *relative.split("/")), "rb") as file:
            return file.read()
    except FileNotFoundError:
        return None


class ScratchDrive:
    """A class of cases that share one emulator session: its drive C: and
    home in a scratch directory, removed after the last case."""

    @classmethod
    def make_drive(cls, prefix, needed, copied):
        """Skips the class unless CTest set every variable in `needed`; then
        makes the drive and copies the programs named by `copied` onto it."""
        for variable in needed:
            if not os.environ.get(variable):
                raise unittest.SkipTest(f"{variable} is not set: run this through CTest")
        cls.scratch = tempfile.mkdtemp(prefix=prefix)
        os.chmod(cls.scratch, 0o755)
        cls.home = os.path.join(cls.scratch, "dosbox")
        cls.drive_c = os.path.join(cls.home, "c")
        os.makedirs(cls.drive_c)
        for variable in copied:
            shutil.copy(os.environ[variable], cls.drive_c)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)


class EditionChecks(ScratchDrive):
    """The suite, for the emulator in `emulator`."""
    emulator = None
    # What the emulator needs from the environment.
    emulator_variables = ()

    @classmethod
    def setUpClass(cls):
        cls.make_drive("vorlux-dos-",
                       cls.emulator_variables + HELPERS + ("VORLUX_EXE", "LUX_511_EXE", "VORLUX",
                                                           "LUX_511", "CONFIG_VALUE_LIMIT"),
                       ("VORLUX_EXE", "LUX_511_EXE") + HELPERS)
        cls.linux_root = os.path.join(cls.scratch, "linux")
        os.makedirs(os.path.join(cls.drive_c, "ARENA"))
        os.makedirs(os.path.join(cls.drive_c, "GUARDS"))
        write(cls.drive_c, "BREAK/SCREEN.BBS", OLD_SCREEN)
        write(cls.drive_c, "FILES/SYSDAT1.DAT", host_record(1233))
        write(cls.drive_c, "FILES/HIDDEN.BBS", OLD_SCREEN)
        standard_host(os.path.join(cls.drive_c, "NUL_OUT"))
        standard_host(os.path.join(cls.drive_c, "HELP"))
        cls.linux_help = subprocess.run([linux_program(VORLUX), "--help"], capture_output=True,
                                        check=True, timeout=20).stdout
        cls.linux_version = subprocess.run([linux_program(LUX_511), "--version"],
                                           capture_output=True, check=True, timeout=20).stdout
        cls.floppy = None
        cls.linux = {}
        cls.laid_out = {}
        for case in CASES:
            linux_dir = os.path.join(cls.linux_root, case.name)
            os.makedirs(linux_dir)
            case.lay_out(linux_dir, False)
            status, piped = run_linux_piped(case, linux_dir)
            terminal = run_linux_on_terminal(case, linux_dir)
            cls.linux[case.name] = (status, piped, terminal,
                                    case.linux_display and read_file(linux_dir, case.linux_display))
            dos_dir = os.path.join(cls.drive_c, case.name)
            os.makedirs(dos_dir)
            case.lay_out(dos_dir, True)
            if case.screen_before:
                write(dos_dir, SCREEN_BEFORE, case.screen_before)
            cls.laid_out[case.name] = files_under(dos_dir)
            if case.floppy_host and not cls.floppy:
                cls.floppy = os.path.join(cls.home, "floppy.img")
                floppy_image(cls.floppy, os.path.join(cls.scratch, "floppy"))
        with open(os.path.join(cls.drive_c, "SUITE.BAT"), "w", newline="") as file:
            file.write(dos_batch(CASES))
        start = time.monotonic()
        cls.emulator.run(cls.drive_c, cls.floppy, cls.home)
        print(f"{cls.emulator.name} session: {len(CASES)} cases in "
              f"{time.monotonic() - start:.2f} s", file=sys.stderr)

    def dos_file(self, case, name):
        return read_file(os.path.join(self.drive_c, case.name), name)

    def test_exit_status_is_zero(self):
        for case in CASES:
            with self.subTest(case.name):
                self.assertEqual(self.linux[case.name][0], 0)
                self.assertEqual(self.dos_file(case, "EL.TXT"), b"0\r\n")

    def test_redirected_console_text(self):
        for case in CASES:
            with self.subTest(case.name):
                expected = self.linux[case.name][1].replace(b"\n", CRLF)
                self.assertTrue(expected.endswith(b"Exiting..." + CRLF))
                self.assertEqual(self.dos_file(case, "OUT.TXT"), expected)

    def test_screen(self):
        for case in CASES:
            with self.subTest(case.name):
                expected = dos_screen(case.screen_before.replace(CRLF, b"\n") +
                                      self.linux[case.name][2])
                screen = self.dos_file(case, "SCREEN.DAT")
                self.assertIsNotNone(screen, "SCRDUMP.EXE saved no screen")
                for row in range(25):
                    self.assertEqual(screen[row * 160:row * 160 + 160],
                                     expected[row * 160:row * 160 + 160], f"row {row}")
                self.assertEqual(tuple(screen[4000:]), tuple(expected[4000:]), "cursor")

    def test_display_file(self):
        for case in CASES:
            with self.subTest(case.name):
                linux = self.linux[case.name][3]
                if case.floppy_host:
                    # An old screen is kept whole, no new one is made, and no
                    # temporary is left.
                    display = case.floppy_host + "/DISPLAY"
                    old = FLOPPY_SCREENS[case.floppy_host]
                    self.assertEqual(linux, old)
                    self.assertEqual(floppy_entries(self.floppy, display),
                                     [b"NUMBER.BBS"] if old else [])
                    if old:
                        self.assertEqual(floppy_file(self.floppy, display + "/NUMBER.BBS"), old)
                    continue
                if case.dos_display is None:
                    # Neither edition writes a file of any name.
                    self.assertIsNone(linux)
                    made = files_under(os.path.join(self.drive_c, case.name)) - SUITE_FILES
                    self.assertEqual(made, self.laid_out[case.name])
                    continue
                self.assertIsNotNone(linux)
                self.assertEqual(self.dos_file(case, case.dos_display), linux)

    def test_no_temporary_is_left(self):
        for case in CASES:
            with self.subTest(case.name):
                left = sorted(name for name in files_under(os.path.join(self.drive_c, case.name))
                              if name.endswith(".TMP"))
                kept = [os.path.join("ZELDOR", "DISPLAY", name) for name in KEPT_TEMPORARIES]
                self.assertEqual(left, kept if case.name == LEFT_TEMPORARIES else [])

    def test_help_and_version(self):
        # The Linux edition's texts, with the DOS command names and "/?".
        help_dir = os.path.join(self.drive_c, "HELP")
        usage = self.linux_help.replace(b"Usage: vorlux [-h | --help | --version]",
                                        b"Usage: VORLUX [-h | --help | --version | /?]")
        usage += b"  /?          show this help and exit\n"
        self.assertEqual(read_file(help_dir, "H.TXT"), usage.replace(b"\n", CRLF))
        self.assertEqual(read_file(help_dir, "Q.TXT"), read_file(help_dir, "H.TXT"))
        self.assertEqual(read_file(help_dir, "EL.TXT"), b"0\r\n")
        version = self.linux_version.replace(b"lux-511 ", b"LUX-511 ", 1)
        self.assertEqual(read_file(help_dir, "V.TXT"), version.replace(b"\n", CRLF))
        # No file touched.
        self.assertEqual(read_file(help_dir, "ZELDOR/DISPLAY/NUMBER.BBS"), OLD_SCREEN)
        self.assertEqual(os.listdir(os.path.join(help_dir, "ZELDOR", "DISPLAY")), ["NUMBER.BBS"])

    def test_ctrl_c_is_held_and_dos_gets_its_handler_back(self):
        directory = os.path.join(self.drive_c, "BREAK")
        self.assertEqual(read_file(directory, "OUT.TXT"),
                         b"held\r\nwent on\r\nseen\r\ngiven back\r\nnone the second time\r\n"
                         b"replacing\r\n")
        # The Ctrl-C during the replacement ended the program after it.
        self.assertEqual(read_file(directory, "SCREEN.BBS"), b"new screen\r\n")
        self.assertEqual(sorted(os.listdir(directory)), ["OUT.TXT", "SCREEN.BBS"])

    def test_output_sent_to_nul_draws_nothing(self):
        directory = os.path.join(self.drive_c, "NUL_OUT")
        screen = read_file(directory, "SCREEN.DAT")
        self.assertEqual(screen[:4000], BLANK_SCREEN)
        self.assertEqual(tuple(screen[4000:]), (0, 0), "cursor")
        # The run itself happened.
        self.assertEqual(read_file(directory, "ZELDOR/DISPLAY/NUMBER.BBS"),
                         self.linux["C01"][3])

    def test_closed_standard_handles_get_nul_and_critical_errors_fail(self):
        directory = os.path.join(self.drive_c, "GUARDS")
        self.assertEqual(read_file(directory, "GUARDS.TXT"),
                         b"NUL NUL NUL\r\n"
                         b"the run's file got nothing\r\n"
                         b"fail, retry or ignore: fail\r\n"
                         b"fail or retry: fail\r\n"
                         b"fail: fail\r\n"
                         b"retry or ignore: ignore\r\n"
                         b"ignore: ignore\r\n"
                         b"retry: fail\r\n")
        self.assertEqual(read_file(directory, "PROBE.TXT"), b"")

    def test_another_runs_temporaries_and_the_inputs_are_left_alone(self):
        directory = os.path.join(self.drive_c, "FILES")
        self.assertEqual(b"".join(read_file(directory, "OUT.TXT").splitlines(True)[:7]),
                         b"replaced beside another run\r\n"
                         b"SYSDAT1.DAT: refused\r\n"
                         b"sysdat1.dat: refused\r\n"
                         b".\\SYSDAT1.DAT: refused\r\n"
                         b"..\\FILES\\SYSDAT1.DAT: refused\r\n"
                         b"C:\\FILES\\SYSDAT1.DAT: refused\r\n"
                         b"OTHER.DAT: written\r\n")
        self.assertEqual(read_file(directory, "SCREEN.BBS"), b"new screen\r\n")
        self.assertEqual(read_file(directory, "SYSDAT1.DAT"), host_record(1233))
        self.assertEqual(read_file(directory, "OTHER.DAT"), b"written\r\n")
        # Every name that the other run's temporaries took, each still its own.
        temporaries = sorted(name for name in files_under(directory) if name.endswith(".TMP"))
        self.assertEqual(len(temporaries), 40)
        for name in temporaries:
            with self.subTest(name):
                self.assertEqual(read_file(directory, name), b"another run's temporary\r\n")

    def test_a_new_screen_keeps_hidden_and_system(self):
        directory = os.path.join(self.drive_c, "FILES")
        said = read_file(directory, "OUT.TXT").splitlines()[7:]
        if not self.emulator.sets_hidden:
            self.assertEqual(said, [b"HIDDEN.BBS cannot be made hidden here"])
            self.skipTest(f"not proved in {self.emulator.name}, which cannot set Hidden or "
                          "System; the DOSBox-X run proves it")
        self.assertEqual(said, [b"HIDDEN.BBS replaced, its temporary given hidden system archive"])
        self.assertEqual(read_file(directory, "HIDDEN.BBS"), b"new hidden screen\r\n")

    def test_the_heap_reuses_memory_and_ends_clearly_when_it_runs_out(self):
        arena = os.path.join(self.drive_c, "ARENA")
        self.assertEqual(read_file(arena, "OUT.TXT"), b"kept apart\r\nreused\r\n")
        self.assertEqual(read_file(arena, "EL.TXT"), b"255\r\n")
        screen = read_file(arena, "SCREEN.DAT")
        self.assertEqual(bytes(screen[0:160:2]).rstrip(), b"Not enough memory")
        self.assertEqual(tuple(screen[4000:]), (1, 0))

    def test_a_killed_runs_temporary_is_removed(self):
        display = os.path.join(self.drive_c, LEFT_TEMPORARIES, "ZELDOR", "DISPLAY")
        self.assertEqual(sorted(name for name in os.listdir(display)
                                if not name.startswith(ATTRIBUTE_FILE_PREFIX)),
                         ["NUMBER.BBS"] + KEPT_TEMPORARIES)


class DosBoxTest(EditionChecks, UnholdableScreenNameChecks, unittest.TestCase):
    emulator = DosBox
    emulator_variables = ("DOSBOX",)


class DosBoxXTest(EditionChecks, UnholdableScreenNameChecks, unittest.TestCase):
    emulator = DosBoxX
    emulator_variables = ("NODE", "DOSBOX_X_DRIVER")


# ---------------------------------------------------------------------------
# A full 1.44 MB floppy, where DOSBox reports writes that the disk did not
# keep: one session per emulator, with the floppy as drive A:, which has not
# one byte free. Its directories hold 16 entries in their one cluster.

@dataclasses.dataclass(frozen=True)
class FullFloppyHost:
    name: str  # the host's directory on A:, and the case's on C:
    old: bytes  # the old screen, or None
    # DISPLAY's cluster is full, so that no temporary can be made there;
    # otherwise a temporary is made, and the disk cannot keep it.
    display_full: bool


FULL_FLOPPY_HOSTS = [
    FullFloppyHost("LONGOLD", OLD_SCREEN, True),
    FullFloppyHost("NOOLD", None, True),
    FullFloppyHost("ROOMY", None, False),
]
DIRECTORY_ENTRIES = 16  # in a 512-byte cluster, "." and ".." among them


def mtools(*arguments):
    return subprocess.run(list(arguments), check=True, capture_output=True,
                          env=dict(os.environ, MTOOLS_SKIP_CHECK="1")).stdout


def free_bytes(image):
    listing = mtools("mdir", "-i", image, "::")
    return int(re.search(rb"([\d ]+) bytes free", listing).group(1).replace(b" ", b""))


def filler_names(host):
    """The files beside the screen in `host`'s DISPLAY."""
    taken = 2 + (host.old is not None)
    return [b"FILL%02d.TXT" % i for i in range(DIRECTORY_ENTRIES - taken if host.display_full
                                               else 2)]


def full_floppy_image(path, scratch):
    mtools("mformat", "-i", path, "-f", "1440", "-C", "::")
    os.makedirs(scratch)
    write(scratch, "SYSDAT1.DAT", host_record(1233))
    write(scratch, "NUMBER.BBS", OLD_SCREEN)
    write(scratch, "FILL.TXT", b"x")
    for host in FULL_FLOPPY_HOSTS:
        mtools("mmd", "-i", path, f"::{host.name}", f"::{host.name}/DISPLAY")
        mtools("mcopy", "-i", path, os.path.join(scratch, "SYSDAT1.DAT"), f"::{host.name}/SYSDAT1.DAT")
        if host.old:
            mtools("mcopy", "-i", path, os.path.join(scratch, "NUMBER.BBS"),
                   f"::{host.name}/DISPLAY/NUMBER.BBS")
        for name in filler_names(host):
            mtools("mcopy", "-i", path, os.path.join(scratch, "FILL.TXT"),
                   f"::{host.name}/DISPLAY/{name.decode()}")
    # Two clusters that WRITES.EXE frees before it asks what is free.
    write(scratch, "SPARE.BIN", b"\0" * 1024)
    mtools("mcopy", "-i", path, os.path.join(scratch, "SPARE.BIN"), "::SPARE.BIN")
    write(scratch, "FILLER.BIN", b"\0" * free_bytes(path))
    mtools("mcopy", "-i", path, os.path.join(scratch, "FILLER.BIN"), "::FILLER.BIN")
    assert free_bytes(path) == 0


class FullFloppyChecks(ScratchDrive):
    """A full floppy, in the emulator in `emulator`: a run says DONE only
    when the disk holds the exact screen, and FAILED leaves the old one
    whole and no new entry; and WRITES.EXE's checks of the replacement."""
    emulator = None
    emulator_variables = ()

    @classmethod
    def setUpClass(cls):
        cls.make_drive("vorlux-floppy-",
                       cls.emulator_variables + ("VORLUX_EXE", "WRITES_EXE", "VORLUX"),
                       ("VORLUX_EXE", "WRITES_EXE"))
        linux_dir = os.path.join(cls.scratch, "linux")
        standard_host(linux_dir, old=None)
        run_linux_piped(Case("linux", VORLUX, None), linux_dir)
        cls.new_screen = read_file(linux_dir, "ZELDOR/DISPLAY/NUMBER.BBS")
        lines = ["@echo off"]
        for host in FULL_FLOPPY_HOSTS:
            write(cls.drive_c, host.name + "/VORLUX.CFG",
                  config_lines(b"a:\\" + host.name.encode(), b"number", b"A"))
            lines += [f"cd \\{host.name}", "\\VORLUX.EXE > OUT.TXT"]
        os.makedirs(os.path.join(cls.drive_c, "WRITES"))
        lines += ["cd \\WRITES", "\\WRITES.EXE > OUT.TXT", "echo " + SESSION_END]
        with open(os.path.join(cls.drive_c, "SUITE.BAT"), "w", newline="") as file:
            file.write("".join(line + "\r\n" for line in lines))
        cls.floppy = os.path.join(cls.home, "full.img")
        full_floppy_image(cls.floppy, os.path.join(cls.scratch, "floppy"))
        cls.emulator.run(cls.drive_c, cls.floppy, cls.home)

    def report(self, host):
        return read_file(os.path.join(self.drive_c, host.name), "OUT.TXT")

    def display_entries(self, host):
        return floppy_entries(self.floppy, host.name + "/DISPLAY")

    def test_a_longer_old_screen_is_the_new_one_exactly_or_kept_whole(self):
        host = FULL_FLOPPY_HOSTS[0]
        report = self.report(host)
        screen = floppy_file(self.floppy, host.name + "/DISPLAY/NUMBER.BBS")
        if b" - DONE " in report:
            self.assertEqual(screen, self.new_screen)
        else:
            self.assertIn(b" - FAILED", report)
            self.assertEqual(screen, OLD_SCREEN)
        self.assertEqual(self.display_entries(host), sorted(filler_names(host) + [b"NUMBER.BBS"]))

    def test_with_no_old_screen_the_run_fails_and_makes_no_entry(self):
        for host in FULL_FLOPPY_HOSTS[1:]:
            with self.subTest(host.name):
                self.assertIn(b" - FAILED", self.report(host))
                self.assertEqual(self.display_entries(host), filler_names(host))

    def test_a_missing_screen_is_renamed_into_place(self):
        directory = os.path.join(self.drive_c, "WRITES")
        self.assertEqual(read_file(directory, "OUT.TXT").splitlines()[0], b"NEW.BBS: renamed")
        self.assertEqual(read_file(directory, "NEW.BBS"), b"new screen\r\n")

    def test_a_temporary_the_disk_did_not_keep_replaces_nothing(self):
        directory = os.path.join(self.drive_c, "WRITES")
        self.assertEqual(read_file(directory, "OUT.TXT").splitlines()[2], b"LIAR.BBS: failed")
        self.assertEqual(read_file(directory, "LIAR.BBS"), b"old screen\r\n")
        self.assertEqual(sorted(files_under(directory)), ["LIAR.BBS", "NEW.BBS", "OUT.TXT"])

    def test_the_free_space_is_the_floppys(self):
        said = read_file(os.path.join(self.drive_c, "WRITES"), "OUT.TXT").splitlines()[1]
        self.assertEqual(said, b"A: %d bytes free" % free_bytes(self.floppy))


class DosBoxFullFloppyTest(FullFloppyChecks, unittest.TestCase):
    emulator = DosBox
    emulator_variables = ("DOSBOX",)


class DosBoxXFullFloppyTest(FullFloppyChecks, unittest.TestCase):
    emulator = DosBoxX
    emulator_variables = ("NODE", "DOSBOX_X_DRIVER")


# ---------------------------------------------------------------------------
# The editions' memory need: each run in its own DOSBox session's directory
# by LOWMEM.EXE, which leaves only so much conventional memory free.

MEMORY_GOAL = 24 * 1024  # what each edition may ask DOS for
# What a host that shells out may leave free: the request, and room for
# the environment's copy, which DOS takes from the same free memory.
FREE_GOAL = 25 * 1024
DISK_GOAL = 15 * 1024  # each EXE's size on disk
FILL = 0xA5  # LOWMEM.EXE's pattern in the free block


def memory_request(exe):
    """What the MZ header asks DOS for: the PSP, the image and the minimum
    allocation past it."""
    with open(exe, "rb") as file:
        header = file.read(32)
    last_page, pages, _, header_paragraphs, minimum = struct.unpack_from("<5H", header, 2)
    size = (pages - 1) * 512 + (last_page or 512)
    return 256 + size - header_paragraphs * 16 + minimum * 16


def elf_symbols(exe):
    listing = subprocess.run([os.environ["NM"], exe + ".elf"], capture_output=True, text=True,
                             check=True).stdout
    return {name: int(value, 16) for value, _, name in
            (line.split() for line in listing.splitlines() if len(line.split()) == 3)}


def stack_depth(memory, exe):
    """How deep the stack of the program that ran in `memory` (LOWMEM.EXE's
    block) went: from SP down to the lowest byte above the bss that no longer
    holds the fill."""
    with open(exe, "rb") as file:
        stack_segment, stack_pointer = struct.unpack_from("<HH", file.read(32), 14)
    # The program's PSP is the first paragraph that starts with INT 20h; the
    # environment's copy may come before it.
    psp = next(p for p in range(len(memory) // 16) if memory[p * 16:p * 16 + 2] == b"\xcd\x20")
    data = (psp + 16 + stack_segment) * 16
    low = data + elf_symbols(exe)["__bss_end"]
    top = data + stack_pointer
    touched = next((at for at in range(low, top) if memory[at] != FILL), top)
    return top - touched


@dataclasses.dataclass(frozen=True)
class LowMemoryRun:
    name: str
    edition: Edition
    kilobytes: int


class MemoryNeedTest(ScratchDrive, unittest.TestCase):
    """Each edition is at most 15 KB on disk and asks DOS for at most 24 KB,
    and with only 25 KB free a run on the sample host writes the screen the
    Linux edition writes; with less than it asks for, DOS refuses to start
    it. The stack stays within what the linker gave it less its margin."""

    @classmethod
    def setUpClass(cls):
        cls.make_drive("vorlux-lowmem-",
                       ("DOSBOX", "VORLUX_EXE", "LUX_511_EXE", "LOWMEM_EXE", "VORLUX", "LUX_511",
                        "NM"),
                       ("VORLUX_EXE", "LUX_511_EXE", "LOWMEM_EXE"))
        too_little = memory_request(os.environ["VORLUX_EXE"]) // 1024
        cls.runs = [LowMemoryRun("M01", VORLUX, FREE_GOAL // 1024),
                    LowMemoryRun("M02", LUX_511, FREE_GOAL // 1024),
                    LowMemoryRun("M03", VORLUX, too_little)]
        cls.linux = {}
        lines = ["@echo off"]
        for run in cls.runs:
            standard_host(os.path.join(cls.drive_c, run.name))
            linux_dir = os.path.join(cls.scratch, "linux", run.name)
            standard_host(linux_dir)
            case = Case(run.name, run.edition, None)
            cls.linux[run.name] = (run_linux_piped(case, linux_dir)[1],
                                   read_file(linux_dir, "ZELDOR/DISPLAY/NUMBER.BBS"))
            lines += [f"cd \\{run.name}", f"\\LOWMEM.EXE {run.kilobytes} \\{run.edition.exe} > OUT.TXT"]
        with open(os.path.join(cls.drive_c, "SUITE.BAT"), "w", newline="") as file:
            file.write("".join(line + "\r\n" for line in lines))
        DosBox.run(cls.drive_c, None, cls.home)

    def output(self, run):
        return read_file(os.path.join(self.drive_c, run.name), "OUT.TXT")

    def test_each_edition_is_at_most_15_kb_on_disk(self):
        for edition in (VORLUX, LUX_511):
            with self.subTest(edition.exe):
                self.assertLessEqual(os.path.getsize(os.environ[edition.dos]), DISK_GOAL)

    def test_each_edition_asks_for_at_most_24_kb(self):
        for edition in (VORLUX, LUX_511):
            with self.subTest(edition.exe):
                self.assertLessEqual(memory_request(os.environ[edition.dos]), MEMORY_GOAL)

    def test_with_25_kb_free_the_run_writes_the_screen(self):
        for run in self.runs[:2]:
            with self.subTest(run.name):
                piped, display = self.linux[run.name]
                report = self.output(run).split(CRLF, 1)
                # Nothing else free that the edition could have been loaded in.
                other = int(report[0].rsplit(b" ", 1)[1])
                self.assertLess(other * 16, memory_request(os.environ[run.edition.dos]))
                self.assertEqual(report[1], piped.replace(b"\n", CRLF) + b"exit 0" + CRLF)
                directory = os.path.join(self.drive_c, run.name)
                self.assertEqual(read_file(directory, "ZELDOR/DISPLAY/NUMBER.BBS"), display)

    def test_with_less_than_it_asks_for_dos_refuses_it(self):
        run = self.runs[2]
        self.assertTrue(self.output(run).endswith(b"EXEC error 8" + CRLF), self.output(run))
        self.assertEqual(read_file(os.path.join(self.drive_c, run.name),
                                   "ZELDOR/DISPLAY/NUMBER.BBS"), OLD_SCREEN)

    def test_the_stack_stays_within_its_measured_depth(self):
        for run in self.runs[:2]:
            with self.subTest(run.name):
                exe = os.environ[run.edition.dos]
                memory = read_file(os.path.join(self.drive_c, run.name), "MEMORY.DAT")
                depth = stack_depth(memory, exe)
                limit = elf_symbols(exe)["stack_depth"]
                print(f"{run.edition.exe}: stack {depth} bytes deep of {limit}", file=sys.stderr)
                # A run uses most of its reserve, so the fill and the layout
                # agree: a depth far below it would be a misread.
                self.assertGreater(depth, limit // 2)
                self.assertLessEqual(depth, limit, "raise stack_depth in runtime/dos/exe.ld")


# ---------------------------------------------------------------------------
# Start-up as DOS hands it over, run by LOWMEM.EXE in DOSBox 0.74: a header
# whose minimum allocation is less than the program needs, and a command
# tail from its first byte on.

SHORT_EXE = "SHORT.EXE"


def with_minimum_allocation(exe, paragraphs):
    """The bytes of `exe` with its MZ header's minimum allocation lowered."""
    with open(exe, "rb") as file:
        image = bytearray(file.read())
    struct.pack_into("<H", image, 10, paragraphs)
    return bytes(image)


class StartUpTest(ScratchDrive, unittest.TestCase):
    """A program that DOS starts with less memory than it needs (its header
    says less) stops with "Not enough memory" before it touches anything,
    and "VORLUX/?", whose tail has no blank before "/?", asks for the help."""

    @classmethod
    def setUpClass(cls):
        cls.make_drive("vorlux-start-", ("DOSBOX", "VORLUX_EXE", "LOWMEM_EXE"),
                       ("VORLUX_EXE", "LOWMEM_EXE"))
        # DOS gives it what is free, which is less than the image, bss and
        # stack: only the start-up code's own check can stop it.
        write(cls.drive_c, SHORT_EXE, with_minimum_allocation(os.environ["VORLUX_EXE"], 0))
        too_little = memory_request(os.environ["VORLUX_EXE"]) // 1024 - 1
        standard_host(os.path.join(cls.drive_c, "SHORT"))
        os.makedirs(os.path.join(cls.drive_c, "TAIL"))
        lines = ["@echo off",
                 "cd \\SHORT", f"\\LOWMEM.EXE {too_little} \\{SHORT_EXE} > OUT.TXT",
                 "cd \\TAIL", f"\\LOWMEM.EXE {FREE_GOAL // 1024} \\VORLUX.EXE /? > OUT.TXT",
                 "\\VORLUX.EXE --help > HELP.TXT"]
        with open(os.path.join(cls.drive_c, "SUITE.BAT"), "w", newline="") as file:
            file.write("".join(line + "\r\n" for line in lines))
        DosBox.run(cls.drive_c, None, cls.home)

    def test_too_little_memory_for_what_the_program_needs_ends_it_first(self):
        directory = os.path.join(self.drive_c, "SHORT")
        report = read_file(directory, "OUT.TXT")
        self.assertTrue(report.endswith(b"\r\nNot enough memory\r\nexit 255\r\n"), report)
        self.assertEqual(read_file(directory, "ZELDOR/DISPLAY/NUMBER.BBS"), OLD_SCREEN)

    def test_a_tail_with_no_blank_before_its_first_word_is_read(self):
        directory = os.path.join(self.drive_c, "TAIL")
        help_text = read_file(directory, "HELP.TXT")
        self.assertIn(b"Usage: VORLUX", help_text)
        self.assertTrue(read_file(directory, "OUT.TXT").endswith(b"\r\n" + help_text + b"exit 0\r\n"))


if __name__ == "__main__":
    unittest.main()
