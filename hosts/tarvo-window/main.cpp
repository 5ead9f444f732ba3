/*
 * Runs the command on the arguments after argv[0] and exits with its status.
 */
#include <iostream>

#include "SignalCleanup.h"

#include "TarvoWindow.h"

int main(int argc, char** argv) {
  tarvo::host::SignalCleanup::InstallForProcess();
  return tarvo::RunTarvoWindow(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
