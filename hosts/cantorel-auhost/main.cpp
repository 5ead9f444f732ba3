// cantorel-auhost: see CantorelAUHost.h.
#include <climits>
#include <iostream>

#include "SignalCleanup.h"
#include <string>
#include <unistd.h>
#include <vector>

#include "CantorelAUHost.h"

int main(int argc, char** argv) {
  tarvo::host::SignalCleanup::InstallForProcess();
  char path[PATH_MAX];
  // The link gives the executable's full path even when argv[0] is a bare name found through PATH.
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  // readlink adds no terminating null, so the returned length bounds the string; on failure it is
  // -1 and argv[0] serves, or an empty path if that is null.
  const std::string program = length > 0 ? std::string(path, size_t(length)) : std::string(argv[0] ? argv[0] : "");
  return tarvo::host::RunCantorelAUHost(std::vector<std::string>(argv + 1, argv + argc), program, std::cout, std::cerr);
}
