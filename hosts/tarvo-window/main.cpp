#include <iostream>

#include "ZSignalCleanup.h"

#include "TarvoWindow.h"

int main(int argc, char** argv) {
  tarvo::ZSignalCleanup::InstallForProcess();
  return tarvo::RunTarvoWindow(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
