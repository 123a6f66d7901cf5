/* The floor for the benchmark: the I/O of one successful run of the
 * programs, as plain system calls without any checks. It reads what they
 * read, shows the report in the same two pieces (the progress line before the
 * screen is written, the rest after), and replaces the screen as they do: the
 * display directory listed once for temporaries that killed runs left, the
 * interrupts held, an unnamed copy with the old file's mode, linked under a
 * name and renamed over it. It runs in the scratch host directory that run.sh
 * makes and takes the host directory as its argument. */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* About the size of the display file for a four-digit caller number. */
#define DISPLAY_FILE_SIZE 1451
#define HOST_RECORD_SIZE 4096

static const char progress[] =
    "\nVor-LUX (Caller Number Screen Generator) 10.0c For ZelDOR/Pro 10.00\n"
    "By Dorimund And Vestrian Of KovrinLabs\n\n"
    "Creating HOST\\DISPLAY\\NUMBER.BBS For Caller # 1234";
static const char done[] = " - DONE \n\n\nExiting...\n";

int main(int argc, char** argv) {
  static char config[4096];
  static char record[HOST_RECORD_SIZE];
  static char display[DISPLAY_FILE_SIZE];
  static char listing[8192];
  char path[4096];
  char directory[4096];
  char temporary[4096];
  char unnamed[64];
  struct stat old;
  sigset_t interrupts, previous;
  int fd;
  (void)argc;

  fd = open("VORLUX.CFG", O_RDONLY);
  read(fd, config, sizeof config);
  close(fd);

  snprintf(path, sizeof path, "%s/SYSDAT1.DAT", argv[1]);
  fd = open(path, O_RDONLY);
  close(fd);
  fd = open(path, O_RDONLY);
  read(fd, record, sizeof record);
  close(fd);

  write(STDOUT_FILENO, progress, sizeof progress - 1);
  memset(display, ' ', sizeof display);
  snprintf(path, sizeof path, "%s/DISPLAY/NUMBER.BBS", argv[1]);
  snprintf(directory, sizeof directory, "%s/DISPLAY", argv[1]);
  snprintf(temporary, sizeof temporary, "%s/DISPLAY/VLX00000.TMP", argv[1]);
  lstat(path, &old);
  fd = open(directory, O_RDONLY | O_DIRECTORY);
  getdents64(fd, listing, sizeof listing);
  close(fd);
  sigemptyset(&interrupts);
  sigaddset(&interrupts, SIGINT);
  sigaddset(&interrupts, SIGTERM);
  sigprocmask(SIG_BLOCK, &interrupts, &previous);
  fd = open(directory, O_TMPFILE | O_WRONLY, old.st_mode & 0777);
  write(fd, display, sizeof display);
  snprintf(unnamed, sizeof unnamed, "/proc/self/fd/%d", fd);
  linkat(AT_FDCWD, unnamed, AT_FDCWD, temporary, AT_SYMLINK_FOLLOW);
  close(fd);
  rename(temporary, path);
  sigprocmask(SIG_SETMASK, &previous, NULL);
  write(STDOUT_FILENO, done, sizeof done - 1);
  return 0;
}
