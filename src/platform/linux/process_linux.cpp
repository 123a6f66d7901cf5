// Start-up guards for a process that a host's batch file, a cron job or a
// service manager may start in any state, and the command-line convention.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>

#include "platform/native.h"

namespace vorlux {
namespace {

void openClosedStandardHandles() {
  // A closed standard handle would be the next file opened, and console text
  // would end up in it.
  pollfd standardHandles[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  if (poll(standardHandles, 3, 0) >= 0) {
    // The lowest free descriptor is taken first, so they are filled in order.
    for (const pollfd& handle : standardHandles) {
      if ((handle.revents & POLLNVAL) != 0) open("/dev/null", O_RDWR);
    }
  }
}

}  // namespace

void prepareProcess() {
  openClosedStandardHandles();
  // Held back, a closed pipe (SIGPIPE) or a file-size limit (SIGXFSZ) makes
  // the write fail instead of ending the run, and a background run on a
  // terminal with `stty tostop` (SIGTTOU) writes its report instead of
  // stopping before the screen is written. One call holds all three.
  sigset_t held;
  sigemptyset(&held);
  sigaddset(&held, SIGPIPE);
  sigaddset(&held, SIGXFSZ);
  sigaddset(&held, SIGTTOU);
  sigprocmask(SIG_BLOCK, &held, nullptr);
}

void prepareFilterProcess() {
  openClosedStandardHandles();
  signal(SIGXFSZ, SIG_IGN);
}

}  // namespace vorlux
