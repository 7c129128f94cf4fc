#include <dlfcn.h>

#include "platform/library_calls.h"

namespace tuvo::platform {
namespace {

std::string LastError() {
  const char* error = dlerror();
  return error != nullptr ? error : "unknown reason";
}

}  // namespace

void* LoadLibraryNamed(const char* soname) {
  // Bound at once: a call missing from the library is found here, not in
  // the middle of a run; local, so its names never stand in for another's.
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr)
    throw LibraryLoadError(std::string("the library ") + soname +
                           " cannot be loaded: " + LastError());
  return library;
}

void* CallNamed(void* library, const char* soname, const char* name) {
  dlerror();
  void* address = dlsym(library, name);
  if (address == nullptr) {
    throw LibraryLoadError(std::string("the library ") + soname + " has no function " + name +
                           ": " + LastError());
  }
  return address;
}

}  // namespace tuvo::platform
