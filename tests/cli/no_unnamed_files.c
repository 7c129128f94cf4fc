/* Preloaded into tuvo-cli by the interrupt tests: the file system then seems
   to have no unnamed files (O_TMPFILE fails with EOPNOTSUPP, as on FUSE
   mounts and network shares), so the output is written under a hidden name
   from the start. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>

typedef int (*OpenAt)(int, const char*, int, ...);

static int Refused(int flags) { return (flags & __O_TMPFILE) == __O_TMPFILE; }

int openat(int folder, const char* path, int flags, ...) {
  static OpenAt next = 0;
  va_list args;
  va_start(args, flags);
  const mode_t mode = (flags & (O_CREAT | __O_TMPFILE)) ? va_arg(args, mode_t) : 0;
  va_end(args);
  if (Refused(flags)) {
    errno = EOPNOTSUPP;
    return -1;
  }
  if (next == 0) next = (OpenAt)dlsym(RTLD_NEXT, "openat");
  return next(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = (flags & (O_CREAT | __O_TMPFILE)) ? va_arg(args, mode_t) : 0;
  va_end(args);
  return openat(folder, path, flags, mode);
}
