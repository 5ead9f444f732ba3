// bayrender: see BayRender.h.
#include <iostream>
#include <string>
#include <vector>

#include "BayRender.h"
#include "SignalCleanup.h"

// Cleanup is installed before the arguments are even copied; argv + 1 leaves out the program name,
// which RunBayRender does not expect.
int main(int argc, char** argv) {
  tarvo::host::SignalCleanup::InstallForProcess();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return tarvo::host::RunBayRender(arguments, std::cout, std::cerr);
}
