/* The floor for the benchmark: the I/O of one successful run of the
 * programs, as plain system calls without any checks. It runs in the
 * scratch host directory that run.sh makes (config line 1 is "HOST"). */
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

/* About the size of the display file for a four-digit caller number. */
#define DISPLAY_FILE_SIZE 1451
#define HOST_RECORD_SIZE 4096

static const char report[] =
    "\nVor-LUX (Caller Number Screen Generator) 10.0c For ZelDOR/Pro 10.00\n"
    "By Dorimund And Vestrian Of KovrinLabs\n\n"
    "Creating HOST\\DISPLAY\\NUMBER.BBS For Caller # 1234 - DONE \n\n\n"
    "Exiting...\n";

int main(void) {
  static char config[4096];
  static char record[HOST_RECORD_SIZE];
  static char display[DISPLAY_FILE_SIZE];

  int fd = open("VORLUX.CFG", O_RDONLY);
  read(fd, config, sizeof config);
  close(fd);

  fd = open("HOST/SYSDAT1.DAT", O_RDONLY);
  close(fd);
  fd = open("HOST/SYSDAT1.DAT", O_RDONLY);
  read(fd, record, sizeof record);
  close(fd);

  memset(display, ' ', sizeof display);
  fd = open("HOST/DISPLAY/NUMBER.BBS", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  write(fd, display, sizeof display);
  close(fd);

  write(STDOUT_FILENO, report, sizeof report - 1);
  return 0;
}
