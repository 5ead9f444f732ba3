#include <iostream>

#include "InterruptCleanup.h"

#include "TarvoWindow.h"

int main(int argc, char** argv) {
  tarvo::host::InterruptCleanup::InstallSignalHandlers();
  return tarvo::RunTarvoWindow(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
