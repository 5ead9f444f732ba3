// cantorel-host: see CantorelHost.h.
#include <climits>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "CantorelHost.h"
#include "SignalCleanup.h"

namespace {
// The executable's own path, wherever it was started from; argv[0] when the system does not say.
std::string ProgramPath(const char* argv0) {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, size_t(length)) : std::string(argv0 ? argv0 : "");
}
}  // namespace

int main(int argc, char** argv) {
  tarvo::host::SignalCleanup::InstallForProcess();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return tarvo::host::RunCantorelHost(arguments, tarvo::host::DefaultBundlePath(ProgramPath(argv[0])), std::cout,
                                      std::cerr);
}
