// tarvo-artwork <picture folder> <contact sheet>: draws every picture of the artwork table into the
// folder and the contact sheet beside it. Exit status 1 when something cannot be written.
#include <cstdio>
#include <string>

#include "Artwork.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tarvo-artwork <picture folder> <contact sheet.png>\n");
    return 1;
  }
  std::string failed;
  if (!tarvo::artwork::WriteAll(argv[1], &failed)) {
    std::fprintf(stderr, "tarvo-artwork: cannot write %s/%s\n", argv[1], failed.c_str());
    return 1;
  }
  if (!tarvo::artwork::WriteContactSheet(argv[2])) {
    std::fprintf(stderr, "tarvo-artwork: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
