/* The yardstick for the benchmark: a tight C program that does an edition's
 * whole job the plain way. It keeps the same guards (closed standard handles
 * get the null device, SIGPIPE and SIGXFSZ are held back, colour only on a
 * terminal), reads VORLUX.CFG with the DOS line rules, finds every DOS name
 * without regard to case (an exact spelling first, then one listing per
 * directory, the last listing kept for the next name), composes the very same
 * report and screen bytes from constant lines and glyph rows, and replaces
 * the screen as the editions do: every path walked from open directories
 * without following links, each directory's owner looked at (a walk that
 * enters one user's directory stays among that user's), the screen looked
 * at in its directory with O_PATH and opened through /proc/self/fd once it
 * is checked to be the file looked at, the display directory listed once
 * for a killed run's temporaries, the interrupts held, an unnamed temporary
 * given the old mode with fchmod, linked under a short name and renamed over
 * it, all in the display directory.
 * It is the VORLUX edition; LUX-511 differs only in its constants. It leaves
 * out what an edition does beyond that: the error messages' wording is
 * shortened and the in-place fallback and the symlink rules are missing. */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#define VALUE_MAX 32767
/* The longest path formed from two values, as on disk. */
#define PATH_BYTES (2 * VALUE_MAX + 16)

static char out[8192];
static size_t out_size;
static int column;
static int colour = -1;
static int coloured;

static void flush_out(void) {
  size_t done = 0;
  while (done < out_size) {
    ssize_t n = write(1, out + done, out_size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += (size_t)n;
  }
  out_size = 0;
}

static void put(const char* text, size_t length) {
  if (out_size + length > sizeof out) flush_out();
  if (length > sizeof out) {
    ssize_t n = write(1, text, length);
    (void)n;
    return;
  }
  memcpy(out + out_size, text, length);
  out_size += length;
}

static const char* const sgr[16] = {
    "\33[30;40m", "\33[34;40m", "\33[32;40m", "\33[36;40m", "\33[31;40m", "\33[35;40m",
    "\33[33;40m", "\33[37;40m", "\33[90;40m", "\33[94;40m", "\33[92;40m", "\33[96;40m",
    "\33[91;40m", "\33[95;40m", "\33[93;40m", "\33[97;40m"};

static void set_colour(int c) {
  if (c == colour) return;
  colour = c;
  if (coloured) put(sgr[c], strlen(sgr[c]));
}

/* One item by the 80-column line-fitting rule. */
static void item(int c, const char* text, size_t length) {
  set_colour(c);
  if (column != 0 && length > (size_t)(80 - column)) {
    put("\n", 1);
    column = 0;
  }
  put(text, length);
  column = (int)((column + length) % 80);
}

#define ITEM(c, s) item(c, s, sizeof s - 1)

static void end_line(void) {
  put("\n", 1);
  column = 0;
}

/* The banner as the two forms it can take. */
static const char banner_plain[] =
    "\nVor-LUX (Caller Number Screen Generator) 10.0c For ZelDOR/Pro 10.00\n"
    "By Dorimund And Vestrian Of KovrinLabs\n\n";
static const char banner_coloured[] =
    "\n\33[97;40mV\33[37;40mor\33[97;40m-LUX (C\33[37;40maller \33[97;40mN\33[37;40mumber "
    "\33[97;40mS\33[37;40mcreen \33[97;40mG\33[37;40menerator\33[97;40m) \33[96;40m10"
    "\33[94;40m.\33[96;40m0c \33[97;40mF\33[37;40mor \33[97;40mZ\33[37;40mel\33[97;40mDOR/P"
    "\33[37;40mro \33[96;40m10\33[94;40m.\33[96;40m00\n"
    "\33[97;40mB\33[37;40my \33[97;40mDo\33[96;40mri\33[94;40mmu\33[34;40mnd \33[97;40mA"
    "\33[37;40mnd \33[97;40mVe\33[95;40mstri\33[35;40man \33[97;40mO\33[37;40mf "
    "\33[97;40mK\33[37;40movrin\33[97;40mL\33[37;40mabs\n\n";

/* The common exit: an empty line, "Exiting..." and the terminal's own
 * colours back. */
static void show_exit(void) {
  end_line();
  ITEM(9, "Exiting...");
  end_line();
  flush_out();
  if (coloured) {
    ssize_t n = write(1, "\33[0m", 4);
    (void)n;
  }
}

static void error_exit(const char* line1, const char* line2) {
  set_colour(12);
  put(line1, strlen(line1));
  end_line();
  put(line2, strlen(line2));
  end_line();
  show_exit();
  _exit(0);
}

/* ---- DOS names, walked from open directories ---- */

static char listing[8192] __attribute__((aligned(8)));
static ssize_t listing_size = -1;
static int listing_of = -1; /* the directory listed */

/* The directory last walked to, as formed, and its descriptor. */
static char known_formed[PATH_BYTES];
static size_t known_formed_length;
static int known_directory = -1;
/* The user other than root whose directory the walk entered, or -1; and
 * the owner of the directory it stands in. */
static long walk_user = -1, known_user = -1;
static uid_t directory_owner, known_owner;

static int lower(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

static int same_folded(const char* a, size_t length, const char* b) {
  size_t i;
  for (i = 0; i < length; ++i)
    if (b[i] == 0 || lower((unsigned char)a[i]) != lower((unsigned char)b[i])) return 0;
  return b[length] == 0;
}

/* Finds `name` without case in open directory `dir` into `found`. */
static int find_entry(int dir, const char* name, size_t length, char* found) {
  const char* best = 0;
  ssize_t offset;
  if (length > NAME_MAX) return 0; /* no entry is named so */
  if (listing_size < 0 || dir != listing_of) {
    int fd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ssize_t n;
    if (fd < 0) return 0;
    listing_size = 0;
    while ((n = getdents64(fd, listing + listing_size, sizeof listing - (size_t)listing_size)) > 0)
      listing_size += n;
    close(fd);
    listing_of = dir;
  }
  for (offset = 0; offset < listing_size;) {
    const struct dirent64* entry = (const struct dirent64*)(listing + offset);
    offset += entry->d_reclen;
    if (lower((unsigned char)entry->d_name[0]) != lower((unsigned char)name[0])) continue;
    if (same_folded(name, length, entry->d_name) && (!best || strcmp(entry->d_name, best) < 0))
      best = entry->d_name;
  }
  if (!best) return 0;
  strcpy(found, best);
  return 1;
}

static int is_separator(char c) { return c == '\\' || c == '/'; }

/* One component opened in `dir` without following a link: as spelled, then
 * without case. `found` gets the name used. */
static int open_in(int dir, const char* name, size_t length, int flags, char* found) {
  int fd;
  if (length > NAME_MAX) return -1;
  memcpy(found, name, length);
  found[length] = 0;
  fd = openat(dir, found, flags | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT && find_entry(dir, name, length, found))
    fd = openat(dir, found, flags | O_NOFOLLOW | O_CLOEXEC);
  return fd;
}

/* Opens the directories of `formed` one from the other (the last one walked
 * to serves the next path under it) and leaves its last component in
 * `leaf`; the descriptor of the directory that holds it, or -1. */
static int walk(const char* formed, const char** leaf, size_t* leaf_length) {
  const size_t formed_length = strlen(formed);
  size_t start = 0, end;
  int dir;
  char name[NAME_MAX + 1];
  if (known_directory >= 0 && formed_length > known_formed_length &&
      is_separator(formed[known_formed_length]) &&
      memcmp(formed, known_formed, known_formed_length) == 0) {
    start = known_formed_length;
    dir = known_directory;
    walk_user = known_user;
    directory_owner = known_owner;
  } else {
    dir = is_separator(formed[0]) ? open("/", O_PATH | O_DIRECTORY | O_CLOEXEC) : AT_FDCWD;
    walk_user = -1;
    directory_owner = 0;
  }
  for (;;) {
    while (start < formed_length && is_separator(formed[start])) ++start;
    end = start;
    while (end < formed_length && !is_separator(formed[end])) ++end;
    if (end == formed_length) {
      *leaf = formed + start;
      *leaf_length = end - start;
      return dir;
    }
    dir = open_in(dir, formed + start, end - start, O_PATH | O_DIRECTORY, name);
    if (dir < 0) return -1;
    {
      struct stat status;
      if (fstat(dir, &status) != 0) return -1;
      if (status.st_uid != 0) {
        if (walk_user != -1 && walk_user != (long)status.st_uid) return -1;
        walk_user = (long)status.st_uid;
      }
      directory_owner = status.st_uid;
    }
    known_user = walk_user;
    known_owner = directory_owner;
    memcpy(known_formed, formed, end);
    known_formed_length = end;
    known_directory = dir;
    start = end;
  }
}

static int open_dos(const char* formed) {
  const char* leaf;
  size_t length;
  char name[NAME_MAX + 1];
  const int dir = walk(formed, &leaf, &length);
  return dir == -1 ? -1 : open_in(dir, leaf, length, O_RDONLY | O_NONBLOCK, name);
}

/* ---- VORLUX.CFG ---- */

static char values[3][VALUE_MAX];
static size_t value_length[3];

static void read_config(int fd) {
  static char buffer[4096];
  ssize_t size = 0, next = 0;
  int line = 0, ended = 0, after_lf = 0, any = 0;
  while (line < 3) {
    char c;
    if (next == size) {
      if (ended) break;
      size = read(fd, buffer, sizeof buffer);
      next = 0;
      if (size <= 0) {
        ended = 1;
        size = 0;
        if (any) ++line;
        break;
      }
    }
    c = buffer[next];
    if (c == 0x1A) {
      if (any) ++line;
      break;
    }
    ++next;
    any = 1;
    if (c == '\r' && !after_lf) {
      if (next == size && !ended) {
        size = read(fd, buffer, sizeof buffer);
        next = 0;
        if (size <= 0) {
          size = 0;
          ended = 1;
        }
      }
      if (next < size && buffer[next] == '\n') ++next;
      ++line;
      any = 0;
      after_lf = 0;
      continue;
    }
    if (c != 0 && value_length[line] < VALUE_MAX) values[line][value_length[line]++] = c;
    after_lf = c == '\n';
  }
  if (line < 3)
    error_exit("ERROR: VORLUX.CFG does not have enough lines. Check your setup and make",
               "       sure this file is set up correctly.");
}

static void normalise(int line) {
  char* v = values[line];
  size_t i, first = 0, length = value_length[line];
  for (i = 0; i < length; ++i)
    if (v[i] >= 'a' && v[i] <= 'z') v[i] -= 32;
  while (first < length && v[first] == ' ') ++first;
  while (length > first && v[length - 1] == ' ') --length;
  memmove(v, v + first, length - first);
  value_length[line] = length - first;
}

/* ---- the screen ---- */

static const char greeting_alias[] =
    "@X0B@CLS@H@X03ello, @X0B@ALIAS@, Y@X03ou @X0BA@X03re @X0BC@X03aller @X0BN@X03umber@X0B:"
    "\r\n\r\n\r\n";
static const char greeting_first[] =
    "@X0B@CLS@H@X03ello, @X0B@FIRST@, Y@X03ou @X0BA@X03re @X0BC@X03aller @X0BN@X03umber@X0B:"
    "\r\n\r\n\r\n";
static const char trailer[] =
    "\r\n                           @X0FT@X0Bher@X03e @X0Fh@X0Bav@X03e @X0Fb@X0Bee@X03n "
    "@X09@SYSTEMCALLSTODAY@ @X0Fc@X0Ball@X03s @X0Ft@X0Boda@X03y\r\n"
    "         @X0FT@X0Bher@X03e @X0Fh@X0Bav@X03e @X0Fb@X0Bee@X03n @X09@MESSAGESTODAY@ "
    "@X0Fm@X0Bessage@X03s @X0Fw@X0Britte@X03n @X0Fo@X03r @X0Fr@X0Becive@X03d @X0Fv@X0Bi@X03a "
    "@X0Fn@X0Betwor@X03k @X0Ft@X0Boda@X03y\r\n"
    "                @X0FT@X0Bher@X03e @X0Fh@X0Bav@X03e @X0Fb@X0Bee@X03n @X09@DOWNLOADSTODAY@ "
    "@X0Fd@X0Bownload@X03s @X0Fa@X0Bn@X03d @X09@UPLOADSTODAY@ @X0Fu@X0Bpload@X03s "
    "@X0Ft@X0Boda@X03y@X07\r\n\r\n"
    "@X0FT@X07his @X0FS@X07creen @X0FG@X07enerated @X0FB@X07y @X0FV@X07or@X0FLUX "
    "@X0B10@X09.@X0B0c @X0FF@X07or @X0FZ@X07el@X0FDOR @X0B10@X09.@X0B0\r\n\r\n"
    "@X09@PAUSE@\r\n";

struct glyph {
  const char* text;
  size_t length;
};
#define G(s) {s, sizeof s - 1}
static const struct glyph glyphs[10][5] = {
    {G("@X07\xDC\xDF\xDB\xDF\xDF\xDB\xDF\xDC "),
     G("@X78\xB0@X10\xB2@X78\xB0@X0F  @X78\xB0@X10\xB2@X78\xB0@X07 "),
     G("@X78\xB1@X10\xB1@X78\xB1@X0F  @X78\xB1@X10\xB1@X78\xB1@X07 "),
     G("@X78\xB2@X10\xB0@X78\xB2@X0F  @X78\xB2@X10\xB0@X78\xB2@X07 "),
     G("@X08\xDF@X18\xDC@X08\xDB\xDC\xDC\xDB@X18\xDC@X08\xDF@X07 ")},
    {G("   @X07\xDF\xDB\xDF\xDB  "), G("   @X07 @X78\xB0@X10\xB2@X78\xB0@X07  "),
     G("   @X0F @X78\xB1@X10\xB1@X78\xB1@X07  "), G("   @X0F @X78\xB2@X10\xB0@X78\xB2@X07  "),
     G("   @X0F @X08\xDB@X18\xDC@X08\xDB  ")},
    {G("@X07\xDC\xDF\xDB\xDF\xDB\xDF\xDC  "), G("@X07\xDF\xDF\xDF @X78\xB0@X10\xB2@X78\xB0@X07\xDD "),
     G("@X07  \xDC@X78\xB1@X10\xB1@X78\xB1@X07\xDF  "), G("@X08\xDC@X78\xB2@X10\xB0@X78\xB2@X07\xDF    "),
     G("@X08\xDB@X18\xDB@X08\xDB@X18\xDC\xDC\xDC\xDC\xDB@X07 ")},
    {G("@X07\xDC\xDF\xDF\xDB\xDF\xDC   "), G("@X07   @X78\xB0@X10\xB2@X78\xB0@X07   "),
     G("@X0F  @X07\xDF\xDF@X78\xB1@X07\xDF\xDC  "), G("@X07    @X78\xB2@X10\xB0@X78\xB2@X07  "),
     G("@X08\xDF\xDC\xDC\xDC\xDB@X18\xDC@X08\xDF  ")},
    {G("@X07\xDB\xDF\xDB \xDB\xDF\xDB  "),
     G("@X78\xB0@X10\xB2@X78\xB0@X0F @X78\xB0@X10\xB2@X78\xB0@X07  "),
     G("@X78\xB1@X07\xDC@X78\xB1@X07\xDC@X78\xB1@X10\xB1@X78\xB1@X07\xDC "),
     G("@X07    @X78\xB2@X10\xB0@X78\xB2@X07  "), G("@X0F    @X08\xDB@X18\xDC@X08\xDB  ")},
    {G("@X07\xDB\xDF\xDB\xDF\xDB\xDF\xDB  "), G("@X78\xB0@X10\xB2@X78\xB0@X0F @X07\xDF\xDF\xDF  "),
     G("@X78\xB1@X08\xDC@X78\xB1@X10\xB1@X78\xB1@X07\xDF\xDC  "),
     G("@X08\xDC\xDC  @X78\xB2@X10\xB0@X78\xB2@X07  "),
     G("@X08\xDF@X18\xDC@X08\xDB\xDC\xDB@X18\xDC@X08\xDF  ")},
    {G("@X08  @X07\xDC\xDF\xDB\xDF   "), G("@X07 @X78\xB0@X10\xB2@X78\xB0@X07     "),
     G("@X78\xB1@X10\xB1@X78\xB1@X07\xDC\xDC\xDC   "),
     G("@X78\xB2@X10\xB0@X78\xB2@X0F @X78\xB2@X10\xB0@X78\xB2@X07  "),
     G("@X08\xDF@X18\xDC@X08\xDB\xDC\xDB@X18\xDC@X08\xDF  ")},
    {G("@X07\xDB\xDF\xDB\xDF\xDB\xDF\xDB  "), G("@X07\xDF\xDF\xDF @X78\xB0@X10\xB2@X78\xB0@X07  "),
     G("@X0F  @X07\xDC@X78\xB1@X10\xB1@X78\xB1@X07\xDF  "), G("@X07 @X78\xB2@X10\xB0@X78\xB2@X07\xDF    "),
     G("@X07 @X08\xDB@X18\xDC@X08\xDB     ")},
    {G("@X08 @X07\xDC\xDF\xDB\xDF\xDB\xDF\xDC "),
     G("@X07 @X78\xB0@X10\xB2@X78\xB0@X0F @X78\xB0@X10\xB2@X78\xB0@X07 "),
     G("\xDC\xDF@X78\xB1@X07\xDF\xDF\xDF@X78\xB1@X07\xDF\xDC"),
     G("@X78\xB2@X10\xB0@X78\xB2@X0F   @X78\xB2@X10\xB0@X78\xB2@X07"),
     G("@X08\xDF@X18\xDC@X08\xDB\xDC\xDC\xDC\xDB@X18\xDC@X08\xDF")},
    {G("@X07\xDC\xDF\xDB\xDF\xDB\xDF\xDC  "),
     G("@X78\xB0@X10\xB2@X78\xB0@X0F @X78\xB0@X10\xB2@X78\xB0@X07  "),
     G("@X0F @X07\xDF\xDF\xDF@X78\xB1@X10\xB1@X78\xB1@X07  "), G("@X0F   @X78\xB2@X10\xB0@X78\xB2@X07   "),
     G("@X0F @X08\xDC\xDB@X18\xDC@X08\xDF    ")},
};

static char screen[4096];

static size_t compose_screen(const char* number, size_t digits, int alias) {
  const char* greeting = alias ? greeting_alias : greeting_first;
  size_t size = sizeof greeting_alias - 1, i;
  int indent = 40 - (int)(11 * digits / 2), row;
  memcpy(screen, greeting, size);
  for (row = 0; row < 5; ++row) {
    if (indent > 0) {
      memset(screen + size, ' ', (size_t)indent);
      size += (size_t)indent;
    }
    for (i = 0; i < digits; ++i) {
      screen[size++] = ' ';
      screen[size++] = ' ';
      if (number[i] >= '0' && number[i] <= '9') {
        const struct glyph* glyph = &glyphs[number[i] - '0'][row];
        memcpy(screen + size, glyph->text, glyph->length);
        size += glyph->length;
      }
    }
    screen[size++] = '\r';
    screen[size++] = '\n';
  }
  memcpy(screen + size, trailer, sizeof trailer - 1);
  return size + sizeof trailer - 1;
}

/* ---- the run ---- */

static char host_path[VALUE_MAX + 16];
static char display_path[2 * VALUE_MAX + 16];
static char record[4096];

int main(void) {
  struct pollfd handles[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  sigset_t held, interrupts, previous;
  char disk[NAME_MAX + 1], number[12], unnamed[32];
  const char* leaf;
  struct stat old;
  int fd, directory, target, i, exists, digits, replaced;
  size_t length, got, leaf_length;
  unsigned int next;

  if (poll(handles, 3, 0) >= 0)
    for (i = 0; i < 3; ++i)
      if (handles[i].revents & POLLNVAL) open("/dev/null", O_RDWR);
  sigemptyset(&held);
  sigaddset(&held, SIGPIPE);
  sigaddset(&held, SIGXFSZ);
  sigprocmask(SIG_BLOCK, &held, 0);
  coloured = isatty(1);

  if (coloured) {
    put(banner_coloured, sizeof banner_coloured - 1);
    colour = 7;
  } else {
    put(banner_plain, sizeof banner_plain - 1);
  }

  fd = open_dos("VORLUX.CFG");
  if (fd < 0)
    error_exit("ERROR: VORLUX.CFG is missing. Check your setup and make sure this file is",
               "       in your current directory when VorLUX loads.");
  read_config(fd);
  close(fd);
  for (i = 0; i < 3; ++i) normalise(i);

  length = value_length[0];
  memcpy(host_path, values[0], length);
  memcpy(host_path + length, "\\SYSDAT1.DAT", 13);
  fd = open_dos(host_path);
  if (fd < 0) error_exit("ERROR: SYSDAT1.DAT does not exist.", "       VORLUX.CFG file.");
  close(fd);
  fd = open_dos(host_path);
  for (got = 0; fd >= 0 && got < sizeof record;) {
    ssize_t n = read(fd, record + got, sizeof record - got);
    if (n <= 0) break;
    got += (size_t)n;
  }
  if (fd < 0 || close(fd) != 0)
    error_exit("ERROR: SYSDAT1.DAT could not be read.", "       VORLUX.CFG file.");
  next = (unsigned char)record[1457] | (unsigned char)record[1458] << 8 |
         (unsigned char)record[1459] << 16 | (unsigned)(unsigned char)record[1460] << 24;
  ++next;
  {
    char reversed[12];
    unsigned int magnitude = (int)next < 0 ? 0u - next : next;
    int n = 0;
    do reversed[n++] = (char)('0' + magnitude % 10);
    while ((magnitude /= 10) != 0);
    digits = 0;
    if ((int)next < 0) number[digits++] = '-';
    while (n > 0) number[digits++] = reversed[--n];
  }

  memcpy(display_path, values[0], length);
  memcpy(display_path + length, "\\DISPLAY\\", 9);
  memcpy(display_path + length + 9, values[1], value_length[1]);
  memcpy(display_path + length + 9 + value_length[1], ".BBS", 5);

  ITEM(10, "C");
  ITEM(2, "reating ");
  item(10, values[0], length);
  ITEM(10, "\\DISPLAY\\");
  item(10, values[1], value_length[1]);
  ITEM(10, ".BBS F");
  ITEM(2, "or ");
  ITEM(10, "C");
  ITEM(2, "aller ");
  ITEM(10, "# ");
  item(10, number, (size_t)digits);
  flush_out();

  length = compose_screen(number, (size_t)digits,
                          value_length[2] == 1 && values[2][0] == 'A');
  /* The screen is looked at in the display directory without following a
   * link, then opened there with O_PATH, checked to be that file and opened
   * for writing through /proc/self/fd. The directory is
   * listed once for temporaries that killed runs left, then the copy is made
   * unnamed with the interrupts held, and linked under a short name just
   * before the rename, all in that directory. */
  directory = walk(display_path, &leaf, &leaf_length);
  if (walk_user != -1 && (long)directory_owner != walk_user) directory = -1;
  exists = 0;
  if (directory != -1 && leaf_length <= NAME_MAX) {
    memcpy(disk, leaf, leaf_length);
    disk[leaf_length] = 0;
    exists = fstatat(directory, disk, &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno == ENOENT && find_entry(directory, leaf, leaf_length, disk))
      exists = fstatat(directory, disk, &old, AT_SYMLINK_NOFOLLOW) == 0;
  }
  if (exists) {
    struct stat opened;
    char reopened[32];
    const int found = S_ISREG(old.st_mode) ? openat(directory, disk, O_PATH | O_NOFOLLOW) : -1;
    target = -1;
    if (found >= 0 && fstat(found, &opened) == 0 && opened.st_ino == old.st_ino &&
        opened.st_dev == old.st_dev) {
      snprintf(reopened, sizeof reopened, "/proc/self/fd/%d", found);
      target = open(reopened, O_RDWR | O_NONBLOCK);
    }
    if (found >= 0) close(found);
    if (target < 0) directory = -1;
  }
  if (directory != -1) {
    int entries = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ssize_t n = getdents64(entries, listing, sizeof listing);
    (void)n;
    close(entries);
  }
  listing_size = -1;
  sigemptyset(&interrupts);
  sigaddset(&interrupts, SIGINT);
  sigaddset(&interrupts, SIGTERM);
  sigaddset(&interrupts, SIGHUP);
  sigaddset(&interrupts, SIGQUIT);
  sigprocmask(SIG_BLOCK, &interrupts, &previous);
  fd = directory == -1 ? -1 : openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd >= 0 && exists) fchmod(fd, old.st_mode & 07777);
  snprintf(unnamed, sizeof unnamed, "/proc/self/fd/%d", fd);
  replaced = fd >= 0 && write(fd, screen, length) == (ssize_t)length &&
             linkat(AT_FDCWD, unnamed, directory, "VLX00000.TMP", AT_SYMLINK_FOLLOW) == 0 &&
             close(fd) == 0 && renameat(directory, "VLX00000.TMP", directory, disk) == 0;
  if (!replaced && directory != -1) unlinkat(directory, "VLX00000.TMP", 0);
  sigprocmask(SIG_SETMASK, &previous, 0);
  ITEM(2, " - ");
  if (replaced)
    ITEM(10, "DONE ");
  else
    ITEM(12, "FAILED");
  end_line();
  end_line();
  show_exit();
  return 0;
}
