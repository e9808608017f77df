// Preloaded into `app` by its end-to-end tests: the first fsync of a file
// (the flush of the application file, before it takes its name) sends the
// process the signal named in QH_SIGNAL_AT_FSYNC. So a signal comes during the
// file write at the same point on every run, with no timing involved.

#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" int fsync(int fd) {
  using Fsync = int (*)(int);
  static Fsync real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
  static bool sent = false;
  struct stat st {};
  if (!sent && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    sent = true;
    if (const char* signo = ::getenv("QH_SIGNAL_AT_FSYNC")) ::kill(::getpid(), ::atoi(signo));
  }
  return real(fd);
}
