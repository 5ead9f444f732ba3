#include <iostream>

#include "TarvoWindow.h"

int main(int argc, char** argv) {
  return tarvo::RunTarvoWindow(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
