// A library in bundle form that exports no entry point. It tells when its code runs: loading it
// runs its constructor, which appends a line to the file that TESTPLUGIN_LOADED names (when it
// names one), so that a test can tell a bundle that was never loaded from one that failed later.
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

extern "C" int NoEntryPresent() { return 1; }

namespace {
__attribute__((constructor)) void SayLoaded() {
  const char* path = std::getenv("TESTPLUGIN_LOADED");
  if (!path || !*path) return;
  const int file = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (file < 0) return;
  const char line[] = "loaded\n";
  (void)!write(file, line, std::strlen(line));
  close(file);
}
}  // namespace
