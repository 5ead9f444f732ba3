// bayrender: see BayRender.h.
#include <iostream>
#include <string>
#include <vector>

#include "BayRender.h"
#include "ZSignalCleanup.h"

int main(int argc, char** argv) {
  tarvo::ZSignalCleanup::InstallForProcess();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return tarvo::host::RunBayRender(arguments, std::cout, std::cerr);
}
