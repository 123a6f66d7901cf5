#!/usr/bin/env python3
"""End-to-end tests of vorlux-view: terminal text, PNG pictures, error exits.

Terminal cases feed the program's output to pyte, a VT100 model, and compare
its cells with what each small display file means, written out below as runs
of (attribute, text): the attribute a PC text attribute, background << 4 |
foreground. Pictures are decoded here and checked pixel by pixel.

Environment:
  VORLUX_VIEW, VORLUX, LUX_511  paths of the built programs (set by CTest)
  RUNNER      optional command prefix, e.g. "wine" (split like a shell)
  TARGET_OS   "windows" for the MinGW build: Z:\\ paths; terminal and
              POSIX-only cases skipped
  SANITIZED   set for sanitizer builds, whose resident memory means nothing
"""

import collections
import gzip
import os
import pwd
import resource
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import unittest
import zlib

import pyte  # Debian's python3-pyte; its absence fails the test

from support.small_tmpfs import SmallTmpfs

WINDOWS = os.environ.get("TARGET_OS") == "windows"
RUNNER = shlex.split(os.environ.get("RUNNER", ""))
TIMEOUT = 120 if RUNNER else 20
VIEW = os.environ["VORLUX_VIEW"]
SYSTEM_FONT = "/usr/share/consolefonts/default8x16.psf.gz"
USAGE = (b"Usage: vorlux-view [--color=auto|always|never] [--set NAME=VALUE]... "
         b"[--png FILE] [--font FILE] DISPLAY-FILE")

# PC palette number -> pyte's colour name and whether pyte marks it bold
# (bright foregrounds come as SGR 90-97, which pyte keeps as bold).
PC_COLOURS = ("black", "blue", "green", "cyan", "red", "magenta", "brown", "white")


def native_path(path):
    return "Z:" + path.replace("/", "\\") if WINDOWS else path


def view_command(*args):
    """vorlux-view with ARGS; a picture on Windows, which has no default font, gets Debian's."""
    fontless_picture = WINDOWS and "--png" in args and "--font" not in args
    font = ["--font", native_path(SYSTEM_FONT)] if fontless_picture else []
    return [*RUNNER, VIEW, *font, *args]


def run_view(*args, timeout=TIMEOUT):
    return subprocess.run(view_command(*args), stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=timeout, check=False)


# Runs a command from a fresh interpreter and prints its peak resident size:
# Linux counts the parent's size at the fork into the child's peak, and this
# test process grows as it decodes pictures.
MEASURE = ("import resource, subprocess, sys\n"
           "status = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL).returncode\n"
           "print(status, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")


def run_measured(*args):
    """Exit status, standard error and peak resident kilobytes of vorlux-view."""
    result = subprocess.run([sys.executable, "-c", MEASURE, *view_command(*args)],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT * 6,
                            check=True)
    status, peak = result.stdout.split()
    return int(status), result.stderr, int(peak)


def wait_until_read_into(process, path):
    """Waits until `process` has read some of the file at `path`, as its
    open descriptor's position in /proc shows."""
    target = os.path.realpath(path)
    descriptors = f"/proc/{process.pid}/fd"
    while process.poll() is None:
        try:
            for name in os.listdir(descriptors):
                if os.readlink(os.path.join(descriptors, name)) != target:
                    continue
                with open(f"/proc/{process.pid}/fdinfo/{name}") as info:
                    if int(info.readline().split()[1]) > 0:  # "pos:\t<offset>"
                        return
        except OSError:
            pass  # it closed a descriptor meanwhile, or ended
    raise AssertionError(f"the program ended before it read {path}")


def wait_until_drawing(process, directory):
    """Waits until `process` holds a file open in `directory` that has no
    name there or a temporary's: the picture it draws into."""
    descriptors = f"/proc/{process.pid}/fd"
    while process.poll() is None:
        try:
            for name in os.listdir(descriptors):
                target = os.readlink(os.path.join(descriptors, name))
                if os.path.dirname(target) == directory and (
                        target.endswith(" (deleted)") or os.path.basename(target).startswith("VLX")):
                    return
        except OSError:
            pass  # it closed a descriptor meanwhile, or ended
    raise AssertionError("the program ended before it drew the picture")


class Scratch(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)

    def write(self, name, content):
        path = os.path.join(self.directory.name, name)
        with open(path, "wb") as file:
            file.write(content)
        return path


# ---------------------------------------------------------------------------
# Terminal text through pyte.

def expected_cells(runs):
    cells = []
    for attribute, text in runs:
        foreground, background = attribute & 0x0F, (attribute >> 4) & 0x07
        for char in text:
            cells.append((char, PC_COLOURS[foreground & 7], PC_COLOURS[background],
                          foreground >= 8))
    return cells


BLANK = (" ", "default", "default", False)


def screen_rows(output, row_count):
    screen = pyte.Screen(80, row_count + 1)
    screen.set_mode(pyte.modes.LNM)  # "\n" returns to column 1, as a tty does
    pyte.ByteStream(screen).feed(output)
    rows = []
    for y in range(row_count + 1):
        line = screen.buffer[y]
        rows.append([(line[x].data, line[x].fg, line[x].bg, line[x].bold) for x in range(80)])
    return rows


def word(first, middle, last):
    """A word of the sample screens: bright white, light cyan, then cyan."""
    return [(0x0F, first), (0x0B, middle), (0x03, last)]


A80 = "a" * 80
TERMINAL_CASES = (
    # name, file, options, expected rows
    ("plain lines, crlf and lf", b"one\r\ntwo\nthree", [],
     [[(7, "one")], [(7, "two")], [(7, "three")]]),
    ("colour codes", b"@X1Eyellow on blue@X07 grey\r\n@X4Fwhite on red", [],
     [[(0x1E, "yellow on blue"), (0x07, " grey")], [(0x4F, "white on red")]]),
    ("lower-case hex digits", b"@X1ea@X0cb", [], [[(0x1E, "a"), (0x0C, "b")]]),
    ("bad codes shown as written", b"@X1G @XZ @X0@X", [], [[(7, "@X1G @XZ @X0@X")]]),
    ("blinking background drawn as its dark form", b"@XC9blink", [], [[(0xC9, "blink")]]),
    ("colour carries across lines", b"@X0Ea\r\n\r\nb", [], [[(0x0E, "a")], [], [(0x0E, "b")]]),
    ("wrap at 81 columns", (A80 + "bc").encode(), [], [[(7, A80)], [(7, "bc")]]),
    ("exactly 80 columns take one row", (A80 + "\r\nb").encode(), [], [[(7, A80)], [(7, "b")]]),
    ("sample macros",
     b"@ALIAS@/@FIRST@/@SYSTEMCALLSTODAY@/@MESSAGESTODAY@/@DOWNLOADSTODAY@/@UPLOADSTODAY@", [],
     [[(7, "Guest/Guest/42/7/12/3")]]),
    ("--set in any case", b"@ALIAS@ @FIRST@ @UPLOADSTODAY@ @CITY@",
     ["--set", "alias=Bob", "--set=First=Robert", "--set", "UploadsToday=99", "--set", "city=Oslo"],
     [[(7, "Bob Robert 99 Oslo")]]),
    ("cls and pause show nothing, unknown text stays", b"@X0B@CLS@Hi @NOPE@ a@b\r\n@PAUSE@", [],
     [[(0x0B, "Hi @NOPE@ a@b")], []]),
    ("control bytes, nul and binary junk as glyphs", b"\x00\x01\x07\x1b[31m\x7f\x9b\xff\x0d!",
     [], [[(7, " \u263a\u2022\u2190[31m\u2302\u00a2\u00a0\u266a!")]]),
    ("ctrl-z ends the file", b"shown\r\n\x1anot shown\r\n", [], [[(7, "shown")]]),
)


def edition_screen(credit_versions):
    program, host = credit_versions
    grey = 0x07
    return [
        [(0x0B, "H"), (0x03, "ello, "), (0x0B, "Guest, Y"), (0x03, "ou "), (0x0B, "A"),
         (0x03, "re "), (0x0B, "C"), (0x03, "aller "), (0x0B, "N"), (0x03, "umber"), (0x0B, ":")],
        [], [],
        # Caller number "10": the big "1" and "0", indented 29 plus two blanks.
        [(0x0B, " " * 34), (grey, "\u2580\u2588\u2580\u2588    \u2584\u2580\u2588\u2580\u2580\u2588\u2580\u2584 ")],
        [(grey, " " * 35), (0x78, "\u2591"), (0x10, "\u2593"), (0x78, "\u2591"), (grey, "    "),
         (0x78, "\u2591"), (0x10, "\u2593"), (0x78, "\u2591"), (0x0F, "  "),
         (0x78, "\u2591"), (0x10, "\u2593"), (0x78, "\u2591"), (grey, " ")],
        [(grey, " " * 34), (0x0F, " "), (0x78, "\u2592"), (0x10, "\u2592"), (0x78, "\u2592"),
         (grey, "    "), (0x78, "\u2592"), (0x10, "\u2592"), (0x78, "\u2592"), (0x0F, "  "),
         (0x78, "\u2592"), (0x10, "\u2592"), (0x78, "\u2592"), (grey, " ")],
        [(grey, " " * 34), (0x0F, " "), (0x78, "\u2593"), (0x10, "\u2591"), (0x78, "\u2593"),
         (grey, "    "), (0x78, "\u2593"), (0x10, "\u2591"), (0x78, "\u2593"), (0x0F, "  "),
         (0x78, "\u2593"), (0x10, "\u2591"), (0x78, "\u2593"), (grey, " ")],
        [(grey, " " * 34), (0x0F, " "), (0x08, "\u2588"), (0x18, "\u2584"),
         (0x08, "\u2588    \u2580"), (0x18, "\u2584"), (0x08, "\u2588\u2584\u2584\u2588"),
         (0x18, "\u2584"), (0x08, "\u2580"), (grey, " ")],
        [],
        [(grey, " " * 27), *word("T", "her", "e "), *word("h", "av", "e "), *word("b", "ee", "n "),
         (0x09, "42 "), *word("c", "all", "s "), *word("t", "oda", "y")],
        [(0x03, " " * 9), *word("T", "her", "e "), *word("h", "av", "e "), *word("b", "ee", "n "),
         (0x09, "7 "), *word("m", "essage", "s "), *word("w", "ritte", "n "), (0x0F, "o"),
         (0x03, "r "), *word("r", "ecive", "d "), *word("v", "i", "a "), *word("n", "etwor", "k "),
         *word("t", "oda", "y")],
        [(0x03, " " * 16), *word("T", "her", "e "), *word("h", "av", "e "), *word("b", "ee", "n "),
         (0x09, "12 "), *word("d", "ownload", "s "), *word("a", "n", "d "), (0x09, "3 "),
         *word("u", "pload", "s "), *word("t", "oda", "y")],
        [],
        [(0x0F, "T"), (grey, "his "), (0x0F, "S"), (grey, "creen "), (0x0F, "G"),
         (grey, "enerated "), (0x0F, "B"), (grey, "y "), (0x0F, "V"), (grey, "or"),
         (0x0F, "LUX "), (0x0B, program[0]), (0x09, "."), (0x0B, program[1] + " "), (0x0F, "F"),
         (grey, "or "), (0x0F, "Z"), (grey, "el"), (0x0F, "DOR "), (0x0B, host[0]), (0x09, "."),
         (0x0B, host[1])],
        [],
        [],
    ]


EDITIONS = (
    # program variable, record length, offset of the call counter, credit versions
    ("VORLUX", 4096, 1457, (("10", "0c"), ("10", "0"))),
    ("LUX_511", 256, 121, (("5", "11"), ("5", "11"))),
)


@unittest.skipIf(WINDOWS, "pyte reads the POSIX build's terminal text")
class TerminalText(Scratch):
    def check_screen(self, path, options, expected):
        result = run_view("--color=always", *options, path)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, b"")
        self.assertEqual(result.stdout.count(b"\n"), len(expected))
        rows = screen_rows(result.stdout, len(expected))
        for y, runs in enumerate(expected + [[]]):
            cells = expected_cells(runs)
            cells += [BLANK] * (80 - len(cells))
            self.assertEqual(rows[y], cells, f"row {y + 1}")

    def test_small_files(self):
        for name, content, options, expected in TERMINAL_CASES:
            with self.subTest(name):
                self.check_screen(self.write("SCREEN.BBS", content), options, expected)

    def test_whole_screens_from_both_editions(self):
        for variable, record_length, offset, credit in EDITIONS:
            with self.subTest(variable):
                host = os.path.join(self.directory.name, variable)
                os.makedirs(os.path.join(host, "ZELDOR", "DISPLAY"))
                with open(os.path.join(host, "VORLUX.CFG"), "wb") as file:
                    file.write(b"ZELDOR\r\nNUMBER\r\nA\r\n")
                record = bytearray(record_length)
                record[offset:offset + 4] = struct.pack("<i", 9)  # so the caller is number 10
                with open(os.path.join(host, "ZELDOR", "SYSDAT1.DAT"), "wb") as file:
                    file.write(record)
                subprocess.run([os.environ[variable]], cwd=host, stdout=subprocess.DEVNULL,
                               timeout=TIMEOUT, check=True)
                self.check_screen(os.path.join(host, "ZELDOR", "DISPLAY", "NUMBER.BBS"), [],
                                  edition_screen(credit))

    def test_plain_text_has_no_escapes(self):
        path = self.write("SCREEN.BBS", b"@X1Ehi\x1b\r\n")
        for options in ([], ["--color=never"]):
            result = run_view(*options, path)
            self.assertEqual(result.stdout, "hi\u2190\n".encode())

    def test_no_color_is_obeyed_by_auto_only(self):
        path = self.write("SCREEN.BBS", b"@X1Ehi")
        environment = dict(os.environ, NO_COLOR="1")
        for option, expected in (("--color=auto", b"hi\n"),
                                 ("--color=always", b"\x1b[0;93;44mhi\x1b[0m\n")):
            result = subprocess.run([VIEW, option, path], stdout=subprocess.PIPE, env=environment,
                                    timeout=TIMEOUT, check=False)
            self.assertEqual(result.stdout, expected)

    @unittest.skipIf(os.environ.get("SANITIZED"), "sanitizers reserve shadow memory")
    def test_a_large_file_streams_in_bounded_memory(self):
        line = bytes(range(256)).replace(b"\x1a", b"@").replace(b"\n", b"@") + b"@X1E@ALIAS@\r\n"
        path = os.path.join(self.directory.name, "HUGE.BBS")
        with open(path, "wb") as file:
            for _ in range(28 * 1024):  # a kilobyte of lines at a time, so this process stays small
                file.write(line * (1024 // len(line) + 1))
        self.assertGreaterEqual(os.path.getsize(path), 28 * 1024 * 1024)
        status, errors, peak = run_measured("--color=always", path)
        self.assertEqual((status, errors), (0, b""))
        # An upper bound of the program's own peak: it includes the small
        # interpreter's size at the fork.
        self.assertLess(peak, 20 * 1024)  # kilobytes


# ---------------------------------------------------------------------------
# Pictures.

def png_chunks(file):
    """The chunks of a PNG file as (type, body), read one at a time, each CRC
    checked; the first must be the header and the last the end."""
    assert file.read(8) == b"\x89PNG\r\n\x1a\n", "not a PNG"
    kind = None
    while kind != b"IEND":
        head = file.read(8)
        assert len(head) == 8, "no end chunk"
        length, kind = struct.unpack(">I4s", head)
        body = file.read(length)
        (crc,) = struct.unpack(">I", file.read(4))
        assert crc == zlib.crc32(kind + body), f"bad CRC in {kind}"
        yield kind, body
    assert file.read(1) == b"", "bytes after the end chunk"


def png_scanlines(path):
    """Width, height, palette (RGB hex) and then, one at a time, the scanlines
    of a 4-bit palette PNG as bytes, two pixels to a byte, inflated a piece
    at a time, so that a picture of any height decodes in little memory."""
    with open(path, "rb") as file:
        chunks = png_chunks(file)
        kind, body = next(chunks)
        assert kind == b"IHDR", "no header first"
        width, height, depth, colour_type, method, filters, interlace = struct.unpack(
            ">IIBBBBB", body)
        assert (depth, colour_type, method, filters, interlace) == (4, 3, 0, 0, 0), \
            "not a plain 4-bit palette PNG"
        kind, body = next(chunks)
        assert kind == b"PLTE", "no palette"
        yield width, height, [body[i:i + 3].hex().upper() for i in range(0, len(body), 3)]
        stride = 1 + (width + 1) // 2
        inflater, pending, previous, count = zlib.decompressobj(), b"", bytes(stride - 1), 0
        for kind, body in chunks:
            while kind == b"IDAT":
                piece = inflater.decompress(body, 1 << 20)
                pending, body = pending + piece, inflater.unconsumed_tail
                whole = len(pending) // stride
                for y in range(whole):
                    line = unfilter(pending[y * stride], pending[y * stride + 1:(y + 1) * stride],
                                    previous)
                    yield line
                    previous = line
                count, pending = count + whole, pending[whole * stride:]
                if not body and len(piece) < 1 << 20:
                    break
        assert inflater.eof and not pending and count == height, "the pixels end early or late"


def unfilter(kind, line, previous):
    """Undoes a scanline's PNG filter; at 4 bits a pixel the filters work on
    whole bytes, the byte to the left being the one before."""
    if kind == 0:
        return line
    out = bytearray(line)
    for x, value in enumerate(line):
        left = out[x - 1] if x else 0
        up, corner = previous[x], previous[x - 1] if x else 0
        if kind == 1:
            predictor = left
        elif kind == 2:
            predictor = up
        elif kind == 3:
            predictor = (left + up) // 2
        else:
            assert kind == 4, f"filter {kind}"
            p = left + up - corner
            pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
            predictor = left if pa <= pb and pa <= pc else up if pb <= pc else corner
        out[x] = (value + predictor) & 0xFF
    return bytes(out)


def indices(line, width):
    """The palette indices of a scanline, the left pixel in a byte's top bits."""
    return [index for byte in line for index in (byte >> 4, byte & 15)][:width]


def read_png(path):
    """Width, height and the rows of RGB hex colours of a 4-bit palette PNG."""
    scanlines = png_scanlines(path)
    width, height, palette = next(scanlines)
    return width, height, [[palette[i] for i in indices(line, width)] for line in scanlines]


def pixel(rows, x, y):
    return rows[y][x]


YELLOW, BLUE, BLACK, WHITE = "FFFF55", "0000AA", "000000", "FFFFFF"
# The VGA's sixteen text colours, in the PC attribute's order.
VGA = ("000000", "0000AA", "00AA00", "00AAAA", "AA0000", "AA00AA", "AA5500", "AAAAAA",
       "555555", "5555FF", "55FF55", "55FFFF", "FF5555", "FF55FF", "FFFF55", "FFFFFF")


def psf1_font(glyph_codes):
    """A PSF 1 font whose glyph n lights the left half of every pixel row and
    shows the characters glyph_codes[n]."""
    table = b""
    for codes in glyph_codes:
        table += b"".join(struct.pack("<H", code) for code in codes) + b"\xff\xff"
    table += b"\xff\xff" * (256 - len(glyph_codes))
    return b"\x36\x04\x02\x10" + b"\xf0" * 16 * 256 + table


def psf2_font(glyph_codes):
    header = b"\x72\xb5\x4a\x86" + struct.pack("<7I", 0, 32, 1, len(glyph_codes), 16, 16, 8)
    table = b"".join("".join(chr(c) for c in codes).encode() + b"\xff" for codes in glyph_codes)
    return header + b"\xf0" * 16 * len(glyph_codes) + table


class Pictures(Scratch):
    def picture(self, content, *options):
        path = self.write("SCREEN.BBS", content)
        png = os.path.join(self.directory.name, "screen.png")
        result = run_view(*options, "--png", native_path(png), native_path(path))
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"", b""))
        return read_png(png)

    def test_size_is_720_by_16_per_row_and_at_least_25_rows(self):
        for lines, height in ((1, 400), (25, 400), (30, 480)):
            with self.subTest(lines=lines):
                width, actual, _ = self.picture(b"x\r\n" * lines)
                self.assertEqual((width, actual), (720, height))

    def test_blocks_and_the_ninth_column_in_the_system_font(self):
        # Yellow on blue: full, upper half, lower half and left half block,
        # a space, the letter H and a horizontal line.
        _, _, rows = self.picture(b"@X1E\xdb\xdf\xdc\xdd H\xc4\r\n@X0Fwhite")
        checks = (
            ("full block", 3, 8, YELLOW), ("full block, ninth column", 8, 8, YELLOW),
            ("upper half, top", 9 + 3, 2, YELLOW), ("upper half, bottom", 9 + 3, 13, BLUE),
            ("lower half, top", 18 + 3, 2, BLUE), ("lower half, bottom", 18 + 3, 13, YELLOW),
            ("left half, left", 27 + 1, 8, YELLOW), ("left half, right", 27 + 6, 8, BLUE),
            ("left half, ninth column", 27 + 8, 8, BLUE),
            ("space", 36 + 4, 8, BLUE),
            ("letter H stem", 45 + 1, 6, YELLOW), ("letter H, ninth column", 45 + 8, 6, BLUE),
            ("line, eighth column", 54 + 7, 7, YELLOW), ("line, ninth column", 54 + 8, 7, YELLOW),
            ("below the line, ninth column", 54 + 8, 8, BLUE),
            ("after the end of the line", 63 + 4, 8, BLACK),
            ("rows past the text", 4, 16 * 24 + 8, BLACK),
        )
        for name, x, y, colour in checks:
            self.assertEqual(pixel(rows, x, y), colour, name)
        self.assertIn(WHITE, {pixel(rows, x, 16 + y) for x in range(9) for y in range(16)})

    def test_fonts_psf1_and_psf2_gzipped_or_not(self):
        glyphs = [[0x20], [ord("A")]]
        fonts = (("plain.psf", psf1_font(glyphs)), ("packed.psf.gz", gzip.compress(psf1_font(glyphs))),
                 ("plain.psfu", psf2_font(glyphs)), ("packed.psfu.gz", gzip.compress(psf2_font(glyphs))))
        for name, content in fonts:
            with self.subTest(name):
                font = self.write(name, content)
                _, _, rows = self.picture(b"@X1EA", "--font", native_path(font))
                self.assertEqual([pixel(rows, x, 5) for x in (0, 3, 4, 8)],
                                 [YELLOW, YELLOW, BLUE, BLUE])


    def test_every_attribute_in_the_vga_colours(self):
        # A lower half block in each of the 256 attributes: its top shows the
        # background (8-F blink, drawn as their dark forms), its bottom the
        # foreground.
        content = b"".join(b"@X%02X\xdc" % attribute for attribute in range(256))
        _, _, rows = self.picture(content)
        for attribute in range(256):
            x, y = 9 * (attribute % 80) + 3, 16 * (attribute // 80)
            self.assertEqual((pixel(rows, x, y + 2), pixel(rows, x, y + 13)),
                             (VGA[(attribute >> 4) & 7], VGA[attribute & 15]), f"{attribute:02X}")

    def test_a_picture_of_96000_rows_streams_to_its_last_row(self):
        last_rows = (b"@X4F" + b"\xdc" * 80 + b"\r\n"  # lower half blocks
                     + b"@X1E" + b"\xdb" * 40 + b"\r\n"  # full blocks on the left half
                     + b"@X2A" + b"\xdd" * 80)  # left half blocks
        path = os.path.join(self.directory.name, "LONG.BBS")
        with open(path, "wb") as file:  # a thousand rows at a time, so this process stays small
            for first in range(0, 95_997, 1000):
                file.write(b"".join(b"@X%02Xrow %d\r\n" % (n % 256, n)
                                    for n in range(first, min(first + 1000, 95_997))))
            file.write(last_rows)
        png = os.path.join(self.directory.name, "long.png")
        status, errors, peak = run_measured("--png", native_path(png), native_path(path))
        self.assertEqual((status, errors), (0, b""))
        scanlines = png_scanlines(png)
        width, height, palette = next(scanlines)
        self.assertEqual((width, height), (720, 96_000 * 16))
        self.assertEqual(palette, list(VGA))
        last = collections.deque(scanlines, maxlen=48)
        checks = (  # scanline of the last three rows, expected palette indices
            (2, [4] * 720), (13, [15] * 720),  # red above white, ninth column too
            (16 + 2, [14] * 360 + [0] * 360), (16 + 13, [14] * 360 + [0] * 360),
            (32 + 2, ([10] * 4 + [2] * 5) * 80), (32 + 13, ([10] * 4 + [2] * 5) * 80),
        )
        for y, expected in checks:
            self.assertEqual(indices(last[y], width), expected, f"scanline {height - 48 + y}")
        if not RUNNER and not os.environ.get("SANITIZED"):
            self.assertLess(peak, 20 * 1024)  # kilobytes: 550 MB of pixels, streamed

    def test_a_picture_taller_than_a_png_can_be(self):
        path = os.path.join(self.directory.name, "ENDLESS.BBS")
        with open(path, "wb") as file:
            for _ in range(128):  # 2^27 empty lines, one more than a PNG's 2^31-1 rows hold
                file.write(b"\n" * (1 << 20))
        png = os.path.join(self.directory.name, "endless.png")
        # Reading 2^27 rows takes a sanitizer build some 25 seconds.
        result = run_view("--png", native_path(png), native_path(path), timeout=TIMEOUT * 6)
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        self.assertEqual(result.stderr.rstrip(b"\r\n"), f"vorlux-view: {native_path(path)}: more "
                         "than 134217727 rows, too long for a PNG picture".encode())
        self.assertFalse(os.path.exists(png))


    @unittest.skipIf(WINDOWS, "pipes as named files are POSIX")
    def test_a_display_file_that_cannot_be_read_twice_is_drawn_from_a_copy(self):
        # More than one chunk of reading, so that the copy takes several.
        content = b"".join(b"@X%02Xrow %d\r\n" % (n % 256, n) for n in range(6000))
        self.assertGreater(len(content), 64 * 1024)
        expected = os.path.join(self.directory.name, "expected.png")
        run_view("--png", expected, self.write("SCREEN.BBS", content))
        with open(expected, "rb") as file:
            expected_bytes = file.read()

        def through_standard_input(png):
            return subprocess.run([VIEW, "--png", png, "/dev/stdin"], input=content,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  timeout=TIMEOUT, check=False)

        def through_a_fifo(png):
            # The FIFO's name is given to another file once it has been read:
            # the picture is still the FIFO's.
            fifo = os.path.join(self.directory.name, "FIFO.BBS")
            other = self.write("OTHER.BBS", b"other rows\r\n")
            os.mkfifo(fifo)

            def feed():
                with open(fifo, "wb") as file:
                    file.write(content)
                os.replace(other, fifo)

            feeder = threading.Thread(target=feed, daemon=True)
            feeder.start()
            result = run_view("--png", png, fifo)
            feeder.join()
            return result

        for name, draw in (("standard input", through_standard_input), ("FIFO", through_a_fifo)):
            with self.subTest(name):
                png = os.path.join(self.directory.name, "screen.png")
                result = draw(png)
                self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"", b""))
                with open(png, "rb") as file:
                    self.assertEqual(file.read(), expected_bytes)


@unittest.skipIf(WINDOWS, "Windows reads such names itself")
class DosStyleNames(Scratch):
    """The display file named the way a host's config names it, as in
    ZELDOR/DISPLAY/NUMBER.BBS, is found as the editions find it."""

    def view_in_scratch(self, *args):
        return subprocess.run(view_command(*args), cwd=self.directory.name,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=TIMEOUT, check=False)

    def test_any_case_and_backslashes(self):
        display = os.path.join(self.directory.name, "zeldor", "Display")
        os.makedirs(display)
        self.write(os.path.join("zeldor", "Display", "number.bbs"), b"@X0Bhi\r\n")
        absolute = self.directory.name + "/ZELDOR\\DISPLAY\\NUMBER.BBS"
        for name in ("ZELDOR/DISPLAY/NUMBER.BBS", "ZELDOR\\DISPLAY\\NUMBER.BBS",
                     "zeldor\\display\\Number.Bbs", absolute):
            with self.subTest(name):
                result = self.view_in_scratch("--color=never", name)
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (0, b"hi\n", b""))

    def test_a_name_that_nothing_matches_is_reported_as_given(self):
        os.makedirs(os.path.join(self.directory.name, "zeldor", "display"))
        for name in ("ZELDOR\\DISPLAY\\NUMBER.BBS", "ZELDOR/NOWHERE/NUMBER.BBS"):
            with self.subTest(name):
                result = self.view_in_scratch(name)
                self.assertEqual((result.returncode, result.stdout), (1, b""))
                self.assertEqual(result.stderr,
                                 f"vorlux-view: {name}: No such file or directory\n".encode())


# ---------------------------------------------------------------------------
# Error exits.

class Errors(Scratch):
    def check_error(self, result, status, message):
        self.assertEqual((result.returncode, result.stdout), (status, b""))
        self.assertTrue(result.stderr.startswith(message), result.stderr)

    def test_display_files_that_cannot_be_read(self):
        missing = native_path(os.path.join(self.directory.name, "MISSING.BBS"))
        self.check_error(run_view(missing), 1, f"vorlux-view: {missing}: ".encode())
        directory = native_path(self.directory.name)
        self.check_error(run_view(directory), 1, f"vorlux-view: {directory}: ".encode())

    @unittest.skipIf(WINDOWS, "POSIX permissions")
    def test_an_unreadable_display_file(self):
        path = self.write("SECRET.BBS", b"x")
        os.chmod(path, 0)
        # Root reads any file, so root asks as nobody.
        user = {}
        program = VIEW
        if os.geteuid() == 0:
            os.chmod(self.directory.name, 0o755)
            user = {"user": 65534, "group": 65534, "extra_groups": []}
            # The build tree may lie under root's home, where nobody may look.
            program = shutil.copy(VIEW, self.directory.name)
        result = subprocess.run([*RUNNER, program, path], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=TIMEOUT, check=False, **user)
        self.check_error(result, 1, f"vorlux-view: {path}: Permission denied\n".encode())

    @unittest.skipIf(WINDOWS or RUNNER or not os.path.isdir("/proc/self/fdinfo"),
                     "watching another process's files takes Linux's /proc")
    def test_a_display_file_that_changes_while_the_picture_is_drawn(self):
        def grow(screen):
            with open(screen, "ab") as file:
                file.write(b"x\n" * 1000)
        cases = (
            # Cut short in place once the program has read into it, the file
            # gives the second reading fewer rows than the first, whichever
            # reading the cut falls in.
            ("CHANGING.BBS", lambda process, screen: wait_until_read_into(process, screen),
             lambda screen: os.truncate(screen, 2)),
            # Rows added once the first reading is over, while the picture is
            # drawn into its temporary: the second reading finds more rows
            # than the picture was made tall for.
            ("GROWING.BBS",
             lambda process, screen: wait_until_drawing(process, self.directory.name), grow),
        )
        for name, wait, change in cases:
            with self.subTest(name):
                screen = self.write(name, b"x\n" * 150_000)
                old = b"\x89PNG\r\n\x1a\nthe old picture"
                png = self.write("old.png", old)
                process = subprocess.Popen([VIEW, "--png", png, screen], stdout=subprocess.PIPE,
                                           stderr=subprocess.PIPE)
                self.addCleanup(process.kill)
                wait(process, screen)
                change(screen)
                stdout, stderr = process.communicate(timeout=TIMEOUT)
                self.check_error(
                    subprocess.CompletedProcess([], process.returncode, stdout, stderr), 1,
                    f"vorlux-view: {screen}: changed while the picture was drawn\n".encode())
                with open(png, "rb") as file:
                    self.assertEqual(file.read(), old)
                self.assertEqual(sorted(os.listdir(self.directory.name)), [name, "old.png"])
                os.remove(screen)

    @unittest.skipIf(WINDOWS, "file-size limits are POSIX")
    def test_a_pipe_whose_copy_cannot_be_written(self):
        old = b"\x89PNG\r\n\x1a\nthe old picture"
        png = self.write("old.png", old)
        result = subprocess.run(
            [VIEW, "--png", png, "/dev/stdin"], input=b"x\r\n" * 100_000, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096)),
            timeout=TIMEOUT, check=False)
        self.check_error(result, 1, b"vorlux-view: /dev/stdin: could not be copied for the "
                                    b"picture's second reading: File too large\n")
        with open(png, "rb") as file:
            self.assertEqual(file.read(), old)

    def test_usage_errors(self):
        path = native_path(self.write("SCREEN.BBS", b"x"))
        for args in (["--bogus", path], ["--set", "NOEQUALS", path], ["--set", "=x", path],
                     ["--color=sometimes", path], ["--png"], [], [path, path]):
            with self.subTest(args=args):
                result = run_view(*args)
                self.assertEqual((result.returncode, result.stdout), (2, b""))
                self.assertIn(USAGE, result.stderr)

    def test_fonts_that_cannot_draw_the_screen(self):
        screen = native_path(self.write("SCREEN.BBS", b"A\x7f"))
        png = os.path.join(self.directory.name, "out.png")
        cases = (
            ("missing.psf", None, "No such file or directory"),
            ("notes.txt", b"not a font at all\n", "not a PSF font"),
            ("latin.psf.gz", gzip.compress(psf1_font([[0x41]])), "the font has no glyph for U+2302"),
        )
        for name, content, reason in cases:
            with self.subTest(name):
                font = os.path.join(self.directory.name, name)
                if content is not None:
                    self.write(name, content)
                result = run_view("--png", native_path(png), "--font", native_path(font), screen)
                self.check_error(result, 1, f"vorlux-view: {native_path(font)}: ".encode())
                self.assertIn(reason.encode(), result.stderr)
                self.assertFalse(os.path.exists(png))

    @unittest.skipIf(WINDOWS, "Windows has no default font")
    def test_without_the_default_font_it_says_how_to_get_it(self):
        if os.geteuid() != 0:
            self.skipTest("hiding the system font takes root (an empty mount over its directory)")
        screen = self.write("SCREEN.BBS", b"x")
        png = os.path.join(self.directory.name, "out.png")
        # The font's directory emptied for this run alone, in a mount namespace of its own.
        hidden = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                  'mount -t tmpfs none "$(dirname "$0")" && exec "$@"', SYSTEM_FONT]
        result = subprocess.run([*hidden, *RUNNER, VIEW, "--png", png, screen],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                timeout=TIMEOUT, check=False)
        if not result.stderr.startswith(b"vorlux-view: "):
            self.skipTest(f"no mount namespace here: {result.stderr.decode(errors='replace')}")
        self.check_error(result, 1, (
            f"vorlux-view: {SYSTEM_FONT}: No such file or directory\n"
            "vorlux-view: the font comes with Debian's console-data package; install it with\n"
            "  DEBIAN_FRONTEND=noninteractive apt install console-data\n"
            "(or answer \"Don't touch keymap\" to its question), or give --font FILE.\n").encode())
        self.assertFalse(os.path.exists(png))

    @unittest.skipUnless(WINDOWS, "the POSIX build falls back on Debian's font")
    def test_without_a_font_on_windows_it_says_what_to_give(self):
        screen = native_path(self.write("SCREEN.BBS", b"x"))
        png = os.path.join(self.directory.name, "out.png")
        result = subprocess.run([*RUNNER, VIEW, "--png", native_path(png), screen],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                timeout=TIMEOUT, check=False)
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        # The C runtime writes standard error in text mode, with CR LF.
        self.assertEqual(result.stderr.replace(b"\r\n", b"\n"), (
            b"vorlux-view: --png needs --font FILE on Windows: an 8x16 PSF console font\n"
            b"(PSF 1 or 2, gzipped or not), such as default8x16.psf.gz from Debian's\n"
            b"console-data package (/usr/share/consolefonts on a Debian machine; 7-Zip\n"
            b"opens the package's .deb file too).\n"))
        self.assertFalse(os.path.exists(png))

    def test_a_picture_that_cannot_be_written_leaves_no_file(self):
        screen = native_path(self.write("SCREEN.BBS", b"x"))
        png = os.path.join(self.directory.name, "no such directory", "out.png")
        self.check_error(run_view("--png", native_path(png), screen), 1,
                         f"vorlux-view: {native_path(png)}: ".encode())
        self.assertFalse(os.path.exists(os.path.dirname(png)))

    @unittest.skipIf(WINDOWS, "/dev/full is POSIX")
    def test_write_errors(self):
        screen = self.write("SCREEN.BBS", b"x\r\n")
        # A device takes no picture: only a regular file is written.
        self.check_error(run_view("--png", "/dev/full", screen), 1,
                         b"vorlux-view: /dev/full: not a regular file\n")
        self.assertTrue(os.path.exists("/dev/full"))
        with open("/dev/full", "wb") as full:
            result = subprocess.run([VIEW, screen], stdout=full, stderr=subprocess.PIPE,
                                    timeout=TIMEOUT, check=False)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, b"vorlux-view: standard output: No space left on device\n")

# ---------------------------------------------------------------------------
# The state a script may start the viewer in.

@unittest.skipIf(WINDOWS, "descriptors closed before the program starts are POSIX")
class StandardHandles(Scratch):
    def test_closed_standard_handles_get_the_null_device(self):
        # Else the display file or the picture takes a closed handle's
        # number, and text meant for that handle goes to the file instead.
        content = b"@X1Ehello\r\n"
        screen = self.write("SCREEN.BBS", content)
        expected_png = os.path.join(self.directory.name, "expected.png")
        subprocess.run([VIEW, "--png", expected_png, screen], timeout=TIMEOUT, check=True)
        png = os.path.join(self.directory.name, "screen.png")
        # (closed descriptors, options)
        cases = (((1,), []), ((0, 1, 2), []), ((0, 1, 2), ["--png", png]))
        for closed, options in cases:
            with self.subTest(closed=closed, options=options):
                result = subprocess.run(
                    [VIEW, *options, screen], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                    stderr=subprocess.PIPE if 2 not in closed else subprocess.DEVNULL,
                    preexec_fn=lambda: [os.close(fd) for fd in closed], timeout=TIMEOUT,
                    check=False)
                self.assertEqual((result.returncode, result.stderr), (0, None if 2 in closed
                                                                      else b""))
                with open(screen, "rb") as file:
                    self.assertEqual(file.read(), content)
                if options:
                    with open(png, "rb") as file, open(expected_png, "rb") as expected:
                        self.assertEqual(file.read(), expected.read())
                    os.remove(png)
                self.assertEqual(sorted(os.listdir(self.directory.name)),
                                 ["SCREEN.BBS", "expected.png"])

    def test_a_reader_that_stops_ends_it_quietly(self):
        # `vorlux-view FILE | head`: killed by SIGPIPE like cat, no message.
        screen = self.write("LONG.BBS", b"@X1Ea line of the screen\r\n" * 100_000)
        process = subprocess.Popen([VIEW, screen], stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        self.addCleanup(process.kill)
        self.assertEqual(process.stdout.readline(), b"a line of the screen\n")
        process.stdout.close()
        stderr = process.stderr.read()
        self.assertEqual((process.wait(timeout=TIMEOUT), stderr), (-signal.SIGPIPE, b""))


# ---------------------------------------------------------------------------
# An old picture survives every failed write; a file that is no picture is
# never written over.

class PictureReplacement(Scratch):
    def old_picture(self, directory):
        path = os.path.join(directory, "screen.png")
        screen = native_path(self.write("SCREEN.BBS", b"x\r\n"))
        result = run_view("--png", native_path(path), screen)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(path, "rb") as file:
            return path, screen, file.read()

    def check_kept(self, result, path, old, reason):
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        self.assertEqual(result.stderr.replace(b"\r\n", b"\n"),
                         f"vorlux-view: {native_path(path)}: {reason}\n".encode())
        with open(path, "rb") as file:
            self.assertEqual(file.read(), old)
        self.assertEqual(set(os.listdir(os.path.dirname(path))) - {"filler"}, {"screen.png"},
                         "a temporary is left")

    def pictures(self):
        path = os.path.join(self.directory.name, "pictures")
        os.mkdir(path)
        return path

    def test_a_full_disk_keeps_the_old_picture(self):
        if WINDOWS:
            self.skipTest("the full disk is a tmpfs of the POSIX build's")
        disk = SmallTmpfs(self, "size=64k")
        path, _, old = self.old_picture(disk.path)
        disk.fill_blocks()
        longer = native_path(self.write("LONGER.BBS", b"@X1E\xdb\xb0 ok\r\n" * 200))
        result = run_view("--png", native_path(path), longer)
        self.check_kept(result, path, old, "No space left on device")

    @unittest.skipIf(WINDOWS, "file-size limits are POSIX")
    def test_a_file_size_limit_is_a_write_error(self):
        path, _, old = self.old_picture(self.pictures())
        longer = self.write("LONGER.BBS", b"@X1E\xdb\xb0 ok\r\n" * 200)
        limited = subprocess.run(
            [VIEW, "--png", path, longer], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096)),
            timeout=TIMEOUT, check=False)
        self.check_kept(limited, path, old, "File too large")

    def run_in(self, directory, *args):
        return subprocess.run(view_command(*args), cwd=directory, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=TIMEOUT, check=False)

    @unittest.skipUnless(WINDOWS, "a name without a folder is the POSIX rule too, long tested")
    def test_a_picture_named_without_a_folder_is_replaced(self):
        directory = self.pictures()
        screen = native_path(self.write("SCREEN.BBS", b"x\r\n"))
        for _ in range(2):
            result = self.run_in(directory, "--png", "t.png", screen)
            self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(os.listdir(directory), ["t.png"])
        with open(os.path.join(directory, "t.png"), "rb") as file:
            self.assertEqual(file.read(8), b"\x89PNG\r\n\x1a\n")

    @unittest.skipUnless(WINDOWS, "Windows device names")
    def test_a_device_name_is_no_picture(self):
        directory = self.pictures()
        screen = native_path(self.write("SCREEN.BBS", b"x\r\n"))
        for name in ("NUL", "com1.png", "Aux.Png", "LPT1"):
            with self.subTest(picture=name):
                result = self.run_in(directory, "--png", name, screen)
                self.assertEqual((result.returncode, result.stdout), (1, b""))
                self.assertEqual(result.stderr.replace(b"\r\n", b"\n"),
                                 f"vorlux-view: {name}: not a file on disk, "
                                 "so it is not written\n".encode())
        self.assertEqual(os.listdir(directory), [])

    def test_a_target_that_is_no_picture_is_refused(self):
        # The arguments swapped: the live screen given as the picture.
        png, _, _ = self.old_picture(self.pictures())
        screen = self.write("NUMBER.BBS", b"@X0Fthe live screen\r\n")
        result = run_view("--png", native_path(screen), native_path(png))
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        self.assertEqual(result.stderr.replace(b"\r\n", b"\n"),
                         f"vorlux-view: {native_path(screen)}: not a PNG picture, "
                         "so it is not overwritten\n".encode())
        with open(screen, "rb") as file:
            self.assertEqual(file.read(), b"@X0Fthe live screen\r\n")


# ---------------------------------------------------------------------------
# What another user may leave at the picture's name or the display file's.

# Exchanges two names without end, as a user who may write their directory.
SWAPPER = """
import ctypes, os, sys
libc = ctypes.CDLL(None, use_errno=True)
AT_FDCWD, RENAME_EXCHANGE = -100, 2
first, second = os.fsencode(sys.argv[1]), os.fsencode(sys.argv[2])
while libc.renameat2(AT_FDCWD, first, AT_FDCWD, second, RENAME_EXCHANGE) == 0:
    pass
sys.exit(os.strerror(ctypes.get_errno()))
"""

OLD_PICTURE = b"\x89PNG\r\n\x1a\nthe old picture"
NOBODY = 65534


@unittest.skipIf(WINDOWS or RUNNER or not sys.platform.startswith("linux"),
                 "POSIX file types and owners of the Linux build")
class OthersFiles(Scratch):
    def needs_root(self):
        if os.geteuid() != 0:
            self.skipTest("files of another user are made by root")
        os.chmod(self.directory.name, 0o755)

    def check_refused(self, result, path, reason):
        self.assertEqual((result.returncode, result.stdout), (1, b""))
        self.assertEqual(result.stderr, f"vorlux-view: {path}: {reason}\n".encode())

    def test_pictures_that_are_no_files_to_read_return_at_once(self):
        # Read as the old picture is, a FIFO waits for a writer, and /proc's
        # kmsg waits for the kernel's next line and takes it from the log.
        screen = self.write("SCREEN.BBS", b"x\r\n")
        picture = os.path.join(self.directory.name, "shot.png")
        fifo = os.path.join(self.directory.name, "fifo")
        os.mkfifo(fifo)
        other = self.write("other", OLD_PICTURE)
        swapper = subprocess.Popen([sys.executable, "-c", SWAPPER, fifo, other])
        self.addCleanup(swapper.wait)
        self.addCleanup(swapper.kill)
        os.symlink(fifo, picture)
        for attempt in range(40):  # a name that a FIFO and a picture take in turn
            result = run_view("--png", picture, screen, timeout=5)
            self.assertIn(result.returncode, (0, 1), result.stderr)
            self.assertEqual(result.stderr, b"" if result.returncode == 0 else
                             result.stderr.splitlines()[0] + b"\n")
        swapper.kill()
        if os.geteuid() == 0 and os.path.exists("/proc/kmsg"):
            os.remove(picture)
            os.symlink("/proc/kmsg", picture)
            result = run_view("--png", picture, screen, timeout=5)
            self.assertEqual((result.returncode, result.stdout), (1, b""))
            # Refused as what it is, unread: the kernel's lines are no picture.
            self.assertTrue(result.stderr.startswith(f"vorlux-view: {picture}: ".encode()),
                            result.stderr)
            self.assertNotIn(b"not a PNG picture", result.stderr)

    def test_a_fifo_fed_without_end_is_copied_up_to_a_limit(self):
        fifo = os.path.join(self.directory.name, "ENDLESS.BBS")
        os.mkfifo(fifo)
        png = self.write("old.png", OLD_PICTURE)

        def feed():  # colour codes, never a row, until the reader goes
            with open(fifo, "wb") as file:
                try:
                    while True:
                        file.write(b"@X07" * 16384)
                except BrokenPipeError:
                    pass

        feeder = threading.Thread(target=feed, daemon=True)
        feeder.start()
        result = run_view("--png", png, fifo)
        feeder.join(timeout=TIMEOUT)
        self.check_refused(result, fifo,
                           "more than 8 MiB, too long to copy for the picture's second reading")
        with open(png, "rb") as file:
            self.assertEqual(file.read(), OLD_PICTURE)
        self.assertEqual(sorted(os.listdir(self.directory.name)), ["ENDLESS.BBS", "old.png"])

    def test_a_picture_is_kept_for_its_owner_only_when_the_owner_may_read_the_screen(self):
        # The replacement keeps the old picture's owner: nobody's picture of
        # a file that nobody may not read would hand her the file.
        self.needs_root()
        nobody = pwd.getpwuid(NOBODY)
        screen = self.write("SCREEN.BBS", b"@X1Ehello\r\n")
        png = os.path.join(self.directory.name, "shot.png")
        refusal = (f"belongs to {nobody.pw_name}, who may not read {screen}, "
                   "so it is not overwritten")
        # (the screen's mode, its group, whether nobody may read it)
        cases = ((0o600, 0, False), (0o640, 0, False), (0o644, 0, True),
                 (0o640, nobody.pw_gid, True), (0o604, nobody.pw_gid, False))
        for mode, group, readable in cases:
            with self.subTest(mode=oct(mode), group=group):
                os.chown(screen, 0, group)
                os.chmod(screen, mode)
                with open(png, "wb") as file:
                    file.write(OLD_PICTURE)
                os.chown(png, NOBODY, nobody.pw_gid)
                os.chmod(png, 0o600)
                result = run_view("--png", png, screen)
                if readable:
                    self.assertEqual((result.returncode, result.stderr), (0, b""))
                    with open(png, "rb") as file:
                        self.assertNotEqual(file.read(), OLD_PICTURE)
                else:
                    self.check_refused(result, png, refusal)
                    with open(png, "rb") as file:
                        self.assertEqual(file.read(), OLD_PICTURE)
                self.assertEqual(os.stat(png).st_uid, NOBODY)
                self.assertEqual(sorted(os.listdir(self.directory.name)),
                                 ["SCREEN.BBS", "shot.png"])

    def test_a_display_file_with_other_names(self):
        # Anyone who may write a directory could have linked another's file
        # there, a root-only one too where the kernel does not guard links.
        self.needs_root()
        refusal = "has more than one name and could be another's file linked here, so it is not read"
        # (the directory's mode, the file's owner, its names, whether it is shown)
        cases = ((0o755, NOBODY, 2, False), (0o775, 0, 2, False), (0o1777, 0, 2, False),
                 (0o755, 0, 2, True), (0o775, NOBODY, 1, True))
        for number, (mode, owner, names, shown) in enumerate(cases):
            with self.subTest(directory=oct(mode), owner=owner, names=names):
                directory = os.path.join(self.directory.name, str(number))
                os.mkdir(directory)
                os.chmod(directory, mode)
                screen = os.path.join(directory, "NUMBER.BBS")
                secret = self.write(f"secret{number}", b"@X0Fhi\r\n")
                os.chown(secret, owner, 0)
                os.chmod(secret, 0o600)
                if names == 2:
                    os.link(secret, screen)
                else:
                    os.rename(secret, screen)
                result = run_view("--color=never", screen)
                if shown:
                    self.assertEqual((result.returncode, result.stdout, result.stderr),
                                     (0, b"hi\n", b""))
                else:
                    self.check_refused(result, screen, refusal)
                    picture = os.path.join(self.directory.name, "shot.png")
                    self.check_refused(run_view("--png", picture, screen), screen, refusal)
                    self.assertFalse(os.path.exists(picture))


if __name__ == "__main__":
    unittest.main(verbosity=2)
